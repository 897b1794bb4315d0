// Resource ids of the class library's test programs (TestResources.rc).
#pragma once

#define IDR_TESTFRAME       300     // menu, accelerators, title, toolbar and its bitmap
#define IDR_NOMENUFRAME     301     // a title string only: LoadFrame must fail
#define IDB_FACE_UP         310     // 10 x 6: red, its last column green
#define IDB_FACE_DOWN       311     // 8 x 5: blue
#define IDD_EXCHANGE        400     // edit 1002, check box 1004, OK, Cancel

#define IDC_TEXT            1002
#define IDC_CHECK           1004

#define ID_CMD_A            40001   // string with prompt and tooltip
#define ID_CMD_B            40002
#define ID_CMD_NOHANDLER    40003   // a toolbar button no one handles
#define ID_CMD_PROMPTONLY   40004   // string without a tooltip part
