#pragma once

#include <QList>
#include <QString>

#include <initializer_list>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace vorta::ui {

// One button of a dialog's closing row: its text and its object name (tests and stored
// shortcuts find buttons by name).
struct ButtonDef
{
    QString text;
    QString objectName;
};

// Adds the closing row of a dialog to its layout: the buttons right-aligned, in the order
// given, the first one the default button. Returns them in the same order.
QList<QPushButton*> addButtonRow(QDialog& dialog, QBoxLayout& layout,
                                 std::initializer_list<ButtonDef> buttons);

} // namespace vorta::ui
