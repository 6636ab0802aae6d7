#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

class QListWidget;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace vorta::widgets {

// A launcher bar of pages: each page has a caption button and a list of items with a large
// picture and a caption. One page is open at a time; choosing an item (click, or Enter on the
// keyboard) reports its page and index.
class OutlookBar : public QWidget
{
    Q_OBJECT
public:
    explicit OutlookBar(QWidget* parent = nullptr);

    // Adds a page; listName names its item list (the name callers look items up by).
    int addPage(const QString& caption, const QString& listName = {});
    int addItem(int page, const QIcon& icon, const QString& caption);

    int pageCount() const { return int(m_pages.size()); }
    int itemCount(int page) const;
    QString pageCaption(int page) const;
    QString listName(int page) const;
    // The page whose list has that name (case-insensitive), or -1.
    int pageOfList(const QString& listName) const;
    QString itemCaption(int page, int item) const;
    QIcon itemIcon(int page, int item) const;
    // The item list widget of a page, for styling and tests.
    QListWidget* list(int page) const;
    QToolButton* pageButton(int page) const;

    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    // Reports the item as chosen, as a click on it would.
    void activateItem(int page, int item);
    // Marks the item of a page as the current one without reporting it, and unmarks every other
    // page's; an item of -1 (or a page out of range) leaves no item marked.
    void selectItem(int page, int item);

    // The menu the page buttons show on right click.
    void setPageMenu(QMenu* menu) { m_pageMenu = menu; }
    void setIconExtent(int extent);

signals:
    void currentPageChanged(int page);
    void itemActivated(int page, int item);
    // The same choice by list name, as the module registry looks items up.
    void listItemActivated(const QString& listName, int item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Page
    {
        QString caption;
        QString listName;
        QToolButton* button = nullptr;
        QListWidget* list = nullptr;
    };

    int pageOfWidget(const QObject* widget) const;

    QVBoxLayout* m_layout = nullptr;
    QList<Page> m_pages;
    int m_current = -1;
    int m_iconExtent = 32;
    QMenu* m_pageMenu = nullptr;
};

} // namespace vorta::widgets
