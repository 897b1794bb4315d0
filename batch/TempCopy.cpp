// The numbered folders under <temp>Salvadoc\ that hold the repair copies.
#include "TempCopy.h"

#include "AfxTypes.h"

namespace {

const DWORD kTempBufferSize = 256;
// CreateDirectoryA takes at most MAX_PATH - 12 characters with its NUL.
const int kMaxFolderLength = MAX_PATH - 12 - 1;
const int kMaxPathLength = MAX_PATH - 1;

}  // namespace

CTempCopyFolder::CTempCopyFolder()
{
    char buf[kTempBufferSize];
    DWORD n = ::GetTempPathA(kTempBufferSize, buf);
    // A result of the buffer's size or more is the length the folder would
    // need: it did not fit, and the buffer holds nothing usable. Such a
    // folder is refused rather than cut short; every item then fails with
    // its own box. A result of 0 is a failure, "too long" when it says so.
    if (n >= kTempBufferSize || (n == 0 && ::GetLastError() == ERROR_FILENAME_EXCED_RANGE)) {
        m_baseError = TEMP_COPY_TOO_LONG;
        return;
    }
    if (n == 0) {
        m_baseError = TEMP_COPY_NO_FOLDER;
        return;
    }
    CString temp(buf, (int)n);
    if (temp[temp.GetLength() - 1] != '\\')
        temp += '\\';
    m_strBase = temp + "Salvadoc\\";
}

TempCopyResult CTempCopyFolder::MakeCopyPath(const CString& strFileName, CString& strFolder, CString& strCopyPath)
{
    if (m_strBase.IsEmpty())
        return m_baseError;
    CString base = m_strBase.Left(m_strBase.GetLength() - 1);
    if (base.GetLength() > kMaxFolderLength)
        return TEMP_COPY_TOO_LONG;
    if (!::CreateDirectoryA(base, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return TEMP_COPY_NO_FOLDER;

    for (; m_nNext > 0; ++m_nNext) {
        CString number;
        number.Format("%d", m_nNext);
        CString folder = m_strBase + number;
        CString path = folder + "\\" + strFileName;
        if (folder.GetLength() > kMaxFolderLength || path.GetLength() > kMaxPathLength)
            return TEMP_COPY_TOO_LONG;
        if (::CreateDirectoryA(folder, nullptr)) {
            ++m_nNext;
            strFolder = folder;
            strCopyPath = path;
            return TEMP_COPY_OK;
        }
        // Taken by an earlier run or another instance: try the next number.
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return TEMP_COPY_NO_FOLDER;
    }
    return TEMP_COPY_NO_FOLDER;
}

void CTempCopyFolder::Discard(const CString& strFolder, const CString& strCopyPath)
{
    ::DeleteFileA(strCopyPath);
    ::RemoveDirectoryA(strFolder);
}
