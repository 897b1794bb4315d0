// Damaged documents for the job tests, made from the committed real ones
// in tests/fixtures (the target defines SALVADOC_FIXTURES_DIR).
#pragma once

#include "ScratchFolder.h"

#include <string>

// The Windows path of a file of tests/fixtures.
std::string FixturePath(const char* name);

// letter.doc with the signature wiped and the directory location lost, so
// that the repair has something to do.
Bytes DamagedLetter();
