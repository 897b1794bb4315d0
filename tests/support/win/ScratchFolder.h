// Files and folders for the Windows tests: a fresh folder per test under
// the real temporary folder, removed with everything in it at the end; the
// temporary folder a job sees (TMP and TEMP) and the current folder (where
// the open dialog starts) pointed elsewhere for a while.
#pragma once

#include <string>
#include <vector>

typedef std::string Bytes;

Bytes ReadAll(const std::string& path);
void WriteAll(const std::string& path, const Bytes& bytes);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
void MakeFolder(const std::string& path);
// Every file below folder, as paths relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder);
void RemoveTree(const std::string& path);

// %TEMP%\salvadoc_<name>\, spelled in long names (as the file dialogs give
// paths) and emptied first.
class CScratchFolder {
public:
    explicit CScratchFolder(const std::string& name);
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // The folder's path with a trailing backslash, then rel.
    std::string Path(const std::string& rel = "") const { return m_root + rel; }
    // The folder's path without its trailing backslash.
    const std::string& Folder() const { return m_folder; }
    // Writes a file (making its folders) and gives its full path.
    std::string Put(const std::string& rel, const Bytes& bytes);

private:
    std::string m_root, m_folder;
};

// Points TMP and TEMP at another folder for the lifetime of the object.
class CTempFolderOverride {
public:
    explicit CTempFolderOverride(const std::string& folder);
    ~CTempFolderOverride();
    CTempFolderOverride(const CTempFolderOverride&) = delete;
    CTempFolderOverride& operator=(const CTempFolderOverride&) = delete;

private:
    std::string m_oldTmp, m_oldTemp;
    bool m_hadTmp, m_hadTemp;
};

// Makes another folder the process's current folder for the lifetime of
// the object.
class CCurrentFolderOverride {
public:
    explicit CCurrentFolderOverride(const std::string& folder);
    ~CCurrentFolderOverride();
    CCurrentFolderOverride(const CCurrentFolderOverride&) = delete;
    CCurrentFolderOverride& operator=(const CCurrentFolderOverride&) = delete;

private:
    std::string m_old;
};
