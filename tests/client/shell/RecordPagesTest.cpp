#include "client/data/UFAppDM.h"
#include "client/shell/URecordPages.h"

#include <gtest/gtest.h>

// The shell alone holds only the interim pages: the list manager's pages (depots, customer
// groups, customers, categories, rates, sections, a customer's category discount), the
// catalogue's (groups, subgroups, headers, items), the orders' (order, order line, payment), the
// warehouse lists' (supplier, the four headers), the warehouse documents' (their lines) and the
// administration's profile come with their modules' registrations, which this program does not
// link.
TEST(RecordPages, TheShellsInterimTableLeavesTheListManagersPagesToItsRegistration)
{
    ASSERT_EQ(RecordPageCount(), int(EditDialogTable.size()));
    for (int page : {4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                     17, 18, 19, 20, 21, 22, 23, 24, 25, 28, 30, 31})
        EXPECT_EQ(RecordPage(page), nullptr) << page;
    for (int page : {0, 1, 2, 3, 26, 27, 29})
        ASSERT_NE(RecordPage(page), nullptr) << page;
    EXPECT_EQ(QString::fromUtf16(RecordPage(27)->Caption), QStringLiteral("Заказ на поставку"));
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
