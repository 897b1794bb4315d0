// CSettingsDlg: Tool, Settings. The suffix of the saved files and the
// folder they are saved in, typed or picked with Browse. The view fills
// both members before DoModal and takes them back after OK.
#pragma once

#include "WinLib.h"

class CSettingsDlg : public CDialog {
public:
    // No parent: the main window becomes the owner.
    CSettingsDlg();

    CString m_strSuffixText;    // edit 1002
    CString m_strFolderText;    // edit 1003, without a final backslash

    afx_msg void OnBrowse();
    afx_msg void OnPaint();

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};
