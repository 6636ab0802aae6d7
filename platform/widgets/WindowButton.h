#pragma once

#include <QPushButton>
#include <QString>

namespace vorta::widgets {

// A window button: asks for the room its whole caption needs, up to a cap, but can shrink when
// many windows are open, cutting the caption with an ellipsis to the width it gets.
class WindowButton : public QPushButton
{
    Q_OBJECT
public:
    explicit WindowButton(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    void setWidthCap(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int chrome() const;
    void elide();

    QString m_caption;
    int m_cap = 150;
};

} // namespace vorta::widgets
