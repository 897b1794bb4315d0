// The dialog robot's watcher thread: find, describe, answer.
#include "DialogRobot.h"

#include <commctrl.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace robot {

namespace {

// Pause between the watcher's scans; a stop request cuts it short.
const DWORD kPollMs = 20;
const DWORD kSettleMs = 100;            // a box is answered once it has been up this long
const DWORD kFileDialogSettleMs = 400;  // the file dialog fills its views first
const DWORD kCloseTimeoutMs = 3000;     // an answered dialog still open is answered again
const DWORD kNestedTimeoutMs = 5000;    // a dialog that opens another is disabled by then
const DWORD kKeptTimeoutMs = 20000;     // a dialog kept open has one over it by then
const int kFileNameBoxes[] = { 0x47C, 0x480 };  // combo cmb13 (with an edit inside), edit edt1

// What the EnumWindows callback needs: the process to match and the dialogs found, in enumeration
// order.
struct DialogSearch {
    DWORD dwPid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND hWnd, LPARAM lParam)
{
    DialogSearch* pSearch = (DialogSearch*)lParam;
    DWORD dwPid = 0;
    ::GetWindowThreadProcessId(hWnd, &dwPid);
    // Only visible top-level windows of this process with the system dialog class count, whichever
    // thread made them.
    if (dwPid == pSearch->dwPid && ::IsWindowVisible(hWnd) && ClassOf(hWnd) == "#32770")
        pSearch->found.push_back(hWnd);
    return TRUE;
}

}  // namespace

// Empty when the window fails or does not answer within two seconds, so a hung dialog cannot block
// the watcher thread; longer text is cut to the buffer.
std::string WindowText(HWND hWnd)
{
    char szText[4096] = {0};
    DWORD_PTR dwResult = 0;
    // WM_GETTEXT to another thread's window, bounded.
    if (!::SendMessageTimeoutA(hWnd, WM_GETTEXT, sizeof szText, (LPARAM)szText, SMTO_ABORTIFHUNG, 2000, &dwResult))
        return std::string();
    return szText;
}

// Class names longer than the 64-byte buffer are cut.
std::string ClassOf(HWND hWnd)
{
    char szClass[64] = {0};
    ::GetClassNameA(hWnd, szClass, sizeof szClass);
    return szClass;
}

std::vector<HWND> ProcessDialogs()
{
    DialogSearch search = { ::GetCurrentProcessId(), {} };
    ::EnumWindows(CollectDialog, (LPARAM)&search);
    return search.found;
}

namespace {

BOOL CALLBACK CollectChild(HWND hChild, LPARAM lParam)
{
    ((std::vector<HWND>*)lParam)->push_back(hChild);
    return TRUE;
}

// EnumChildWindows also returns nested controls, so callers that want direct children filter by
// GetParent.
std::vector<HWND> Children(HWND hWnd)
{
    std::vector<HWND> children;
    ::EnumChildWindows(hWnd, CollectChild, (LPARAM)&children);
    return children;
}

// The message box's icon: the system icon its icon control shows.
Icon IconOf(HWND hWnd)
{
    // LoadIconA with a null instance returns the shared system icon, so comparing handles tells
    // which one the box shows.
    static const struct { LPCSTR id; Icon icon; } icons[] = {
        { (LPCSTR)IDI_ASTERISK, Icon::Information }, { (LPCSTR)IDI_EXCLAMATION, Icon::Warning },
        { (LPCSTR)IDI_HAND, Icon::Error }, { (LPCSTR)IDI_QUESTION, Icon::Question },
    };
    for (HWND hChild : Children(hWnd)) {
        if (ClassOf(hChild) != "Static" || (::GetWindowLongA(hChild, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
            continue;
        DWORD_PTR dwIcon = 0;
        ::SendMessageTimeoutA(hChild, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &dwIcon);
        // A control that shows no icon, or does not answer in time, gives zero and is passed over.
        if (!dwIcon)
            continue;
        for (const auto& entry : icons)
            if ((HICON)dwIcon == ::LoadIconA(nullptr, entry.id))
                return entry.icon;
    }
    return Icon::None;
}

// The combo ID is tried before the plain edit ID; a null result marks a dialog as not a file
// dialog, which Describe and Handle both rely on.
HWND FileNameEdit(HWND hDlg)
{
    for (int nID : kFileNameBoxes) {
        HWND hBox = ::GetDlgItem(hDlg, nID);
        if (!hBox)
            continue;
        std::string cls = ClassOf(hBox);
        if (cls == "Edit")
            return hBox;
        // A plain combo box holds its edit directly.
        if (HWND hEdit = ::FindWindowExA(hBox, nullptr, "Edit", nullptr))
            return hEdit;
        // A ComboBoxEx holds a combo box that holds the edit.
        if (HWND hCombo = ::FindWindowExA(hBox, nullptr, "ComboBox", nullptr))
            if (HWND hEdit = ::FindWindowExA(hCombo, nullptr, "Edit", nullptr))
                return hEdit;
    }
    return nullptr;
}

// The list of files in a file dialog (the shell view's list view).
HWND FileList(HWND hDlg)
{
    // The first list view among all descendants, since the shell view nests it below the dialog.
    for (HWND hChild : Children(hDlg))
        if (ClassOf(hChild) == "SysListView32")
            return hChild;
    return nullptr;
}

// Selects the items shown as one of the names (with or without their
// extension, as the view may hide it); how many were found.
size_t SelectInList(HWND hList, const std::vector<std::string>& names)
{
    size_t nFound = 0;
    int nCount = (int)::SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0);
    // Every row's state is set, wanted rows selected and focused and all others cleared, so an
    // earlier selection cannot add extra files.
    for (int i = 0; i < nCount; ++i) {
        char szText[MAX_PATH] = {0};
        LVITEMA item = {};
        item.iSubItem = 0;
        item.pszText = szText;
        item.cchTextMax = sizeof szText;
        ::SendMessageA(hList, LVM_GETITEMTEXTA, i, (LPARAM)&item);
        std::string shown = szText;
        // Case-insensitive match of the whole name or of the name cut at its last dot; e.g.
        // "a.doc" matches a row shown as "a.doc" or "a". For a name without a dot, rfind gives
        // npos and substr keeps it whole.
        bool bWanted = std::any_of(names.begin(), names.end(), [&shown](const std::string& name) {
            return lstrcmpiA(name.c_str(), shown.c_str()) == 0
                || lstrcmpiA(name.substr(0, name.rfind('.')).c_str(), shown.c_str()) == 0;
        });
        LVITEMA state = {};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = bWanted ? (LVIS_SELECTED | LVIS_FOCUSED) : 0;
        ::SendMessageA(hList, LVM_SETITEMSTATE, i, (LPARAM)&state);
        // Rows are counted, not names, so a name shown by two rows counts twice.
        if (bWanted)
            ++nFound;
    }
    return nFound;
}

// A snapshot of the dialog just before it is answered, from the robot's thread; it is both stored
// in Seen and used to pick a close button.
SeenDialog Describe(HWND hWnd)
{
    SeenDialog seen;
    seen.hWnd = hWnd;
    seen.caption = WindowText(hWnd);
    // The message text comes from the child with ID 0xFFFF; a dialog without one keeps an empty
    // text.
    if (HWND hText = ::GetDlgItem(hWnd, 0xFFFF))
        seen.text = WindowText(hText);
    seen.icon = IconOf(hWnd);
    for (HWND hChild : Children(hWnd)) {
        // Only direct children count; buttons keep enumeration order, which CloseDialog's
        // first-button fallback uses.
        if (::GetParent(hChild) != hWnd || ClassOf(hChild) != "Button" || !::IsWindowVisible(hChild))
            continue;
        LONG style = ::GetWindowLongA(hChild, GWL_STYLE) & BS_TYPEMASK;
        // Only push buttons are kept here; check boxes are read in the loop below.
        if (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON)
            seen.buttons.push_back(::GetDlgCtrlID(hChild));
    }
    for (HWND hChild : Children(hWnd)) {
        if (::GetParent(hChild) != hWnd)
            continue;
        const int nID = ::GetDlgCtrlID(hChild);
        const std::string cls = ClassOf(hChild);
        // Masked for every class, but the type is used only when the class is Button.
        const LONG type = ::GetWindowLongA(hChild, GWL_STYLE) & BS_TYPEMASK;
        if (cls == "Edit") {
            seen.edits[nID] = WindowText(hChild);
        } else if (cls == "Button" && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE
                                       || type == BS_AUTO3STATE)) {
            DWORD_PTR dwState = 0;
            ::SendMessageTimeoutA(hChild, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &dwState);
            // The BM_GETCHECK value as is: 0 unchecked, 1 checked, 2 indeterminate, and 0 also
            // when the box does not answer.
            seen.checks[nID] = (int)dwState;
        }
    }
    seen.hOwner = ::GetWindow(hWnd, GW_OWNER);
    seen.dwThreadId = ::GetWindowThreadProcessId(hWnd, nullptr);
    // The same test Handle uses to choose the longer settle time.
    seen.bFileDialog = FileNameEdit(hWnd) != nullptr;
    return seen;
}

// The notification a clicked button sends its parent, posted so the robot does not wait for the
// dialog; an ID without a control still reaches the dialog, with a null control handle.
void PostCommand(HWND hDlg, int nID)
{
    ::PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)::GetDlgItem(hDlg, nID));
}

// Closes a dialog nobody answers: Cancel, No, OK, its first button, or the close box.
std::string CloseDialog(HWND hDlg, const SeenDialog& seen)
{
    // Tried in this order, so a box with Cancel gets Cancel, a Yes/No box gets No, and an OK-only
    // box gets OK.
    for (int nID : { IDCANCEL, IDNO, IDOK }) {
        // A file dialog gets IDCANCEL even when no Cancel button was seen among its direct
        // children.
        if (seen.HasButton(nID) || (seen.bFileDialog && nID == IDCANCEL)) {
            PostCommand(hDlg, nID);
            return "closed with button " + std::to_string(nID);
        }
    }
    if (!seen.buttons.empty()) {
        PostCommand(hDlg, seen.buttons.front());
        return "closed with button " + std::to_string(seen.buttons.front());
    }
    ::PostMessageA(hDlg, WM_CLOSE, 0, 0);
    return "closed";
}

// The steps of an answer, in order; empty, or what went wrong.
std::string DoSteps(HWND hDlg, const std::vector<Answer::Step>& steps)
{
    // Stops at the first missing control; the steps before it have already been done.
    for (const Answer::Step& step : steps) {
        HWND hControl = ::GetDlgItem(hDlg, step.nID);
        if (!hControl)
            return "dialog robot: no control " + std::to_string(step.nID) + " in dialog";
        DWORD_PTR dwResult = 0;
        // BM_CLICK acts as a user's click and WM_SETTEXT replaces the text; each waits up to two
        // seconds and its result is not checked.
        if (step.bClick)
            ::SendMessageTimeoutA(hControl, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 2000, &dwResult);
        else
            ::SendMessageTimeoutA(hControl, WM_SETTEXT, 0, (LPARAM)step.strText.c_str(), SMTO_ABORTIFHUNG, 2000,
                                  &dwResult);
    }
    return std::string();
}

// Waits until the dialog has been disabled by one opened over it.
bool WaitUntilDisabled(HWND hDlg)
{
    const DWORD dwStart = ::GetTickCount();
    // Also true once the dialog has been destroyed; the unsigned tick difference stays right
    // across the GetTickCount wrap.
    while (::IsWindow(hDlg) && ::IsWindowEnabled(hDlg)) {
        if (::GetTickCount() - dwStart > kNestedTimeoutMs)
            return false;
        ::Sleep(10);
    }
    return true;
}

// Caption and message text in quotes, the form every failure message uses.
std::string Describe(const SeenDialog& seen)
{
    return "\"" + seen.caption + "\": \"" + seen.text + "\"";
}

} // namespace

// Posts key down and key up to the focused control of the dialog's thread, or to the dialog when
// none has focus; info is zeroed and sized first, so a failed GetGUIThreadInfo leaves hwndFocus
// null.
void PressKey(HWND hDlg, UINT nKey)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(hDlg, nullptr), &info);
    HWND hTarget = info.hwndFocus ? info.hwndFocus : hDlg;
    ::PostMessageA(hTarget, WM_KEYDOWN, nKey, 0x00010001);
    ::PostMessageA(hTarget, WM_KEYUP, nKey, 0xC0010001);
}

const char* IconName(Icon icon)
{
    switch (icon) {
    case Icon::None: return "none";
    case Icon::Information: return "information";
    case Icon::Warning: return "warning";
    case Icon::Error: return "error";
    case Icon::Question: return "question";
    }
    // Reached only for a value outside the named ones.
    return "?";
}

Answer Answer::Button(int nID)
{
    Answer answer;
    answer.kind = Kind::Button;
    answer.nButton = nID;
    return answer;
}

Answer Answer::FileName(const std::string& strText)
{
    Answer answer;
    answer.kind = Kind::FileName;
    answer.strFileName = strText;
    return answer;
}

Answer Answer::SelectFiles(const std::vector<std::string>& names)
{
    Answer answer;
    answer.kind = Kind::SelectFiles;
    answer.files = names;
    return answer;
}

// A default Answer; Handle answers any kind it does not match otherwise with IDCANCEL.
Answer Answer::Cancel()
{
    return Answer();
}

Answer Answer::EscapeKey()
{
    Answer answer;
    answer.kind = Kind::EscapeKey;
    return answer;
}

Answer Answer::CloseBox()
{
    Answer answer;
    answer.kind = Kind::CloseBox;
    return answer;
}

// The path travels in strFileName, which Handle reads back for a Folder answer.
Answer Answer::Folder(const std::string& strPath)
{
    Answer answer;
    answer.kind = Kind::Folder;
    answer.strFileName = strPath;
    return answer;
}

Answer Answer::SpecialFolder(int nCsidl)
{
    Answer answer;
    answer.kind = Kind::SpecialFolder;
    answer.nCsidl = nCsidl;
    return answer;
}

Answer Answer::KeepOpen()
{
    Answer answer;
    answer.kind = Kind::KeepOpen;
    return answer;
}

// Steps run in the order added, after the inspector and before the answer's own action; returning
// this object lets calls chain.
Answer& Answer::Type(int nID, const std::string& strText)
{
    steps.push_back({nID, false, strText});
    return *this;
}

Answer& Answer::Click(int nID)
{
    steps.push_back({nID, true, std::string()});
    return *this;
}

// A second call replaces the first inspector; it runs on the watcher thread with the dialog's
// handle.
Answer& Answer::Inspect(std::function<void(HWND)> fn)
{
    inspect = std::move(fn);
    return *this;
}

// Makes Handle wait for a dialog to open over this one and, once that has gone, answer this one
// again with the next expectation.
Answer& Answer::OpensDialog()
{
    bOpensDialog = true;
    return *this;
}

bool SeenDialog::HasButton(int nID) const
{
    return std::find(buttons.begin(), buttons.end(), nID) != buttons.end();
}

// ---------------------------------------------------------------------------

DialogRobot::DialogRobot() : m_thread([this] { WatchLoop(); }) {}

// The watcher is stopped first, so the closes and reports below cannot race with a scan.
DialogRobot::~DialogRobot()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStop = true;
    }
    m_changed.notify_all();
    // The notify cuts WatchLoop's wait short; join then waits for the scan in progress to end.
    m_thread.join();
    // Nothing of this test stays open for the next one.
    for (const Tracked& tracked : m_tracked) {
        if (::IsWindow(tracked.hWnd))
            CloseDialog(tracked.hWnd, Describe(tracked.hWnd));
    }
    ReportFailures();
    // No lock is needed here because the watcher thread has ended; each unused expectation adds
    // one failure.
    for (size_t i = 0; i < m_expected.size(); ++i)
        ADD_FAILURE() << "dialog robot: an expected dialog never appeared";
}

// Expectations are used first in, first out: the next dialog that settles takes the oldest one,
// whatever dialog it is.
void DialogRobot::Expect(const Answer& answer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_expected.push_back(answer);
}

size_t DialogRobot::PendingExpectations() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_expected.size();
}

std::vector<SeenDialog> DialogRobot::Seen() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_seen;
}

std::vector<std::string> DialogRobot::TakeUnexpected()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::string> taken;
    taken.swap(m_unexpected);
    return taken;
}

// Done when every expectation was used and no tracked dialog is open; a timeout adds one failure
// with both counts, and either way the collected failures are reported from the caller's thread.
bool DialogRobot::WaitForAll(DWORD dwTimeoutMs)
{
    bool bDone;
    {
        std::unique_lock<std::mutex> guard(m_lock);
        bDone = m_changed.wait_for(guard, std::chrono::milliseconds(dwTimeoutMs),
                                   [this] { return m_expected.empty() && m_tracked.empty(); });
        if (!bDone) {
            m_failures.push_back("dialog robot: after " + std::to_string(dwTimeoutMs) + " ms "
                                 + std::to_string(m_expected.size()) + " expected dialog(s) had not appeared and "
                                 + std::to_string(m_tracked.size()) + " dialog(s) were still open");
        }
    }
    ReportFailures();
    return bDone;
}

// Every answered or closed dialog counts, and a dialog answered twice counts twice.
bool DialogRobot::WaitForSeen(size_t nDialogs, DWORD dwTimeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(dwTimeoutMs),
                              [this, nDialogs] { return m_seen.size() >= nDialogs; });
}

// Both lists are taken under the lock and reported outside it, so ADD_FAILURE never runs with
// m_lock held.
void DialogRobot::ReportFailures()
{
    std::vector<std::string> unexpected, failures;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        unexpected.swap(m_unexpected);
        failures.swap(m_failures);
    }
    for (const std::string& text : unexpected)
        ADD_FAILURE() << "dialog robot: unexpected dialog " << text;
    for (const std::string& text : failures)
        ADD_FAILURE() << text;
}

// Each scan runs with the lock released, because Scan and Handle take it themselves and Handle may
// sleep or wait on a dialog.
void DialogRobot::WatchLoop()
{
    std::unique_lock<std::mutex> guard(m_lock);
    while (!m_bStop) {
        guard.unlock();
        Scan();
        guard.lock();
        // Waits kPollMs between scans unless the destructor sets m_bStop and notifies.
        m_changed.wait_for(guard, std::chrono::milliseconds(kPollMs), [this] { return m_bStop; });
    }
}

// Syncs the tracked list with the dialogs open now, then handles each entry from a copy and writes
// the changed entry back; an entry removed meanwhile is not written back.
void DialogRobot::Scan()
{
    std::vector<HWND> open = ProcessDialogs();
    std::vector<Tracked> tracked;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Dialogs that went away are done with.
        size_t nBefore = m_tracked.size();
        m_tracked.erase(std::remove_if(m_tracked.begin(), m_tracked.end(), [&open](const Tracked& t) {
                            return std::find(open.begin(), open.end(), t.hWnd) == open.end();
                        }), m_tracked.end());
        for (HWND hWnd : open) {
            auto it = std::find_if(m_tracked.begin(), m_tracked.end(), [hWnd](const Tracked& t) { return t.hWnd == hWnd; });
            if (it == m_tracked.end())
                m_tracked.push_back({ hWnd, ::GetTickCount(), false, 0, 0 });
        }
        // Wakes WaitForAll when a dialog appears or goes; a scan where one closes and another
        // opens keeps the size and wakes nobody here.
        if (m_tracked.size() != nBefore)
            m_changed.notify_all();
        // A copy, so Handle works without the lock.
        tracked = m_tracked;
    }
    for (Tracked& t : tracked) {
        Handle(t);
        std::lock_guard<std::mutex> guard(m_lock);
        for (Tracked& mine : m_tracked)
            if (mine.hWnd == t.hWnd)
                mine = t;
    }
}

// One step of a dialog's life per scan: a kept dialog waits for one over it, an answered one is
// closed again if it stays open, and a new one settles and then takes the next expectation or is
// closed as unexpected.
void DialogRobot::Handle(Tracked& tracked)
{
    DWORD dwNow = ::GetTickCount();
    if (tracked.bKept) {
        if (!::IsWindowEnabled(tracked.hWnd)) {
            // A dialog has come over it: once that has gone, it is
            // answered again (below).
            tracked.bKept = false;
            tracked.dwFirstSeen = dwNow;
        } else if (dwNow - tracked.dwKept >= kKeptTimeoutMs) {
            SeenDialog seen = Describe(tracked.hWnd);
            CloseDialog(tracked.hWnd, seen);
            tracked.bKept = false;
            tracked.bAnswered = true;
            tracked.dwAnswered = dwNow;
            std::lock_guard<std::mutex> guard(m_lock);
            m_failures.push_back("dialog robot: no dialog came over dialog " + Describe(seen) + ", kept open for one");
        }
        return;
    }
    if (tracked.bAnswered) {
        // Unsigned tick differences keep the timeouts right across the GetTickCount wrap.
        if (dwNow - tracked.dwAnswered < kCloseTimeoutMs)
            return;
        // Answered, yet still open: close it, and say so.
        SeenDialog seen = Describe(tracked.hWnd);
        CloseDialog(tracked.hWnd, seen);
        tracked.dwAnswered = dwNow;
        // Closed again every kCloseTimeoutMs, but reported only at the first retry, so a stuck
        // dialog adds one failure.
        if (++tracked.nTries == 1) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_failures.push_back("dialog robot: dialog " + Describe(seen) + " stayed open after its answer");
        }
        return;
    }

    // A dialog under another one (Browse opened from it) waits its turn,
    // and settles again once it is usable.
    if (!::IsWindowEnabled(tracked.hWnd)) {
        // Restarting the settle time makes the dialog wait a full settle period after the one over
        // it has closed.
        tracked.dwFirstSeen = dwNow;
        return;
    }
    bool bFileDialog = FileNameEdit(tracked.hWnd) != nullptr;
    // E.g. a message box first seen at tick 1000 is answered at the first scan at or after 1100, a
    // file dialog not before 1400.
    if (dwNow - tracked.dwFirstSeen < (bFileDialog ? kFileDialogSettleMs : kSettleMs))
        return;

    SeenDialog seen = Describe(tracked.hWnd);
    Answer answer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Taken under the lock, so an Expect from the test thread cannot interleave.
        seen.bExpected = !m_expected.empty();
        if (seen.bExpected) {
            answer = m_expected.front();
            m_expected.pop_front();
        }
    }

    std::string strFailure;
    if (seen.bExpected) {
        // The inspector and the steps run only for an expected dialog, before its answer's own
        // action.
        if (answer.inspect)
            answer.inspect(tracked.hWnd);
        strFailure = DoSteps(tracked.hWnd, answer.steps);
    }
    if (!seen.bExpected) {
        strFailure = "dialog robot: unexpected dialog";
        seen.answer = CloseDialog(tracked.hWnd, seen);
    } else if (!strFailure.empty()) {
        seen.answer = CloseDialog(tracked.hWnd, seen);
    } else if (answer.kind == Answer::Kind::Button) {
        HWND hButton = ::GetDlgItem(tracked.hWnd, answer.nButton);
        // The button must be a visible direct push button seen by Describe and also found by ID;
        // BM_CLICK is posted, so the watcher does not wait for the dialog.
        if (seen.HasButton(answer.nButton) && hButton) {
            ::PostMessageA(hButton, BM_CLICK, 0, 0);
            seen.answer = "pressed button " + std::to_string(answer.nButton);
        } else {
            strFailure = "dialog robot: no button " + std::to_string(answer.nButton) + " in dialog";
            seen.answer = CloseDialog(tracked.hWnd, seen);
        }
    } else if (answer.kind == Answer::Kind::FileName) {
        HWND hEdit = FileNameEdit(tracked.hWnd);
        DWORD_PTR dwResult = 0;
        // OK is posted only when the edit took the text within two seconds.
        if (hEdit && ::SendMessageTimeoutA(hEdit, WM_SETTEXT, 0, (LPARAM)answer.strFileName.c_str(),
                                           SMTO_ABORTIFHUNG, 2000, &dwResult)) {
            PostCommand(tracked.hWnd, IDOK);
            seen.answer = "typed " + answer.strFileName + " and pressed OK";
        } else {
            strFailure = "dialog robot: no file-name box in dialog";
            seen.answer = CloseDialog(tracked.hWnd, seen);
        }
    } else if (answer.kind == Answer::Kind::SelectFiles) {
        HWND hList = FileList(tracked.hWnd);
        // Every name must have a row; e.g. asking for a.doc and b.doc while only a.doc is listed
        // gives 1 of 2, and the dialog is closed instead.
        if (hList && SelectInList(hList, answer.files) == answer.files.size()) {
            ::Sleep(kSettleMs);     // the dialog writes the names into its box
            PostCommand(tracked.hWnd, IDOK);
            seen.answer = "selected " + std::to_string(answer.files.size()) + " file(s) and pressed OK";
        } else {
            strFailure = "dialog robot: not all files to select are listed in dialog";
            seen.answer = CloseDialog(tracked.hWnd, seen);
        }
    } else if (answer.kind == Answer::Kind::EscapeKey) {
        PressKey(tracked.hWnd, VK_ESCAPE);
        seen.answer = "pressed Escape";
    } else if (answer.kind == Answer::Kind::CloseBox) {
        ::PostMessageA(tracked.hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        seen.answer = "clicked the close box";
    } else if (answer.kind == Answer::Kind::Folder || answer.kind == Answer::Kind::SpecialFolder) {
        // The browser's own message for choosing a folder, by path or by
        // item-ID list; it expands its tree to the folder.
        DWORD_PTR dwResult = 0;
        if (answer.kind == Answer::Kind::Folder) {
            ::SendMessageTimeoutA(tracked.hWnd, BFFM_SETSELECTIONA, TRUE, (LPARAM)answer.strFileName.c_str(),
                                  SMTO_ABORTIFHUNG, 5000, &dwResult);
            seen.answer = "chose folder " + answer.strFileName + " and pressed OK";
        } else {
            LPITEMIDLIST pidl = nullptr;
            // The item-ID list is freed after the send returns.
            if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, answer.nCsidl, &pidl)) && pidl) {
                ::SendMessageTimeoutA(tracked.hWnd, BFFM_SETSELECTIONA, FALSE, (LPARAM)pidl, SMTO_ABORTIFHUNG,
                                      5000, &dwResult);
                ::CoTaskMemFree(pidl);
            }
            seen.answer = "chose shell folder " + std::to_string(answer.nCsidl) + " and pressed OK";
        }
        ::Sleep(kSettleMs);
        // OK follows a settle pause, whichever form chose the folder.
        PostCommand(tracked.hWnd, IDOK);
    } else if (answer.kind == Answer::Kind::KeepOpen) {
        // Nothing is posted; the dialog stays open until one opens over it or kKeptTimeoutMs
        // passes.
        seen.answer = "kept open";
    } else {
        // Any other kind, the default Cancel answer included, posts IDCANCEL.
        PostCommand(tracked.hWnd, IDCANCEL);
        seen.answer = "cancelled";
    }
    // Marked answered even after a failure, so a dialog that stays open is closed again after
    // kCloseTimeoutMs.
    tracked.bAnswered = true;
    tracked.dwAnswered = ::GetTickCount();
    // A KeepOpen answer that succeeded moves the entry to the kept state instead.
    if (seen.bExpected && strFailure.empty() && answer.kind == Answer::Kind::KeepOpen) {
        tracked.bAnswered = false;
        tracked.bKept = true;
        tracked.dwKept = tracked.dwAnswered;
    }
    // WaitUntilDisabled blocks this scan up to kNestedTimeoutMs; on success the entry settles
    // again and is answered with the next expectation once the dialog over it has gone.
    if (seen.bExpected && strFailure.empty() && answer.bOpensDialog) {
        // Answered again once the dialog opened over it has gone.
        if (WaitUntilDisabled(tracked.hWnd)) {
            tracked.bAnswered = false;
            tracked.dwFirstSeen = ::GetTickCount();
        } else {
            // The entry stays answered, so the close-again path deals with it.
            strFailure = "dialog robot: the answer opened no dialog over";
        }
    }

    std::lock_guard<std::mutex> guard(m_lock);
    if (!strFailure.empty()) {
        // Expected dialogs report what failed; unexpected ones are listed for ReportFailures'
        // unexpected-dialog message.
        if (seen.bExpected)
            m_failures.push_back(strFailure + " " + Describe(seen));
        else
            m_unexpected.push_back(Describe(seen));
    }
    // Every handled dialog is recorded, failed or not, and WaitForSeen and WaitForAll are woken.
    m_seen.push_back(seen);
    m_changed.notify_all();
}

} // namespace robot
