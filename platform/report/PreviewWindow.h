#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/Template.h"

#include <QDialog>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace vorta::report {

class PageView;

// The modal preview of a prepared report: zoom, page width, whole page, page navigation, find
// and find next, print, save (PDF or the grid's five formats), page setup (the report is
// prepared again), help and close. Run it with vorta::ui::exec.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    using Reprepare = std::function<PreparedReport(const PageSetup&)>;

    explicit PreviewWindow(PreparedReport report, QWidget* parent = nullptr);

    // Enables page setup: the caller prepares the report again for the new page.
    void setReprepare(const PageSetup& current, Reprepare reprepare);

    const PreparedReport& report() const { return m_report; }
    int currentPage() const { return m_page; }
    double zoom() const;
    void showPage(int page);
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();
    // Finds the text from the start (find) or after the last hit (find next); false, with a
    // message, when it is not there.
    bool find(const QString& text, bool next = false);
    bool save(const QString& path, int filterIndex);

protected:
    // The first showing fits the page to the width the window has then: before it is laid out
    // the viewport has no width of its own yet.
    void showEvent(QShowEvent* event) override;

signals:
    // Help asked for; without a receiver the window shows its own short help.
    void helpRequested();

private:
    void buildToolBar(QToolBar* bar);
    QAction* addAction(QToolBar* bar, const QString& name, const QString& text,
                       const QKeySequence& key, const QString& icon);
    void print();
    void saveAs();
    void pageSetup();
    void help();
    void updateNavigation();

    PreparedReport m_report;
    std::optional<PageSetup> m_setup;
    Reprepare m_reprepare;
    int m_page = 0;
    std::optional<PreparedReport::Hit> m_hit;
    QString m_findText;
    PageView* m_view;
    QScrollArea* m_scroll;
    QComboBox* m_zoom;
    QSpinBox* m_pageBox;
    QLabel* m_pageCount;
    QLineEdit* m_findEdit;
    QLabel* m_status;
    QAction* m_pageSetupAction = nullptr;
    bool m_fitted = false;
};

} // namespace vorta::report
