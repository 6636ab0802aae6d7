/*
 * Drives a report from template bytes to the preview window or the printer. A context supplies the
 * callbacks for asking parameters and reporting progress; the engine calls them while it prepares
 * the pages. A cancelled preparation becomes an empty optional and then false, while other errors
 * pass through to the caller. The preview also keeps what it needs to prepare the same report
 * again for another page setup.
 */
#include "platform/report/ReportRun.h"

#include "platform/report/ParameterDialog.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <memory>

namespace vorta::report {

namespace {

// Shown only when a preparation lasts; Cancel stops it at the next step.
class Progress
{
public:
    explicit Progress(QWidget* parent) : m_parent(parent) {}

    bool step(qsizetype done, qsizetype total)
    {
        // Created on the first step, so a preparation that reports no progress never builds a
        // dialog.
        if (!m_dialog) {
            m_dialog = std::make_unique<QProgressDialog>(
                QStringLiteral("Подготовка отчета..."), QStringLiteral("Отмена"), 0, 100, m_parent);
            m_dialog->setWindowTitle(QStringLiteral("Отчет"));
            m_dialog->setWindowModality(Qt::WindowModal);
            m_dialog->setMinimumDuration(700);
        }
        // The dialog counts in int, so larger totals are capped before the conversion.
        m_dialog->setMaximum(int(std::min<qsizetype>(total, INT_MAX)));
        m_dialog->setValue(int(std::min<qsizetype>(done, INT_MAX)));
        // Lets a click on Cancel be handled before the flag is read on the next line.
        QApplication::processEvents();
        return !m_dialog->wasCanceled();
    }

private:
    // Becomes null if the parent is destroyed before the first step creates the dialog.
    QPointer<QWidget> m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
};

std::optional<PreparedReport> prepared(const Template& t, const RunContext& context)
{
    try {
        return Engine::prepare(t, context);
    } catch (const Cancelled&) {
        return std::nullopt;
    }
}

} // namespace

RunContext ReportRun::interactive(db::Database* database, QWidget* parent)
{
    RunContext context;
    context.database = database;
    // The raw pointers are captured as they are, so the database and the parent must live as long
    // as the context is used.
    context.askParameters = [database, parent](const Template& t,
                                               QHash<QString, expr::Value>& values) {
        return ParameterDialog::ask(t, values, database, parent);
    };
    // Shared, because a std::function may be copied: copies of the context then report to the same
    // dialog.
    auto progress = std::make_shared<Progress>(parent);
    context.progress = [progress](qsizetype done, qsizetype total) {
        return progress->step(done, total);
    };
    return context;
}

bool ReportRun::preview(const QByteArray& templateBytes, RunContext context, QWidget* parent)
{
    const Template t = Template::fromBytes(templateBytes);
    // The values the user gave are kept for preparing again after a page setup.
    auto given = std::make_shared<QHash<QString, expr::Value>>();
    // Wrapped only when a callback is set, so an absent one stays absent. The values are stored
    // after the user accepts; a refusal stores nothing.
    if (context.askParameters) {
        auto ask = context.askParameters;
        context.askParameters = [ask, given](const Template& t,
                                             QHash<QString, expr::Value>& values) {
            if (!ask(t, values))
                return false;
            *given = values;
            return true;
        };
    }
    std::optional<PreparedReport> report = prepared(t, context);
    if (!report)
        return false;
    PreviewWindow window(std::move(*report), parent);
    // The lambda owns copies of the template and context, and each page setup starts from that
    // unchanged template.
    window.setReprepare(t.page, [t, context, given](const PageSetup& page) {
        Template again = t;
        again.page = page;
        RunContext quiet = context;
        // Answers with the stored values instead of opening the dialog again; they overwrite
        // entries of the same name and leave the rest.
        quiet.askParameters = [given](const Template&, QHash<QString, expr::Value>& values) {
            for (auto it = given->cbegin(); it != given->cend(); ++it)
                values.insert(it.key(), it.value());
            return true;
        };
        // Called directly rather than through prepared(), so a Cancelled thrown here reaches
        // whoever invoked the callback.
        return Engine::prepare(again, quiet);
    });
    ui::exec(window);
    return true;
}

bool ReportRun::print(const QByteArray& templateBytes, RunContext context, QWidget* parent)
{
    const Template t = Template::fromBytes(templateBytes);
    std::optional<PreparedReport> report = prepared(t, context);
    if (!report)
        return false;
    // Cancelling the print dialog therefore also returns false, like cancelling the preparation.
    return ReportPrinter::print(*report, parent);
}

} // namespace vorta::report
