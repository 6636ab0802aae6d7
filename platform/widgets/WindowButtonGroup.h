#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QMenu;
class QPushButton;

namespace vorta::widgets {

class WindowButton;

// A row of buttons, one per open window, of which one at a time is down. Selecting a button,
// by mouse or by code, reports its window so that the owner can bring it up.
class WindowButtonGroup : public QWidget
{
    Q_OBJECT
public:
    explicit WindowButtonGroup(QWidget* parent = nullptr);

    // Appends a button for window; it is not selected until select() is called.
    int addButton(QWidget* window, const QString& caption);
    // Removes the button and returns true; the window itself is left alone.
    bool removeButton(int index);
    bool removeWindow(const QWidget* window);

    int count() const { return int(m_buttons.size()); }
    QWidget* window(int index) const;
    int indexOf(const QWidget* window) const;
    QString caption(int index) const;
    void setCaption(int index, const QString& caption);
    QPushButton* button(int index) const;

    // The index of the button that is down, or -1.
    int currentIndex() const;
    // Puts the button down and reports its window; -1 releases every button quietly.
    void select(int index);

    void setButtonIcon(const QIcon& icon);
    // The menu every button shows on right click (the window menu, for instance).
    void setButtonMenu(QMenu* menu) { m_menu = menu; }
    void setMaximumButtonWidth(int width);

signals:
    void windowSelected(QWidget* window, int index);

private:
    struct Entry
    {
        WindowButton* button;
        QPointer<QWidget> window;
        QString caption;
    };

    void showCaption(const Entry& entry) const;

    QHBoxLayout* m_layout = nullptr;
    QButtonGroup* m_group = nullptr;
    QList<Entry> m_buttons;
    QIcon m_icon;
    QMenu* m_menu = nullptr;
    int m_maxWidth = 150;
};

} // namespace vorta::widgets
