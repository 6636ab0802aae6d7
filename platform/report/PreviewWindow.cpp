/*
 * Shows a prepared report page by page, with zoom, search, printing, saving and an optional change
 * of page setup. Toolbar actions end in showPage(), setZoom() or find(), and these finish in
 * updateNavigation(), which writes the current state back into the page box, zoom box and status
 * line. The view points into m_report's pages, so whoever replaces the report has to call
 * showPage() straight after. m_hit and m_findText carry the search from one call to the next.
 */
#include "platform/report/PreviewWindow.h"

#include "platform/report/Error.h"
#include "platform/report/PageSetupDialog.h"
#include "platform/report/PageView.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ThemeIconLoader.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace vorta::report {

namespace {

// The order matters: save() writes index 0 as PDF and hands the others to the table exporter,
// which derives the format from the index.
const QStringList& saveFilters()
{
    static const QStringList filters = {
        QStringLiteral("Документ PDF (*.pdf)"),          QStringLiteral("Текст (*.txt)"),
        QStringLiteral("Текст с разделителями (*.csv)"), QStringLiteral("Страница HTML (*.htm)"),
        QStringLiteral("Документ RTF (*.rtf)"),          QStringLiteral("Книга Excel (*.xls)"),
    };
    return filters;
}

// Percentages offered in the zoom box; it is editable, so others can be typed.
const int kZooms[] = {25, 50, 75, 100, 125, 150, 200, 300};

// The last preview's place and size, for the next one in this session.
QByteArray& lastGeometry()
{
    // A function-local static, so it is created on first use and lasts until the program ends.
    static QByteArray geometry;
    return geometry;
}

} // namespace

// The toolbar and status label have to exist before the first showPage(), because
// updateNavigation() writes to them. The fit at the end works on a provisional size; showEvent()
// repeats it once the real one is known.
PreviewWindow::PreviewWindow(PreparedReport report, QWidget* parent)
    : QDialog(parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(m_report.title.isEmpty() ? QStringLiteral("Просмотр отчета")
                                            : QStringLiteral("Просмотр: %1").arg(m_report.title));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(20, 20));
    // Created without a parent because setWidget() makes the scroll area its owner.
    m_view = new PageView;
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    buildToolBar(bar);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    m_status = new QLabel(this);
    m_status->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(m_status);
    // Most of the screen: a report is read at full width.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    resize(std::min(screen.width() - 40, 1100), screen.height() - 60);
    // A remembered geometry overrides the default size just set.
    if (!lastGeometry().isEmpty())
        restoreGeometry(lastGeometry());
    // Connected to finished, so the place is kept however the dialog is closed through a result,
    // OK or cancel alike.
    connect(this, &QDialog::finished, this, [this] { lastGeometry() = saveGeometry(); });
    showPage(0);
    fitWidth();
}

// Creates an action, adds it to the toolbar and returns it for the caller to connect. An empty key
// leaves it without a shortcut; otherwise the tooltip shows the shortcut in the platform's own
// notation.
QAction* PreviewWindow::addAction(QToolBar* bar, const QString& name, const QString& text,
                                  const QKeySequence& key, const QString& icon)
{
    // Theme icons found the way the program's image list finds them, on any platform.
    auto* a = new QAction(widgets::ThemeIconLoader::load(icon, widgets::ImageList::themeChain()),
                          text, this);
    a->setObjectName(name);
    a->setToolTip(text);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    }
    bar->addAction(a);
    // Also attached to the dialog, so the shortcut does not depend on the toolbar alone. The
    // qualifier is needed because this class's addAction hides the inherited one.
    QDialog::addAction(a);
    return a;
}

// Creates the actions and input fields in the order they appear. Page actions pass their target
// without checking it, since showPage() clamps it to the report.
void PreviewWindow::buildToolBar(QToolBar* bar)
{
    connect(addAction(bar, QStringLiteral("printAction"), QStringLiteral("Печать"),
                      QKeySequence(Qt::CTRL | Qt::Key_P), QStringLiteral("document-print")),
            &QAction::triggered, this, &PreviewWindow::print);
    connect(addAction(bar, QStringLiteral("saveAction"), QStringLiteral("Сохранить"),
                      QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("document-save")),
            &QAction::triggered, this, &PreviewWindow::saveAs);
    m_pageSetupAction =
        addAction(bar, QStringLiteral("pageSetupAction"), QStringLiteral("Параметры страницы"), {},
                  QStringLiteral("document-properties"));
    // Stays off until setReprepare() supplies a way to lay the report out again.
    m_pageSetupAction->setEnabled(false);
    connect(m_pageSetupAction, &QAction::triggered, this, &PreviewWindow::pageSetup);
    bar->addSeparator();
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("zoomBox"));
    m_zoom->setEditable(true);
    for (int z : kZooms)
        m_zoom->addItem(QStringLiteral("%1%").arg(z), z);
    m_zoom->setToolTip(QStringLiteral("Масштаб"));
    // Fires when the user picks or enters a zoom, not when updateNavigation() sets the text.
    // "125%" loses its sign and becomes 1.25; text that is no positive whole number is ignored.
    connect(m_zoom, &QComboBox::textActivated, this, [this](const QString& text) {
        bool ok = false;
        const int percent = QString(text).remove(QLatin1Char('%')).trimmed().toInt(&ok);
        if (ok && percent > 0)
            setZoom(percent / 100.0);
    });
    bar->addWidget(m_zoom);
    // Zooming in and out use the same factor, so one step each way returns to the start unless the
    // view's limits of 0.1 and 8 cut in: 100% goes to 125% and back.
    connect(addAction(bar, QStringLiteral("zoomInAction"), QStringLiteral("Увеличить"),
                      QKeySequence(QKeySequence::ZoomIn), QStringLiteral("zoom-in")),
            &QAction::triggered, this, [this] { setZoom(m_view->zoom() * 1.25); });
    connect(addAction(bar, QStringLiteral("zoomOutAction"), QStringLiteral("Уменьшить"),
                      QKeySequence(QKeySequence::ZoomOut), QStringLiteral("zoom-out")),
            &QAction::triggered, this, [this] { setZoom(m_view->zoom() / 1.25); });
    connect(addAction(bar, QStringLiteral("fitWidthAction"), QStringLiteral("По ширине страницы"),
                      {}, QStringLiteral("zoom-fit-width")),
            &QAction::triggered, this, &PreviewWindow::fitWidth);
    connect(addAction(bar, QStringLiteral("fitPageAction"), QStringLiteral("Страница целиком"), {},
                      QStringLiteral("zoom-fit-best")),
            &QAction::triggered, this, &PreviewWindow::fitPage);
    bar->addSeparator();
    connect(addAction(bar, QStringLiteral("firstPageAction"), QStringLiteral("Первая страница"),
                      QKeySequence(Qt::CTRL | Qt::Key_Home), QStringLiteral("go-first")),
            &QAction::triggered, this, [this] { showPage(0); });
    connect(addAction(bar, QStringLiteral("previousPageAction"),
                      QStringLiteral("Предыдущая страница"), QKeySequence(Qt::Key_PageUp),
                      QStringLiteral("go-previous")),
            &QAction::triggered, this, [this] { showPage(m_page - 1); });
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    // Set before the connection below, so it cannot trigger a page change while the window is
    // still being built.
    m_pageBox->setRange(1, std::max(1, m_report.pageCount()));
    m_pageBox->setToolTip(QStringLiteral("Страница"));
    // The box counts from 1 and showPage() from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(this);
    m_pageCount->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(m_pageCount);
    connect(addAction(bar, QStringLiteral("nextPageAction"), QStringLiteral("Следующая страница"),
                      QKeySequence(Qt::Key_PageDown), QStringLiteral("go-next")),
            &QAction::triggered, this, [this] { showPage(m_page + 1); });
    connect(addAction(bar, QStringLiteral("lastPageAction"), QStringLiteral("Последняя страница"),
                      QKeySequence(Qt::CTRL | Qt::Key_End), QStringLiteral("go-last")),
            &QAction::triggered, this, [this] { showPage(m_report.pageCount() - 1); });
    bar->addSeparator();
    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("findEdit"));
    m_findEdit->setPlaceholderText(QStringLiteral("Найти текст"));
    m_findEdit->setClearButtonEnabled(true);
    m_findEdit->setMaximumWidth(180);
    // Enter on an unchanged text moves to the next hit; a changed text starts again from the first
    // page.
    connect(m_findEdit, &QLineEdit::returnPressed, this,
            [this] { find(m_findEdit->text(), m_findEdit->text() == m_findText); });
    bar->addWidget(m_findEdit);
    connect(addAction(bar, QStringLiteral("findAction"), QStringLiteral("Найти"),
                      QKeySequence(QKeySequence::Find), QStringLiteral("edit-find")),
            &QAction::triggered, this, [this] {
                // With nothing to look for, Find puts the cursor in the search field instead.
                if (m_findEdit->text().isEmpty()) {
                    m_findEdit->setFocus();
                    return;
                }
                find(m_findEdit->text());
            });
    // Asks for the next hit, but find() starts from the top if the text has changed since the last
    // search.
    connect(addAction(bar, QStringLiteral("findNextAction"), QStringLiteral("Найти далее"),
                      QKeySequence(Qt::Key_F3), QStringLiteral("go-down-search")),
            &QAction::triggered, this, [this] { find(m_findEdit->text(), true); });
    bar->addSeparator();
    connect(addAction(bar, QStringLiteral("helpAction"), QStringLiteral("Справка"),
                      QKeySequence(Qt::Key_F1), QStringLiteral("help-contents")),
            &QAction::triggered, this, &PreviewWindow::help);
    connect(addAction(bar, QStringLiteral("closeAction"), QStringLiteral("Закрыть"), {},
                      QStringLiteral("window-close")),
            &QAction::triggered, this, &QDialog::reject);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

// Enables page setup. The callback lays out the report for a given setup, and current is what the
// dialog starts from; an empty callback turns the action off again.
void PreviewWindow::setReprepare(const PageSetup& current, Reprepare reprepare)
{
    m_setup = current;
    m_reprepare = std::move(reprepare);
    m_pageSetupAction->setEnabled(bool(m_reprepare));
}

// Fits the page to the width on the first show, when the window has its real size. Activating the
// layout first gives the viewport its final width to measure. m_fitted keeps a later show from
// overriding a zoom the user has chosen.
void PreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_fitted)
        return;
    m_fitted = true;
    if (layout())
        layout()->activate();
    fitWidth();
}

double PreviewWindow::zoom() const
{
    return m_view->zoom();
}

// Accepts any index and clamps it, so going back from the first page or on from the last stays
// there. An empty report shows no page.
void PreviewWindow::showPage(int page)
{
    if (m_report.isEmpty()) {
        m_page = 0;
        m_view->setPage(nullptr);
        updateNavigation();
        return;
    }
    m_page = std::clamp(page, 0, m_report.pageCount() - 1);
    m_view->setPage(&m_report.pages[m_page]);
    // setPage() has just cleared the highlight, so returning to the page of the last hit outlines
    // it again.
    if (m_hit && m_hit->page == m_page)
        m_view->setHighlight(m_hit->primitive);
    m_scroll->verticalScrollBar()->setValue(0);
    updateNavigation();
}

// Brings the controls in line with the page and zoom. It sets them with their signals blocked;
// otherwise the page box would call showPage(), which calls back here.
void PreviewWindow::updateNavigation()
{
    // At least 1, so the page box keeps a valid range of 1 to 1 for an empty report.
    const int pages = std::max(1, m_report.pageCount());
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setRange(1, pages);
    m_pageBox->setValue(m_page + 1);
    m_pageCount->setText(QStringLiteral("из %1").arg(pages));
    m_status->setText(
        m_report.isEmpty()
            ? QStringLiteral("Отчет пуст")
            : QStringLiteral("Страница %1 из %2").arg(m_page + 1).arg(m_report.pageCount()));
    const QSignalBlocker blockZoom(m_zoom);
    // Read back from the view, so the box shows the zoom after clamping: entering 2000% ends up as
    // 800%.
    m_zoom->setEditText(QStringLiteral("%1%").arg(qRound(m_view->zoom() * 100)));
}

void PreviewWindow::setZoom(double zoom)
{
    m_view->setZoom(zoom);
    updateNavigation();
}

// Leaves room for the vertical scroll bar whether or not it is showing. Without that, a tall page
// would bring up the bar, narrow the viewport and cause a horizontal bar too.
void PreviewWindow::fitWidth()
{
    const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    setZoom(m_view->zoomForWidth(m_scroll->viewport()->width() - scrollBar));
}

void PreviewWindow::fitPage()
{
    setZoom(m_view->zoomForPage(m_scroll->viewport()->size()));
}

// Shows the first hit, or with next the one after the last hit if the text is the same. The search
// does not wrap: past the last hit it says there are no more, and the page shown stays. Returns
// whether something was found.
bool PreviewWindow::find(const QString& text, bool next)
{
    if (text.isEmpty())
        return false;
    const std::optional<PreparedReport::Hit> from =
        next && text == m_findText ? m_hit : std::nullopt;
    m_findText = text;
    const std::optional<PreparedReport::Hit> hit = m_report.find(text, from);
    if (!hit) {
        ui::information(from ? QStringLiteral("Текст «%1» больше не найден").arg(text)
                             : QStringLiteral("Текст «%1» не найден").arg(text),
                        this);
        return false;
    }
    // Stored before showPage(), which looks at it to decide on the highlight.
    m_hit = hit;
    showPage(hit->page);
    m_view->setHighlight(hit->primitive);
    // Scroll the hit into view.
    const Primitive& p = m_report.pages[hit->page].primitives[hit->primitive];
    // Pixels per page unit, taken from the widget's height. At 96 dpi and zoom 1 an A4 view is
    // 1146 pixels high for 2970 units, so a hit centred at 1485 lies at about 573. This has to
    // follow showPage(), which scrolls to the top; a third of the area's height is kept around the
    // hit as context.
    const double scale = m_view->height() / m_report.pages[hit->page].size.height();
    m_scroll->ensureVisible(0, int(p.rect.center().y() * scale), 0, m_scroll->height() / 3);
    return true;
}

void PreviewWindow::print()
{
    ReportPrinter::print(m_report, this);
}

void PreviewWindow::saveAs()
{
    // Starts at 0, the PDF entry, which is the first of saveFilters().
    int filter = 0;
    const QString path = ui::saveFileName(QStringLiteral("Сохранить отчет"), saveFilters(),
                                          m_report.title, &filter, this);
    if (!path.isEmpty())
        save(path, filter);
}

// Index 0 or below writes a PDF, the others a table. A report error is shown to the user and
// turned into false, so the caller need not report it again.
bool PreviewWindow::save(const QString& path, int filterIndex)
{
    try {
        if (filterIndex <= 0) {
            // Appends the extension unless it is there in any letter case: "May" becomes
            // "May.pdf", "May.PDF" stays, and "May.v2" becomes "May.v2.pdf".
            const QString file = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                                     ? path
                                     : path + QStringLiteral(".pdf");
            PdfWriter::write(m_report, file);
        } else {
            const auto format = gridexport::TableExporter::formatFromFilterIndex(filterIndex);
            ReportExport::write(m_report, format,
                                gridexport::TableExporter::fileNameWithExtension(path, format));
        }
        return true;
    } catch (const Error& e) {
        ui::error(e.message(), this);
        return false;
    }
}

// Lays the report out again with the setup the user accepts. Does nothing unless setReprepare()
// has supplied both the callback and a setup.
void PreviewWindow::pageSetup()
{
    if (!m_reprepare || !m_setup)
        return;
    PageSetupDialog dialog(*m_setup, this);
    if (ui::exec(dialog) != QDialog::Accepted)
        return;
    try {
        // Prepared into a local first: if this throws, the report, its setup and the last hit are
        // still the old ones, and the preview goes on showing them.
        PreparedReport again = m_reprepare(dialog.setup());
        m_setup = dialog.setup();
        m_report = std::move(again);
        // The hit's page and primitive indices belong to the old layout and could point past the
        // end of the new one.
        m_hit.reset();
        // Has to follow the replacement at once, as the view still points at a page of the old
        // report.
        showPage(0);
        fitWidth();
    } catch (const Error& e) {
        ui::error(e.message(), this);
    }
}

// Leaves help to whoever is connected to helpRequested; with no listener it shows a short list of
// shortcuts itself.
void PreviewWindow::help()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&PreviewWindow::helpRequested))) {
        emit helpRequested();
        return;
    }
    ui::information(
        QStringLiteral("Просмотр отчета.\r"
                       "PgUp, PgDn — предыдущая и следующая страница; Ctrl+Home, Ctrl+End — "
                       "первая и последняя.\r"
                       "Ctrl+F — найти текст, F3 — найти далее.\r"
                       "Ctrl+P — печать, Ctrl+S — сохранить в PDF или в таблицу."),
        this);
}

} // namespace vorta::report
