/*
 * Runs the designer window and supplies the usual save hook, whose saved flag decides whether
 * design() hands a changed template back.
 */
#include "platform/report/designer/Designer.h"

#include "platform/report/designer/DesignerWindow.h"
#include "platform/ui/Ui.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vorta::report::designer {

bool Designer::design(Template& t, const QString& name, const DesignContext& context)
{
    DesignerWindow window(t, name, context);
    ui::exec(window);
    // Until here t is untouched, so closing without a save leaves the caller's template as it was.
    if (!window.wasSaved())
        return false;
    t = window.savedDesign();
    return true;
}

void Designer::standardSave(const Template& t, const QString& name, bool saveAs, bool& saved)
{
    Q_UNUSED(name);
    // A plain save leaves saved as it came in; writing the report is then up to the caller of
    // design().
    if (!saveAs)
        return;
    // Save as never counts as saving the report itself: it only writes a copy to a file.
    saved = false;
    if (!ui::confirm(QStringLiteral("Сохранить отчет в виде файла?")))
        return;
    int filter = 0;
    QString path = ui::saveFileName(QStringLiteral("Зберегти"),
                                    {QStringLiteral("Файл звіта (*.frf)")}, QString(), &filter);
    if (path.isEmpty())
        return;
    // "report" becomes "report.frf", while "report.xml" keeps its suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".frf");
    // QSaveFile replaces the target only in commit(), so a failed write leaves an existing file as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(t.toBytes()) < 0 || !file.commit())
        ui::error(
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, file.errorString()));
}

} // namespace vorta::report::designer
