#pragma once

#include "platform/ui/MessageKinds.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// The one place where the program shows messages and runs modal dialogs. With a test Script
// installed (ui/Script.h) nothing is shown: messages are recorded and answered from its queue and
// dialogs are handed to its handlers.
namespace vorta::ui {

// Shows a message box and returns the button that closed it. The text is kept as given; line
// breaks written as "\r" show as line breaks. parent defaults to the active window.
Button message(Icon icon, const QString& text, Buttons buttons = Buttons::Ok,
               QWidget* parent = nullptr);
void error(const QString& text, QWidget* parent = nullptr);
void warning(const QString& text, QWidget* parent = nullptr);
void information(const QString& text, QWidget* parent = nullptr);
// A Yes/No confirmation; true on Yes.
bool confirm(const QString& text, QWidget* parent = nullptr);

// Runs a dialog modally and returns its result (QDialog::Accepted or Rejected).
int exec(QDialog& dialog);

// The modal dialogs open now, innermost last (message boxes included).
QList<QDialog*> modalDialogs();
// Closes every open modal dialog as cancelled, innermost first; returns how many were open.
int closeModalDialogs();

// A file name chosen in a save or open dialog, or an empty text when cancelled. filters are
// "Text files (*.txt)" entries; filterIndex, when given, selects the first filter shown and
// receives the index of the one chosen.
QString saveFileName(const QString& title, const QStringList& filters, const QString& fileName,
                     int* filterIndex = nullptr, QWidget* parent = nullptr);
QString openFileName(const QString& title, const QStringList& filters, const QString& fileName,
                     int* filterIndex = nullptr, QWidget* parent = nullptr);
// A font or colour chosen by the user, starting from initial; false / an invalid colour when
// cancelled.
bool chooseFont(QFont& font, QWidget* parent = nullptr);
QColor chooseColor(const QColor& initial, QWidget* parent = nullptr);

} // namespace vorta::ui
