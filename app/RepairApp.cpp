// CRepairApp: start-up. ID_APP_EXIT is the base class's (WM_CLOSE to the
// main window, so closing always passes CMainFrame::OnClose).
#include "RepairApp.h"

#include "AboutDlg.h"
#include "MainFrame.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CRepairApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CRepairApp::CRepairApp()
    : CWinApp(nullptr)
{
}

BOOL CRepairApp::InitInstance()
{
    AfxEnableControlContainer();
    Enable3dControlsStatic();
    // The class library's profile key; the settings use a key of their own.
    SetRegistryKey("Local AppWizard-Generated Applications");

    CMainFrame* pFrame = new CMainFrame;
    m_pMainWnd = pFrame;
    if (!pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
        // The frame has deleted itself with its failed window: forget it
        // and end the program quietly (there is no window to show).
        m_pMainWnd = nullptr;
        return FALSE;
    }
    pFrame->ShowWindow(SW_SHOW);
    pFrame->UpdateWindow();
    return TRUE;
}

// Help, "About Salvadoc...": in every stage, also while a job runs (the
// modal loop goes on dispatching the job's notifications to the view).
void CRepairApp::OnAppAbout()
{
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
}
