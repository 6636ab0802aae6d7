/*
 * Keeps a row of checkable buttons in step with a list of entries, each tying a button to its
 * window and full caption. Clicks and calls from code both end in select, which puts the button
 * down and emits the window with its index. A Qt button group releases the previous button.
 * Indexes are positions in the list, so removing an entry shifts those after it. Icon and width
 * cap are stored as well as applied, so that later buttons get them too.
 */
#include "platform/widgets/WindowButtonGroup.h"

#include "platform/widgets/WindowButton.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace vorta::widgets {

WindowButtonGroup::WindowButtonGroup(QWidget* parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 1, 2, 1);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int WindowButtonGroup::addButton(QWidget* window, const QString& caption)
{
    auto* pushButton = new WindowButton(this);
    pushButton->setIcon(m_icon);
    pushButton->setWidthCap(m_maxWidth);
    pushButton->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is looked up at the time of the click, so one set or changed after the button was
    // made still works.
    connect(pushButton, &QWidget::customContextMenuRequested, this,
            [this, pushButton](const QPoint& pos) {
                if (m_menu)
                    m_menu->popup(pushButton->mapToGlobal(pos));
            });
    // The button is captured rather than its index, because removing an earlier button would make
    // a stored index wrong.
    connect(pushButton, &QPushButton::clicked, this, [this, pushButton] {
        for (int i = 0; i < m_buttons.size(); ++i) {
            if (m_buttons[i].button == pushButton)
                select(i);
        }
    });
    m_group->addButton(pushButton);
    // Buttons line up from the left; the stretch stays last.
    m_layout->insertWidget(m_layout->count() - 1, pushButton);
    m_buttons.append({pushButton, window, caption});
    showCaption(m_buttons.last());
    return int(m_buttons.size()) - 1;
}

void WindowButtonGroup::showCaption(const Entry& entry) const
{
    // The button cuts the caption to its width; the hint keeps it whole.
    entry.button->setCaption(entry.caption);
}

bool WindowButtonGroup::removeButton(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return false;
    // The entry leaves the list before its button is deleted, so no entry is left pointing at a
    // deleted button.
    const Entry entry = m_buttons.takeAt(index);
    m_group->removeButton(entry.button);
    delete entry.button;
    return true;
}

bool WindowButtonGroup::removeWindow(const QWidget* window)
{
    // A null or unknown window gives -1, which removeButton turns into false.
    return removeButton(indexOf(window));
}

QWidget* WindowButtonGroup::window(int index) const
{
    // Also null for a valid index whose window has been destroyed: the guarded pointer clears
    // itself, while the button stays until it is removed.
    return index >= 0 && index < m_buttons.size() ? m_buttons[index].window.data() : nullptr;
}

int WindowButtonGroup::indexOf(const QWidget* window) const
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        // Without the null check, a null argument would match an entry whose window is gone.
        if (window && m_buttons[i].window == window)
            return i;
    }
    return -1;
}

QString WindowButtonGroup::caption(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index].caption : QString();
}

void WindowButtonGroup::setCaption(int index, const QString& caption)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    m_buttons[index].caption = caption;
    showCaption(m_buttons[index]);
}

QPushButton* WindowButtonGroup::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index].button : nullptr;
}

int WindowButtonGroup::currentIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].button->isChecked())
            return i;
    }
    return -1;
}

void WindowButtonGroup::select(int index)
{
    // Any index outside the list releases the buttons, not just -1, and no signal is sent.
    if (index < 0 || index >= m_buttons.size()) {
        // An exclusive group keeps one button down; lift that rule to release them all.
        m_group->setExclusive(false);
        for (const Entry& entry : std::as_const(m_buttons))
            entry.button->setChecked(false);
        m_group->setExclusive(true);
        return;
    }
    // setChecked does not emit clicked, so this does not call select again. The window is reported
    // even if the button was down already.
    m_buttons[index].button->setChecked(true);
    emit windowSelected(m_buttons[index].window.data(), index);
}

void WindowButtonGroup::setButtonIcon(const QIcon& icon)
{
    m_icon = icon;
    for (const Entry& entry : std::as_const(m_buttons))
        entry.button->setIcon(icon);
}

void WindowButtonGroup::setMaximumButtonWidth(int width)
{
    m_maxWidth = width;
    for (const Entry& entry : std::as_const(m_buttons)) {
        entry.button->setWidthCap(width);
    }
}

} // namespace vorta::widgets
