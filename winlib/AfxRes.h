// The standard identifiers of our class library: commands, string ids,
// bar and pane child ids. Plain #defines only, so resource scripts can
// include this file too. Each name is defined once, here; the program's
// resource header adds its own ids and leaves these alone.
#pragma once

#define ID_SEPARATOR            0       // a toolbar separator, or a stretching status pane

// Strings the library loads from the program's string table.
#define AFX_IDS_APP_TITLE       0xE000  // 57344: application title, default message-box caption
#define AFX_IDS_IDLEMESSAGE     0xE001  // 57345: status-bar text while idle ("Ready")

// Status-bar indicators; their string ids are the same numbers.
#define ID_INDICATOR_EXT        0xE700
#define ID_INDICATOR_CAPS       0xE701
#define ID_INDICATOR_NUM        0xE702
#define ID_INDICATOR_SCRL       0xE703
#define ID_INDICATOR_OVR        0xE704
#define ID_INDICATOR_REC        0xE705

// Child ids of a frame's bars and panes.
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST  0xE8FF
#define AFX_IDW_TOOLBAR         0xE800
#define AFX_IDW_STATUS_BAR      0xE801
#define AFX_IDW_REBAR           0xE804
#define AFX_IDW_PANE_FIRST      0xE900
#define AFX_IDW_PANE_LAST       0xE9FF

// Standard commands.
#define ID_EDIT_COPY            0xE122
#define ID_EDIT_CUT             0xE123
#define ID_EDIT_PASTE           0xE125
#define ID_EDIT_UNDO            0xE12B
#define ID_APP_ABOUT            0xE140
#define ID_APP_EXIT             0xE141
#define ID_NEXT_PANE            0xE150
#define ID_PREV_PANE            0xE151
