#include "platform/widgets/WindowButton.h"

#include <QResizeEvent>

namespace vorta::widgets {

WindowButton::WindowButton(QWidget* parent) : QPushButton(parent)
{
    setCheckable(true);
    setIconSize(QSize(16, 16));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("text-align: left; padding: 2px 6px;"));
}

void WindowButton::setCaption(const QString& caption)
{
    m_caption = caption;
    setToolTip(caption);
    elide();
    updateGeometry();
}

void WindowButton::setWidthCap(int width)
{
    m_cap = width;
    setMaximumWidth(width);
    elide();
    updateGeometry();
}

int WindowButton::chrome() const
{
    // Icon, the gap after it and the padding on both sides.
    return iconSize().width() + 6 + 2 * 6 + 4;
}

QSize WindowButton::sizeHint() const
{
    const int wanted = chrome() + fontMetrics().horizontalAdvance(m_caption);
    return QSize(qMin(m_cap, wanted), QPushButton::sizeHint().height());
}

QSize WindowButton::minimumSizeHint() const
{
    return QSize(chrome() + fontMetrics().horizontalAdvance(QStringLiteral("…")) + 4,
                 QPushButton::minimumSizeHint().height());
}

void WindowButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    elide();
}

void WindowButton::elide()
{
    // The size hint follows the whole caption, so the text shown here never feeds back into it.
    const int room = qMax(0, qMin(width(), m_cap) - chrome());
    setText(fontMetrics().elidedText(m_caption, Qt::ElideRight, room));
}

} // namespace vorta::widgets
