// The two window messages by which a batch job reports to the view, and the
// codes they carry in their first parameter (the second is the item index).
// A job sends them (never posts), so it waits until the view has handled each.
#pragma once

#define WM_REPAIR_PROGRESS 5000
#define WM_SAVE_PROGRESS 5001

enum {
    PROGRESS_DONE = 0,         // the batch has ended; the last message of a job
    PROGRESS_BEGIN_REPAIR = 1, // repair of item i begins
    PROGRESS_BEGIN_SAVE = 2,   // save of item i begins
    PROGRESS_FAILED = 3,       // item i failed
    PROGRESS_OK = 4            // item i was repaired or saved
};
