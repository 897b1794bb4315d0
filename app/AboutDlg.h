// CAboutDlg: the Help menu's "About Salvadoc..." box. The product name,
// the version and the maker's notice are painted over the common gradient
// inside a thin frame; the template holds only the icon and OK.
#pragma once

#include "WinLib.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

    afx_msg void OnPaint();

protected:
    DECLARE_MESSAGE_MAP()
};
