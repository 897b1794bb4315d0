// Damaged documents for the job tests, made from the committed real ones
// in tests/fixtures (the target defines SALVADOC_FIXTURES_DIR) and from the
// tests' documents saved several times in place.
#pragma once

#include "ScratchFolder.h"

#include <string>
#include <vector>

// The Windows path of a file of the host (Wine's drive Z:), and of a file
// of tests/fixtures.
std::string WinePath(const std::string& hostPath);
std::string FixturePath(const char* name);

// letter.doc with the signature wiped and the FAT count lost: header
// damage that the classic repair undoes, so that the repair has something
// to do and its copy opens as the classic repair leaves it.
Bytes DamagedLetter();

// Whose bytes a repaired copy holds.
enum class CopyBytes {
    Classic,   // the classic repair's (RepairCompoundHeader on a copy of the file)
    Tool       // what salvadoc-repair writes for the same file
};

// A damaged document and what the repair job must make of it.
struct RecoveryCase {
    std::string label;
    std::string name;        // its file name
    Bytes bytes;
    int nOutcome;            // the job's outcome code
    CopyBytes copy;          // whose bytes its copy holds
    std::string status;      // what the repaired list's Status column then shows
};

// One row per kind of damage: header damage the classic repair brings
// back; header damage only the rebuild brings back; damage beyond the
// header; an earlier save brought back where the latest is lost; saves
// that nothing tells apart (the tool writes nothing); a text file.
const std::vector<RecoveryCase>& RecoveryCases();
