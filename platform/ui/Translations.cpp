#include "platform/ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vorta::ui {

namespace {

// Texts of Qt's file dialogs that Qt 6 moved to a context its Russian catalogue does not carry
// yet: the type column of the file list ("Folder", "txt File").
class FileTypeTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (!context || !sourceText || qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        struct Text
        {
            const char* source;
            const char* russian;
        };
        static const Text texts[] = {
            {"Folder", "Папка"},   {"File Folder", "Папка"}, {"File", "Файл"},
            {"%1 File", "Файл %1"}, {"Drive", "Диск"},        {"Computer", "Компьютер"},
            {"Shortcut", "Ярлык"},  {"Alias", "Псевдоним"},
        };
        for (const Text& text : texts) {
            if (qstrcmp(sourceText, text.source) == 0)
                return QString::fromUtf8(text.russian);
        }
        return {};
    }
};

} // namespace

bool installQtTranslations(QCoreApplication& app, const QLocale& locale)
{
    // Owned by the application, so it lives as long as the texts it translates.
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    if (!QCoreApplication::installTranslator(translator))
        return false;
    if (locale.language() == QLocale::Russian)
        QCoreApplication::installTranslator(new FileTypeTranslator(&app));
    return true;
}

} // namespace vorta::ui
