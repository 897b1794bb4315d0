// The running test's scratch folder, whose tmp\ is the process's temporary
// folder (TMP and TEMP) while it lives: what the jobs copy there goes with
// it.
#pragma once

#include "ScratchFolder.h"

#include <string>

class CTestScratchFolder : public CScratchFolder {
public:
    // %TEMP%\salvadoc_<prefix><test name>\; the prefix keeps apart the test
    // programs that have tests of the same name.
    explicit CTestScratchFolder(const std::string& prefix);

    // The temporary folder, with its backslash.
    const std::string& Tmp() const { return m_tmp; }

private:
    std::string m_tmp;
    // Gone before the folder is removed.
    CTempFolderOverride m_tmpOverride;
};
