// The dialog robot: a watcher thread inside the test process that finds
// the process's visible dialogs (window class "#32770": message boxes and
// the common file dialogs), records what a user would see, and answers
// them from the test's script, in order.
//
//     DialogRobot robot;
//     robot.Expect(Answer::Button(IDNO));
//     robot.Expect(Answer::FileName("\"a.doc\" \"b.doc\""));
//     ... run the code that shows the dialogs ...
//     ASSERT_TRUE(robot.WaitForAll(5000));
//     EXPECT_EQ(robot.Seen()[0].text, "Overwrite?");
//
// A dialog that no expectation is left for fails the test with its text
// and is closed (Cancel, No or its only button), so nothing hangs. The
// failures are reported (GoogleTest ADD_FAILURE, on the test's thread) by
// WaitForAll and by the destructor, which also fails for expectations that
// never met a dialog. Every wait is bounded.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace robot {

// The icon of a message box, as its MB_ICON* type.
enum class Icon { None, Information, Warning, Error, Question };
const char* IconName(Icon icon);

struct Answer {
    enum class Kind { Button, FileName, SelectFiles, Cancel, EscapeKey, CloseBox, Folder, SpecialFolder, KeepOpen };
    Kind kind = Kind::Cancel;
    int nButton = 0;            // Kind::Button: the control id to press (IDOK, IDYES, ...)
    std::string strFileName;    // Kind::FileName: typed into the file-name box, then OK
                                // Kind::Folder: the folder to choose
    std::vector<std::string> files;     // Kind::SelectFiles: the names to select
    int nCsidl = 0;             // Kind::SpecialFolder: the shell folder to choose (CSIDL_*)

    // Done on the dialog first, in order, before the answer itself: an edit
    // given a text, a button or check box clicked.
    struct Step {
        int nID;
        bool bClick;
        std::string strText;
    };
    std::vector<Step> steps;
    // Run on the robot's thread before the steps, with the dialog (to look
    // at it, or to change the world the dialog's code is about to meet).
    std::function<void(HWND)> inspect;
    // The answer opens another dialog over this one (Browse): this one is
    // answered again, with the next expectation, once it is usable again.
    bool bOpensDialog = false;

    // Press the dialog's button with this id (BM_CLICK).
    static Answer Button(int nID);
    // Type into a file dialog's file-name box and confirm with OK; several
    // files as "\"a.doc\" \"b.doc\"".
    static Answer FileName(const std::string& strText);
    // Select these files in a file dialog's list, as with the mouse, then
    // confirm with OK (the dialog fills its file-name box itself).
    static Answer SelectFiles(const std::vector<std::string>& names);
    // Cancel the dialog (IDCANCEL).
    static Answer Cancel();
    // Press Escape where the dialog's keyboard focus is.
    static Answer EscapeKey();
    // Click the dialog's close box (SC_CLOSE).
    static Answer CloseBox();
    // In the shell's folder browser: choose this folder, then OK.
    static Answer Folder(const std::string& strPath);
    // In the shell's folder browser: choose a shell folder that may have no
    // path (CSIDL_DRIVES, CSIDL_CONTROLS, ...), then OK.
    static Answer SpecialFolder(int nCsidl);
    // Leave the dialog open (after the steps) for the program to show a
    // dialog over it: it is answered again, with the next expectation, once
    // that dialog has gone. The dialogs that come meanwhile are answered
    // in their turn; one kept open that no dialog comes over fails the test.
    static Answer KeepOpen();

    Answer& Type(int nID, const std::string& strText);
    Answer& Click(int nID);
    Answer& Inspect(std::function<void(HWND)> fn);
    Answer& OpensDialog();
};

// Presses a key where the keyboard focus of the dialog's thread is (or on
// the dialog), as a user's key press arrives: posted to that thread.
void PressKey(HWND hDlg, UINT nKey);

// The visible dialogs (#32770) of this process, of any thread.
std::vector<HWND> ProcessDialogs();
// A window's text, asked with WM_GETTEXT so that another thread's window
// answers too, within 2 s; empty when it did not.
std::string WindowText(HWND hWnd);
// A window's class name.
std::string ClassOf(HWND hWnd);

// What the robot saw of one dialog.
struct SeenDialog {
    HWND hWnd = nullptr;
    std::string caption;
    std::string text;               // a message box's text (static control 0xFFFF)
    Icon icon = Icon::None;
    std::vector<int> buttons;       // ids of the push buttons, in window order
    HWND hOwner = nullptr;          // GetWindow(GW_OWNER)
    DWORD dwThreadId = 0;           // the thread that shows it
    bool bFileDialog = false;       // has a file-name box (0x47C or 0x480)
    std::map<int, std::string> edits;   // the texts of its edit controls, by id
    std::map<int, int> checks;      // the states of its check boxes, by id
    bool bExpected = false;         // an expectation was left for it
    std::string answer;             // what the robot did, in words

    bool HasButton(int nID) const;
};

class DialogRobot {
public:
    DialogRobot();
    ~DialogRobot();
    DialogRobot(const DialogRobot&) = delete;
    DialogRobot& operator=(const DialogRobot&) = delete;

    // Appends the answer for the next dialog to appear.
    void Expect(const Answer& answer);
    // Waits until every expected dialog has appeared, been answered and
    // gone. FALSE (with a failure) when time ran out; unexpected dialogs
    // seen so far are reported as failures either way.
    bool WaitForAll(DWORD dwTimeoutMs);
    // Waits until nDialogs dialogs have been seen (expected or not).
    bool WaitForSeen(size_t nDialogs, DWORD dwTimeoutMs);

    std::vector<SeenDialog> Seen() const;
    // The texts of unexpected dialogs not yet reported, now taken by the
    // caller (so they no longer fail the test).
    std::vector<std::string> TakeUnexpected();
    size_t PendingExpectations() const;

private:
    struct Tracked {
        HWND hWnd;
        DWORD dwFirstSeen;      // tick count
        bool bAnswered;
        DWORD dwAnswered;
        int nTries;
        bool bKept = false;     // kept open until a dialog comes over it
        DWORD dwKept = 0;       // since then
    };

    void WatchLoop();
    void Scan();
    void Handle(Tracked& tracked);
    void ReportFailures();

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Answer> m_expected;
    std::vector<SeenDialog> m_seen;
    std::vector<std::string> m_unexpected;  // not yet reported
    std::vector<std::string> m_failures;    // other failures, not yet reported
    std::vector<Tracked> m_tracked;         // dialogs open now
    bool m_bStop = false;
    std::thread m_thread;
};

} // namespace robot
