/*
 * Supplies the shared table that export tests feed to the writers, and a helper that puts bytes on
 * disk for reading back.
 */
#include "tests/platform/gridexport/ExportSample.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace vorta::gridexport;

ExportTable exportSample()
{
    ExportTable t;
    t.title = u"Заказы <клиентов>"_s;
    t.columns = {
        {u"Код"_s, Qt::AlignRight, 50, 0},      {u"Название, \"кратко\""_s, Qt::AlignLeft, 160, -1},
        {u"Цена USD"_s, Qt::AlignRight, 80, 2}, {u"Дата"_s, Qt::AlignLeft, 80, -1},
        {u"Создан"_s, Qt::AlignLeft, 120, -1},  {u"Оплачен"_s, Qt::AlignHCenter, 40, -1},
        {u"Вес"_s, Qt::AlignRight, 60, 3}};
    // Values and texts are set independently, so a writer's choice between them shows. 2147483647
    // is the largest signed 32-bit integer. The old dates matter for spreadsheets: Excel's 1900
    // date system starts in 1900 and counts a 29 February that year never had, so 1899 and early
    // 1900 need care.
    t.rows = {
        {{17, u"17"_s},
         {u"ООО \"Ромашка\", Киев"_s, u"ООО \"Ромашка\", Киев"_s},
         {1234.5, u"1 234,50"_s},
         {QDate(2026, 12, 20), u"20.12.2026"_s},
         {QDateTime(QDate(2026, 12, 20), QTime(13, 45, 10)), u"20.12.2026 13:45:10"_s},
         {true, u"Да"_s},
         {0.125, u"0,125"_s}},
        {{-3, u"-3"_s},
         {u"<b>теги</b> & {скобки} \\ слэш"_s, u"<b>теги</b> & {скобки} \\ слэш"_s},
         {0.0, u"0,00"_s},
         {QDate(1900, 1, 15), u"15.01.1900"_s},
         {QDateTime(QDate(1900, 3, 1), QTime(6, 0)), u"01.03.1900 06:00:00"_s},
         {false, u"Нет"_s},
         {QVariant(), QString()}},
        {{2147483647, u"2147483647"_s},
         {u"  две строки\nвторая"_s, u"  две строки\nвторая"_s},
         {QVariant(), u""_s},
         {QDate(1899, 5, 1), u"01.05.1899"_s},
         {QVariant(), QString()},
         {QVariant(), QString()},
         {1e15, u"1e15"_s}},
        // A short row: the missing cells export empty.
        {{QVariant(), u"итог"_s}, {u"Ёжик ї Ґ € 中文"_s, u"Ёжик ї Ґ € 中文"_s}},
    };
    return t;
}

QString writeTemp(const QString& name, const QByteArray& bytes)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile f(path);
    // Opening for writing truncates, so reusing a name replaces the earlier file. The path is
    // returned even if opening fails.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    // The file is closed when f goes out of scope, so the caller finds the bytes flushed.
    return path;
}
