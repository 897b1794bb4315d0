// The window test program's own: its application object, its settings key
// and the folder its captures go to.
#pragma once

#include "RepairApp.h"

#include <string>

// The test program's one application object (the program's is theApp).
extern CRepairApp g_testApp;
// The class library's start-up for the test program (once). It also points
// the view's settings at the program's own key (TestSettingsKey), so no
// window test reads or writes a user's settings, nor another test
// program's, and has the message pump do the application's idle work.
void InitTestApp();
// The settings key of this test program under HKEY_CURRENT_USER:
// Software\Kelvaro\Salvadoc tests\<process id>. It does not exist until a
// test makes it, so the settings start empty and are not stored.
const char* TestSettingsKey();
// Puts the wizard's hooks back as a test program runs with them: the
// program's own, but for the settings' key (TestSettingsKey).
void ResetWizardHooks();

// The folder for captures a person can look at: <build>/captures.
std::string CaptureFolder();
