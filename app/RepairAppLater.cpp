// Members of the application that later work fills in.
#include "RepairApp.h"

// Filled in by later work (the About dialog).
void CRepairApp::OnAppAbout()
{
}
