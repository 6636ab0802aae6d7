#pragma once

// The pages of the record dialog (TAppManagerDlg), registered by the modules that own them.
//
// The dialog keeps the numbering of EditDialogTable (client/data/UFAppDMRecord.cpp): page n
// edits the data set named in row n. A module describes each of its pages (editors in groups,
// optionally on inner tabs) and registers it under its number at start-up, before any record
// is edited, as windows register with TMasterForm::RegisterUnit:
//
//     void TMyModule::RegisterRecordPages()          // called from main.cpp (and by its tests)
//     {
//         using namespace RecordFields;
//         RegisterRecordPage(17, {u"Приход", {{u"", u"Параметры", {D(u"IDDATE", u"Дата")}}}});
//     }
//
// A page that needs more than bound editors (a grid of detail rows written after the record,
// an extra inner tab) gives MakeHooks: the dialog creates one hooks object per dialog and calls
// it at the points below; nothing in the dialog tests page numbers.

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QTabWidget;
class QWidget;
class TAppManagerDlg;

// What kind of editor a record-dialog field gets.
enum TDlgFieldKind {
    Edit,
    ReadOnly,
    Memo,
    Lookup,
    Units,
    Currency,
    Choice,
    Check,
    Color,
    Date,
    Note,
    Button
};

// One editor of a page: its kind, field, label and, for lookups, the list, the search and
// whether an empty value shows the hint; for fixed choices the entries for 0, 1, ...
struct TDlgField
{
    TDlgFieldKind Kind = Edit;
    const char16_t* Field = u"";
    const char16_t* Label = u"";
    const char16_t* Lookup = u"";
    const char16_t* SearchTitle = u"";
    const char16_t* SearchSql = u"";
    std::vector<const char16_t*> Items = {};
    bool EmptyText = false;
};

// A group box of a page; Tab names the inner tab it lies on (empty: the page itself).
struct TDlgGroup
{
    const char16_t* Tab;
    const char16_t* Caption;
    std::vector<TDlgField> Fields;
};

// What a page adds to the dialog beyond its editors; one object per dialog, which the dialog
// deletes when it goes.
class TRecordPageHooks : public QObject
{
    Q_OBJECT
public:
    explicit TRecordPageHooks(TAppManagerDlg& Dialog);
    TAppManagerDlg& Dialog() const { return m_dialog; }

    // After the page's groups are built: Tab is the page, Inner its inner tabs (or null).
    virtual void Build(QWidget* Tab, QTabWidget* Inner);
    // After the editors show the record.
    virtual void Opened();
    // Before the record is posted / when its post failed (the dialog stays open).
    virtual void BeforeSave();
    virtual void SaveFailed();
    // After the record is saved: writes the page's own changes; false (after a message) keeps
    // the dialog open with the user's values.
    virtual bool Apply();
    // Drops the page's own changes (cancel, or a dialog closed without saving).
    virtual void Drop();

private:
    TAppManagerDlg& m_dialog;
};

struct TDlgPage
{
    const char16_t* Caption = u"";
    std::vector<TDlgGroup> Groups;
    bool HasNote = true; // the "Примечание" memo for DISCRIPTION
    std::function<TRecordPageHooks*(TAppManagerDlg& Dialog)> MakeHooks = {};
};

// Registers (or replaces) the page with this number of EditDialogTable.
void RegisterRecordPage(int Page, TDlgPage Description);
// The registered page, or null (a number out of range, or a page nobody registered).
const TDlgPage* RecordPage(int Page);
// The number of pages of the dialog: the rows of EditDialogTable.
int RecordPageCount();

// Short forms for the page tables.
namespace RecordFields {
inline TDlgField E(const char16_t* f, const char16_t* l)
{
    return {Edit, f, l};
}
inline TDlgField R(const char16_t* f, const char16_t* l)
{
    return {ReadOnly, f, l};
}
inline TDlgField D(const char16_t* f, const char16_t* l)
{
    return {Date, f, l};
}
inline TDlgField Cur(const char16_t* f, const char16_t* l)
{
    return {Currency, f, l};
}
inline TDlgField Chk(const char16_t* f, const char16_t* l)
{
    return {Check, f, l};
}
inline TDlgField L(const char16_t* f, const char16_t* l, const char16_t* list,
                   const char16_t* title, const char16_t* sql, bool empty = false)
{
    return {Lookup, f, l, list, title, sql, {}, empty};
}
inline TDlgField Colors(const char16_t* f, const char16_t* l)
{
    return {Choice, f, l, u"", u"", u"", {u"Красный", u"Синий"}};
}
} // namespace RecordFields
