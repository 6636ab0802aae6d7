/*
 * Builds a stack of caption buttons, each followed by its own item list, with one list shown at a
 * time. Pages are only ever appended, so the index a page gets stays good for the signal handlers
 * that capture it. A button click goes to setCurrentPage, while an item click and the Enter key
 * both end in activateItem, which opens the page, marks the row and then emits the signals.
 * Lookups by an index out of range give an empty value, zero or null instead of failing.
 */
#include "platform/widgets/OutlookBar.h"

#include "platform/widgets/OutlookItemDelegate.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorta::widgets {

OutlookBar::OutlookBar(QWidget* parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
    setMinimumWidth(50);
}

int OutlookBar::addPage(const QString& caption, const QString& listName)
{
    const int index = int(m_pages.size());
    Page page;
    page.caption = caption;
    // Pages with no list name of their own are found by caption, so pageOfList and
    // listItemActivated have a name to work with whenever the caption isn't empty.
    page.listName = listName.isEmpty() ? caption : listName;

    page.button = new QToolButton(this);
    page.button->setText(caption);
    page.button->setToolTip(caption);
    page.button->setCheckable(true);
    page.button->setAutoRaise(false);
    page.button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    page.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    page.button->setObjectName(page.listName + QStringLiteral("Button"));
    page.button->setMinimumHeight(page.button->fontMetrics().height() + 10);
    // The page isn't in m_pages until the end of this method; events that reach the filter before
    // then find no page and go to the base class.
    page.button->installEventFilter(this);
    connect(page.button, &QToolButton::clicked, this, [this, index] { setCurrentPage(index); });

    page.list = new QListWidget(this);
    page.list->setObjectName(page.listName);
    auto* delegate = new OutlookItemDelegate(page.list);
    delegate->setIconExtent(m_iconExtent);
    page.list->setItemDelegate(delegate);
    page.list->setViewMode(QListView::ListMode);
    page.list->setResizeMode(QListView::Adjust);
    page.list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    page.list->setSelectionMode(QAbstractItemView::SingleSelection);
    page.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page.list->setIconSize(QSize(m_iconExtent, m_iconExtent));
    page.list->setFrameShape(QFrame::NoFrame);
    // A shade darker than the window, so that the open page stands apart from its buttons.
    QPalette palette = page.list->palette();
    // darker(112) divides the brightness by 1.12, so a window grey of 240 becomes about 214.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window).darker(112));
    page.list->setPalette(palette);
    page.list->installEventFilter(this);
    page.list->hide();
    connect(page.list, &QListWidget::clicked, this,
            [this, index](const QModelIndex& item) { activateItem(index, item.row()); });

    m_layout->addWidget(page.button);
    // The stretch goes to the lists alone, and hidden widgets take no room in a layout, so the
    // open list fills the space the buttons leave.
    m_layout->addWidget(page.list, 1);
    m_pages.append(page);
    // The first page opens by itself and emits currentPageChanged; later ones stay hidden until
    // chosen.
    if (m_current < 0)
        setCurrentPage(index);
    return index;
}

int OutlookBar::addItem(int page, const QIcon& icon, const QString& caption)
{
    QListWidget* widget = list(page);
    if (!widget)
        return -1;
    // Giving the list as parent both appends the item and hands over its ownership, which is why
    // the new index is the count less one.
    auto* item = new QListWidgetItem(icon, caption, widget);
    item->setToolTip(caption);
    item->setTextAlignment(Qt::AlignHCenter);
    return widget->count() - 1;
}

int OutlookBar::itemCount(int page) const
{
    const QListWidget* widget = list(page);
    return widget ? widget->count() : 0;
}

QString OutlookBar::pageCaption(int page) const
{
    return page >= 0 && page < m_pages.size() ? m_pages[page].caption : QString();
}

QString OutlookBar::listName(int page) const
{
    return page >= 0 && page < m_pages.size() ? m_pages[page].listName : QString();
}

int OutlookBar::pageOfList(const QString& listName) const
{
    // With duplicate names the earliest page wins.
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].listName.compare(listName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString OutlookBar::itemCaption(int page, int item) const
{
    const QListWidget* widget = list(page);
    const QListWidgetItem* entry = widget ? widget->item(item) : nullptr;
    return entry ? entry->text() : QString();
}

QIcon OutlookBar::itemIcon(int page, int item) const
{
    const QListWidget* widget = list(page);
    const QListWidgetItem* entry = widget ? widget->item(item) : nullptr;
    return entry ? entry->icon() : QIcon();
}

QListWidget* OutlookBar::list(int page) const
{
    return page >= 0 && page < m_pages.size() ? m_pages[page].list : nullptr;
}

QToolButton* OutlookBar::pageButton(int page) const
{
    return page >= 0 && page < m_pages.size() ? m_pages[page].button : nullptr;
}

void OutlookBar::setCurrentPage(int page)
{
    if (page < 0 || page >= m_pages.size())
        return;
    // This runs even when the page is already open: a click on a checkable button toggles it, so
    // clicking the open page's button would leave it unchecked if the early return came first.
    for (int i = 0; i < m_pages.size(); ++i) {
        m_pages[i].list->setVisible(i == page);
        m_pages[i].button->setChecked(i == page);
    }
    if (page == m_current)
        return;
    m_current = page;
    emit currentPageChanged(page);
}

void OutlookBar::activateItem(int page, int item)
{
    // A page out of range has an item count of 0 and is refused here as well, so list(page) below
    // can't be null.
    if (item < 0 || item >= itemCount(page))
        return;
    // Listeners hear currentPageChanged first, if the page differs, then itemActivated, then
    // listItemActivated; by then the page is open and the row is current.
    setCurrentPage(page);
    list(page)->setCurrentRow(item);
    emit itemActivated(page, item);
    emit listItemActivated(listName(page), item);
}

void OutlookBar::selectItem(int page, int item)
{
    // Walks all the pages so that at most one item stays marked across the bar. The open page
    // doesn't change, even if the marked item is on another one.
    for (int p = 0; p < pageCount(); ++p) {
        QListWidget* widget = list(p);
        if (p == page && item >= 0 && item < widget->count()) {
            widget->setCurrentRow(item);
        } else {
            // Selection and current row are separate states in an item view; both are reset, so
            // that a later Enter on this list finds row -1 and activates nothing.
            widget->clearSelection();
            widget->setCurrentRow(-1);
        }
    }
}

void OutlookBar::setIconExtent(int extent)
{
    m_iconExtent = extent;
    for (const Page& page : std::as_const(m_pages)) {
        // The delegate's extent sets the row height and the drawn picture, and m_iconExtent above
        // serves pages added later. The delegate doesn't announce new size hints, hence the
        // explicit relayout.
        if (auto* delegate = qobject_cast<OutlookItemDelegate*>(page.list->itemDelegate()))
            delegate->setIconExtent(extent);
        page.list->setIconSize(QSize(extent, extent));
        page.list->doItemsLayout();
    }
}

int OutlookBar::pageOfWidget(const QObject* widget) const
{
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].button == widget || m_pages[i].list == widget)
            return i;
    }
    return -1;
}

bool OutlookBar::eventFilter(QObject* watched, QEvent* event)
{
    const int page = pageOfWidget(watched);
    if (page >= 0 && event->type() == QEvent::ContextMenu && m_pageMenu &&
        watched == m_pages[page].button) {
        // Without a menu the event falls through to the default handling.
        m_pageMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (page >= 0 && event->type() == QEvent::KeyPress && watched == m_pages[page].list) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            activateItem(page, m_pages[page].list->currentRow());
            // Enter is consumed even when no row is current, in which case activateItem has done
            // nothing.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorta::widgets
