// CSaveDoneDlg: shown when a save batch that saved files has ended. It
// shows the folder the files went to, says how many of the batch's files
// are there when some failed, and asks, with a box that starts ticked,
// whether to open it; opening it is the caller's work.
#pragma once

#include "WinLib.h"

class CSaveDoneDlg : public CDialog {
public:
    // No parent: the main window becomes the owner.
    CSaveDoneDlg();

    BOOL m_bViewSavedFiles;     // check box 1004; TRUE unless unticked and confirmed with OK
    CString m_strFolderText;    // edit 1002
    // How many files of the batch were saved, of how many. While they are
    // equal (both 0 at first) the dialog says that the files have been
    // saved; otherwise it gives both numbers.
    int m_nSavedFiles;
    int m_nFiles;

    afx_msg void OnPaint();

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;

    DECLARE_MESSAGE_MAP()
};
