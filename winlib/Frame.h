// CFrameWnd: a top-level window with a menu, accelerators, control bars
// along its edges and one pane (child id AFX_IDW_PANE_FIRST) in the rest.
// Frames are created with new and delete themselves when their window is
// destroyed. Commands reaching the frame go through OnCmdMsg: the frame's
// own map, then the application's (a derived frame offers its view first).
#pragma once

#include "Window.h"
#include "Bars.h"

// Frame styles (kept by the frame, not given to the window): the title
// is the frame's title string.
#define FWS_ADDTOTITLE  0x00008000L
#define FWS_PREFIXTITLE 0x00040000L
#define FWS_SNAPTOBARS  0x00080000L

class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)
public:
    static const CRect rectDefault;     // the system's default position and size

    CFrameWnd();
    virtual ~CFrameWnd();

    // Creates the frame from resource nIDResource: its menu, accelerator
    // table, title (string nIDResource, up to any '\n') and icon, at the
    // default position and size.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);

    // Bars on their edges (the band bar and toolbars at the top, the
    // status bar at the bottom), the pane AFX_IDW_PANE_FIRST in the rest.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Accelerators of the frame.
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    // The frame's map, then the application's.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Status pane 0: a text, or the prompt of command nID (the text of
    // string nID before '\n'); AFX_IDS_IDLEMESSAGE gives "Ready".
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    virtual CWnd* GetMessageBar();
    // The prompt of a command: its string up to '\n' (whole without one).
    static CString GetPrompt(UINT nID);

    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
    CString GetTitle() const { return m_strTitle; }
    BOOL LoadAccelTable(LPCTSTR lpszResourceName);

    // Idle time: the status prompt, key indicators and bar buttons.
    virtual void OnIdleUpdateCmdUI();

    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr;
    CString m_strTitle;
    UINT m_nIDHelp = 0;
    UINT m_nIDTracking = AFX_IDS_IDLEMESSAGE;   // the command whose prompt should show
    UINT m_nIDLastMessage = 0;                  // the command whose prompt does show
    BOOL m_bAutoMenuEnable = TRUE;              // items with no handler are disabled

protected:
    virtual void PostNcDestroy() override;      // delete this

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);

    void OnInitMenuPopup(HMENU hMenu);
    DWORD m_dwFrameStyle = 0;                   // FWS_ bits
    BOOL m_bInRecalcLayout = FALSE;

    DECLARE_MESSAGE_MAP()
};
