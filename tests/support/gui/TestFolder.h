// A fresh scratch folder made the current folder, where the open dialog
// starts; removed with its files afterwards.
#pragma once

#include "ScratchFolder.h"

#include <string>

class TestFolder : public CScratchFolder {
public:
    explicit TestFolder(const std::string& strName)
        : CScratchFolder("filelist_" + strName), m_current(Folder()) {}

    // A file of nBytes bytes.
    void MakeFile(const std::string& strName, size_t nBytes) { Put(strName, Bytes(nBytes, 'x')); }

private:
    // Left before the folder is removed.
    CCurrentFolderOverride m_current;
};
