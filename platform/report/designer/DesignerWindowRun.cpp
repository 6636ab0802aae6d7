/*
 * Runs the template with test values, loads and stores it, and guards the closing of the window.
 * valueNames() finds the values the template asks for, editPreviewValues() lets the user fill them
 * in, and preview() hands the run a function that answers from them through previewFunction().
 * runSave() marks the undo stack clean, and closeDesigner() asks about saving only when it is not.
 * Both reject() and closeEvent() go through closeDesigner() until m_closing is set.
 */
#include "platform/report/Error.h"
#include "platform/report/ReportRun.h"
#include "platform/report/designer/DesignerWindow.h"
#include "platform/report/designer/PreviewValuesDialog.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Ui.h"

#include <QCloseEvent>
#include <QFile>
#include <QRegularExpression>
#include <QUndoStack>
#include <algorithm>

// The designer's file, preview and closing commands.
namespace vorta::report::designer {

namespace {

// A test value as the program would give it: a whole number, a number, or else a text.
expr::Value typed(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (ok)
        return expr::Value::integer(n);
    const double d =
        QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok)
        return expr::Value(d);
    return expr::Value(text);
}

} // namespace

QString DesignerWindow::valuesSection() const
{
    return m_context.settingsSection + QStringLiteral(" - Значения для просмотра");
}

void DesignerWindow::editPreviewValues()
{
    // The names the template asks the program for are offered at once, to be given values.
    PreviewValuesDialog::Values values = m_previewValues;
    // Only names without an entry are added, so values given earlier stay, even for names the
    // template no longer uses.
    for (const QString& name : valueNames())
        if (std::none_of(values.cbegin(), values.cend(),
                         [&](const auto& v) { return v.first == name; }))
            values.append({name, QString()});
    PreviewValuesDialog dialog(values, this);
    if (ui::exec(dialog) != QDialog::Accepted)
        return;
    m_previewValues = dialog.values();
    if (m_context.settings)
        m_context.settings->replaceSection(valuesSection(), m_previewValues);
}

QStringList DesignerWindow::valueNames() const
{
    QStringList names;
    // An empty function name would leave a pattern matching a quoted text in plain brackets, so
    // nothing is searched.
    if (m_context.valueFunction.isEmpty())
        return names;
    // Matches calls whose single argument is a quoted literal; a name built by an expression is
    // not listed. For a value function Val, the text [val( 'Date' )] yields DATE.
    const QRegularExpression call(QRegularExpression::escape(m_context.valueFunction) +
                                      QStringLiteral(R"(\s*\(\s*'([^']*)'\s*\))"),
                                  QRegularExpression::CaseInsensitiveOption);
    QStringList texts;
    for (const QueryDef& q : m_template.queries)
        for (const QueryParam& p : q.params)
            texts << p.expression;
    for (const Band& b : m_template.bands) {
        texts << b.condition;
        for (const ReportObject& o : b.objects)
            texts << o.text;
    }
    for (const QString& text : std::as_const(texts))
        for (const QRegularExpressionMatch& m : call.globalMatch(text)) {
            // Trimmed and put in upper case just as previewFunction() does with its key, so that
            // the two compare equal.
            const QString name = m.captured(1).trimmed().toUpper();
            if (!name.isEmpty() && !names.contains(name))
                names << name;
        }
    return names;
}

// Test values answer first, then the program's own function, and nullopt means neither did. The
// name must arrive in upper case to match. An entry with an empty value still answers, as an empty
// text.
std::optional<expr::Value> DesignerWindow::previewFunction(const QString& name,
                                                           const QList<expr::Value>& args) const
{
    if (!m_context.valueFunction.isEmpty() && name == m_context.valueFunction.toUpper() &&
        !args.isEmpty()) {
        const QString key = args.first().toString().trimmed().toUpper();
        for (const auto& [valueName, value] : m_previewValues)
            if (valueName == key)
                return typed(value);
    }
    if (m_context.userFunction)
        return m_context.userFunction(name, args);
    return std::nullopt;
}

bool DesignerWindow::preview()
{
    // Going in print order selects the earliest band without a query.
    for (int b : Edits::printOrder(m_template)) {
        const Band& band = m_template.bands[b];
        if (Edits::isDataBand(band.kind) && band.query.trimmed().isEmpty()) {
            setSelection({{b, -1}});
            ui::error(QStringLiteral("Не указан запрос"), this);
            return false;
        }
    }
    RunContext context = ReportRun::interactive(m_context.database, this);
    context.userFunction = [this](const QString& name, const QList<expr::Value>& args) {
        return previewFunction(name, args);
    };
    try {
        return ReportRun::preview(m_template.toBytes(), context, this);
    } catch (const Error& e) {
        ui::error(e.message(), this);
    } catch (const Cancelled&) {
    }
    // Reached after an error, which was shown, or a cancelled run, which ends without a message.
    return false;
}

bool DesignerWindow::openFile(const QString& given)
{
    QString path = given;
    if (path.isEmpty())
        path = ui::openFileName(
            QStringLiteral("Открыть"),
            {QStringLiteral("Файл звіта (*.frf)"), QStringLiteral("Все файлы (*)")}, QString(),
            nullptr, this);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::error(QStringLiteral("Не удалось открыть файл «%1»: %2").arg(path, file.errorString()),
                  this);
        return false;
    }
    try {
        // Unreadable content throws here, before change(), so the current template is kept.
        const Template t = Template::fromBytes(file.readAll());
        change(t, {}, QStringLiteral("Открыть файл"));
        return true;
    } catch (const Error& e) {
        ui::error(e.message(), this);
    }
    return false;
}

bool DesignerWindow::runSave(bool asFile)
{
    // Starts as true, so a save handler reports failure or cancelling by setting it to false; one
    // that leaves it alone counts as saved.
    bool saved = true;
    if (m_context.save)
        m_context.save(m_template, m_name, asFile, saved);
    else
        Designer::standardSave(m_template, m_name, asFile, saved);
    if (!saved)
        return false;
    m_saved = m_template;
    m_wasSaved = true;
    m_undo->setClean();
    return true;
}

bool DesignerWindow::save()
{
    return runSave(false);
}

bool DesignerWindow::saveAs()
{
    return runSave(true);
}

bool DesignerWindow::closeDesigner()
{
    if (!m_undo->isClean()) {
        switch (ui::message(ui::Icon::Confirmation, QStringLiteral("Сохранить изменения в отчете?"),
                            ui::Buttons::YesNoCancel, this)) {
        case ui::Button::Yes:
            if (!save())
                return false;
            break;
        case ui::Button::No:
            break;
        default:
            return false;
        }
    }
    // Set before QDialog::reject(), so that a reject() or closeEvent() arriving from here on
    // passes without asking again.
    m_closing = true;
    saveSettings();
    QDialog::reject();
    return true;
}

void DesignerWindow::reject()
{
    if (m_closing)
        QDialog::reject();
    else
        closeDesigner();
}

void DesignerWindow::closeEvent(QCloseEvent* event)
{
    if (m_closing || closeDesigner())
        event->accept();
    else
        event->ignore();
}

} // namespace vorta::report::designer
