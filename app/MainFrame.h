// CMainFrame: the main window. Menu bar, a band bar carrying the flat
// toolbar of six picture buttons, a four-pane status bar, and the wizard
// view in the rest of the client area. Every command goes to the view
// first; every resize is passed on to the view's LayoutControls.
#pragma once

#include "WinLib.h"
#include "WizardView.h"

// The title for the whole run; also line 1 of the About dialog.
#define SALVADOC_TITLE "Kelvaro Salvadoc Version 5.0.1"

// The maker's web page, opened whenever the program is closed. The maker's
// own address is not ours to publish; this one is under a domain reserved
// for examples, so no real site is ever opened by mistake.
#define SALVADOC_WEB_PAGE "http://www.example.com/salvadoc/"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    virtual ~CMainFrame();

    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // Destroyed in reverse order: the view first, which stores the settings.
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CReBar m_wndReBar;
    CWizardView m_wndView;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnHelpContents();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();

protected:
    DECLARE_MESSAGE_MAP()
};
