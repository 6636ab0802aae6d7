/*
 * Lays out and draws an item as a centred picture with wrapped text below. sizeHint and paint both
 * take the caption's rectangle from textRect, so the height reserved for a row matches what is
 * drawn in it. A change to the padding or the extent therefore has to keep the two in step.
 */
#include "platform/widgets/OutlookItemDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace vorta::widgets {

namespace {

// Pixels left around the picture and the text, and between them.
constexpr int kPadding = 4;

} // namespace

OutlookItemDelegate::OutlookItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Wraps the text to the item's width less the padding and measures the height it needs. For an
// item 98 wide at the origin with an extent of 32, the text is 90 wide and starts at y = 4 + 32 +
// 4 = 40.
QRect OutlookItemDelegate::textRect(const QStyleOptionViewItem& option, const QString& text) const
{
    const int width = qMax(1, option.rect.width() - 2 * kPadding);
    const QRect bounds = option.fontMetrics.boundingRect(QRect(0, 0, width, 1000),
                                                         Qt::AlignHCenter | Qt::TextWordWrap, text);
    return QRect(option.rect.left() + kPadding,
                 option.rect.top() + kPadding + m_iconExtent + kPadding, width, bounds.height());
}

void OutlookItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    // Background and focus as the style draws them, without the default text and icon.
    QStyleOptionViewItem background = opt;
    background.text.clear();
    background.icon = QIcon();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const QRect iconRect(opt.rect.left() + (opt.rect.width() - m_iconExtent) / 2,
                         opt.rect.top() + kPadding, m_iconExtent, m_iconExtent);
    // Disabled is tested first, so a selected item that is disabled still gets the disabled
    // picture.
    const QIcon::Mode mode = !(opt.state & QStyle::State_Enabled)   ? QIcon::Disabled
                             : (opt.state & QStyle::State_Selected) ? QIcon::Selected
                                                                    : QIcon::Normal;
    opt.icon.paint(painter, iconRect, Qt::AlignCenter, mode);

    // The view uses one painter for its items, so the pen and font set here must not leak into the
    // next.
    painter->save();
    const QPalette::ColorRole role =
        (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::WindowText;
    painter->setPen(opt.palette.color(role));
    painter->setFont(opt.font);
    painter->drawText(textRect(opt, opt.text), Qt::AlignHCenter | Qt::TextWordWrap, opt.text);
    painter->restore();
}

QSize OutlookItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Items take the whole width of the list, so that captions wrap rather than cut.
    const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget);
    const int width = view ? view->viewport()->width() : 100;
    // The option's rectangle isn't the final one at this stage, so a width is built from the
    // viewport, and never less than the picture with its padding. A viewport of 100 gives 98; one
    // of 30 gives 40.
    opt.rect = QRect(0, 0, qMax(width - 2, m_iconExtent + 2 * kPadding), 0);
    const QRect text = textRect(opt, opt.text);
    // With an extent of 32 and a caption 14 high this is 4 + 32 + 4 + 14 + 4 = 58.
    return QSize(opt.rect.width(), kPadding + m_iconExtent + kPadding + text.height() + kPadding);
}

} // namespace vorta::widgets
