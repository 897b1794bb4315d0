// Word-like documents saved several times into one file, by the tests'
// save writer: the shapes the repair must tell the latest save of. Each is
// written once per test program.
#pragma once

#include "CfbSaveHistory.h"

#include <string>
#include <vector>

struct SavedDocumentCase {
    const char* name;
    cfbtest::CfbPlacement placement;
    bool bStamped;            // each save stamps the root entry's modification time
    int nSaves;
    bool bSharesFatSectors;   // the latest save keeps some FAT sectors of the one before

    const cfbtest::CfbSavedFile& File() const;
};

// A document edited between saves: its text stream grows and shrinks, its
// table and summary change, its pictures (a large Data stream) stay, so
// that FAT sectors describing only them are shared between saves.
std::vector<cfbtest::CfbSave> EditedDocumentSaves(int nSaves, bool bStamped);

const std::vector<SavedDocumentCase>& SavedDocumentCases();
const SavedDocumentCase& FindSavedDocument(const std::string& strName);
