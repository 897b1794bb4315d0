// The program's one application object. WinMain comes from the class
// library and runs theApp's InitInstance and message loop.
#include "RepairApp.h"

CRepairApp theApp;
