// Resource ids of Salvadoc.exe: menus, bitmaps, dialogs, commands and the
// wizard's buttons. The class library's standard ids are in AfxRes.h.
#pragma once

// The dialogs' templates: About, Setting and the end of a save.
#define IDD_ABOUTBOX                100
#define IDD_SETTINGS                132
#define IDD_SAVE_DONE               133

// Controls of the Setting dialog (1001 to 1003) and of the save-complete
// dialog (1002 and 1004).
#define IDC_BROWSE                  1001
#define IDC_SUFFIX                  1002
#define IDC_FOLDER                  1003
#define IDC_SAVED_FOLDER            1002
#define IDC_VIEW_SAVED_FILES        1004

// Menu, accelerators, toolbar, the frame's first title and the icon.
#define IDR_MAINFRAME               128

// Toolbar image strips: one 50 x 50 picture per button, magenta background.
#define IDB_TOOLBAR_NORMAL          130
#define IDB_TOOLBAR_HOT             131

// The view's logo and the faces of the wizard buttons (normal, pressed).
#define IDB_LOGO                    135
#define IDB_NEXT_UP                 136
#define IDB_NEXT_DOWN               137
#define IDB_PREVIOUS_UP             138
#define IDB_PREVIOUS_DOWN           139
#define IDB_FINISHED_UP             140
#define IDB_FINISHED_DOWN           141

// The view's wizard buttons and the Select All box; IDC_WIZARD_FIRST to
// IDC_WIZARD_LAST (200 to 204) is the command range of OnWizardButton.
#define IDC_WIZARD_FIRST            200
#define IDC_WIZARD_LAST             204
#define IDC_NEXT                    201
#define IDC_PREVIOUS                202
#define IDC_FINISHED                203
#define IDC_SELECT_ALL              204

// Commands of the menu and the toolbar.
#define ID_FILE_ADD                 61204
#define ID_FILE_REMOVE_SELECTED     61205
#define ID_FILE_REMOVE_ALL          61206
#define ID_TOOL_REPAIR              61207
#define ID_TOOL_SAVE                61208
#define ID_TOOL_SETTINGS            61209
#define ID_HELP_CONTENTS            61210
