// One user's events of one document kind in one month, read through the journal window's data
// set from a journal of 1,000,000 rows (10 users, 5 kinds, two years), against the same read
// with the journal's compound index inactive; measured in one run on one copy of the database.
#include "client/admin/UJornalForm.h"
#include "client/data/UFAppDM.h"
#include "client/shell/USystemDM.h"
#include "database/tool/DatabaseBuilder.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/tree/DBTreeView.h"
#include "platform/widgets/PeriodPicker.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 1000000;
constexpr int kBlock = 100000;
const QString kIndex = u"DEALERSHIP_LOG_USER_TABLE_DATE"_s;
const QString kUser = u"USER03"_s;
const QString kKind = u"Продажа"_s;
const QDate kMonthStart(2026, 3, 1);
const QDate kMonthEnd(2026, 3, 31);

QStringList connectionLines()
{
    return {u"user_name=SYSDBA"_s, u"lc_ctype=WIN1251"_s};
}

void execute(vorta::db::Database& db, const QString& sql)
{
    vorta::db::Transaction tr(db, {u"write"_s});
    vorta::db::Query q(db, tr);
    q.setParamCheck(false);
    q.setSql(sql);
    q.exec();
    tr.commit();
}

// The journal database, made once beside the program: row i belongs to user i mod 10, kind
// (i / 10) mod 5, and lies 63 seconds after row i - 1 from 1 January 2025 on.
QString baseDatabase()
{
    const QString dir = QCoreApplication::applicationDirPath() + u"/data"_s;
    QDir().mkpath(dir);
    const QString path = dir + u"/journal-%1.fdb"_s.arg(kRows);
    if (QFile::exists(path))
        return path;
    std::printf("making the database (%d journal rows)...\n", kRows);
    std::fflush(stdout);
    const QString partial = path + u".part"_s;
    QFile::remove(partial);
    const auto builder = vorta::dbtool::DatabaseBuilder(
        vorta::dbtool::DatabaseBuilder::defaultScriptDir(QCoreApplication::applicationDirPath()));
    builder.create(partial, connectionLines(), vorta::dbtool::DatabaseBuilder::Content::Schema);
    {
        vorta::db::Database db;
        db.setDatabaseName(partial);
        db.setParams(connectionLines());
        db.open();
        for (int from = 0; from < kRows; from += kBlock) {
            execute(db, u"EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN "
                        "WHILE (I < %2) DO BEGIN "
                        "INSERT INTO DEALERSHIP_LOG (IDKEY, IDDATELOG, IDUSERNAME, IDUPDATENAME, "
                        "IDTABLE, DISCRIPTION) VALUES (:I + 1, "
                        "DATEADD(:I * 63 SECOND TO TIMESTAMP '2025-01-01 00:00:00'), "
                        "'USER' || LPAD(MOD(:I, 10) + 1, 2, '0'), "
                        "DECODE(MOD(:I / 50, 3), 0, 'Добавление', 1, 'Правка', 'Удаление'), "
                        "DECODE(MOD(:I / 10, 5), 0, 'Приход', 1, 'Списание', 2, 'Перемещение', "
                        "3, 'Продажа', 'Оплата'), 'Событие ' || :I); "
                        "I = I + 1; END END"_s.arg(from)
                            .arg(std::min(from + kBlock, kRows)));
        }
        execute(db, u"SET GENERATOR Dealership_loggen TO %1"_s.arg(kRows));
        for (const QString& index : {kIndex, u"DEALERSHIP_LOG_IDDATELOG"_s})
            execute(db, u"SET STATISTICS INDEX %1"_s.arg(index));
        db.close();
    }
    QFile::rename(partial, path);
    return path;
}

double seconds(const std::function<void()>& body)
{
    QElapsedTimer t;
    t.start();
    body();
    return t.nsecsElapsed() / 1e9;
}

QModelIndex findNode(const QAbstractItemModel* model, const QModelIndex& parent,
                     const QString& label)
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        if (i.data().toString() == label)
            return i;
    }
    return {};
}

struct Measure
{
    double best = 0;
    int rows = 0;
    QString plan;
};

// Opens the journal window on the copy, chooses the user's kind in the tree, and times the
// month's read (the period change refreshes the journal and fetches every row) a few times.
Measure measure(const QString& file, const QString& programDir)
{
    auto systemDM = std::make_unique<TSystemDM>(nullptr, programDir);
    auto appDM = std::make_unique<TFAppDM>(nullptr, programDir);
    appDM->FIBAppDB->setDatabaseName(file);
    appDM->FIBAppDB->setParams(connectionLines());
    appDM->FIBAppDB->open();
    Measure result;
    {
        TJornalForm form(nullptr, TModuleContext{appDM.get(), systemDM.get(), nullptr, nullptr});
        QStandardItemModel* tree = form.JornalTree->treeModel();
        const QModelIndex user = findNode(tree, {}, kUser);
        form.JornalTree->setCurrentIndex(user);
        form.JornalTree->expand(user);
        form.JornalTree->setCurrentIndex(findNode(tree, user, kKind));
        {
            vorta::db::Query q(*appDM->FIBAppDB, *appDM->TrRead);
            q.setSql(form.Jornal->selectSql());
            result.plan = q.plan();
        }
        result.best = 1e100;
        for (int run = 0; run < 5; ++run) {
            // Another month between runs, so that each run reads its month anew.
            form.PeriodBox->setPeriod(kMonthStart.addMonths(-6), kMonthEnd.addMonths(-6));
            result.best = std::min(
                result.best, seconds([&] { form.PeriodBox->setPeriod(kMonthStart, kMonthEnd); }));
        }
        result.rows = form.Jornal->recordCount();
    }
    appDM.reset();
    systemDM.reset();
    return result;
}

void setIndexActive(const QString& file, bool active)
{
    vorta::db::Database db;
    db.setDatabaseName(file);
    db.setParams(connectionLines());
    db.open();
    execute(db, u"ALTER INDEX %1 %2"_s.arg(kIndex, active ? u"ACTIVE"_s : u"INACTIVE"_s));
    db.close();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("FIREBIRD"))
        qputenv("FIREBIRD", VORTA_CLIENT_FBROOT);
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", VORTA_CLIENT_FBROOT "/lock");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir dir;
    const QString copy = dir.filePath(u"journal.fdb"_s);
    if (!QFile::copy(baseDatabase(), copy)) {
        std::fprintf(stderr, "cannot copy the database\n");
        return 1;
    }
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    std::printf("journal of %d rows; %s, kind %s, %s - %s\n", kRows, qPrintable(kUser),
                kKind.toLocal8Bit().constData(), qPrintable(kMonthStart.toString(Qt::ISODate)),
                qPrintable(kMonthEnd.toString(Qt::ISODate)));
    // The index active, inactive, and active again: the last run shows that the first did not
    // pay for reading the file into the cache.
    const Measure indexed = measure(copy, dir.path());
    setIndexActive(copy, false);
    const Measure peer = measure(copy, dir.path());
    setIndexActive(copy, true);
    const Measure again = measure(copy, dir.path());
    const double best = std::min(indexed.best, again.best);
    std::printf("with the compound index:    %.4f s, %d rows (again: %.4f s)\n  %s\n", best,
                indexed.rows, again.best, indexed.plan.toLocal8Bit().constData());
    std::printf("compound index inactive:    %.4f s, %d rows\n  %s\n", peer.best, peer.rows,
                peer.plan.toLocal8Bit().constData());
    std::printf("ratio inactive / indexed: %.1f\n", peer.best / best);
    if (peer.rows != indexed.rows)
        std::fprintf(stderr, "row counts differ: %d and %d\n", indexed.rows, peer.rows);
    return 0;
}
