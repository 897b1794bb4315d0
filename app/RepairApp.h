// CRepairApp: the application object. Its InitInstance creates the main
// frame; the class library's message loop then runs until it is gone.
#pragma once

#include "WinLib.h"

class CRepairApp : public CWinApp {
public:
    // No application name: the title comes from string 57344.
    CRepairApp();

    virtual BOOL InitInstance() override;

    afx_msg void OnAppAbout();

protected:
    DECLARE_MESSAGE_MAP()
};
