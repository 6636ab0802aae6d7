#pragma once

#include <QImage>
#include <QWidget>

// The picture dialog's preview box: the picture on the window colour, stretched over the
// whole box when it is larger than the box, else at its own size in the centre; "Нет
// рисунка" when there is none.
class TPicturePreview : public QWidget
{
    Q_OBJECT
public:
    explicit TPicturePreview(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }
    // Where the picture is drawn in a box of the given size.
    static QRect pictureRect(const QSize& picture, const QSize& box);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
