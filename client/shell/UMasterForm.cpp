/*
 * Runs the main window, its launcher and the module windows embedded in its work panel. A launcher
 * choice goes through OpenModule to a modal dialog or to OpenWindowByClass; documents come in
 * through OpenDocumentWindow. Both window paths use AddWindow, which selects a button; the button
 * group reports back to WindowButtonSelected, and SetCurrentWindow then moves the tool bar
 * commands, edit menu, caption and launcher mark. m_windows, the window buttons and the window
 * menu entries share one order, so an index into one serves the others.
 */
#include "client/shell/UMasterForm.h"

#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/UAboutForm.h"
#include "client/shell/UHelpForm.h"
#include "client/shell/USlaveForm.h"
#include "client/shell/USystemDM.h"
#include "client/shell/UWellComeForm.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/OutlookBar.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/WelcomeIconList.h"
#include "platform/widgets/WindowButtonGroup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Set by the constructor and cleared by the destructor; code reading it must allow for null before
// and after the window's life.
TMasterForm* MasterForm = nullptr;

using vorta::widgets::ImageList;

namespace {

const QString kApplicationTitle = u"Vorta 1.1 ® Selvar"_s;
const QString kInDevelopment =
    u"Извините, модуль находиться в стадии разработки и не готов к использованию."_s;
// Doubles as the "not found" answer of HelpContextOf, so no class in that table may use 360 as its
// own context.
constexpr int kNoHelpContext = 360;

struct OutlookItem
{
    const char16_t* caption;
    int image;
};

// The list name and an item's place in the list together identify a module; RegisterUnit and
// FindModule match on this pair.
struct OutlookPage
{
    const char16_t* caption;
    const char* listName;
    QList<OutlookItem> items;
};

// The outlook pages in their order; the module table follows the same order row by row.
const QList<OutlookPage>& outlookPages()
{
    // Units numbers its rows by walking this table, and some code addresses rows by number: 0, 11
    // and 14. Adding, removing or moving an item shifts the rows after it, so those numbers must
    // follow.
    static const QList<OutlookPage> pages = {
        {u"Работа",
         "MasterP1",
         {{u"Менеджер списков", ImageList::ListManager},
          {u"Каталог товаров", ImageList::Catalog},
          {u"Документы", ImageList::Reports},
          {u"Клиенты и заказы", ImageList::CustomersAndOrders},
          {u"Заказы на поставку", ImageList::SupplyOrders},
          {u"Оплата заказов", ImageList::Payments}}},
        {u"Склад",
         "MasterP2",
         {{u"Прием товара", ImageList::GoodsReceipt},
          {u"Списание товара", ImageList::WriteOff},
          {u"Перемещение товара", ImageList::Movement},
          {u"Продажа товара", ImageList::Sale},
          {u"Инвентаризация", ImageList::Inventory}}},
        {u"Сервис",
         "MasterP3",
         {{u"Подключение", ImageList::Connection},
          {u"Конструктор отчетов", ImageList::ReportDesigner},
          {u"Пароли и привилегии", ImageList::UsersAndRights},
          {u"Параметры", ImageList::Options},
          {u"Журнал событий", ImageList::Journal}}},
    };
    return pages;
}

// A null object or class gives false, so a table row whose module has not registered matches no
// window.
bool inheritsClass(const QObject* object, const QMetaObject* formClass)
{
    return object && formClass && object->metaObject()->inherits(formClass);
}

// True when the object's class or one of its bases is named className.
bool inheritsName(const QObject* object, const char* className)
{
    // Compares names along the chain of base classes, which lets the caller recognise a class
    // without including its header.
    for (const QMetaObject* meta = object ? object->metaObject() : nullptr; meta;
         meta = meta->superClass()) {
        if (qstrcmp(meta->className(), className) == 0)
            return true;
    }
    return false;
}

} // namespace

QList<TUnits>& TMasterForm::Units()
{
    // Built once, on first use, with classes and factories still empty; RegisterUnit fills them in
    // afterwards. The pages hold 6, 5 and 5 items, which gives rows 0 to 5, 6 to 10 and 11 to 15.
    static QList<TUnits> units = [] {
        QList<TUnits> rows;
        for (const OutlookPage& page : outlookPages()) {
            for (int i = 0; i < page.items.size(); ++i) {
                TUnits row;
                row.ListName = QString::fromLatin1(page.listName);
                row.ItemIndex = i;
                rows.append(row);
            }
        }
        // "Подключение" and "Параметры" are dialogs, every other row a window.
        rows[11].Kind = 1;
        rows[14].Kind = 1;
        return rows;
    }();
    return units;
}

// Fills the existing row in place. An unknown pair of list name and index changes nothing, and
// registering the same pair again replaces the earlier class and factory.
void TMasterForm::RegisterUnit(const QString& ListName, int ItemIndex, const QMetaObject* FormClass,
                               TUnits::Factory Create)
{
    for (TUnits& row : Units()) {
        if (row.ListName.compare(ListName, Qt::CaseInsensitive) == 0 &&
            row.ItemIndex == ItemIndex) {
            row.FormClass = FormClass;
            row.Create = std::move(Create);
        }
    }
}

QList<TDocumentKind>& TMasterForm::DocumentKinds()
{
    // Row 0 is an empty placeholder, so that document kinds 1 to 6 index the list directly.
    static QList<TDocumentKind> kinds = {
        {nullptr, {}, {}},
        {nullptr, u"Накл. прихода № "_s, {}},
        {nullptr, u"Акт списания  № "_s, {}},
        {nullptr, u"Накл. движ.  № "_s, {}},
        {nullptr, u"Накл. продажи  № "_s, {}},
        {nullptr, u"Заказ  № "_s, {}},
        {nullptr, u"Заказ на поставку № "_s, {}},
    };
    return kinds;
}

void TMasterForm::RegisterDocument(int Kind, const QMetaObject* FormClass,
                                   TDocumentKind::Factory Create)
{
    // Kinds outside the table are ignored here, which also keeps the placeholder row unregistered.
    if (Kind < 1 || Kind > 6)
        return;
    DocumentKinds()[Kind].FormClass = FormClass;
    DocumentKinds()[Kind].Create = std::move(Create);
}

QString TMasterForm::DocumentCaption(const TModuleParams& Params)
{
    if (Params.Kind < 1 || Params.Kind > 6)
        return {};
    // Kind 5 with number 17 gives "Заказ  № 17 от ", then the date in the short format of the
    // current locale and the caller's suffix.
    return DocumentKinds().at(Params.Kind).CaptionPrefix + Params.Number + u" от "_s +
           QLocale().toString(Params.Date.date(), QLocale::ShortFormat) + Params.TitleSuffix;
}

int TMasterForm::HelpContextOf(const QString& ClassName)
{
    static const QList<QPair<QString, int>> contexts = {
        {u"TAppManager"_s, 350},        {u"TCatalogForm"_s, 180},
        {u"TFormDealerShip01"_s, 990},  {u"TFormDealerShip02"_s, 1010},
        {u"TFormDealerShip03"_s, 980},  {u"TFormDealerShip04"_s, 1000},
        {u"TFormInvoice01"_s, 840},     {u"TFormInvoice02"_s, 1210},
        {u"TFormInvoice03"_s, 620},     {u"TFormInvoice04"_s, 850},
        {u"TFormOrderContent"_s, 1020}, {u"TFormOrderContentRequest"_s, 1030},
        {u"TFormPayment"_s, 400},       {u"TInventoryForm"_s, 160},
        {u"TJornalForm"_s, 80},         {u"TManadgerUsers"_s, 600},
        {u"TOrderList"_s, 90},          {u"TOrderListRequest"_s, 100},
        {u"TReportDesighn"_s, 340},     {u"TWellComeForm"_s, 70},
    };
    // The name must match exactly, including case. Base classes are not tried here;
    // CurrentHelpContext walks them.
    for (const auto& [name, context] : contexts) {
        if (name == ClassName)
            return context;
    }
    return kNoHelpContext;
}

TModuleContext TModuleContext::Current()
{
    // Without a main window the context carries a null window and a null work panel, so callers
    // can use this at times when none exists.
    return {FAppDM, SystemDM, MasterForm, MasterForm ? MasterForm->WorkPanel : nullptr};
}

TModuleContext TMasterForm::Context() const
{
    // The context holds a non-const window pointer, hence the cast; unlike Current, this names
    // this window and not the global one.
    return {FAppDM, SystemDM, const_cast<TMasterForm*>(this), WorkPanel};
}

// Runs once, from the constructor. If the data module does not exist by then, none of these
// connections is made later.
void TMasterForm::ConnectDataModule()
{
    if (!FAppDM)
        return;
    // The idle connection was closed: its windows go, and the welcome window asks again.
    connect(FAppDM, &TFAppDM::IdleTimedOut, this, [this] {
        // Closing comes first: ShowWellCome afterwards adds its window to an empty list, where a
        // loop running later would close it again.
        CloseAllWindowsExecute();
        ShowWellCome();
    });
    // The restored per-user values decide which shared commands are shown.
    connect(FAppDM, &TFAppDM::Connected, this, [] {
        if (SystemDM)
            SystemDM->SystemActionsUpdate();
    });
    // Documents the data module has just created open through the dispatcher.
    connect(FAppDM, &TFAppDM::OpenDocumentRequested, this, &TMasterForm::OpenDocumentWindow);
}

TMasterForm::TMasterForm(QWidget* parent) : QMainWindow(parent)
{
    // Set before the parts are built, so that anything called during construction that asks for
    // the current context already finds this window.
    MasterForm = this;
    setObjectName(u"MasterForm"_s);
    if (SystemDM)
        SystemDM->ShownWindow = [this]() -> QWidget* { return m_current.data(); };
    ConnectDataModule();
    resize(1000, 700);
    // The order of these steps matters. The menus and the tool bar use the actions, the work area
    // gives WindowMenu to its buttons, and the stored properties need the outlook bar and the
    // central splitter.
    CreateActions();
    CreateMenus();
    CreateToolBar();

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(u"MasterSplitter"_s);
    splitter->setChildrenCollapsible(false);
    CreateOutlookBar();
    splitter->addWidget(MasterOutlookBar);
    CreateWorkArea(splitter);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({110, 890});
    setCentralWidget(splitter);
    CreateStatusBar();

    CreatePropStorage();
    // Restoring waits until the widgets named in the storage exist, because the restore functions
    // act on them directly.
    MasterPropStorage->restore();
    // Puts the commands, the caption and the launcher into their state for no open window. It
    // touches the buttons of the work area and so has to follow CreateWorkArea.
    SetCurrentWindow(nullptr);
    setWindowTitle(QApplication::applicationDisplayName().isEmpty()
                       ? kApplicationTitle
                       : QApplication::applicationDisplayName());
    // Icons and captions are read back from the outlook bar, which is why the menu is filled only
    // now and not in CreateMenus.
    BuildModulesMenu();
    // setChecked does not emit triggered, so showing the stored choice does not write it back to
    // the settings.
    CheckCursAtStart->setChecked(
        SystemDM && SystemDM->PropStorageStart->storedIntValue(u"IsSetCurs"_s, 0) != 0);
}

TMasterForm::~TMasterForm()
{
    // Module windows still open go before the main window; their settings are saved on the way.
    const QList<TSlaveForm*> windows = Windows();
    for (TSlaveForm* window : windows)
        delete window;
    if (SystemDM)
        SystemDM->ShownWindow = nullptr;
    // Another main window may have taken over the global pointer; then it is left alone.
    if (MasterForm == this)
        MasterForm = nullptr;
}

void TMasterForm::CreateActions()
{
    // Adding the action to the window itself keeps its shortcut working wherever the focus is
    // inside the window, even while no menu or button shows it.
    auto make = [this](const char* name, const QString& caption, const QKeySequence& key = {}) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        addAction(action);
        return action;
    };
    CheckCursAtStart = make("CheckCursAtStart", u"Проверка курса валют при старте"_s);
    CheckCursAtStart->setCheckable(true);
    // Saved at once, without waiting for the program to close.
    connect(CheckCursAtStart, &QAction::triggered, this, [](bool checked) {
        if (SystemDM) {
            SystemDM->PropStorageStart->setStoredValue(u"IsSetCurs"_s, checked ? 1 : 0);
            SystemDM->PropStorageStart->save();
        }
    });
    ExchangeAction = make("ExchangeAction", u"Курсы валют"_s);
    connect(ExchangeAction, &QAction::triggered, this, &TMasterForm::ShowExchange);
    ExitAction = make("ExitAction", u"Завершить работу"_s, QKeySequence(u"Alt+F4"_s));
    connect(ExitAction, &QAction::triggered, this, &QWidget::close);

    ShowPanel = make("ShowPanel", u"Панель"_s, QKeySequence(Qt::Key_F11));
    ShowPanel->setCheckable(true);
    ShowPanel->setChecked(true);
    // Reacts to triggered, not toggled: code that changes the check mark must also show or hide
    // the bar itself, as the restore of "MasterOutlookBar.Visible" does.
    connect(ShowPanel, &QAction::triggered, this,
            [this](bool checked) { MasterOutlookBar->setVisible(checked); });
    ShowWindowList = make("ShowWindowList", u"Список окон"_s);
    ShowWindowList->setCheckable(true);
    ShowWindowList->setChecked(true);
    connect(ShowWindowList, &QAction::triggered, this,
            [this](bool checked) { WindowsGroup->setVisible(checked); });

    CloseAllWindows = make("CloseAllWindows", u"Закрыть все окна"_s);
    connect(CloseAllWindows, &QAction::triggered, this, &TMasterForm::CloseAllWindowsExecute);
    CloseWindow = make("CloseWindow", u"Закрыть окно"_s, QKeySequence(u"Ctrl+F4"_s));
    connect(CloseWindow, &QAction::triggered, this, &TMasterForm::CloseUnitBtnClick);

    AboutAction = make("AboutAction", u"Про программу..."_s);
    connect(AboutAction, &QAction::triggered, this, [this] {
        TAboutForm about(this);
        vorta::ui::exec(about);
    });
    HelpContents = make("HelpContents", u"&Содержание справки"_s);
    connect(HelpContents, &QAction::triggered, this,
            [this] { THelpForm::ShowHelp(SystemDM ? SystemDM->HelpFile() : QString(), 0, this); });
    HelpAction = make("HelpAction", u"Справка"_s, QKeySequence(Qt::Key_F1));
    HelpAction->setIcon(ImageList::icon(ImageList::Help));
    connect(HelpAction, &QAction::triggered, this, &TMasterForm::ShowHelp);

    const QString section = u"Поддержка"_s;
    // Both addresses are read once, while the actions are created, and captured by value; a later
    // change in the ini file does not reach them. An empty value leaves its command disabled.
    const QString homePage =
        SystemDM ? SystemDM->StartAppIniFile->value(section, u"HomePage"_s) : QString();
    const QString mail =
        SystemDM ? SystemDM->StartAppIniFile->value(section, u"MailTo"_s) : QString();
    HomePage = make("HomePage", u"Домашняя страница"_s);
    HomePage->setEnabled(!homePage.isEmpty());
    connect(HomePage, &QAction::triggered, this, [this, homePage] { OpenUrl(homePage); });
    MailSupport = make("MailSupport", u"Поругать разработчика"_s);
    MailSupport->setEnabled(!mail.isEmpty());
    connect(MailSupport, &QAction::triggered, this, [this, mail] {
        QUrl url(u"mailto:"_s + mail);
        QUrlQuery query;
        // The query class takes care of escaping, so the title's spaces can be passed as they are.
        query.addQueryItem(u"subject"_s, u"Support for "_s + kApplicationTitle);
        url.setQuery(query);
        OpenUrl(url.toString());
    });
}

void TMasterForm::CreateMenus()
{
    FileMenu = menuBar()->addMenu(u"&Файл"_s);
    FileMenu->setObjectName(u"FileMenu"_s);
    if (SystemDM)
        FileMenu->addAction(SystemDM->SetShotCut);
    FileMenu->addSeparator();
    FileMenu->addAction(CheckCursAtStart);
    FileMenu->addAction(ExchangeAction);
    FileMenu->addSeparator();
    FileMenu->addAction(ExitAction);

    EditMenuBtn = menuBar()->addMenu(u"&Правка"_s);
    EditMenuBtn->setObjectName(u"EditMenuBtn"_s);
    // Disabled until SetEditMenu fills it from a current window.
    EditMenuBtn->menuAction()->setEnabled(false);

    ModulesMenu = menuBar()->addMenu(u"&Модули"_s);
    ModulesMenu->setObjectName(u"ModulesMenu"_s);

    ViewMenu = menuBar()->addMenu(u"&Вид"_s);
    ViewMenu->setObjectName(u"ViewMenu"_s);
    ViewMenu->addAction(ShowPanel);
    ViewMenu->addAction(ShowWindowList);
    ViewMenu->addSeparator();
    if (SystemDM)
        ViewMenu->addAction(SystemDM->SetColumnsVisible);

    WindowMenu = menuBar()->addMenu(u"&Окна"_s);
    WindowMenu->setObjectName(u"WindowMenu"_s);
    // These two commands and the separator after them take positions 0 to 2, and the window
    // entries follow. UpdateWindowMenuChecks relies on that count of three, so a fixed entry added
    // here must change its offset too.
    WindowMenu->addAction(CloseAllWindows);
    WindowMenu->addAction(CloseWindow);
    WindowMenu->addSeparator();

    HelpMenu = menuBar()->addMenu(u"&?"_s);
    HelpMenu->setObjectName(u"HelpMenu"_s);
    HelpMenu->addAction(AboutAction);
    HelpMenu->addSeparator();
    HelpMenu->addAction(HelpContents);
    HelpMenu->addAction(HelpAction);
    HelpMenu->addSeparator();
    HelpMenu->addAction(HomePage);
    HelpMenu->addAction(MailSupport);
}

void TMasterForm::CreateToolBar()
{
    MasterToolBar = addToolBar(u"MasterToolBar"_s);
    MasterToolBar->setObjectName(u"MasterToolBar"_s);
    MasterToolBar->setMovable(false);
    MasterToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (SystemDM) {
        // An icon the action already has is kept; the default picture only fills the gap.
        if (SystemDM->RefreshAllDataSet->icon().isNull())
            SystemDM->RefreshAllDataSet->setIcon(ImageList::icon(ImageList::Refresh));
        if (SystemDM->Find->icon().isNull())
            SystemDM->Find->setIcon(ImageList::icon(ImageList::Find));
        MasterToolBar->addAction(SystemDM->RefreshAllDataSet);
        MasterToolBar->addSeparator();
        MasterToolBar->addAction(SystemDM->Find);
        // The shared commands belong to no widget of their own: their shortcuts work through
        // the main window, on whatever control has the focus.
        addActions(SystemDM->SystemActions());
    }
    MasterToolBar->addAction(HelpAction);
    MasterToolBar->addSeparator();
}

void TMasterForm::CreateOutlookBar()
{
    MasterOutlookBar = new vorta::widgets::OutlookBar(this);
    MasterOutlookBar->setObjectName(u"MasterOutlookBar"_s);
    MasterOutlookBar->setMinimumWidth(50);
    MasterOutlookBar->setMaximumWidth(120);
    for (const OutlookPage& page : outlookPages()) {
        // The list name given to the page comes back with listItemActivated, so OpenModule can
        // find the table row without knowing the page number.
        const int index = MasterOutlookBar->addPage(QString::fromUtf16(page.caption),
                                                    QString::fromLatin1(page.listName));
        for (const OutlookItem& item : page.items)
            MasterOutlookBar->addItem(index, ImageList::icon(item.image),
                                      QString::fromUtf16(item.caption));
    }
    MasterOutlookBar->setCurrentPage(0);
    connect(MasterOutlookBar, &vorta::widgets::OutlookBar::listItemActivated, this,
            &TMasterForm::OpenModule);
    // The page buttons share one pop-up menu with the two view toggles.
    m_pageMenu = new QMenu(this);
    // The same action objects as in ViewMenu, so the check marks agree in both places.
    m_pageMenu->addAction(ShowPanel);
    m_pageMenu->addAction(ShowWindowList);
    MasterOutlookBar->setPageMenu(m_pageMenu);
}

void TMasterForm::CreateWorkArea(QSplitter* splitter)
{
    auto* area = new QWidget(splitter);
    area->setObjectName(u"WorkArea"_s);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* strip = new QFrame(area);
    // A strip over the work area with the current window's caption and the two buttons for opening
    // and closing modules.
    strip->setObjectName(u"CaptionStrip"_s);
    strip->setFrameShape(QFrame::StyledPanel);
    strip->setAutoFillBackground(true);
    strip->setBackgroundRole(QPalette::Highlight);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 2, 2, 2);
    CaptionPanel = new QLabel(strip);
    CaptionPanel->setObjectName(u"CaptionPanel"_s);
    CaptionPanel->setForegroundRole(QPalette::HighlightedText);
    QFont captionFont = CaptionPanel->font();
    captionFont.setBold(true);
    CaptionPanel->setFont(captionFont);
    CallUnitBtn = new QToolButton(strip);
    CallUnitBtn->setObjectName(u"CallUnitBtn"_s);
    // The launcher's button shows a grid of programs, not the help's life-buoy.
    CallUnitBtn->setIcon(QIcon::fromTheme(u"applications-all"_s, ImageList::icon(ImageList::Welcome)));
    CallUnitBtn->setToolTip(u"Модули"_s);
    CallUnitBtn->setAutoRaise(true);
    connect(CallUnitBtn, &QToolButton::clicked, this,
            [this] { ModulesMenu->popup(CallUnitBtn->mapToGlobal(QPoint(0, 0))); });
    CloseUnitBtn = new QToolButton(strip);
    CloseUnitBtn->setObjectName(u"CloseUnitBtn"_s);
    CloseUnitBtn->setIcon(ImageList::icon(ImageList::CloseWindow));
    CloseUnitBtn->setToolTip(u"Закрыть окно"_s);
    CloseUnitBtn->setAutoRaise(true);
    connect(CloseUnitBtn, &QToolButton::clicked, this, &TMasterForm::CloseUnitBtnClick);
    stripLayout->addWidget(CaptionPanel, 1);
    stripLayout->addWidget(CallUnitBtn);
    stripLayout->addWidget(CloseUnitBtn);
    layout->addWidget(strip);

    WorkPanel = new QWidget(area);
    // Module windows become direct children of this panel; FindWindowOfClass and AddWindow depend
    // on that parent.
    WorkPanel->setObjectName(u"WorkPanel"_s);
    auto* workLayout = new QGridLayout(WorkPanel);
    workLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WorkPanel, 1);

    WindowsGroup = new vorta::widgets::WindowButtonGroup(area);
    WindowsGroup->setObjectName(u"WindowsGroup"_s);
    WindowsGroup->setButtonIcon(ImageList::icon(ImageList::WindowButton));
    WindowsGroup->setButtonMenu(WindowMenu);
    WindowsGroup->setMaximumButtonWidth(150);
    // The only way a selection takes effect: SelectButton, a click on a button and a choice in the
    // window menu all arrive here through the group's signal.
    connect(WindowsGroup, &vorta::widgets::WindowButtonGroup::windowSelected, this,
            [this](QWidget* window, int) { WindowButtonSelected(window); });
    layout->addWidget(WindowsGroup);
    splitter->addWidget(area);
}

void TMasterForm::CreateStatusBar()
{
    MasterStatusBar = new vorta::widgets::StatusBar(this);
    MasterStatusBar->setObjectName(u"MasterStatusBar"_s);
    setStatusBar(MasterStatusBar);
    // Must stay the first panel, because ShowStatusHint writes to panel 0.
    MasterStatusBar->addPanel(-1, 1); // the long part of the hint
    // Num Lock and the overwrite mode that the Insert key switches.
    MasterStatusBar->addNumLockPanel();
    MasterStatusBar->addOverwritePanel();
    MasterStatusBar->addClockPanel();
    const int progress = MasterStatusBar->addProgressPanel(150);
    MasterProgressBar = MasterStatusBar->progressBar(progress);
    MasterProgressBar->setObjectName(u"MasterProgressBar"_s);
    MasterProgressBar->setRange(0, 100);
    MasterProgressBar->setValue(0);
}

void TMasterForm::CreatePropStorage()
{
    MasterPropStorage = new vorta::settings::PropStorage(this, this);
    MasterPropStorage->setObjectName(u"MasterPropStorage"_s);
    if (SystemDM)
        MasterPropStorage->setIniFile(SystemDM->StartAppIniFile);
    MasterPropStorage->setSection(u"Диспечер модулей"_s);
    MasterPropStorage->setStoredProps({u"WindowState"_s, u"Width"_s, u"Height"_s, u"Position"_s,
                                       u"MasterOutlookBar.Width"_s, u"Left"_s, u"Top"_s,
                                       u"MasterOutlookBar.Visible"_s});
    // The central widget is already the splitter here. Calling this before setCentralWidget would
    // give the width functions below a null pointer.
    auto* splitter = qobject_cast<QSplitter*>(centralWidget());
    MasterPropStorage->addCustomProp(
        u"MasterOutlookBar.Width"_s,
        [splitter] { return QString::number(splitter->sizes().value(0)); },
        [splitter](const QString& text) {
            // Text that is not a positive number leaves the sizes alone. With sizes 110 and 890, a
            // stored 150 gives 150 and 850, so the total stays the same; the lower bound of 1
            // keeps the work area from a zero or negative size.
            bool ok = false;
            const int width = text.trimmed().toInt(&ok);
            if (ok && width > 0) {
                QList<int> sizes = splitter->sizes();
                const int total = sizes.value(0) + sizes.value(1);
                splitter->setSizes({width, qMax(1, total - width)});
            }
        });
    // The window is placed by its stored geometry; the old placement rule is kept as written.
    MasterPropStorage->addCustomProp(
        u"Position"_s, [] { return u"poDesigned"_s; }, [](const QString&) {});
    MasterPropStorage->addCustomProp(
        u"MasterOutlookBar.Visible"_s,
        [this] { return MasterOutlookBar->isHidden() ? u"0"_s : u"1"_s; },
        [this](const QString& text) {
            const QString value = text.trimmed();
            // Accepts both "0" and "false" in any case as hidden; other text, even empty, means
            // visible.
            const bool visible =
                value.compare(u"false"_s, Qt::CaseInsensitive) != 0 && value != u"0"_s;
            MasterOutlookBar->setVisible(visible);
            ShowPanel->setChecked(visible);
        });
    // Runs after the stored values have been applied, so the geometry examined here is the
    // restored one.
    connect(MasterPropStorage, &vorta::settings::PropStorage::restored, this, [this] {
        const QScreen* screen = QApplication::primaryScreen();
        if (!screen)
            return;
        const QRect available = screen->availableGeometry();
        // The first start has no placement yet: the window opens in the middle of the screen.
        // A placement from another screen layout must not put the window out of sight.
        const bool placed =
            MasterPropStorage->iniFile() &&
            MasterPropStorage->iniFile()->hasKey(MasterPropStorage->section(), u"Left"_s);
        // A maximized or full-screen window already gets its geometry from the system, and moving
        // it would spoil that state.
        if (isMaximized() || isFullScreen())
            return;
        // A placement stored on a larger screen is shrunk and moved inside this one, so that the
        // status bar and the window's edges stay within reach.
        resize(size().boundedTo(available.size()));
        if (!placed || !available.intersects(geometry())) {
            // On a free area of 1920 by 1080 starting at 0,0, a window of 1000 by 700 goes to 959
            // - 499 = 460 and 539 - 349 = 190.
            move(available.center() - rect().center());
            return;
        }
        // The frame is measured and not the inner area, so the title bar and borders count too.
        const QRect frame = frameGeometry();
        // With a free area of 0 to 1919 and a frame 1000 wide, the largest left edge is 1919 + 1 -
        // 1000 = 920, so a stored 1500 becomes 920. The inner qMax keeps the upper bound from
        // falling below the lower one when the frame is wider than the area; the left edge then
        // wins.
        const int x = qBound(available.left(), frame.left(),
                             qMax(available.left(), available.right() + 1 - frame.width()));
        const int y = qBound(available.top(), frame.top(),
                             qMax(available.top(), available.bottom() + 1 - frame.height()));
        move(x, y);
    });
}

void TMasterForm::BuildModulesMenu()
{
    ModulesMenu->clear();
    m_menuRows.clear();
    const QList<OutlookPage>& pages = outlookPages();
    // Counts items only, so it stays equal to the module-table row while the menu positions also
    // count separators.
    int row = 0;
    for (int p = 0; p < pages.size(); ++p) {
        // The last page ("Сервис") is reached only through the outlook bar.
        if (p == pages.size() - 1)
            break;
        if (p > 0) {
            ModulesMenu->addSeparator();
            m_menuRows.append(-1);
        }
        for (int i = 0; i < pages[p].items.size(); ++i, ++row) {
            QAction* entry = ModulesMenu->addAction(MasterOutlookBar->itemIcon(p, i),
                                                    MasterOutlookBar->itemCaption(p, i));
            // Taken before the append, so it is this entry's own place in the menu, separators
            // included.
            const int position = int(m_menuRows.size());
            m_menuRows.append(row);
            connect(entry, &QAction::triggered, this,
                    [this, position] { ModulesMenuClick(position); });
        }
    }
}

QStringList TMasterForm::ModuleMenuCaptions() const
{
    QStringList captions;
    const QList<QAction*> entries = ModulesMenu->actions();
    for (const QAction* entry : entries)
        captions.append(entry->isSeparator() ? u"-"_s : entry->text());
    return captions;
}

// Takes a place in the menu and not a table row. Positions that are out of range or fall on a
// separator do nothing.
void TMasterForm::ModulesMenuClick(int Position)
{
    // The entry's position minus the separators above it is its module-table row.
    const QList<QAction*> entries = ModulesMenu->actions();
    if (Position < 0 || Position >= entries.size() || entries[Position]->isSeparator())
        return;
    // The first entry of the second page stands at position 7, after six items and one separator:
    // 7 - 1 = 6, the row of "Прием товара".
    int separators = 0;
    for (int i = 0; i < Position; ++i)
        separators += entries[i]->isSeparator() ? 1 : 0;
    const int row = Position - separators;
    if (row < 0 || row >= Units().size())
        return;
    OpenModule(Units()[row].ListName, Units()[row].ItemIndex);
}

// Finds a row only once its module has registered both class and factory. An unregistered module
// therefore gives -1, just like an unknown pair, and OpenModule answers both with the same
// message.
int TMasterForm::FindModule(const QString& ListName, int ItemIndex) const
{
    const QList<TUnits>& units = Units();
    for (int i = 0; i < units.size(); ++i) {
        if (units[i].ListName.compare(ListName, Qt::CaseInsensitive) == 0 &&
            units[i].ItemIndex == ItemIndex && units[i].FormClass && units[i].Create)
            return i;
    }
    return -1;
}

// The common entry for the outlook bar, the modules menu and the welcome window. The guard reads
// m_current when the function ends, so it marks the window that is current after the choice, on
// the early returns as well.
void TMasterForm::OpenModule(const QString& ListName, int ItemIndex)
{
    // Whatever comes of the choice (a dialog, a message, a window that failed to open), the
    // launcher ends marking the current window's module.
    const auto resync = qScopeGuard([this] { SelectOutlookItem(m_current); });
    const int row = FindModule(ListName, ItemIndex);
    if (row < 0) {
        vorta::ui::information(kInDevelopment, this);
        return;
    }
    const TUnits& unit = Units()[row];
    if (unit.Kind == 1) {
        OpenDialog(unit);
        return;
    }
    // The window takes its caption from the launcher item, so the button, the menu entry and the
    // caption strip show the same words.
    const QString caption =
        MasterOutlookBar->itemCaption(MasterOutlookBar->pageOfList(ListName), ItemIndex);
    OpenWindowByClass(unit.FormClass, caption);
}

void TMasterForm::OpenDialog(const TUnits& Unit)
{
    // Dialogs connect by themselves when they need the database.
    try {
        // Owned here although it also has a parent, so the dialog is destroyed right after it
        // closes, or when exec throws. A widget that is not a QDialog is destroyed without being
        // shown.
        std::unique_ptr<QWidget> widget(Unit.Create(this, Context()));
        if (auto* dialog = qobject_cast<QDialog*>(widget.get()))
            vorta::ui::exec(*dialog);
    } catch (const std::exception& e) {
        vorta::ui::error(ServerErrorMessage(QString::fromUtf8(e.what())), this);
    }
}

// Searches the window list first and then the panel's direct children, which finds a window that
// was embedded without being listed. Subclasses of the wanted class count as a match.
TSlaveForm* TMasterForm::FindWindowOfClass(const QMetaObject* FormClass) const
{
    for (const WindowEntry& entry : m_windows) {
        if (inheritsClass(entry.Window, FormClass))
            return entry.Window;
    }
    const QList<TSlaveForm*> embedded =
        WorkPanel->findChildren<TSlaveForm*>(Qt::FindDirectChildrenOnly);
    for (TSlaveForm* window : embedded) {
        if (inheritsClass(window, FormClass))
            return window;
    }
    return nullptr;
}

// Keeps one window per class: a listed one is only selected, an embedded but unlisted one is added
// to the list, and otherwise a new one is created. The factory comes from the table by class, so
// rows sharing a class share a window.
void TMasterForm::OpenWindowByClass(const QMetaObject* FormClass, const QString& Caption)
{
    const TUnits* unit = nullptr;
    for (const TUnits& row : Units()) {
        if (FormClass && row.FormClass == FormClass && row.Create)
            unit = &row;
    }
    if (!unit) {
        vorta::ui::information(kInDevelopment, this);
        return;
    }
    // Errors are swallowed: the data-set helpers inside the constructor have shown theirs.
    try {
        TSlaveForm* window = FindWindowOfClass(FormClass);
        if (window && IndexOf(window) >= 0) {
            SelectButton(IndexOf(window));
            return;
        }
        if (!window) {
            // Connecting comes before creation, since the window's constructor may already open
            // data sets. A refused connection ends the attempt without a window.
            if (!FAppDM || !FAppDM->IBConnect())
                return;
            window = qobject_cast<TSlaveForm*>(unit->Create(WorkPanel, Context()));
            if (!window)
                return;
            // Only a newly created window restores its settings; a reused one keeps its present
            // state.
            window->RestoreSlaveSettings();
        }
        // Adding selects the window's button, which shows it and makes it current.
        AddWindow(window, Caption);
        window->show();
        // After selecting, the focus returns to the control that last had it inside the window.
        if (QWidget* focus = window->focusWidget())
            focus->setFocus();
    } catch (...) {
    }
}

void TMasterForm::EmbedWindow(TSlaveForm* Window)
{
    Window->EmbedIn(WorkPanel);
    FollowWindow(Window);
}

void TMasterForm::FollowWindow(TSlaveForm* Window)
{
    // A window going away leaves the window list and the current place.
    connect(Window, &TSlaveForm::Closing, this, &TMasterForm::ForgetWindow, Qt::UniqueConnection);
}

// Removes the window from the list, the buttons and the menu by one index, which keeps the three
// in step. It may be called twice for one window: the second call finds no index and no current
// window, and changes nothing. The window itself is not deleted here.
void TMasterForm::ForgetWindow(TSlaveForm* Window)
{
    const int index = IndexOf(Window);
    if (index >= 0) {
        WindowEntry entry = m_windows.takeAt(index);
        WindowsGroup->removeButton(index);
        WindowMenu->removeAction(entry.MenuEntry);
        // removeAction only takes the entry out of the menu. Deletion waits for the event loop, so
        // an action still handling its own signal is not destroyed under it.
        entry.MenuEntry->deleteLater();
    }
    if (m_current == Window) {
        m_current = nullptr;
        SetEditMenu(nullptr);
    }
}

// Compares pointers only and never touches the window, so it also works for a window that is being
// destroyed. Returns -1 for a window not listed.
int TMasterForm::IndexOf(const QWidget* window) const
{
    for (int i = 0; i < m_windows.size(); ++i) {
        if (m_windows[i].Window == window)
            return i;
    }
    return -1;
}

// Entries whose window is gone are left out, so positions in this list need not equal positions in
// m_windows.
QList<TSlaveForm*> TMasterForm::Windows() const
{
    QList<TSlaveForm*> windows;
    for (const WindowEntry& entry : m_windows) {
        if (entry.Window)
            windows.append(entry.Window);
    }
    return windows;
}

QStringList TMasterForm::WindowCaptions() const
{
    QStringList captions;
    for (const WindowEntry& entry : m_windows)
        captions.append(entry.Caption);
    return captions;
}

// Gives the window its list entry, menu entry and button, then makes it current. It expects a
// window that is not yet listed, as the callers have checked, or a second entry would appear.
void TMasterForm::AddWindow(TSlaveForm* Window, const QString& Caption)
{
    // SetCurrentWindow disables this command when no window is left but does not enable it again,
    // so it happens here.
    CloseAllWindows->setEnabled(true);
    const QList<QAction*> entries = WindowMenu->actions();
    for (QAction* entry : entries)
        entry->setChecked(false);

    WindowEntry entry;
    entry.Window = Window;
    entry.Caption = Caption;
    entry.MenuEntry = WindowMenu->addAction(Caption);
    entry.MenuEntry->setCheckable(true);
    entry.MenuEntry->setChecked(true);
    // The index is looked up at the click and not captured: closing the first of three windows
    // moves the third from index 2 to 1.
    connect(entry.MenuEntry, &QAction::triggered, this, [this, Window] {
        const int index = IndexOf(Window);
        if (index >= 0)
            SelectButton(index);
    });
    // A window created outside the panel is moved in first; one that already has this parent is
    // taken as embedded.
    if (Window->parentWidget() != WorkPanel) {
        Window->setParent(WorkPanel);
        EmbedWindow(Window);
    }
    FollowWindow(Window);
    // The entry must be in the list before the button is added and selected, because
    // WindowButtonSelected ignores windows that IndexOf does not find.
    m_windows.append(entry);
    WindowsGroup->addButton(Window, Caption);
    SelectButton(int(m_windows.size()) - 1);
}

// Only asks the button group; the actual switch happens in WindowButtonSelected. An index out of
// range is ignored, so callers may pass the result of IndexOf.
void TMasterForm::SelectButton(int index)
{
    if (index < 0 || index >= m_windows.size())
        return;
    // The button group reports the window back, by mouse or by code alike.
    WindowsGroup->select(index);
}

void TMasterForm::WindowButtonSelected(QWidget* window)
{
    auto* slave = qobject_cast<TSlaveForm*>(window);
    if (!slave || IndexOf(slave) < 0)
        return;
    // Shown before it becomes current, so that the focus set below goes to a visible control.
    slave->show();
    SetCurrentWindow(slave);
    // Focus errors are of no consequence.
    if (QWidget* focus = slave->focusWidget())
        focus->setFocus();
}

void TMasterForm::UpdateWindowMenuChecks(int index)
{
    const QList<QAction*> entries = WindowMenu->actions();
    // The three fixed entries come first, so window 0 is menu entry 3. With index -1 the first
    // condition fails for each entry and no mark remains; the fixed entries are not checkable and
    // ignore the call.
    for (int i = 0; i < entries.size(); ++i)
        entries[i]->setChecked(index >= 0 && i == index + 3);
}

// The one place where the shared parts of the main window change hands. The old window gives back
// its tool bar commands before the new one adds its own, otherwise both sets would stand there
// together. Choosing the current window again takes its commands away and puts them back. Null is
// allowed and stands for no open window.
void TMasterForm::SetCurrentWindow(TSlaveForm* Window)
{
    if (m_current) {
        m_current->Deactivate(MasterToolBar);
        SetEditMenu(nullptr);
    }
    m_current = Window;
    if (Window)
        FollowWindow(Window);
    if (Window) {
        Window->Activate(MasterToolBar);
        SetEditMenu(Window);
        CloseUnitBtn->setEnabled(true);
        CloseWindow->setEnabled(true);
        const int index = IndexOf(Window);
        UpdateWindowMenuChecks(index);
        // A window outside the list has no caption to show, and the strip keeps its text.
        if (index >= 0)
            CaptionPanel->setText(m_windows[index].Caption);
    } else {
        CloseAllWindows->setEnabled(false);
        CloseUnitBtn->setEnabled(false);
        CloseWindow->setEnabled(false);
        CaptionPanel->clear();
    }
    if (SystemDM)
        SystemDM->SetShotCut->setEnabled(Window != nullptr);
    SelectOutlookItem(Window);
}

void TMasterForm::SelectOutlookItem(const TSlaveForm* Window)
{
    // The launcher marks the module of the current window, and nothing once no module window is
    // current (closed with Ctrl+F4, or never opened because the connection failed).
    const TUnits* found = nullptr;
    for (const TUnits& unit : Units()) {
        // Rows of dialogs are skipped, as are rows without a registered class, since inheritsClass
        // is false for them.
        if (!Window || unit.Kind != 0 || !inheritsClass(Window, unit.FormClass))
            continue;
        // The window's own class wins over a base class that is a module of its own.
        if (!found || Window->metaObject() == unit.FormClass)
            found = &unit;
    }
    if (found) {
        // Its page is shown too, so that a module opened from the welcome window or the menu is
        // marked where the user can see it.
        const int page = MasterOutlookBar->pageOfList(found->ListName);
        MasterOutlookBar->selectItem(page, found->ItemIndex);
        if (page >= 0)
            MasterOutlookBar->setCurrentPage(page);
    } else {
        // Index -1 for page and item clears the mark.
        MasterOutlookBar->selectItem(-1, -1);
    }
}

void TMasterForm::SetEditMenu(TSlaveForm* Window)
{
    // The actions belong to the window's own menu and are only borrowed, so clearing takes them
    // off this menu without deleting them. It must happen before the window goes.
    EditMenuBtn->clear();
    if (Window)
        EditMenuBtn->addActions(Window->EditMenu->actions());
    // An empty menu opened from the menu bar shows no popup and leaves the bar waiting for it,
    // so that later openings of the filled menu show nothing either: it is never opened empty.
    EditMenuBtn->menuAction()->setEnabled(!EditMenuBtn->actions().isEmpty());
}

// Closes the current window and selects the last one in the list. The pointer is kept in a local
// because m_current is cleared early; that way SetCurrentWindow later does not call Deactivate on
// a deleted window.
void TMasterForm::CloseUnitBtnClick()
{
    TSlaveForm* window = m_current;
    if (!window)
        return;
    // The lent commands go back first: shared commands must not stay on the main tool bar.
    window->Deactivate(MasterToolBar);
    SetEditMenu(nullptr);
    m_current = nullptr;
    // Settings are saved while the window and its controls still exist.
    window->SaveSlaveSettings();
    // The list, button and menu entry go before the object, so nothing selected afterwards can
    // lead to a deleted window.
    ForgetWindow(window);
    delete window;

    if (m_windows.isEmpty()) {
        // Also disables the closing commands and clears the caption, which ForgetWindow does not
        // do.
        SetCurrentWindow(nullptr);
        return;
    }
    SelectButton(int(m_windows.size()) - 1);
}

void TMasterForm::CloseAllWindowsExecute()
{
    // The count is taken beforehand because each call shortens the list. With three windows and
    // the second current, the order is second, third, first. Without a current window a call does
    // nothing, and the fixed count still ends the loop.
    const qsizetype count = m_windows.size();
    for (qsizetype i = 0; i < count; ++i)
        CloseUnitBtnClick();
    CloseAllWindows->setEnabled(false);
}

void TMasterForm::ShowWellCome()
{
    // An open welcome window is selected again instead of being added twice.
    for (int i = int(m_windows.size()) - 1; i >= 0; --i) {
        if (qobject_cast<TWellComeForm*>(m_windows[i].Window)) {
            SelectButton(i);
            return;
        }
    }
    auto* welcome = new TWellComeForm(WorkPanel);
    // Page order, then item order, with the outlook items' captions and pictures.
    welcome->ModuleList->fillFrom(*MasterOutlookBar);
    connect(welcome->ModuleList, &vorta::widgets::WelcomeIconList::moduleActivated, this,
            &TMasterForm::OpenModule);
    welcome->RestoreSlaveSettings();
    AddWindow(welcome, u"Приступая к работе..."_s);
    welcome->show();
    // The focus goes to the list once the window is shown, so the keyboard can choose a module
    // straight away.
    welcome->ModuleList->setFocus();
}

void TMasterForm::ShowExchange()
{
    // Row 0 is the first item of the first outlook page, "Менеджер списков".
    const TUnits& listManager = Units()[0];
    OpenWindowByClass(listManager.FormClass, u"Менеджер констант"_s);
    TSlaveForm* current = m_current;
    // Opening may have failed or been refused, leaving another window current, so the class is
    // checked before the call.
    if (current && inheritsName(current, "TAppManager")) {
        // The list manager moves its list of list kinds to the exchange rates (key 4).
        QMetaObject::invokeMethod(current, "LocateListKind", Q_ARG(int, 4));
    }
}

// Opens a document of kind 1 to 6, or selects its window when it is already open. Other kinds are
// ignored without a message.
void TMasterForm::OpenDocumentWindow(const TModuleParams& Params)
{
    if (Params.Kind < 1 || Params.Kind > 6)
        return;
    const TDocumentKind& kind = DocumentKinds().at(Params.Kind);
    if (!kind.FormClass || !kind.Create) {
        vorta::ui::information(kInDevelopment, this);
        return;
    }
    for (int i = int(m_windows.size()) - 1; i >= 0; --i) {
        TSlaveForm* window = m_windows[i].Window;
        // Both class and key must match: keys may repeat between document kinds, and several
        // documents of one kind can be open side by side.
        if (inheritsClass(window, kind.FormClass) && window->DocumentKey() == Params.Key) {
            SelectButton(i);
            return;
        }
    }
    TSlaveForm* window = nullptr;
    try {
        window = kind.Create(WorkPanel, Params, Context());
    } catch (const std::exception& e) {
        // Unlike OpenWindowByClass, a failure during creation is shown to the user here, and
        // nothing is added to the list.
        vorta::ui::error(ServerErrorMessage(QString::fromUtf8(e.what())), this);
        return;
    }
    if (!window)
        return;
    // Set before the window is listed, because the search above recognises an open document by
    // this key.
    window->SetDocumentKey(Params.Key);
    window->RestoreSlaveSettings();
    AddWindow(window, DocumentCaption(Params));
    window->show();
}

// The window's own non-zero context wins. Otherwise the class and then its bases are looked up, so
// a class derived from TFormInvoice01 without a row of its own gets 840. Without a window or a
// match the general context 360 remains.
int TMasterForm::CurrentHelpContext() const
{
    if (!m_current)
        return kNoHelpContext;
    if (m_current->HelpContext() != 0)
        return m_current->HelpContext();
    for (const QMetaObject* meta = m_current->metaObject(); meta; meta = meta->superClass()) {
        const int context = HelpContextOf(QString::fromLatin1(meta->className()));
        if (context != kNoHelpContext)
            return context;
    }
    return kNoHelpContext;
}

void TMasterForm::ShowHelp()
{
    THelpForm::ShowHelp(SystemDM ? SystemDM->HelpFile() : QString(), CurrentHelpContext(), this);
}

void TMasterForm::OpenUrl(const QString& url)
{
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url));
    // Happens for an empty address too, when nothing was opened.
    activateWindow();
}

void TMasterForm::ShowStatusHint(const QString& hint)
{
    // The long part of a hint is the text after "|", if there is one.
    MasterStatusBar->setPanelText(0, vorta::widgets::StatusBar::longHint(hint));
}

void TMasterForm::closeEvent(QCloseEvent* event)
{
    // The flag is set before anything else because quit can itself send close events to open
    // windows; a second one is then only accepted, without saving and closing again.
    if (!m_closing) {
        m_closing = true;
        // Saved while the window still has its size, position and outlook bar as the user left
        // them.
        MasterPropStorage->save();
        CloseAllWindowsExecute();
        // Closing the main window ends the program, even with the help window still open.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    }
    event->accept();
}

void TMasterForm::changeEvent(QEvent* event)
{
    // The event comes on gaining and on losing activation; the second condition keeps only the
    // gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_activeOnActivate = QApplication::activeWindow();
    QMainWindow::changeEvent(event);
}

bool TMasterForm::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        ShowStatusHint(static_cast<QStatusTipEvent*>(event)->tip());
        // Returning true keeps the tip from QMainWindow, which would show it as a temporary status
        // bar message over the panels instead of in the first one.
        return true;
    }
    return QMainWindow::event(event);
}
