/*
 * Keeps the registered record-dialog pages in one table with a slot per row of EditDialogTable.
 * Registration fills a slot and lookup returns a pointer into it, so the table keeps ownership.
 */
#include "client/shell/URecordPages.h"

#include "client/data/UFAppDM.h"

#include <optional>

namespace {

// Created at the first call and sized once; an empty slot marks a page nobody registered.
std::vector<std::optional<TDlgPage>>& Registry()
{
    static std::vector<std::optional<TDlgPage>> pages = [] {
        std::vector<std::optional<TDlgPage>> empty(EditDialogTable.size());
        return empty;
    }();
    return pages;
}

} // namespace

TRecordPageHooks::TRecordPageHooks(TAppManagerDlg& Dialog) : m_dialog(Dialog) {}

void TRecordPageHooks::Build(QWidget*, QTabWidget*) {}
void TRecordPageHooks::Opened() {}
void TRecordPageHooks::BeforeSave() {}
void TRecordPageHooks::SaveFailed() {}
// Agrees by default, so a page without changes of its own never holds the dialog open.
bool TRecordPageHooks::Apply()
{
    return true;
}
void TRecordPageHooks::Drop() {}

void RegisterRecordPage(int Page, TDlgPage Description)
{
    if (Page < 0 || Page >= RecordPageCount())
        return;
    Registry()[size_t(Page)] = std::move(Description);
}

const TDlgPage* RecordPage(int Page)
{
    if (Page < 0 || Page >= RecordPageCount() || !Registry()[size_t(Page)])
        return nullptr;
    return &*Registry()[size_t(Page)];
}

int RecordPageCount()
{
    return int(EditDialogTable.size());
}
