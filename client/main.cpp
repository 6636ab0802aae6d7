#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>

#include "UMasterForm.h"
#include "UNetParams.h"
#include "UStartClass.h"
#include "widgets/ImageList.h"

using namespace Qt::StringLiterals;

namespace {

// The embedded engine of the program folder, unless the user chose a Firebird of their own.
void useBundledFirebird(const QString& programDir)
{
    const QString root = QDir(programDir).filePath(u"firebird"_s);
    if (!QFileInfo(root).isDir())
        return;
    if (qEnvironmentVariableIsEmpty("FIREBIRD")) {
        qputenv("FIREBIRD", QFile::encodeName(root));
        if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
            qputenv("FIREBIRD_LOCK", QFile::encodeName(QDir(root).filePath(u"lock"_s)));
    }
}

// The module table's classes; each module adds its rows here as it is built.
void registerModules()
{
    TMasterForm::RegisterUnit<TNetParams>(u"MasterP3"_s, 0);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"vorta"_s);
    QApplication::setOrganizationName(u"vorta"_s);
    useBundledFirebird(QCoreApplication::applicationDirPath());
    vorta::widgets::ImageList::setUpTheme();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    registerModules();

    TStartClass start;
    if (start.Terminated())
        return 0;
    return app.exec();
}
