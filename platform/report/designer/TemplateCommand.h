#pragma once

#include "platform/report/Template.h"
#include "platform/report/designer/Edits.h"

#include <QUndoCommand>
#include <functional>

namespace vorta::report::designer {

// One change of the design, kept as the whole template before and after it: undoing puts the
// earlier template back exactly, whatever the change was. Small changes of the same kind in a
// row (arrow keys) merge into one step.
class TemplateCommand : public QUndoCommand
{
public:
    // Puts a template (and the selection that goes with it) into the designer.
    using Apply = std::function<void(const Template&, const QList<ItemRef>&)>;

    TemplateCommand(const QString& text, Template before, QList<ItemRef> selectionBefore,
                    Template after, QList<ItemRef> selectionAfter, Apply apply, int mergeId = -1);

    void undo() override;
    void redo() override;
    int id() const override { return m_mergeId; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    Template m_before;
    QList<ItemRef> m_selectionBefore;
    Template m_after;
    QList<ItemRef> m_selectionAfter;
    Apply m_apply;
    int m_mergeId;
};

} // namespace vorta::report::designer
