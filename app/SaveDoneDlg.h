// CSaveDoneDlg: shown when a save batch has ended. It shows the folder the
// files went to and asks, with a box that starts ticked, whether to open
// it; opening it is the caller's work.
#pragma once

#include "WinLib.h"

class CSaveDoneDlg : public CDialog {
public:
    // No parent: the main window becomes the owner.
    CSaveDoneDlg();

    BOOL m_bViewSavedFiles;     // check box 1004; TRUE unless unticked and confirmed with OK
    CString m_strFolderText;    // edit 1002

    afx_msg void OnPaint();

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;

    DECLARE_MESSAGE_MAP()
};
