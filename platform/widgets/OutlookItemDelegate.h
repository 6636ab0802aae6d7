#pragma once

#include <QStyledItemDelegate>

namespace vorta::widgets {

// Draws an outlook bar item as a large picture centred above its caption, which wraps to the
// width of the bar.
class OutlookItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit OutlookItemDelegate(QObject* parent = nullptr);

    void setIconExtent(int extent) { m_iconExtent = extent; }
    int iconExtent() const { return m_iconExtent; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QRect textRect(const QStyleOptionViewItem& option, const QString& text) const;

    int m_iconExtent = 32;
};

} // namespace vorta::widgets
