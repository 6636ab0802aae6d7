// The reports of TSystemDM: running and printing a template, the command "Печать" and the
// functions the templates call to learn the context of the run.
#include "client/data/UDataSetGroup.h"
#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/UAboutForm.h"
#include "client/shell/UReportUnitDlg.h"
#include "client/shell/USlaveForm.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"
#include "platform/expr/Error.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/ReportRun.h"
#include "platform/report/Template.h"
#include "platform/report/designer/Designer.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/MoneyString.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <array>

using namespace Qt::StringLiterals;
using vorta::expr::Value;
using vorta::report::RunContext;

namespace {

// How GETAPPVALUE reads a value from a window.
enum class AppValueSource {
    Key,         // IDKey of the current row of the named data set
    TreeLevel,   // level of the named tree's selected node, counted from 1
    DocumentKey, // the key the document window was opened with
    Currency,    // the currency the catalogue shows prices in
};

// One way to answer GetAppValue: the pair of Name and ClassName selects the row, and Source says
// how to read the value. Component is the object name of a child of the window; it is null in the
// DocumentKey rows, because that reading asks the window itself.
struct AppValueRow
{
    const char16_t* Name;
    const char16_t* ClassName;
    AppValueSource Source;
    const char16_t* Component;
};

// The values a template may ask of the window "Печать" was chosen in, in the order they are
// looked for.
const AppValueRow kAppValues[] = {
    {u"IDLEVEL", u"TCatalogForm", AppValueSource::TreeLevel, u"CatalogTree"},
    {u"IDLEVEL", u"TFormPayment", AppValueSource::TreeLevel, u"TreeCustomer"},
    {u"IDLEVEL", u"TInventoryForm", AppValueSource::TreeLevel, u"fcDBTreeInv"},
    {u"IDCURRENCY", u"TCatalogForm", AppValueSource::Currency, u"CommodityDetails"},
    {u"IDINVENTORYLIST", u"TInventoryForm", AppValueSource::Key, u"InventoryList"},
    {u"IDCOMMODITYL0", u"TCatalogForm", AppValueSource::Key, u"CommodityL0"},
    {u"IDCOMMODITYL0", u"TInventoryForm", AppValueSource::Key, u"CommodityL0Inv"},
    {u"IDCOMMODITYL1", u"TCatalogForm", AppValueSource::Key, u"CommodityL1"},
    {u"IDCOMMODITYL1", u"TInventoryForm", AppValueSource::Key, u"CommodityL1Inv"},
    {u"IDCOMMODITYL2", u"TCatalogForm", AppValueSource::Key, u"CommodityL2"},
    {u"IDCOMMODITYL2", u"TInventoryForm", AppValueSource::Key, u"CommodityL2Inv"},
    {u"IDCOMMODITY", u"TCatalogForm", AppValueSource::Key, u"Commodity"},
    {u"IDCOMMODITY", u"TInventoryForm", AppValueSource::Key, u"CommodityInv"},
    {u"IDCUSTOMERL1", u"TFormPayment", AppValueSource::Key, u"CustomerL1"},
    {u"IDCUSTOMER", u"TFormPayment", AppValueSource::Key, u"Customer"},
    {u"IDCUSTOMER", u"TOrderList", AppValueSource::Key, u"Customer"},
    {u"IDORDERLIST", u"TFormPayment", AppValueSource::Key, u"OrderListPay"},
    {u"IDKEY", u"TFormInvoice01", AppValueSource::Key, u"Invoice01"},
    {u"IDKEY", u"TFormInvoice02", AppValueSource::Key, u"Invoice02"},
    {u"IDKEY", u"TFormInvoice03", AppValueSource::Key, u"Invoice03"},
    {u"IDKEY", u"TFormInvoice04", AppValueSource::Key, u"Invoice04"},
    {u"IDKEY", u"TFormDealerShip01", AppValueSource::DocumentKey, nullptr},
    {u"IDKEY", u"TFormDealerShip02", AppValueSource::DocumentKey, nullptr},
    {u"IDKEY", u"TFormDealerShip03", AppValueSource::DocumentKey, nullptr},
    {u"IDKEY", u"TFormDealerShip04", AppValueSource::DocumentKey, nullptr},
    {u"IDKEY", u"TOrderList", AppValueSource::Key, u"OrderList"},
    {u"IDKEY", u"TFormOrderContent", AppValueSource::DocumentKey, nullptr},
    {u"IDKEY", u"TFormOrderContentRequest", AppValueSource::DocumentKey, nullptr},
    {u"IDKEY", u"TOrderListRequest", AppValueSource::Key, u"OrderListRequest"},
};

// The class name without a namespace, so that stand-ins in a test namespace count as the window.
QString PlainClassName(const QObject* object)
{
    // A name without a colon gives -1 from lastIndexOf, so mid(0) returns it whole;
    // "test::TCatalogForm" is cut to "TCatalogForm".
    const QString name = QString::fromLatin1(object->metaObject()->className());
    return name.mid(name.lastIndexOf(u':') + 1);
}

// Searches the whole tree of children under the window and compares names without regard to case,
// which Qt's own lookup by name does not do. The first match wins, and null means there is none;
// ReadAppValue turns that null into a report error.
template <class T> T* FindComponent(QWidget* window, const QString& name)
{
    for (T* child : window->findChildren<T*>()) {
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

[[noreturn]] void FailAppValue(const QString& what)
{
    throw vorta::report::Error(u"GetAppValue: %1"_s.arg(what));
}

// Reads one value as the row directs. A component missing from the window is an error that stops
// the report, while a component that merely has no current row or node gives an empty Value. The
// report can thus tell "nothing selected" from a table row that no longer fits its window.
Value ReadAppValue(QWidget* window, const AppValueRow& row)
{
    const QString component = row.Component ? QString::fromUtf16(row.Component) : QString();
    switch (row.Source) {
    case AppValueSource::DocumentKey: {
        auto* form = qobject_cast<TSlaveForm*>(window);
        // A window that is not a TSlaveForm has no document key, so the answer is the same -1 that
        // IBReportUserFunction gives when no row matches.
        return form ? Value::integer(form->DocumentKey()) : Value::integer(-1);
    }
    case AppValueSource::TreeLevel: {
        auto* tree = FindComponent<vorta::tree::DBTreeView>(window, component);
        if (!tree)
            FailAppValue(u"нет дерева %1"_s.arg(component));
        const int level = tree->currentLevel();
        // The tree counts levels from 0 and templates count from 1: a node at level 0 is reported
        // as 1. A negative level means no node is selected and gives an empty Value.
        return level < 0 ? Value() : Value::integer(level + 1);
    }
    case AppValueSource::Currency: {
        auto* dataSet = FindComponent<vorta::db::DataSet>(window, component);
        if (!dataSet)
            FailAppValue(u"нет набора данных %1"_s.arg(component));
        // The currency is taken from the data set's parameter, not from a record, so neither an
        // open data set nor a current row is needed here.
        return Value(dataSet->param(u"IDCurrencyDlg"_s).toString());
    }
    case AppValueSource::Key: {
        auto* dataSet = FindComponent<vorta::db::AbstractDataSet>(window, component);
        if (!dataSet)
            FailAppValue(u"нет набора данных %1"_s.arg(component));
        // A closed data set is told apart from an empty one: the first is an error, the second an
        // empty Value.
        if (!dataSet->isOpen())
            FailAppValue(u"набор данных %1 закрыт"_s.arg(component));
        if (dataSet->isEmpty())
            return Value();
        return Value::fromVariant(dataSet->value(u"IDKey"_s));
    }
    }
    // Reached only if Source holds none of the values handled above; each case returns or throws.
    return Value::integer(-1);
}

// The first argument, or an error naming the function when there is none.
const Value& FirstArgument(const QString& function, const QList<Value>& args)
{
    if (args.isEmpty())
        throw vorta::report::Error(u"%1: не задан аргумент"_s.arg(function));
    // The reference points into the caller's list, so it may be used only while that list lives.
    return args.first();
}

// The amount with four decimals, as a money value; an error naming the function otherwise.
qint64 MoneyArgument(const QString& function, const Value& amount)
{
    // Numbers are rescaled and strings are parsed to four decimals; a value of another type leaves
    // money empty and ends in the error below. The result counts ten-thousandths, so 12.5 becomes
    // 125000. Null amounts are answered by IBReportUserFunction before this is called.
    std::optional<vorta::db::Decimal> money;
    if (amount.isNumber())
        money = amount.toDecimal().rescaled(4);
    else if (amount.type() == Value::Type::String)
        money = vorta::db::Decimal::fromVariant(amount.toString(), 4);
    if (!money)
        throw vorta::report::Error(
            u"%1: сумма \"%2\" не является числом"_s.arg(function, amount.toString()));
    return money->units();
}

} // namespace

// Fills the list that IBDesigner hands to the report designer. It only describes the functions:
// the answers come from IBReportUserFunction, so a new function needs a branch there as well as an
// entry here. Each description is the call form and its explanation, parted by a slash.
void TSystemDM::RegisterReportFunctions()
{
    const QString category = u"Параметры приложения"_s;
    ReportFunctions = {
        {category, u"GetAppValue"_s, u"GetAppValue(<Value>)/Значение из текущего модуля"_s},
        {category, u"GetAmountByWords"_s, u"GetAmountByWords(<Amount>)/Сумма прописью"_s},
        {category, u"GetAmountByWordsRus"_s, u"GetAmountByWordsRus(<Amount>)/Сумма прописью"_s},
    };
}

// Builds the context for running a report, with the application database when FAppDM exists and a
// null database otherwise. IBDesigner takes its function handler from here too, so templates get
// the same answers while being designed and while being run.
RunContext TSystemDM::IBReport(QWidget* Parent) const
{
    RunContext context =
        vorta::report::ReportRun::interactive(FAppDM ? FAppDM->FIBAppDB : nullptr, Parent);
    // The handler keeps a pointer to this module, so the module must outlive the context and its
    // copies. An empty optional tells the engine that the name is not one of ours, which differs
    // from a function that was found and returned an empty Value.
    context.userFunction = [this](const QString& name,
                                  const QList<Value>& args) -> std::optional<Value> {
        Value result;
        if (!IBReportUserFunction(name, args, result))
            return std::nullopt;
        return result;
    };
    return context;
}

// Returns true when the name belongs to this module, with the answer in Result, and false for a
// foreign name, leaving Result untouched. Names are compared exactly and in upper case, whatever
// the spelling in RegisterReportFunctions. Bad arguments are reported by throwing, not by
// returning false.
bool TSystemDM::IBReportUserFunction(const QString& Name, const QList<Value>& Args,
                                     Value& Result) const
{
    if (Name == u"GETCURRENCYLIST"_s) {
        // Each code is closed by a carriage return, the last one included.
        Result = Value(u"UAH\rUSD\rEUR\rRUR\r"_s);
        return true;
    }
    if (Name == u"GETAMOUNTBYWORDS"_s || Name == u"GETAMOUNTBYWORDSRUS"_s) {
        const auto language = Name == u"GETAMOUNTBYWORDS"_s
                                  ? vorta::widgets::MoneyString::Language::Ukrainian
                                  : vorta::widgets::MoneyString::Language::Russian;
        // A null amount (the total of a document without lines) is no amount at all.
        const Value& amount = FirstArgument(Name, Args);
        if (amount.isNull()) {
            Result = Value(QString());
            return true;
        }
        const auto words =
            vorta::widgets::MoneyString::toWords(MoneyArgument(Name, amount), language);
        // No words means that the amount lies outside the range MoneyString can spell; the report
        // stops with its message instead of printing a blank sum.
        if (!words)
            throw vorta::report::Error(vorta::widgets::MoneyString::outOfRangeMessage());
        Result = Value(*words);
        return true;
    }
    if (Name != u"GETAPPVALUE"_s)
        return false;
    const QString valueName = FirstArgument(Name, Args).toString().trimmed();
    // The answer when no window is shown, or when the table has no row for this value and window.
    // It is set first, so the early return below already carries it.
    Result = Value::integer(-1);
    // Answered before the window is looked up, so it works with no window open.
    if (valueName.compare(u"COPYRIGHT"_s, Qt::CaseInsensitive) == 0) {
        Result = Value(TAboutForm::TitleLine());
        return true;
    }
    // ShownWindow is a callback that may be unset, which counts as having no window.
    QWidget* window = ShownWindow ? ShownWindow() : nullptr;
    if (!window)
        return true;
    const QString className = PlainClassName(window);
    for (const AppValueRow& row : kAppValues) {
        // The value name comes from a template and may be in any case, while the class name must
        // match exactly. The class is part of the test because one value, such as IDKEY, is read
        // differently in each window.
        if (valueName.compare(QString::fromUtf16(row.Name), Qt::CaseInsensitive) == 0 &&
            className == QString::fromUtf16(row.ClassName)) {
            Result = ReadAppValue(window, row);
            break;
        }
    }
    return true;
}

// Common path of RunReport and PrintReport. Failures end in a message box here, so callers get
// neither an exception nor a result. A missing or null field gives empty bytes, which are still
// passed on to ReportRun.
void TSystemDM::RunGuardedReport(vorta::db::Field* ReportForm, QWidget* Parent, bool Print)
{
    if (!Parent)
        Parent = QApplication::activeWindow();
    // The template is read from the field for this run only: nothing stays loaded between two
    // commands.
    const QByteArray bytes =
        ReportForm && !ReportForm->isNull() ? ReportForm->value().toByteArray() : QByteArray();
    // IBReport is called inside the try, so its failures are reported as well. Cancelled is
    // dropped silently, since the user stopped the run. The std::exception handler has to stay
    // last, because handlers are tried in order and it would take whatever derives from it.
    try {
        if (Print)
            vorta::report::ReportRun::print(bytes, IBReport(Parent), Parent);
        else
            vorta::report::ReportRun::preview(bytes, IBReport(Parent), Parent);
    } catch (const vorta::report::Cancelled&) {
    } catch (const vorta::report::Error& e) {
        vorta::ui::error(ServerErrorMessage(e.message()), Parent);
    } catch (const vorta::expr::Error& e) {
        vorta::ui::error(ServerErrorMessage(e.text()), Parent);
    } catch (const vorta::db::Error& e) {
        vorta::ui::error(ServerErrorMessage(e), Parent);
    } catch (const std::exception& e) {
        vorta::ui::error(ServerErrorMessage(QString::fromUtf8(e.what())), Parent);
    }
}

void TSystemDM::RunReport(vorta::db::Field* ReportForm, QWidget* Parent)
{
    RunGuardedReport(ReportForm, Parent, false);
}

void TSystemDM::PrintReport(vorta::db::Field* ReportForm, QWidget* Parent)
{
    RunGuardedReport(ReportForm, Parent, true);
}

// Sets the enabled state of the print and shortcut commands from the window shown now.
void TSystemDM::PrintUpdate()
{
    QWidget* window = ShownWindow ? ShownWindow() : nullptr;
    const bool hasWindow = window != nullptr;
    // A window that gives the shortcut of "Печать" to a command of its own (the report
    // designer's "Просмотр") does not share it: two commands on one key would both be dead.
    bool ownsShortcut = false;
    // The empty shortcut is ruled out first: otherwise it would equal that of every action without
    // a shortcut, and such a window would disable printing.
    if (window && !Print->shortcut().isEmpty()) {
        for (const QAction* action : window->actions())
            ownsShortcut =
                ownsShortcut || (action != Print && action->shortcut() == Print->shortcut());
    }
    Print->setEnabled(hasWindow && !ownsShortcut);
    // This command depends on the window alone and stays enabled when the window claims the
    // shortcut for itself.
    SetShotCut->setEnabled(hasWindow);
}

// Offers the reports that belong to the shown window. The data set is opened for the window's
// class name, lent to the dialog and closed again, so it stays open only while the dialog is up.
void TSystemDM::PrintExecute()
{
    QWidget* window = ShownWindow ? ShownWindow() : nullptr;
    if (!window || !FAppDM || !FAppDM->ReportForUnit)
        return;
    vorta::db::DataSet* reports = FAppDM->ReportForUnit;
    // Closed before the parameter changes, so that the opening below runs for the new class name
    // and not with the rows of the window before.
    if (reports->isOpen())
        reports->close();
    // The same bare class name that kAppValues is matched against: renaming a window class affects
    // both lookups.
    reports->setParam(u"ClassName"_s, PlainClassName(window));
    if (OpenDataSet({reports}, true) != 0)
        return;
    {
        // The inner block destroys the dialog before the data set it works on is closed.
        TReportUnitDlg dialog(this, reports, window);
        vorta::ui::exec(dialog);
    }
    CloseDataSet({reports});
}

// Asks for a file name to write; an empty string means the user cancelled.
QString TSystemDM::SystemSaveDialog(const QString& DefaultExt, const QStringList& Filters,
                                    QWidget* Parent)
{
    int filter = 0;
    QString name = vorta::ui::saveFileName(u"Зберегти"_s, Filters, QString(), &filter, Parent);
    // The extension is added only to a name that has none: with "frf", "act" becomes "act.frf",
    // while "act.v2" already has the suffix "v2" and is kept.
    if (!name.isEmpty() && !DefaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += u'.' + DefaultExt;
    return name;
}

// Gathers what the designer needs: database, function handler, function list, settings file and
// save callback.
vorta::report::designer::DesignContext TSystemDM::IBDesigner(QWidget* Parent) const
{
    vorta::report::designer::DesignContext context;
    context.database = FAppDM ? FAppDM->FIBAppDB : nullptr;
    context.userFunction = IBReport(Parent).userFunction;
    for (const TReportFunction& function : ReportFunctions)
        context.functions.append({function.Category, function.Name, function.Description});
    // Written in upper case like the name IBReportUserFunction tests for.
    context.valueFunction = u"GETAPPVALUE"_s;
    context.settings = AppIniFile;
    // The callback keeps the bare Parent pointer, so Parent must live as long as the designer can
    // save.
    context.save = [Parent](const vorta::report::Template& t, const QString& name, bool saveAs,
                            bool& saved) { IBDesignerSaveReport(t, name, saveAs, saved, Parent); };
    context.parent = Parent;
    return context;
}

// Loads the template from the field and lets the user edit it in Designed; the field itself is not
// written here. The result is the designer's own, and false after an error that has already been
// shown. If the template cannot be read, Designed keeps its former content.
bool TSystemDM::DesignReport(vorta::db::Field* ReportForm, const QString& ReportName,
                             vorta::report::Template& Designed, QWidget* Parent) const
{
    if (!Parent)
        Parent = QApplication::activeWindow();
    const QByteArray bytes =
        ReportForm && !ReportForm->isNull() ? ReportForm->value().toByteArray() : QByteArray();
    try {
        // An unreadable template is said before any designing, so that nothing is built over it.
        Designed = vorta::report::Template::fromBytes(bytes);
        return vorta::report::designer::Designer::design(Designed, ReportName, IBDesigner(Parent));
    } catch (const vorta::report::Error& e) {
        vorta::ui::error(ServerErrorMessage(e.message()), Parent);
    } catch (const std::exception& e) {
        vorta::ui::error(ServerErrorMessage(QString::fromUtf8(e.what())), Parent);
    }
    return false;
}

void TSystemDM::IBDesignerSaveReport(const vorta::report::Template& Report,
                                     const QString& ReportName, bool SaveAs, bool& Saved,
                                     QWidget* Parent)
{
    Q_UNUSED(ReportName);
    // An ordinary save needs nothing here, and Saved keeps the value the designer gave it.
    if (!SaveAs)
        return;
    // Saving as a file exports a copy: Saved stays false on every path from here on, even after
    // the file has been written.
    Saved = false;
    if (!vorta::ui::confirm(u"Сохранить отчет в виде файла?"_s, Parent))
        return;
    const QString name = SystemSaveDialog(u"frf"_s, {u"Файл звіта (*.frf)"_s}, Parent);
    if (name.isEmpty())
        return;
    // Written whole or not at all: an earlier file of that name survives a failed write.
    QSaveFile file(name);
    // The chain stops at the first failure, so commit, the step that puts the new file in place,
    // runs only after a successful write.
    if (!file.open(QIODevice::WriteOnly) || file.write(Report.toBytes()) < 0 || !file.commit())
        vorta::ui::error(u"Не удалось записать файл \"%1\""_s.arg(QDir::toNativeSeparators(name)),
                         Parent);
}
