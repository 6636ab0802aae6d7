#pragma once

#include "platform/ui/MessageKinds.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;

namespace vorta::ui {

// Stands in for the user while it lives: records every message and modal dialog that the
// program shows and answers them from queues and handlers, so that tests drive the program's
// conversations without a screen. Scripts nest: the newest one answers.
class Script
{
public:
    struct Message
    {
        Icon icon;
        QString text;
        Buttons buttons;
        Button answer;
    };
    struct Dialog
    {
        QString className;
        QString objectName;
        QString title;
        int result;
    };
    // Fills the dialog's widgets and accepts or rejects it (or leaves it open, which counts
    // as cancelled).
    using DialogHandler = std::function<void(QDialog&)>;
    // Runs while a message is up, before its answer is given (what the program has done by the
    // time the user reads it).
    using MessageObserver = std::function<void(Icon icon, const QString& text)>;

    Script();
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    static Script* current();

    // Queues the answer to the next message box.
    Script& answer(Button button);
    Script& onMessage(MessageObserver observer);
    // Handles dialogs whose object name or class name (with or without namespace, or any base
    // class) is name; times < 0 handles every such dialog, otherwise that many.
    Script& onDialog(const QString& name, DialogHandler handler, int times = -1);
    Script& acceptDialog(const QString& name, int times = -1);
    Script& rejectDialog(const QString& name, int times = -1);
    // Queues the answer to the next file dialog; an empty path cancels it.
    Script& answerFile(const QString& path, int filterIndex = -1);
    Script& answerFont(const QFont& font);
    Script& answerColor(const QColor& color);
    // Queues a cancel for the next font or colour dialog.
    Script& cancelFontOrColor();

    const QList<Message>& messages() const { return m_messages; }
    QStringList texts() const;
    const QList<Dialog>& dialogs() const { return m_dialogs; }
    // What went unanswered or was answered wrongly: an empty list when the script fit.
    QStringList problems() const { return m_problems; }
    qsizetype pendingAnswers() const { return m_answers.size(); }
    void clear();

    // Entry points for ui's functions.
    Button takeMessage(Icon icon, const QString& text, Buttons buttons);
    int runDialog(QDialog& dialog);
    bool takeFile(const QString& title, QString* path, int* filterIndex);
    bool takeFont(QFont* font);
    bool takeColor(QColor* color);

private:
    struct Handler
    {
        QString name;
        DialogHandler handler;
        int times;
    };
    struct FileAnswer
    {
        QString path;
        int filterIndex;
    };
    struct StyleAnswer
    {
        bool cancel = false;
        QFont font;
        QColor color;
        bool isFont = false;
    };

    static bool matches(const QDialog& dialog, const QString& name);

    Script* m_previous = nullptr;
    QQueue<Button> m_answers;
    QList<MessageObserver> m_observers;
    QList<Handler> m_handlers;
    QQueue<FileAnswer> m_files;
    QQueue<StyleAnswer> m_styles;
    QList<Message> m_messages;
    QList<Dialog> m_dialogs;
    QStringList m_problems;
};

} // namespace vorta::ui
