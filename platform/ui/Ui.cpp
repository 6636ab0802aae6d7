/*
 * Routes messages and modal dialogs either to Qt widgets or to a Script that answers in the user's
 * place. The message, file, font and colour functions ask Script::current() first and, when there
 * is one, return its answer without building a dialog. Otherwise they build a Qt dialog and pass
 * it to exec(), which keeps it on one shared list while it runs. modalDialogs() and
 * closeModalDialogs() read that list. It has no lock, so it belongs to the GUI thread like the
 * widgets themselves.
 */
#include "platform/ui/Ui.h"

#include "platform/ui/Script.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace vorta::ui {

namespace {

// Every modal dialog run through exec(), innermost last.
QList<QPointer<QDialog>>& openDialogs()
{
    // Created on first use. The entries are QPointers, so a dialog destroyed while listed turns
    // into a null entry instead of a dangling one.
    static QList<QPointer<QDialog>> dialogs;
    return dialogs;
}

// Keeps a dialog on the open list while it runs, even when the run ends by an exception.
class OpenDialogGuard
{
public:
    explicit OpenDialogGuard(QDialog& dialog) : m_dialog(&dialog)
    {
        openDialogs().append(m_dialog);
    }
    ~OpenDialogGuard()
    {
        auto& dialogs = openDialogs();
        // Walks backwards so that removeAt() does not shift entries still to be visited. Null
        // entries go as well: if the dialog died during its run, its own entry is one of them.
        for (qsizetype i = dialogs.size() - 1; i >= 0; --i) {
            if (dialogs[i] == m_dialog || dialogs[i].isNull())
                dialogs.removeAt(i);
        }
    }
    OpenDialogGuard(const OpenDialogGuard&) = delete;
    OpenDialogGuard& operator=(const OpenDialogGuard&) = delete;

private:
    QPointer<QDialog> m_dialog;
};

QWidget* parentOrActive(QWidget* parent)
{
    // With no active window either, the result is null and the dialog becomes a top-level window
    // without a parent.
    return parent ? parent : QApplication::activeWindow();
}

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Confirmation:
        // Leaves through the return below the switch, so every path returns a value. With no
        // default label, a compiler can still warn about an enumerator that has no case.
        break;
    }
    return QMessageBox::Question;
}

// The order counts: showMessageBox() makes the first button the default one, and toString(Buttons)
// joins the labels in this order.
QList<Button> buttonList(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return {Button::Ok};
    case Buttons::OkCancel:
        return {Button::Ok, Button::Cancel};
    case Buttons::YesNo:
        return {Button::Yes, Button::No};
    case Buttons::YesNoCancel:
        break;
    }
    return {Button::Yes, Button::No, Button::Cancel};
}

QMessageBox::ButtonRole buttonRole(Button button)
{
    switch (button) {
    case Button::Ok:
        return QMessageBox::AcceptRole;
    case Button::Yes:
        return QMessageBox::YesRole;
    case Button::No:
        return QMessageBox::NoRole;
    case Button::Cancel:
        break;
    }
    return QMessageBox::RejectRole;
}

// Messages of the program write line breaks as "\r"; a label breaks lines only at "\n".
QString displayText(const QString& text)
{
    QString shown = text;
    // The pair has to go first. Replacing single "\r" first would turn "a\r\nb" into "a\n\nb" and
    // show an empty line.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

// Builds the box from the same button list that names the answers, runs it and translates the
// clicked button back to a Button.
Button showMessageBox(Icon icon, const QString& text, Buttons buttons, QWidget* parent)
{
    QMessageBox box(parentOrActive(parent));
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setIcon(boxIcon(icon));
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    // Plain text keeps characters such as "<" in a message from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(text));
    // Server messages are worth copying into a report.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // clickedButton() returns a widget pointer, so each created button is remembered with the
    // answer it stands for.
    QHash<QAbstractButton*, Button> answers;
    const QList<Button> list = buttonList(buttons);
    for (Button button : list) {
        QPushButton* pushButton = box.addButton(toString(button), buttonRole(button));
        answers.insert(pushButton, button);
        if (button == list.first())
            box.setDefaultButton(pushButton);
        if (button == escapeButton(buttons))
            box.setEscapeButton(pushButton);
    }
    // This is ui's exec(), not the box's own, so message boxes are on the open list too.
    exec(box);
    // If the box closed without a clicked button, the lookup falls back to the escape answer.
    return answers.value(box.clickedButton(), escapeButton(buttons));
}

QString runFileDialog(QFileDialog::AcceptMode mode, const QString& title,
                      const QStringList& filters, const QString& fileName, int* filterIndex,
                      QWidget* parent)
{
    // The returned bool is not needed, because an empty path already means cancelled to the
    // callers.
    if (Script* script = Script::current()) {
        QString path;
        script->takeFile(title, &path, filterIndex);
        return path;
    }
    QFileDialog dialog(parentOrActive(parent), title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    // An index out of range, such as -1, leaves the dialog's own first choice of filter.
    if (filterIndex && *filterIndex >= 0 && *filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(*filterIndex));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    // Acceptance without a selected file counts as cancelled; filterIndex keeps its old value on
    // this path.
    if (exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The position in the caller's list: with two filters and the second chosen it is 1. It is -1
    // if the list does not contain the chosen text.
    if (filterIndex)
        *filterIndex = int(filters.indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString toString(Icon icon)
{
    switch (icon) {
    case Icon::Error:
        return QStringLiteral("error");
    case Icon::Warning:
        return QStringLiteral("warning");
    case Icon::Information:
        return QStringLiteral("information");
    case Icon::Confirmation:
        break;
    }
    return QStringLiteral("confirmation");
}

// YesNoCancel, for example, gives "Да/Нет/Отмена".
QString toString(Buttons buttons)
{
    QStringList names;
    for (Button button : buttonList(buttons))
        names.append(toString(button));
    return names.join(u'/');
}

// These texts are also the labels on the message box buttons.
QString toString(Button button)
{
    switch (button) {
    case Button::Ok:
        return QStringLiteral("OK");
    case Button::Yes:
        return QStringLiteral("Да");
    case Button::No:
        return QStringLiteral("Нет");
    case Button::Cancel:
        break;
    }
    return QStringLiteral("Отмена");
}

// A script receives the text unchanged, with its "\r" breaks; only the real box converts them
// through displayText().
Button message(Icon icon, const QString& text, Buttons buttons, QWidget* parent)
{
    if (Script* script = Script::current())
        return script->takeMessage(icon, text, buttons);
    return showMessageBox(icon, text, buttons, parent);
}

void error(const QString& text, QWidget* parent)
{
    message(Icon::Error, text, Buttons::Ok, parent);
}

void warning(const QString& text, QWidget* parent)
{
    message(Icon::Warning, text, Buttons::Ok, parent);
}

void information(const QString& text, QWidget* parent)
{
    message(Icon::Information, text, Buttons::Ok, parent);
}

bool confirm(const QString& text, QWidget* parent)
{
    // Any answer but Yes is false, so closing the box with Escape declines.
    return message(Icon::Confirmation, text, Buttons::YesNo, parent) == Button::Yes;
}

int exec(QDialog& dialog)
{
    // Registered before the script is asked, so modalDialogs() also reports a dialog that a script
    // handler is working on.
    OpenDialogGuard guard(dialog);
    if (Script* script = Script::current())
        return script->runDialog(dialog);
    return dialog.exec();
}

QList<QDialog*> modalDialogs()
{
    QList<QDialog*> dialogs;
    for (const QPointer<QDialog>& dialog : std::as_const(openDialogs())) {
        if (dialog)
            dialogs.append(dialog.data());
    }
    // A modal dialog that some code ran past us still counts.
    if (auto* active = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        if (!dialogs.contains(active))
            dialogs.append(active);
    }
    return dialogs;
}

int closeModalDialogs()
{
    const QList<QDialog*> dialogs = modalDialogs();
    // Closing one dialog may destroy another, so the plain pointers are guarded before the first
    // one is closed.
    QList<QPointer<QDialog>> guarded;
    for (QDialog* dialog : dialogs)
        guarded.append(dialog);
    for (qsizetype i = guarded.size() - 1; i >= 0; --i) {
        QDialog* dialog = guarded[i].data();
        if (!dialog)
            continue;
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // Clicking the escape button records it as the clicked button, so the caller of the box
        // gets its answer; a bare reject() would not record a click.
        if (box && box->escapeButton())
            box->escapeButton()->click();
        else
            dialog->reject();
    }
    // Counts the dialogs found at the start, including those that vanished while others were
    // closing.
    return int(dialogs.size());
}

QString saveFileName(const QString& title, const QStringList& filters, const QString& fileName,
                     int* filterIndex, QWidget* parent)
{
    return runFileDialog(QFileDialog::AcceptSave, title, filters, fileName, filterIndex, parent);
}

QString openFileName(const QString& title, const QStringList& filters, const QString& fileName,
                     int* filterIndex, QWidget* parent)
{
    return runFileDialog(QFileDialog::AcceptOpen, title, filters, fileName, filterIndex, parent);
}

// On cancel in the real dialog the caller's font stays untouched.
bool chooseFont(QFont& font, QWidget* parent)
{
    if (Script* script = Script::current())
        return script->takeFont(&font);
    QFontDialog dialog(font, parentOrActive(parent));
    if (exec(dialog) != QDialog::Accepted)
        return false;
    font = dialog.selectedFont();
    return true;
}

QColor chooseColor(const QColor& initial, QWidget* parent)
{
    if (Script* script = Script::current()) {
        // Starts from the initial colour; the invalid QColor() reports a cancel, as it does for
        // the real dialog.
        QColor color = initial;
        return script->takeColor(&color) ? color : QColor();
    }
    QColorDialog dialog(initial, parentOrActive(parent));
    if (exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedColor();
}

} // namespace vorta::ui
