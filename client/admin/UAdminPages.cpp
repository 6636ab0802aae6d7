// The record-dialog page of the administration: the user profile, edited as one memo.
#include "client/admin/UAdminPages.h"

#include "client/shell/URecordPages.h"

void RegisterAdminRecordPages()
{
    RegisterRecordPage(31,
                       {u"Профиль", {{u"", u"Настройки", {{Memo, u"userprofile", u""}}}}, false});
}
