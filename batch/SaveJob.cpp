// SaveThreadProc: one output per queue entry, asked about before a file is
// replaced, each item reported to the view by synchronous notifications.
#include "SaveJob.h"

#include "BatchProtocol.h"
#include "Dialogs.h"
#include "Files.h"
#include "MessageTexts.h"
#include "OutputName.h"
#include "TempCopy.h"

namespace {

// The save-as dialog offered when the user will not replace a file.
const char kDefaultExtension[] = "*.doc";
const char kWordFilter[] = "Word Files (*.doc)|*.doc||";

void Notify(HWND hView, WPARAM code, int nItem)
{
    ::SendMessageA(hView, WM_SAVE_PROGRESS, code, (LPARAM)nItem);
}

// Opens a file for reading with no sharing and closes it at once: it
// exists and no other program holds it open.
bool OpensForReadingAlone(const CString& strPath)
{
    CFile file;
    return file.Open(strPath, CFile::modeRead | CFile::shareExclusive) != FALSE;
}

// A copy saved under another name: the repaired copy is deleted only once
// the copy has succeeded. After a failed copy it stays where it was, so a
// later save of the same batch can offer it again.
bool CopyThenDelete(const CString& strEntry, const CString& strOut)
{
    if (!::CopyFileA(strEntry, strOut, FALSE))
        return false;
    ::DeleteFileA(strEntry);
    CTempCopyFolder::Release(strEntry);
    return true;
}

// The save of one entry, after its usability test and first pause; true
// when the repaired copy reached its place.
bool SaveCopy(const CString& strEntry, CString strOut)
{
    if (!OpensForReadingAlone(strOut)) {
        // No such file, or one that another program holds open: MoveFile
        // never replaces a file, so the latter fails here.
        if (!::MoveFileA(strEntry, strOut))
            return false;
        CTempCopyFolder::Release(strEntry);
        return true;
    }
    if (::MessageBoxA(nullptr, kOverwrite, kCaption, MB_YESNO | MB_ICONINFORMATION) != IDYES) {
        // The dialog asks itself before a chosen file is replaced. How it
        // applies "*.doc" to a name typed without an extension is its own
        // affair.
        CFileDialog dlg(FALSE, kDefaultExtension, strOut, OFN_OVERWRITEPROMPT, kWordFilter, nullptr);
        if (dlg.DoModal() != IDOK)
            return false;
        strOut = dlg.GetPathName();
    }
    return CopyThenDelete(strEntry, strOut);
}

}  // namespace

UINT SaveThreadProc(LPVOID pParam)
{
    JobParams* pParams = static_cast<JobParams*>(pParam);
    HWND hView = pParams->pView->GetSafeHwnd();
    CStringList& queue = *pParams->pQueue;    // read, never written

    const int nCount = queue.GetCount();
    POSITION pos = queue.GetHeadPosition();
    for (int i = 0; i < nCount && pos; ++i) {
        Notify(hView, PROGRESS_BEGIN_SAVE, i);
        const CString strEntry = queue.GetNext(pos);
        // Usable: a repaired copy, not the failure marker, that exists and
        // that nobody holds open.
        const bool bUsable = strEntry != FAIL_MARKER && OpensForReadingAlone(strEntry);
        CString strOut;
        if (bUsable)
            strOut = pParams->strSaveFolder + MakeOutputName(FileNameOfPath(strEntry), pParams->strSuffix);
        ::Sleep(JOB_PAUSE_MS);

        if (bUsable && SaveCopy(strEntry, strOut)) {
            Notify(hView, PROGRESS_OK, i);
        } else {
            ::MessageBoxA(nullptr, kCannotSave, kCaption, MB_OK | MB_ICONINFORMATION);
            Notify(hView, PROGRESS_FAILED, i);
        }
        ::Sleep(JOB_PAUSE_MS);
    }

    Notify(hView, PROGRESS_DONE, 0);
    delete pParams;
    return 1;
}
