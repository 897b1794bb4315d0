// What salvadoc-repair writes for a file: the Windows build's tool
// (SALVADOC_REPAIR_TOOL), run as a user runs it, the oracle of the repair
// job's copies that the classic repair could not make open.
#pragma once

#include "ScratchFolder.h"

#include <string>

// Runs the tool's default repair of the file at path, its output going
// into folder (which must exist). The output's bytes; none when the tool
// wrote none or did not end within a minute.
Bytes WrittenBySalvadocRepair(const std::string& path, const std::string& folder);
