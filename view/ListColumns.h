// The columns of the wizard's three lists. They differ in the last one
// only: the source list shows when a file was created, the repaired and
// saved lists what became of it.
#pragma once

enum {
    COL_NAME = 0,
    COL_LOCATION = 1,
    COL_SIZE = 2,
    COL_CREATED = 3,   // source list
    COL_STATUS = 3     // repaired and saved lists
};
