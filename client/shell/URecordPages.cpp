#include "client/shell/URecordPages.h"

#include "client/data/UFAppDM.h"

#include <optional>

namespace {

std::vector<std::optional<TDlgPage>>& Registry()
{
    static std::vector<std::optional<TDlgPage>> pages = [] {
        std::vector<std::optional<TDlgPage>> empty(EditDialogTable.size());
        return empty;
    }();
    return pages;
}

// The interim table comes first, so that a module's own registration replaces its rows.
void EnsureInterim()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterInterimRecordPages();
}

} // namespace

TRecordPageHooks::TRecordPageHooks(TAppManagerDlg& Dialog) : m_dialog(Dialog) {}

void TRecordPageHooks::Build(QWidget*, QTabWidget*) {}
void TRecordPageHooks::Opened() {}
void TRecordPageHooks::BeforeSave() {}
void TRecordPageHooks::SaveFailed() {}
bool TRecordPageHooks::Apply()
{
    return true;
}
void TRecordPageHooks::Drop() {}

void RegisterRecordPage(int Page, TDlgPage Description)
{
    EnsureInterim();
    if (Page < 0 || Page >= RecordPageCount())
        return;
    Registry()[size_t(Page)] = std::move(Description);
}

const TDlgPage* RecordPage(int Page)
{
    EnsureInterim();
    if (Page < 0 || Page >= RecordPageCount() || !Registry()[size_t(Page)])
        return nullptr;
    return &*Registry()[size_t(Page)];
}

int RecordPageCount()
{
    return int(EditDialogTable.size());
}
