/*
 * File helpers for the tests, where reading, writing and folder creation throw std::runtime_error
 * on failure while listing and removal pass over what fails. CScratchFolder works out its path
 * under the temporary folder in long names, removes anything left there, then creates it, and
 * removes the whole tree again on destruction. Put makes a file's parent folders before writing
 * it. The two override classes save a process-wide setting (TMP and TEMP, or the current folder)
 * in the constructor and set it back in the destructor.
 */
#include "ScratchFolder.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Starting at index 3 skips a drive root such as "C:\", so "C:\a\b" creates "C:\a" and then
// "C:\a\b"; failures on parents that already exist are ignored, and only the final FolderExists
// check decides.
void MakeFolder(const std::string& path)
{
    // Each missing parent first.
    for (size_t i = 3; i < path.size(); ++i)
        if (path[i] == '\\')
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
    if (!FolderExists(path))
        throw std::runtime_error("cannot create " + path);
}

// Depth first; rel carries the subfolder prefix, so a file comes out as "sub\x.txt", and a folder
// that cannot be listed adds nothing.
static void CollectFiles(const std::string& folder, const std::string& rel, std::vector<std::string>& out)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CollectFiles(folder + "\\" + name, rel + name + "\\", out);
        else
            out.push_back(rel + name);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::string f = folder;
    if (!f.empty() && f.back() == '\\')
        f.pop_back();
    std::vector<std::string> out;
    CollectFiles(f, "", out);
    // Sorting makes the result independent of the order the file system lists entries in.
    std::sort(out.begin(), out.end());
    return out;
}

void RemoveTree(const std::string& path)
{
    std::string p = path;
    if (!p.empty() && p.back() == '\\')
        p.pop_back();
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((p + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string child = p + "\\" + name;
            // Attributes are cleared first so that read-only files and folders can still be
            // deleted; the contents go before the folder itself, and no failure is reported.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(p.c_str());
}

CScratchFolder::CScratchFolder(const std::string& name)
{
    char buf[MAX_PATH];
    // The call returns the length without the terminator when the path fits, or the size it needs
    // when it does not, so n >= sizeof buf means the path did not fit.
    DWORD n = GetTempPathA(sizeof buf, buf);
    if (n == 0 || n >= sizeof buf)
        throw std::runtime_error("no temporary folder");
    char szLong[MAX_PATH];
    DWORD nLong = GetLongPathNameA(buf, szLong, sizeof szLong);
    // The long form is used only when GetLongPathNameA succeeded and fit; otherwise the path as
    // GetTempPathA gave it is used.
    std::string temp = nLong > 0 && nLong < sizeof szLong ? std::string(szLong, nLong) : std::string(buf, n);
    if (temp.back() != '\\')
        temp += '\\';
    m_folder = temp + "salvadoc_" + name;
    m_root = m_folder + "\\";
    // Emptying first clears what an earlier run with the same name left behind.
    RemoveTree(m_root);
    MakeFolder(m_folder);
}

CScratchFolder::~CScratchFolder()
{
    RemoveTree(m_root);
}

std::string CScratchFolder::Put(const std::string& rel, const Bytes& bytes)
{
    std::string path = m_root + rel;
    // m_root ends with a backslash, so a cut is always found; for "a.txt" the cut gives the
    // scratch folder itself, which already exists.
    size_t cut = path.rfind('\\');
    MakeFolder(path.substr(0, cut));
    WriteAll(path, bytes);
    return path;
}

static bool GetVar(const char* name, std::string& value)
{
    char buf[32768];
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    // A variable that is set but empty also reads as 0 here, so it counts as absent.
    if (n == 0 || n >= sizeof buf)
        return false;
    value.assign(buf, n);
    return true;
}

CTempFolderOverride::CTempFolderOverride(const std::string& folder)
{
    m_hadTmp = GetVar("TMP", m_oldTmp);
    m_hadTemp = GetVar("TEMP", m_oldTemp);
    SetEnvironmentVariableA("TMP", folder.c_str());
    SetEnvironmentVariableA("TEMP", folder.c_str());
}

CTempFolderOverride::~CTempFolderOverride()
{
    // Passing null deletes the variable, so one that did not exist before is removed again instead
    // of keeping the new folder.
    SetEnvironmentVariableA("TMP", m_hadTmp ? m_oldTmp.c_str() : nullptr);
    SetEnvironmentVariableA("TEMP", m_hadTemp ? m_oldTemp.c_str() : nullptr);
}

CCurrentFolderOverride::CCurrentFolderOverride(const std::string& folder)
{
    char buf[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    if (n == 0 || n >= sizeof buf)
        throw std::runtime_error("no current folder");
    m_old.assign(buf, n);
    if (!SetCurrentDirectoryA(folder.c_str()))
        throw std::runtime_error("cannot enter " + folder);
}

CCurrentFolderOverride::~CCurrentFolderOverride()
{
    // The result is not checked; if the old folder cannot be entered, the current folder stays
    // where it is.
    SetCurrentDirectoryA(m_old.c_str());
}
