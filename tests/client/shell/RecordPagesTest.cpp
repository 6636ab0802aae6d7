#include "client/data/UFAppDM.h"
#include "client/shell/URecordPages.h"

#include <gtest/gtest.h>

// The shell alone holds only the interim pages: the list manager's pages (depots, customer
// groups, customers, categories, rates, sections, a customer's category discount), the
// catalogue's (groups, subgroups, headers, items), the orders' (order, order line, payment), the
// supply orders' (supplier, supply order, its line), the warehouse lists' (the four headers),
// the warehouse documents' (their lines), the administration's profile and the reports' (groups,
// subgroups, reports, system reports) come with their modules' registrations, which this program
// does not link.
TEST(RecordPages, TheShellsInterimTableLeavesTheListManagersPagesToItsRegistration)
{
    ASSERT_EQ(RecordPageCount(), int(EditDialogTable.size()));
    for (int page = 0; page < RecordPageCount(); ++page) {
        if (page != 29)
            EXPECT_EQ(RecordPage(page), nullptr) << page;
    }
    ASSERT_NE(RecordPage(29), nullptr);
    EXPECT_EQ(QString::fromUtf16(RecordPage(29)->Caption),
              QStringLiteral("Документ инвентаризации"));
    EXPECT_EQ(RecordPage(-1), nullptr);
    EXPECT_EQ(RecordPage(RecordPageCount()), nullptr);

    // A module's registration replaces a row, hooks included.
    RegisterRecordPage(29, {u"Инвентаризация (модуль)", {}, false, [](TAppManagerDlg& dialog) {
                                return new TRecordPageHooks(dialog);
                            }});
    EXPECT_EQ(QString::fromUtf16(RecordPage(29)->Caption),
              QStringLiteral("Инвентаризация (модуль)"));
    EXPECT_TRUE(RecordPage(29)->MakeHooks);
}
