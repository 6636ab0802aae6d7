/*
 * Answers message boxes and dialogs from prepared queues and handlers instead of a user, and
 * records what was shown. A caller first queues answers and handlers; the take methods and
 * runDialog then use them up. Whatever finds no fitting answer is noted in m_problems and treated
 * as cancelled, or given the message's escape button, so the run goes on without waiting. The
 * newest live script is the current one, and each remembers the one it replaced.
 */
#include "platform/ui/Script.h"

#include <QDialog>
#include <QMetaObject>

namespace vorta::ui {

namespace {

Script* g_current = nullptr;

QString withoutNamespace(const QString& className)
{
    // For a::B this finds the second colon, so B remains.
    const qsizetype colon = className.lastIndexOf(u':');
    return colon < 0 ? className : className.mid(colon + 1);
}

} // namespace

Script::Script() : m_previous(g_current)
{
    g_current = this;
}

Script::~Script()
{
    // Scripts end in the reverse order of their start; one that ends early unhooks itself.
    if (g_current == this)
        g_current = m_previous;
}

Script* Script::current()
{
    return g_current;
}

Script& Script::answer(Button button)
{
    m_answers.enqueue(button);
    return *this;
}

Script& Script::onMessage(MessageObserver observer)
{
    m_observers.append(std::move(observer));
    return *this;
}

Script& Script::onDialog(const QString& name, DialogHandler handler, int times)
{
    m_handlers.append({name, std::move(handler), times});
    return *this;
}

Script& Script::acceptDialog(const QString& name, int times)
{
    return onDialog(
        name, [](QDialog& dialog) { dialog.accept(); }, times);
}

Script& Script::rejectDialog(const QString& name, int times)
{
    return onDialog(
        name, [](QDialog& dialog) { dialog.reject(); }, times);
}

Script& Script::answerFile(const QString& path, int filterIndex)
{
    m_files.enqueue({path, filterIndex});
    return *this;
}

Script& Script::answerFont(const QFont& font)
{
    StyleAnswer answer;
    answer.isFont = true;
    answer.font = font;
    m_styles.enqueue(answer);
    return *this;
}

Script& Script::answerColor(const QColor& color)
{
    StyleAnswer answer;
    answer.color = color;
    m_styles.enqueue(answer);
    return *this;
}

Script& Script::cancelFontOrColor()
{
    StyleAnswer answer;
    answer.cancel = true;
    m_styles.enqueue(answer);
    return *this;
}

QStringList Script::texts() const
{
    QStringList list;
    for (const Message& message : m_messages)
        list.append(message.text);
    return list;
}

void Script::clear()
{
    // Empties queues, handlers and records alike; the script stays the current one.
    m_answers.clear();
    m_observers.clear();
    m_handlers.clear();
    m_files.clear();
    m_styles.clear();
    m_messages.clear();
    m_dialogs.clear();
    m_problems.clear();
}

Button Script::takeMessage(Icon icon, const QString& text, Buttons buttons)
{
    // Observers run before the answer is looked up, so one of them can still queue the answer to
    // this very message.
    for (const MessageObserver& observer : std::as_const(m_observers))
        observer(icon, text);
    Button answer = escapeButton(buttons);
    if (m_answers.isEmpty()) {
        m_problems.append(QStringLiteral("unanswered %1 message: %2").arg(toString(icon), text));
    } else {
        // An answer that does not fit is used up all the same: Yes queued for an OK and Cancel box
        // is reported, and the box returns Cancel.
        const Button queued = m_answers.dequeue();
        if (offers(buttons, queued))
            answer = queued;
        else
            m_problems.append(QStringLiteral("answer %1 is not among %2 of: %3")
                                  .arg(toString(queued), toString(buttons), text));
    }
    m_messages.append({icon, text, buttons, answer});
    return answer;
}

bool Script::matches(const QDialog& dialog, const QString& name)
{
    if (dialog.objectName() == name)
        return true;
    // Climbing the class chain lets a handler name a base class, with or without its namespace.
    for (const QMetaObject* meta = dialog.metaObject(); meta; meta = meta->superClass()) {
        const QString className = QString::fromLatin1(meta->className());
        if (className == name || withoutNamespace(className) == name)
            return true;
    }
    return false;
}

int Script::runDialog(QDialog& dialog)
{
    Dialog record{QString::fromLatin1(dialog.metaObject()->className()), dialog.objectName(),
                  dialog.windowTitle(), QDialog::Rejected};
    Handler* handler = nullptr;
    for (Handler& candidate : m_handlers) {
        // The first handler added that matches and is not used up wins. A count of 2 goes to 1 and
        // then 0, after which later handlers get their turn; a negative count never runs out.
        if (candidate.times != 0 && matches(dialog, candidate.name)) {
            handler = &candidate;
            break;
        }
    }
    if (!handler) {
        m_problems.append(
            QStringLiteral("unhandled dialog %1 \"%2\"").arg(record.className, record.title));
        m_dialogs.append(record);
        return QDialog::Rejected;
    }
    // Counted before the handler runs, so a matching dialog opened from inside it does not draw on
    // the same use.
    if (handler->times > 0)
        --handler->times;
    // Copied: the handler may add handlers of its own, which can move the list.
    const DialogHandler run = handler->handler;
    // Clears the result of an earlier run, so a dialog that is merely hidden reads as rejected.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    run(dialog);
    // A dialog the handler left open (or whose accept refused to close it) counts as cancelled.
    if (dialog.isVisible()) {
        dialog.hide();
        dialog.setResult(QDialog::Rejected);
    }
    // Read again because the handler may have changed the title.
    record.title = dialog.windowTitle();
    record.result = dialog.result();
    m_dialogs.append(record);
    return record.result;
}

bool Script::takeFile(const QString& title, QString* path, int* filterIndex)
{
    if (m_files.isEmpty()) {
        m_problems.append(QStringLiteral("unanswered file dialog \"%1\"").arg(title));
        path->clear();
        return false;
    }
    const FileAnswer answer = m_files.dequeue();
    *path = answer.path;
    // A negative index leaves the caller's filter as it was.
    if (filterIndex && answer.filterIndex >= 0)
        *filterIndex = answer.filterIndex;
    // An empty path stands for a cancelled file dialog.
    return !answer.path.isEmpty();
}

bool Script::takeFont(QFont* font)
{
    // Fonts and colours share one queue in the order they are asked for. A colour at its head is
    // not taken here but stays for the next colour dialog, while a cancel entry serves either
    // kind.
    if (m_styles.isEmpty() || (!m_styles.head().cancel && !m_styles.head().isFont)) {
        m_problems.append(QStringLiteral("unanswered font dialog"));
        return false;
    }
    const StyleAnswer answer = m_styles.dequeue();
    if (answer.cancel)
        return false;
    *font = answer.font;
    return true;
}

bool Script::takeColor(QColor* color)
{
    // The counterpart of takeFont: a font at the head stays queued.
    if (m_styles.isEmpty() || (!m_styles.head().cancel && m_styles.head().isFont)) {
        m_problems.append(QStringLiteral("unanswered colour dialog"));
        return false;
    }
    const StyleAnswer answer = m_styles.dequeue();
    if (answer.cancel)
        return false;
    *color = answer.color;
    return true;
}

} // namespace vorta::ui
