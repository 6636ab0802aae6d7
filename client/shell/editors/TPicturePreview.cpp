/*
 * Shows one image in a widget, or a line of text when there is none, with the placement worked out
 * by a static function that needs no widget.
 */
#include "client/shell/editors/TPicturePreview.h"

#include <QPainter>

TPicturePreview::TPicturePreview(QWidget* parent) : QWidget(parent) {}

void TPicturePreview::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

QRect TPicturePreview::pictureRect(const QSize& picture, const QSize& box)
{
    // One side too long is enough, and the proportions are not kept: 300x100 in a 200x200 box
    // fills all 200x200, while 100x50 is drawn at (50, 75).
    if (picture.width() > box.width() || picture.height() > box.height())
        return QRect(QPoint(0, 0), box);
    return QRect(QPoint((box.width() - picture.width()) / 2, (box.height() - picture.height()) / 2),
                 picture);
}

void TPicturePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (m_picture.isNull()) {
        const QString text = QStringLiteral("Нет рисунка");
        const QFontMetrics fm(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText((width() - fm.horizontalAdvance(text)) / 2, 100 + fm.ascent(), text);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(m_picture.size(), size()), m_picture);
}
