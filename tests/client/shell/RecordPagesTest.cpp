#include "client/data/UFAppDM.h"
#include "client/shell/URecordPages.h"

#include <gtest/gtest.h>

// Every page comes with its module's registration (list manager, catalogue, orders, supply,
// warehouse lists, documents and stock taking, reports, administration), which this program
// does not link: the shell alone holds none.
TEST(RecordPages, TheShellHoldsNoPageOfItsOwnAndAModulesRegistrationAddsOne)
{
    ASSERT_EQ(RecordPageCount(), int(EditDialogTable.size()));
    for (int page = 0; page < RecordPageCount(); ++page)
        EXPECT_EQ(RecordPage(page), nullptr) << page;
    EXPECT_EQ(RecordPage(-1), nullptr);
    EXPECT_EQ(RecordPage(RecordPageCount()), nullptr);

    // A module's registration adds a row, hooks included, and a second one replaces it.
    RegisterRecordPage(17, {u"Приход", {}});
    RegisterRecordPage(17, {u"Приход (модуль)", {}, false, [](TAppManagerDlg& dialog) {
                                return new TRecordPageHooks(dialog);
                            }});
    EXPECT_EQ(QString::fromUtf16(RecordPage(17)->Caption), QStringLiteral("Приход (модуль)"));
    EXPECT_TRUE(RecordPage(17)->MakeHooks);
}
