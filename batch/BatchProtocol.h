// How a batch job and the view speak: the record that starts a job, and
// the two window messages by which the job reports to the view, with the
// codes they carry in their first parameter (the second is the item
// index). A job sends them (never posts), so it waits until the view has
// handled each. The view fills the record; the job's thread owns it from
// its first instruction and deletes it after its last notification.
#pragma once

#include "ClassicRepair.h"
#include "Strings.h"

class CFile;
class CWnd;

// The failure marker: the queue entry of an item whose repair failed, in
// place of a repaired copy's path. Exactly these four capital letters.
#define FAIL_MARKER "FAIL"

// A job's pause around the report of an item (the repair job's around a
// repaired item, the save job's around every item), so that each status
// stays on screen long enough to be read.
const DWORD JOB_PAUSE_MS = 300;

struct JobParams {
    CWnd* pView;             // receives the notifications; not owned
    CStringList* pQueue;     // the queue the job walks; not owned
    CString strSuffix;       // save job: the suffix when the job started
    CString strSaveFolder;   // save job: the save folder when the job started
    // Repair job: the repair applied to each open copy.
    void (*pfnRepair)(CFile& copy) = RepairCompoundHeader;
};

#define WM_REPAIR_PROGRESS 5000
#define WM_SAVE_PROGRESS 5001

enum {
    PROGRESS_DONE = 0,         // the batch has ended; the last message of a job
    PROGRESS_BEGIN_REPAIR = 1, // repair of item i begins
    PROGRESS_BEGIN_SAVE = 2,   // save of item i begins
    PROGRESS_FAILED = 3,       // item i failed
    PROGRESS_OK = 4,           // item i was saved, or repaired: its copy opens whole, as the latest save
    // The repair job's other outcomes: item i has a copy, but not the
    // whole document. Such a copy can still be saved, as a repaired one.
    PROGRESS_PARTLY_REPAIRED = 5,  // the copy opens, with parts of the document cut or lost,
                                   // or as an earlier save
    PROGRESS_NOT_READABLE = 6      // the copy does not open
};
