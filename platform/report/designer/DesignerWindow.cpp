/*
 * Builds the report designer's window and keeps its current design in m_template, which the page
 * scene, property panel and query tree all display. Commands are QActions registered by name, then
 * looked up again for menus, tool bar, palette and context menu. An edit made on the page goes to
 * change(), which pushes an undo command holding the state before and after. That command calls
 * apply(), the one place here that replaces the design and redraws the views, so edits, undo and
 * redo end the same way. Actions must exist before anything that looks them up is built.
 */
#include "platform/report/designer/DesignerWindow.h"

#include "platform/report/Error.h"
#include "platform/report/PageSetupDialog.h"
#include "platform/report/ReportRun.h"
#include "platform/report/TemplateNames.h"
#include "platform/report/TextMeasure.h"
#include "platform/report/designer/PageScene.h"
#include "platform/report/designer/PreviewValuesDialog.h"
#include "platform/report/designer/PropertyPanel.h"
#include "platform/report/designer/QueryEditorDialog.h"
#include "platform/report/designer/RunParametersDialog.h"
#include "platform/report/designer/TemplateCommand.h"
#include "platform/report/designer/TextEditorDialog.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <array>
#include <cmath>

namespace vorta::report::designer {

namespace {

// 96 screen pixels per inch over tenths of a millimetre.
constexpr double kScreenScale = 96.0 / 254.0;

// This order is the order of the Insert menu and the palette. buildActions() makes one insert
// action per entry, so a kind left out here gets no command at all.
constexpr std::array<Band::Kind, 9> kBandKinds = {
    Band::Kind::ReportTitle,  Band::Kind::PageHeader, Band::Kind::GroupHeader,
    Band::Kind::MasterData,   Band::Kind::DetailData, Band::Kind::GroupFooter,
    Band::Kind::MasterFooter, Band::Kind::PageFooter, Band::Kind::Summary};

// Besides ordering the menu and palette, the position of a kind here selects its icon in
// buildActions().
constexpr std::array<ReportObject::Kind, 8> kObjectKinds = {
    ReportObject::Kind::Text,           ReportObject::Kind::Line,    ReportObject::Kind::Rectangle,
    ReportObject::Kind::RoundRectangle, ReportObject::Kind::Ellipse, ReportObject::Kind::Picture,
    ReportObject::Kind::RichText,       ReportObject::Kind::CheckBox};

// Raises only the first letter, so "masterData" becomes "MasterData" and the action is called
// "insertMasterData". The word must not be empty, because s[0] is written without a check.
QString capitalised(QLatin1StringView word)
{
    QString s(word);
    s[0] = s[0].toUpper();
    return s;
}

} // namespace

// The order in the body matters. The undo stack, scene and view come first because buildActions()
// and the connections use them, and the layout precedes buildMenus(), which puts the menu bar and
// tool bar into it. buildSidePanel() creates the query tree that apply() fills, so apply() can run
// only after it.
DesignerWindow::DesignerWindow(const Template& t, const QString& name, const DesignContext& context)
    : QDialog(context.parent), m_context(context), m_name(name), m_template(t), m_saved(t)
{
    setObjectName(QStringLiteral("DesignerWindow"));
    // The tool bar's pictures come from the desktop's icon theme, as everywhere in the program.
    widgets::ImageList::setUpTheme();
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    m_undo = new QUndoStack(this);
    m_scene = new PageScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setObjectName(QStringLiteral("pageView"));
    m_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setRenderHint(QPainter::TextAntialiasing);
    // The scene is measured in tenths of a millimetre, so a page 210 mm wide is 2100 units and
    // shows about 794 pixels wide at normal size. zoom() works relative to this scale.
    m_view->scale(kScreenScale, kScreenScale);
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->setAcceptDrops(true);
    m_properties = new PropertyPanel(this);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Must precede buildMenus(), the palette and the loop below, which all fetch finished actions
    // by name.
    buildActions();
    buildMenus();
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(buildPalette());
    split->addWidget(m_view);
    split->addWidget(buildSidePanel());
    split->setStretchFactor(1, 1);
    // Keys that text fields use themselves act on the page only while it has the focus.
    for (const char* n : {"delete", "properties"}) {
        // makeAction() attached these to the window with a window-wide shortcut. Moving them to
        // the view with a widget shortcut keeps Delete and Return in a property field from
        // deleting or opening the selected item. The menus hold the same actions, so choosing them
        // there works wherever the focus is.
        QAction* a = action(QString::fromLatin1(n));
        removeAction(a);
        a->setShortcutContext(Qt::WidgetShortcut);
        m_view->addAction(a);
    }
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        for (const char* n : {"properties", "", "cut", "copy", "paste", "delete", "", "selectAll",
                              "", "alignLeft", "alignTop", "sameSize", "", "preview"}) {
            if (!*n)
                menu.addSeparator();
            else
                menu.addAction(action(QString::fromLatin1(n)));
        }
        // A scroll area reports this position in its viewport's coordinates, hence the mapping
        // from the viewport and not from the view. The menu lives on the stack and does not own
        // the actions it shows, so they survive it.
        menu.exec(m_view->viewport()->mapToGlobal(at));
    });
    split->setSizes({215, 800, 330});
    m_layout->addWidget(split, 1);

    // The scene already has the new selection here, so it is only copied out. Calling
    // setSelection() would write it back to its source.
    connect(m_scene, &PageScene::selectionEdited, this, [this] {
        m_selection = m_scene->selection();
        refreshSide();
        updateActions();
    });
    // The lambda is needed because a connection to a member function cannot use default arguments,
    // and this signal has no mergeId to give change().
    connect(m_scene, &PageScene::edited, this,
            [this](const Template& after, const QList<ItemRef>& selection, const QString& text) {
                change(after, selection, text);
            });
    connect(m_scene, &PageScene::editRequested, this, &DesignerWindow::editItem);
    connect(m_scene, &PageScene::fieldDropped, this, &DesignerWindow::insertField);
    connect(m_scene, &PageScene::keyMove, this, [this](int dx, int dy, bool resize) {
        if (resize)
            resizeSelection(dx, dy);
        else
            moveSelection(dx, dy);
    });
    // Connected straight to the methods, so both signals have to supply the mergeId themselves;
    // the defaults in the declarations do not apply to a connection.
    connect(m_properties, &PropertyPanel::objectChanged, this, &DesignerWindow::changeObject);
    connect(m_properties, &PropertyPanel::bandChanged, this, &DesignerWindow::changeBand);
    connect(m_properties, &PropertyPanel::textEditRequested, this, [this] {
        if (m_selection.size() == 1)
            editText(m_selection.first());
    });
    connect(m_undo, &QUndoStack::cleanChanged, this, &DesignerWindow::updateTitle);
    // apply() runs inside the stack's push, undo or redo, before the index has moved, so canUndo()
    // and canRedo() are still the old ones there. This second refresh sets the two actions
    // correctly.
    connect(m_undo, &QUndoStack::indexChanged, this, &DesignerWindow::updateActions);

    resize(1280, 720);
    // After resize(), so that a stored geometry wins over the default size.
    loadSettings();
    // Calls apply() directly and not change(), so showing the initial design adds no undo step and
    // the stack starts clean.
    apply(m_template, {});
    updateTitle();
    m_view->setFocus();
}

// Members such as m_actions are destroyed before the base class deletes the child objects. Without
// the disconnect, a signal from the dying stack could run updateActions() on a hash that no longer
// exists.
DesignerWindow::~DesignerWindow()
{
    // The stack goes with the window's children and says so; the window is half gone by then.
    disconnect(m_undo, nullptr, this, nullptr);
}

// Registers the action under its name in m_actions and adds it to the window, which makes its
// shortcut work even when no menu shows it. Names must be unique: a second action with the same
// name would replace the first in the hash.
QAction* DesignerWindow::makeAction(const QString& name, const QString& text,
                                    const QKeySequence& key, const QString& icon)
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    // A standard key such as QKeySequence::Save arrives as the platform's first binding for it.
    // Where there is none the sequence is empty, and the action gets neither a shortcut nor the
    // longer tool tip.
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    }
    if (!icon.isEmpty())
        a->setIcon(QIcon::fromTheme(icon));
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    m_actions.insert(name, a);
    return a;
}

// An unknown name gives nullptr, and the callers here use the result without a test. Every name in
// the menu, tool bar and palette lists must therefore match one passed to makeAction().
QAction* DesignerWindow::action(const QString& name) const
{
    return m_actions.value(name);
}

void DesignerWindow::buildActions()
{
    connect(makeAction(QStringLiteral("open"), QStringLiteral("Открыть файл..."),
                       QKeySequence::Open, QStringLiteral("document-open")),
            &QAction::triggered, this, [this] { openFile(); });
    connect(makeAction(QStringLiteral("save"), QStringLiteral("Сохранить"), QKeySequence::Save,
                       QStringLiteral("document-save")),
            &QAction::triggered, this, [this] { save(); });
    connect(makeAction(QStringLiteral("saveAs"), QStringLiteral("Сохранить как файл..."),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                       QStringLiteral("document-save-as")),
            &QAction::triggered, this, [this] { saveAs(); });
    connect(makeAction(QStringLiteral("preview"), QStringLiteral("Просмотр"),
                       QKeySequence(Qt::Key_F5), QStringLiteral("document-print-preview")),
            &QAction::triggered, this, [this] { preview(); });
    connect(makeAction(QStringLiteral("close"), QStringLiteral("Закрыть"),
                       QKeySequence(Qt::ALT | Qt::Key_F4), QStringLiteral("window-close")),
            &QAction::triggered, this, [this] { closeDesigner(); });

    QAction* undo = makeAction(QStringLiteral("undo"), QStringLiteral("Отменить"),
                               QKeySequence(Qt::CTRL | Qt::Key_Z), QStringLiteral("edit-undo"));
    // Goes straight to the stack. The command hands its stored design to apply(), so no further
    // slot is needed to redraw.
    connect(undo, &QAction::triggered, m_undo, &QUndoStack::undo);
    QAction* redo = makeAction(QStringLiteral("redo"), QStringLiteral("Повторить"),
                               QKeySequence(Qt::CTRL | Qt::Key_Y), QStringLiteral("edit-redo"));
    connect(redo, &QAction::triggered, m_undo, &QUndoStack::redo);
    connect(makeAction(QStringLiteral("cut"), QStringLiteral("Вырезать"), QKeySequence::Cut,
                       QStringLiteral("edit-cut")),
            &QAction::triggered, this, &DesignerWindow::cutSelection);
    connect(makeAction(QStringLiteral("copy"), QStringLiteral("Копировать"), QKeySequence::Copy,
                       QStringLiteral("edit-copy")),
            &QAction::triggered, this, &DesignerWindow::copySelection);
    connect(makeAction(QStringLiteral("paste"), QStringLiteral("Вставить"), QKeySequence::Paste,
                       QStringLiteral("edit-paste")),
            &QAction::triggered, this, &DesignerWindow::paste);
    connect(makeAction(QStringLiteral("delete"), QStringLiteral("Удалить"),
                       QKeySequence(Qt::Key_Delete), QStringLiteral("edit-delete")),
            &QAction::triggered, this, &DesignerWindow::deleteSelection);
    connect(makeAction(QStringLiteral("selectAll"), QStringLiteral("Выделить все"),
                       QKeySequence::SelectAll, QStringLiteral("edit-select-all")),
            &QAction::triggered, this, &DesignerWindow::selectAll);
    connect(makeAction(QStringLiteral("properties"), QStringLiteral("Изменить..."),
                       QKeySequence(Qt::Key_Return)),
            &QAction::triggered, this, [this] {
                // Editing needs exactly one item; with none or several selected the command does
                // nothing.
                if (m_selection.size() == 1)
                    editItem(m_selection.first());
            });

    // The name is "insert" plus the capitalised word of the kind. buildMenus(), buildPalette() and
    // updateActions() put together the same string to find the action, so a change of the scheme
    // has to be made in all of them.
    for (Band::Kind kind : kBandKinds)
        connect(makeAction(QStringLiteral("insert") + capitalised(names::word(names::kBands, kind)),
                           Edits::bandCaption(kind)),
                &QAction::triggered, this, [this, kind] { insertBand(kind); });
    // Matched to kObjectKinds by index: entry 2 serves Rectangle and entry 3 RoundRectangle, which
    // share a picture. A new kind needs its icon at the same position, as the loop runs over the
    // length of kObjectKinds.
    const QString objectIcons[8] = {
        QStringLiteral("insert-text"),      QStringLiteral("draw-line"),
        QStringLiteral("draw-rectangle"),   QStringLiteral("draw-rectangle"),
        QStringLiteral("draw-ellipse"),     QStringLiteral("insert-image"),
        QStringLiteral("format-text-bold"), QStringLiteral("checkbox")};
    for (int i = 0; i < int(kObjectKinds.size()); ++i) {
        const ReportObject::Kind kind = kObjectKinds[i];
        connect(
            makeAction(QStringLiteral("insert") + capitalised(names::word(names::kObjects, kind)),
                       Edits::objectCaption(kind), {}, objectIcons[i]),
            &QAction::triggered, this, [this, kind] { insertObject(kind); });
    }

    const std::pair<Edits::Align, std::pair<const char*, const char*>> aligns[] = {
        {Edits::Align::Left, {"alignLeft", "По левому краю"}},
        {Edits::Align::Right, {"alignRight", "По правому краю"}},
        {Edits::Align::Top, {"alignTop", "По верхнему краю"}},
        {Edits::Align::Bottom, {"alignBottom", "По нижнему краю"}},
        {Edits::Align::HorizontalCenter, {"alignHCenter", "По центру по горизонтали"}},
        {Edits::Align::VerticalCenter, {"alignVCenter", "По центру по вертикали"}},
    };
    for (const auto& entry : aligns) {
        // A plain copy: structured bindings cannot be captured by every compiler we build with.
        const Edits::Align how = entry.first;
        connect(makeAction(QString::fromLatin1(entry.second.first),
                           QString::fromUtf8(entry.second.second)),
                &QAction::triggered, this, [this, how] { align(how); });
    }
    connect(makeAction(QStringLiteral("sameWidth"), QStringLiteral("Одинаковая ширина")),
            &QAction::triggered, this, [this] { sameSize(Edits::Size::Width); });
    connect(makeAction(QStringLiteral("sameHeight"), QStringLiteral("Одинаковая высота")),
            &QAction::triggered, this, [this] { sameSize(Edits::Size::Height); });
    connect(makeAction(QStringLiteral("sameSize"), QStringLiteral("Одинаковый размер")),
            &QAction::triggered, this, [this] { sameSize(Edits::Size::Both); });
    QAction* grid = makeAction(QStringLiteral("grid"), QStringLiteral("Привязка к сетке 1 мм"),
                               QKeySequence(Qt::CTRL | Qt::Key_G), QStringLiteral("view-grid"));
    grid->setCheckable(true);
    grid->setChecked(true);
    // Connected after setChecked(true), so that first change does not reach the scene;
    // loadSettings() passes the state on explicitly.
    connect(grid, &QAction::toggled, m_scene, &PageScene::setSnap);
    // The two zoom factors are reciprocal, 1.25 × 0.8 = 1, so one step in and one step out return
    // to the same size unless a limit in zoom() cut the first.
    connect(makeAction(QStringLiteral("zoomIn"), QStringLiteral("Крупнее"), QKeySequence::ZoomIn,
                       QStringLiteral("zoom-in")),
            &QAction::triggered, this, [this] { zoom(1.25); });
    connect(makeAction(QStringLiteral("zoomOut"), QStringLiteral("Мельче"), QKeySequence::ZoomOut,
                       QStringLiteral("zoom-out")),
            &QAction::triggered, this, [this] { zoom(0.8); });

    connect(makeAction(QStringLiteral("addQuery"), QStringLiteral("Новый запрос..."), {},
                       QStringLiteral("list-add")),
            &QAction::triggered, this, [this] { editQuery(-1); });
    connect(makeAction(QStringLiteral("parameters"), QStringLiteral("Параметры отчета...")),
            &QAction::triggered, this, &DesignerWindow::editParameters);
    connect(makeAction(QStringLiteral("pageSetup"), QStringLiteral("Параметры страницы..."), {},
                       QStringLiteral("document-page-setup")),
            &QAction::triggered, this, &DesignerWindow::pageSetup);
    QAction* values =
        makeAction(QStringLiteral("previewValues"), QStringLiteral("Значения для просмотра..."));
    // Without a value function in the context there is nothing to give test values for. Hiding the
    // action also removes its entry from the report menu.
    values->setVisible(!m_context.valueFunction.isEmpty());
    connect(values, &QAction::triggered, this, &DesignerWindow::editPreviewValues);
}

void DesignerWindow::buildMenus()
{
    auto* bar = new QMenuBar(this);
    // A QDialog has no menu bar of its own as a main window has; the layout keeps this one above
    // its other contents.
    m_layout->setMenuBar(bar);
    // An empty name stands for a separator, here as in the tool bar and context menu lists.
    auto add = [this](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (!*n)
                menu->addSeparator();
            else
                menu->addAction(action(QString::fromLatin1(n)));
        }
    };
    add(bar->addMenu(QStringLiteral("&Файл")),
        {"open", "", "save", "saveAs", "", "preview", "", "close"});
    add(bar->addMenu(QStringLiteral("&Правка")),
        {"undo", "redo", "", "cut", "copy", "paste", "delete", "", "selectAll", "", "properties"});
    QMenu* insert = bar->addMenu(QStringLiteral("&Вставка"));
    for (Band::Kind kind : kBandKinds)
        insert->addAction(
            action(QStringLiteral("insert") + capitalised(names::word(names::kBands, kind))));
    insert->addSeparator();
    for (ReportObject::Kind kind : kObjectKinds)
        insert->addAction(
            action(QStringLiteral("insert") + capitalised(names::word(names::kObjects, kind))));
    add(bar->addMenu(QStringLiteral("&Расположение")),
        {"alignLeft", "alignRight", "alignTop", "alignBottom", "alignHCenter", "alignVCenter", "",
         "sameWidth", "sameHeight", "sameSize", "", "grid", "", "zoomIn", "zoomOut"});
    add(bar->addMenu(QStringLiteral("&Отчет")),
        {"addQuery", "parameters", "pageSetup", "previewValues", "", "preview"});

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("designerTools"));
    tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const char* n :
         {"open",     "save", "saveAs", "",       "undo",    "redo",      "",
          "cut",      "copy", "paste",  "delete", "",        "alignLeft", "alignTop",
          "sameSize", "grid", "",       "zoomIn", "zoomOut", "",          "preview"}) {
        if (!*n)
            tools->addSeparator();
        else
            tools->addAction(action(QString::fromLatin1(n)));
    }
    // Align and same size have no theme icons of their own: they show their words.
    for (const char* n : {"alignLeft", "alignTop", "sameSize"}) {
        QAction* a = action(QString::fromLatin1(n));
        // Tests the icon, so an action that is given one in makeAction() switches to showing it
        // without a change here.
        if (a->icon().isNull())
            if (auto* b = qobject_cast<QToolButton*>(tools->widgetForAction(a)))
                b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    m_layout->addWidget(tools);
}

QWidget* DesignerWindow::buildPalette()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(215);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* palette = new QWidget(scroll);
    palette->setObjectName(QStringLiteral("palette"));
    auto* layout = new QVBoxLayout(palette);
    layout->setContentsMargins(4, 4, 4, 4);
    auto group = [&](const QString& title, const QStringList& actionNames) {
        auto* box = new QGroupBox(title, palette);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(2, 2, 2, 2);
        boxLayout->setSpacing(0);
        for (const QString& n : actionNames) {
            auto* button = new QToolButton(box);
            // The button takes its caption, icon, enabled state and click from the action, so
            // updateActions() greys out the palette together with the menus.
            button->setDefaultAction(action(n));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setAutoRaise(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setStyleSheet(QStringLiteral("QToolButton { text-align: left; }"));
            boxLayout->addWidget(button);
        }
        layout->addWidget(box);
    };
    QStringList bands;
    for (Band::Kind kind : kBandKinds)
        bands << QStringLiteral("insert") + capitalised(names::word(names::kBands, kind));
    QStringList objects;
    for (ReportObject::Kind kind : kObjectKinds)
        objects << QStringLiteral("insert") + capitalised(names::word(names::kObjects, kind));
    group(QStringLiteral("Полосы"), bands);
    group(QStringLiteral("Объекты"), objects);
    layout->addStretch();
    scroll->setWidget(palette);
    return scroll;
}

// Creates m_queries, which refreshSide() and currentQuery() use without a check, so it has to run
// before the first apply().
QWidget* DesignerWindow::buildSidePanel()
{
    auto* side = new QSplitter(Qt::Vertical, this);
    auto* propertyScroll = new QScrollArea(side);
    propertyScroll->setWidgetResizable(true);
    propertyScroll->setWidget(m_properties);
    propertyScroll->setMinimumWidth(300);
    side->addWidget(propertyScroll);

    auto* queries = new QGroupBox(QStringLiteral("Запросы и поля"), side);
    auto* layout = new QVBoxLayout(queries);
    m_queries = new QTreeWidget(queries);
    m_queries->setObjectName(QStringLiteral("queries"));
    m_queries->setHeaderHidden(true);
    m_queries->setToolTip(QStringLiteral("Перетащите поле на полосу, чтобы напечатать его"));
    // Fields are dragged onto the page; the drop makes a text object printing the field.
    m_queries->setDragEnabled(true);
    // The tree accepts no drops, so its top-level items stay in the order of m_template.queries.
    // The handlers below rely on that when they use an item's index as the query's index.
    m_queries->setDragDropMode(QAbstractItemView::DragOnly);
    layout->addWidget(m_queries);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Добавить"), queries);
    auto* edit = new QPushButton(QStringLiteral("Изменить"), queries);
    auto* remove = new QPushButton(QStringLiteral("Удалить"), queries);
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this] { editQuery(-1); });
    // The test matters because currentQuery() returns -1 when nothing is current, and
    // editQuery(-1) means a new query: the edit button would open an empty editor.
    connect(edit, &QPushButton::clicked, this, [this] {
        if (currentQuery() >= 0)
            editQuery(currentQuery());
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (currentQuery() >= 0)
            deleteQuery(currentQuery());
    });
    connect(m_queries, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // A query opens its editor; a field goes into the current band.
        if (!item->parent()) {
            editQuery(m_queries->indexOfTopLevelItem(item));
            return;
        }
        // A negative band means there is nowhere to put the field, and the double click is
        // ignored. The position (-1, -1) asks insertField() to choose the place.
        const int band = currentBand();
        if (band >= 0)
            insertField(band, QPoint(-1, -1), item->data(0, kFieldRole).toString());
    });
    side->addWidget(queries);
    side->setStretchFactor(0, 3);
    side->setStretchFactor(1, 2);
    side->setSizes({420, 260});
    return side;
}

// Does not assign m_template itself. Pushing a command makes the stack run its redo at once, and
// that reaches apply() through the callback. The old design and selection are passed to the
// command before this happens, while the members still hold them.
void DesignerWindow::change(const Template& after, const QList<ItemRef>& selection,
                            const QString& text, int mergeId)
{
    // Compares the serialised forms, so an edit that ends where it began, such as retyping the
    // same value, adds no undo step and does not mark the design as changed. The new selection is
    // dropped as well in that case.
    if (after.toBytes() == m_template.toBytes())
        return;
    m_undo->push(new TemplateCommand(
        text, m_template, m_selection, after, selection,
        [this](const Template& t, const QList<ItemRef>& s) { apply(t, s); }, mergeId));
}

// Must not push to the undo stack, since it runs from within the stack's own commands. The design
// is stored before refreshSide() and updateActions(), which read it from the member.
void DesignerWindow::apply(const Template& t, const QList<ItemRef>& selection)
{
    m_template = t;
    m_scene->setDesign(t, selection);
    // Read back from the scene and not taken from the argument, so that the window and the page
    // cannot disagree about what is selected.
    m_selection = m_scene->selection();
    refreshSide();
    updateActions();
}

// For selections made by code. They change no design and so are no undo step; ones made on the
// page arrive through selectionEdited.
void DesignerWindow::setSelection(const QList<ItemRef>& selection)
{
    m_scene->setSelection(selection);
    m_selection = m_scene->selection();
    refreshSide();
    updateActions();
}

void DesignerWindow::refreshSide()
{
    m_properties->showSelection(m_template, m_selection);
    // The tree is made again only when the queries changed: reading fields prepares statements.
    QString key;
    // The separator characters keep neighbouring parts apart: a query "ab" without a master and a
    // query "a" with master "b" would otherwise give the same key.
    for (const QueryDef& q : m_template.queries)
        key += q.name + QChar(1) + q.master + QChar(1) + q.sql + QChar(2);
    if (key == m_queriesKey && m_queries->topLevelItemCount() == m_template.queries.size())
        return;
    m_queriesKey = key;
    // Has to be read before clear(), which removes the current item. Only the query's index is
    // kept, so after a rebuild a selected field gives way to its query.
    const int current = currentQuery();
    m_queries->clear();
    for (const QueryDef& q : m_template.queries) {
        auto* item = new QTreeWidgetItem(
            m_queries,
            {q.master.isEmpty() ? q.name
                                : QStringLiteral("%1 (главный %2)").arg(q.name, q.master)});
        // Tree items can be dragged by default; a query has no single field to print, so only its
        // children keep the flag.
        item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
        for (const QString& field : fieldsOf(q)) {
            auto* child = new QTreeWidgetItem(item, {field});
            // The full reference that insertField() expects: field SUM of query Orders is stored
            // as "Orders.SUM", while the tree shows just SUM.
            child->setData(0, kFieldRole, q.name + QLatin1Char('.') + field);
            child->setFlags(child->flags() | Qt::ItemIsDragEnabled);
        }
    }
    m_queries->expandAll();
    if (current >= 0 && current < m_queries->topLevelItemCount())
        m_queries->setCurrentItem(m_queries->topLevelItem(current));
}

// Climbs from a field to the query above it, so the buttons work with either one selected. Gives
// -1 when the tree has no current item.
int DesignerWindow::currentQuery() const
{
    QTreeWidgetItem* item = m_queries->currentItem();
    if (!item)
        return -1;
    while (item->parent())
        item = item->parent();
    return m_queries->indexOfTopLevelItem(item);
}

// Results are kept by SQL text alone, so renaming a query or changing its master needs no new
// prepare, and two queries with the same text share one entry. Without a database it returns
// before the cache and stores nothing.
QStringList DesignerWindow::fieldsOf(const QueryDef& q)
{
    if (!m_context.database)
        return {};
    auto known = m_fields.constFind(q.sql);
    if (known != m_fields.constEnd())
        return *known;
    QStringList fields;
    try {
        fields = QueryEditorDialog::fields(m_context.database, q);
    } catch (const Error&) {
        // A statement that does not prepare has no fields to offer; its editor says why.
    }
    // Failures are stored too, as an empty list. A statement that does not prepare is thus not
    // tried again on each rebuild of the tree, only once its text changes.
    m_fields.insert(q.sql, fields);
    return fields;
}

// Runs after every change of design, selection or undo position. With one band and one object
// selected, objectCount is 1: copy, cut and delete are enabled, while aligning and sizing, which
// need two objects, are not.
void DesignerWindow::updateActions()
{
    bool objects = false;
    int objectCount = 0;
    for (const ItemRef& r : m_selection)
        if (!r.isBand()) {
            objects = true;
            ++objectCount;
        }
    action(QStringLiteral("undo"))->setEnabled(m_undo->canUndo());
    action(QStringLiteral("redo"))->setEnabled(m_undo->canRedo());
    action(QStringLiteral("copy"))->setEnabled(objects);
    action(QStringLiteral("cut"))->setEnabled(objects);
    action(QStringLiteral("delete"))->setEnabled(!m_selection.isEmpty());
    // Depends on having a band to paste into; the clipboard is not consulted here.
    action(QStringLiteral("paste"))->setEnabled(!m_template.bands.isEmpty());
    for (const char* n : {"alignLeft", "alignRight", "alignTop", "alignBottom", "alignHCenter",
                          "alignVCenter", "sameWidth", "sameHeight", "sameSize"})
        action(QString::fromLatin1(n))->setEnabled(objectCount >= 2);
    // Objects live in bands, so they cannot be inserted into an empty design. The band actions are
    // left enabled, as they are the way out of that state.
    for (ReportObject::Kind kind : kObjectKinds)
        action(QStringLiteral("insert") + capitalised(names::word(names::kObjects, kind)))
            ->setEnabled(!m_template.bands.isEmpty());
}

void DesignerWindow::updateTitle()
{
    QString title = QStringLiteral("Дизайнер отчета");
    if (!m_name.isEmpty())
        title += QStringLiteral(" - ") + m_name;
    // The stack compares its position with the last clean one, so undoing back to that point
    // removes the star again.
    if (!m_undo->isClean())
        title += QStringLiteral(" *");
    setWindowTitle(title);
}

// Takes the current factor from the view's own transform, so no separate zoom value has to be kept
// in step. The limits are a quarter and four times normal size: from 1.0, six steps in give about
// 3.81, and the seventh, 4.77, is cut to 4.0. One step out from there gives 3.2, not 3.81.
void DesignerWindow::zoom(double factor)
{
    const double current = m_view->transform().m11() / kScreenScale;
    const double next = std::clamp(current * factor, 0.25, 4.0);
    m_view->setTransform(QTransform::fromScale(next * kScreenScale, next * kScreenScale));
}

// Needs the grid action and the scene to exist. Without a settings file the defaults set earlier
// stay.
void DesignerWindow::loadSettings()
{
    settings::IniFile* ini = m_context.settings;
    if (!ini)
        return;
    const QString section = m_context.settingsSection;
    const QByteArray geometry =
        QByteArray::fromHex(ini->value(section, QStringLiteral("Geometry")).toLatin1());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    action(QStringLiteral("grid"))
        ->setChecked(ini->boolValue(section, QStringLiteral("Snap"), true));
    // setChecked() emits toggled only when the state changes. The action starts checked, so a
    // stored true would emit nothing and the scene has to be told directly.
    m_scene->setSnap(action(QStringLiteral("grid"))->isChecked());
    // Appends to the list, so this is meant to run once per window; a second call would enter each
    // value twice. Names are put in upper case here, as previewValues() promises.
    for (const auto& [name, value] : ini->sectionValues(valuesSection()))
        m_previewValues.append({name.toUpper(), value});
}

// Writes the geometry as hex digits because it is binary data and the file holds text;
// loadSettings() reverses this. The preview values have a section of their own and are not written
// here.
void DesignerWindow::saveSettings() const
{
    settings::IniFile* ini = m_context.settings;
    if (!ini)
        return;
    const QString section = m_context.settingsSection;
    ini->setValue(section, QStringLiteral("Geometry"), QString::fromLatin1(saveGeometry().toHex()));
    ini->setValue(section, QStringLiteral("Snap"),
                  action(QStringLiteral("grid"))->isChecked() ? 1 : 0);
}

} // namespace vorta::report::designer
