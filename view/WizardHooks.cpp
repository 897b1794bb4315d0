/*
 * The global hook set, whose constructor gives the values that stand until a test replaces them.
 */
#include "WizardHooks.h"

#include "ClassicRepair.h"
#include "Product.h"

WizardHooks::WizardHooks()
    : lpszSettingsKey(SALVADOC_SETTINGS_KEY),
      bStartJobs(TRUE),
      pfnBeginThread(AfxBeginThread),
      pfnRepairCopy(RepairCompoundHeader)
{
}

WizardHooks g_wizardHooks;
