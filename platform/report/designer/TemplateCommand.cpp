/*
 * Holds the template and selection on both sides of a change and hands one pair or the other to a
 * callback, so undo and redo need no knowledge of what was changed.
 */
#include "platform/report/designer/TemplateCommand.h"

namespace vorta::report::designer {

TemplateCommand::TemplateCommand(const QString& text, Template before,
                                 QList<ItemRef> selectionBefore, Template after,
                                 QList<ItemRef> selectionAfter, Apply apply, int mergeId)
    : m_before(std::move(before)), m_selectionBefore(std::move(selectionBefore)),
      m_after(std::move(after)), m_selectionAfter(std::move(selectionAfter)),
      m_apply(std::move(apply)), m_mergeId(mergeId)
{
    setText(text);
}

void TemplateCommand::undo()
{
    m_apply(m_before, m_selectionBefore);
}

void TemplateCommand::redo()
{
    m_apply(m_after, m_selectionAfter);
}

bool TemplateCommand::mergeWith(const QUndoCommand* other)
{
    // QUndoStack offers only commands with the same id, other than -1, so the cast relies on ids
    // being used by this class alone.
    const auto* next = static_cast<const TemplateCommand*>(other);
    // A selection changed between the two edits keeps them as separate steps.
    if (next->m_selectionBefore != m_selectionAfter)
        return false;
    // m_before stays as it is, so one undo goes back to the state before the first merged change.
    m_after = next->m_after;
    m_selectionAfter = next->m_selectionAfter;
    return true;
}

} // namespace vorta::report::designer
