#pragma once

#include "platform/report/Template.h"
#include "platform/report/designer/Designer.h"
#include "platform/report/designer/Edits.h"

#include <QDialog>

class QAction;
class QGraphicsView;
class QTreeWidget;
class QMenu;
class QToolBar;
class QUndoStack;
class QVBoxLayout;

namespace vorta::report::designer {

class PageScene;
class PropertyPanel;

// The designer's window over a copy of a template: the page view, the palette, the property
// panel and the list of queries, with menus, tool bars and shortcuts for every command. Every
// change is an undo step holding the templates before and after it. The public commands are
// what the menus run, so that tests drive the window as a user would.
class DesignerWindow : public QDialog
{
    static constexpr int kFieldRole = Qt::UserRole;

    Q_OBJECT

public:
    DesignerWindow(const Template& t, const QString& name, const DesignContext& context);
    ~DesignerWindow() override;

    const Template& design() const { return m_template; }
    // Whether a save command counted, and the template it saved.
    bool wasSaved() const { return m_wasSaved; }
    const Template& savedDesign() const { return m_saved; }
    QUndoStack* undoStack() const { return m_undo; }
    PageScene* scene() const { return m_scene; }
    QGraphicsView* view() const { return m_view; }
    PropertyPanel* properties() const { return m_properties; }
    QList<ItemRef> selection() const { return m_selection; }
    void setSelection(const QList<ItemRef>& selection);
    // The action of a command by its object name ("save", "insertMasterData", "undo", ...).
    QAction* action(const QString& name) const;

    // A band of this kind; a data band first asks for its query (an invalid ref when the user
    // cancels).
    ItemRef insertBand(Band::Kind kind);
    // An object in the band of the selection (or the first band); none without bands.
    ItemRef insertObject(ReportObject::Kind kind);
    // A text object printing a field ("Query.FIELD") at pos in the band (pos.x() < 0: after its
    // last object).
    ItemRef insertField(int band, QPoint pos, const QString& field);
    QTreeWidget* queryTree() const { return m_queries; }
    void moveSelection(int dx, int dy);
    void resizeSelection(int dw, int dh);
    void changeObject(ItemRef item, const ReportObject& object, const QString& text,
                      int mergeId = -1);
    void changeBand(int band, const Band& b, const QString& text, int mergeId = -1);
    void deleteSelection();
    void copySelection();
    void cutSelection();
    void paste();
    void selectAll();
    void align(Edits::Align how);
    void sameSize(Edits::Size how);
    // Opens the text editor of a text object; false when cancelled.
    bool editText(ItemRef item);
    void editItem(ItemRef item);
    // The query editor for a new query (index -1) or an existing one; the new index or -1.
    int editQuery(int index);
    void deleteQuery(int index);
    void editParameters();
    void pageSetup();
    void editPreviewValues();
    // Runs the design through the engine into the preview; false, after saying why, when it
    // cannot be prepared.
    bool preview();
    // Replaces the design with a ".frf" file's; a file that is no template leaves it as it was.
    bool openFile(const QString& path = {});
    // The save commands through the caller's save hook; true when the design counts as saved.
    bool save();
    bool saveAs();
    // Closes the designer; changes since the last save ask first. False when the user stays.
    bool closeDesigner();

    // The test values of the preview, upper-case names.
    QList<QPair<QString, QString>> previewValues() const { return m_previewValues; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    QWidget* buildPalette();
    QWidget* buildSidePanel();
    QAction* makeAction(const QString& name, const QString& text, const QKeySequence& key = {},
                        const QString& icon = {});
    // Pushes an undo step from the current design to after.
    void change(const Template& after, const QList<ItemRef>& selection, const QString& text,
                int mergeId = -1);
    // Shows a template (from an undo step).
    void apply(const Template& t, const QList<ItemRef>& selection);
    void refreshSide();
    int currentQuery() const;
    QStringList fieldsOf(const QueryDef& q);
    void updateActions();
    void updateTitle();
    int currentBand() const;
    // Asks which query a new data band runs over; empty when cancelled.
    QString chooseBandQuery(Template& t);
    void loadSettings();
    void saveSettings() const;
    QString valuesSection() const;
    // The value names the template passes to the program's value function, upper case.
    QStringList valueNames() const;
    std::optional<expr::Value> previewFunction(const QString& name,
                                               const QList<expr::Value>& args) const;
    bool runSave(bool saveAs);
    void zoom(double factor);

    DesignContext m_context;
    QString m_name;
    Template m_template;
    Template m_saved;
    bool m_wasSaved = false;
    QList<ItemRef> m_selection;
    QList<QPair<QString, QString>> m_previewValues;
    QUndoStack* m_undo;
    PageScene* m_scene;
    QGraphicsView* m_view;
    PropertyPanel* m_properties;
    QTreeWidget* m_queries;
    QString m_queriesKey;
    // The fields of each statement, read once.
    QHash<QString, QStringList> m_fields;
    QVBoxLayout* m_layout;
    QHash<QString, QAction*> m_actions;
    bool m_closing = false;
};

} // namespace vorta::report::designer
