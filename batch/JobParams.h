// The record that starts a batch job. The view fills it, the job's thread
// owns it from its first instruction and deletes it after its last
// notification.
#pragma once

#include "Strings.h"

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
};
