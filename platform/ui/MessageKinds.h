#pragma once

#include <QString>

namespace vorta::ui {

// The icon of a message box, which also says what kind of message it is.
enum class Icon { Error, Warning, Information, Confirmation };

// The button sets a message box offers.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };

// The button that closed a message box.
enum class Button { Ok, Cancel, Yes, No };

// The button that Escape or closing the box gives: Cancel, or No without Cancel, or OK.
constexpr Button escapeButton(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return Button::Ok;
    case Buttons::YesNo:
        return Button::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        break;
    }
    return Button::Cancel;
}

constexpr bool offers(Buttons buttons, Button button)
{
    switch (buttons) {
    case Buttons::Ok:
        return button == Button::Ok;
    case Buttons::OkCancel:
        return button == Button::Ok || button == Button::Cancel;
    case Buttons::YesNo:
        return button == Button::Yes || button == Button::No;
    case Buttons::YesNoCancel:
        return button != Button::Ok;
    }
    return false;
}

QString toString(Icon icon);
QString toString(Buttons buttons);
QString toString(Button button);

} // namespace vorta::ui
