// CMainFrame: the main window. Menu bar, a band bar carrying the flat
// toolbar of six picture buttons, a four-pane status bar, and the wizard
// view in the rest of the client area. Every command goes to the view
// first; every resize is passed on to the view's LayoutControls.
#pragma once

#include "Product.h"
#include "WinLib.h"
#include "WizardView.h"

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
