// RepairThreadProc: one copy and its repair per queue entry, each item
// reported to the view by synchronous notifications.
#include "RepairJob.h"

#include "BatchProtocol.h"
#include "CopyRecovery.h"
#include "Files.h"
#include "MessageTexts.h"
#include "TempCopy.h"
#include "Window.h"

#include <new>

namespace {

void Notify(HWND hView, WPARAM code, int nItem)
{
    ::SendMessageA(hView, WM_REPAIR_PROGRESS, code, (LPARAM)nItem);
}

// A failing close must not end the batch; the handle is gone either way.
void CloseQuietly(CFile& file)
{
    try {
        file.Close();
    } catch (const CFileException&) {
    }
}

// Works on one entry. When the item has a copy it writes the entry and
// sends the copy's outcome itself, since the copy must still be open then,
// and returns null; otherwise it returns the text of the box to show.
const char* RepairItem(CString& entry, int nItem, HWND hView, CTempCopyFolder& temp, void (*pfnRepair)(CFile&))
{
    CString strSource = entry;
    CString strName;
    {
        CFile source;
        // For reading only, as the job never writes the source: a read-only
        // document, or one on read-only media, is repaired too. Denying
        // others write access refuses a document that another program holds
        // open for writing: its bytes may still change under the copy.
        if (!source.Open(strSource, CFile::modeRead | CFile::shareDenyWrite))
            return kCannotOpen;
        strName = source.GetFileName();
        CloseQuietly(source);
    }

    CString strCopy;
    switch (temp.MakeCopyPath(strName, strCopy)) {
    case TEMP_COPY_OK: break;
    case TEMP_COPY_TOO_LONG: return kPathTooLong;
    default: return kCannotLoad;
    }
    if (!::CopyFileA(strSource, strCopy, FALSE)) {
        CTempCopyFolder::Release(strCopy);
        return kCannotLoad;
    }
    // The copy is a new document: the read-only attribute that CopyFileA
    // carries over from a read-only source would keep it from being
    // repaired, and make the document saved from it read-only too.
    const DWORD dwAttributes = ::GetFileAttributesA(strCopy);
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_READONLY))
        ::SetFileAttributesA(strCopy, dwAttributes & ~FILE_ATTRIBUTE_READONLY);

    CFile copy;
    if (!copy.Open(strCopy, CFile::modeReadWrite)) {
        CTempCopyFolder::Release(strCopy);
        return kCannotOpen;
    }
    // A seek, read or write of the copy that fails raises a file exception
    // in the engine, and a file too large for the memory left a bad_alloc.
    // Either fails this item only: the half-repaired copy is dropped, and
    // the batch goes on.
    int nOutcome = PROGRESS_OK;
    const char* pszFailure = nullptr;
    try {
        pfnRepair(copy);
        // Between the repair and its report: a copy that needs more takes
        // longer, and nothing else changes.
        nOutcome = RecoverUnreadableCopy(copy, strSource, pfnRepair);
    } catch (const CFileException&) {
        pszFailure = kCannotRepair;
    } catch (const std::bad_alloc&) {
        pszFailure = kOutOfMemory;
    }
    if (pszFailure) {
        CloseQuietly(copy);
        CTempCopyFolder::Release(strCopy);
        return pszFailure;
    }

    ::Sleep(JOB_PAUSE_MS);
    entry = strCopy;
    Notify(hView, nOutcome, nItem);
    ::Sleep(JOB_PAUSE_MS);
    CloseQuietly(copy);
    return nullptr;
}

}  // namespace

UINT RepairThreadProc(LPVOID pParam)
{
    JobParams* pParams = static_cast<JobParams*>(pParam);
    HWND hView = pParams->pView->GetSafeHwnd();
    CStringList& queue = *pParams->pQueue;

    CTempCopyFolder temp;
    const int nCount = queue.GetCount();
    POSITION pos = queue.GetHeadPosition();
    for (int i = 0; i < nCount && pos; ++i) {
        CString& entry = queue.GetNext(pos);
        Notify(hView, PROGRESS_BEGIN_REPAIR, i);
        if (const char* pszText = RepairItem(entry, i, hView, temp, pParams->pfnRepair)) {
            ::MessageBoxA(nullptr, pszText, kCaption, MB_ICONINFORMATION);
            entry = FAIL_MARKER;
            Notify(hView, PROGRESS_FAILED, i);
        }
    }

    Notify(hView, PROGRESS_DONE, 0);
    delete pParams;
    return 1;
}
