#include "client/data/UFAppDM.h"
#include "client/shell/URecordPages.h"

#include <gtest/gtest.h>

// The shell alone holds only the interim pages: the list manager's pages (depots, customer
// groups, customers, categories, rates, sections, a customer's category discount), the
// catalogue's (groups, subgroups, headers, items), the orders' (order, order line, payment), the
// supply orders' (supplier, supply order, its line), the administration's profile, the
// reports' (groups, subgroups, reports, system reports) and the stock-taking document come with
// their modules' registrations, which this program does not link.
TEST(RecordPages, TheShellsInterimTableLeavesTheListManagersPagesToItsRegistration)
{
    ASSERT_EQ(RecordPageCount(), int(EditDialogTable.size()));
    for (int page :
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 25, 26, 27, 28, 29, 30, 31})
        EXPECT_EQ(RecordPage(page), nullptr) << page;
    for (int page : {17, 20})
        ASSERT_NE(RecordPage(page), nullptr) << page;
    EXPECT_EQ(QString::fromUtf16(RecordPage(17)->Caption), QStringLiteral("Приход"));
    EXPECT_EQ(RecordPage(-1), nullptr);
    EXPECT_EQ(RecordPage(RecordPageCount()), nullptr);

    // A module's registration replaces a row, hooks included.
    RegisterRecordPage(17, {u"Приход (модуль)", {}, false, [](TAppManagerDlg& dialog) {
                                return new TRecordPageHooks(dialog);
                            }});
    EXPECT_EQ(QString::fromUtf16(RecordPage(17)->Caption), QStringLiteral("Приход (модуль)"));
    EXPECT_TRUE(RecordPage(17)->MakeHooks);
}
