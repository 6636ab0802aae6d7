/*
 * Gathers the run's three global module pointers into one context, leaving WorkArea null.
 */
#include "client/shell/UModuleContext.h"

#include "client/data/UFAppDM.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/USystemDM.h"

TModuleContext TModuleContext::Current()
{
    return {FAppDM, SystemDM, MasterForm};
}
