// The per-file work of salvadoc-repair: copy into a private temporary
// folder, repair the copy, move it to its output name.
#pragma once

#include "Strings.h"

#include <vector>

// Used when no --suffix is given.
extern const char* const DEFAULT_SUFFIX;

struct CRepairOptions {
    CString m_strSuffix = DEFAULT_SUFFIX;
    CString m_strOutFolder;     // empty: the current folder
    BOOL m_bForce = FALSE;      // replace an existing output file
    BOOL m_bExplain = FALSE;    // collect the changed header fields
};

struct CRepairOutcome {
    BOOL m_bRepaired = FALSE;
    CString m_strOutPath;       // where the repaired file went, on success
    CString m_strReason;        // why it failed, otherwise
    CStringList m_changes;      // changed header fields, with m_bExplain
};

class CRepairCommand {
public:
    // inputs: every FILE of the run. No output may take the place of any
    // of them, not even with --force.
    CRepairCommand(const CRepairOptions& options, const std::vector<CString>& inputs)
        : m_options(options), m_inputs(inputs) {}

    // Repairs one file. The source is only ever opened for reading, and
    // nothing of this call stays in the temporary folder, whatever happens.
    void RepairFile(const CString& strSource, CRepairOutcome& outcome) const;

    // The path the repaired copy of strSource is saved under.
    CString OutputPathFor(const CString& strSource) const;

private:
    CRepairOptions m_options;
    std::vector<CString> m_inputs;
};
