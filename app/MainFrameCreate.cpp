// CMainFrame::OnCreate: the view, the toolbar in its band bar, the status
// bar, the icon, the toolbar's pictures and texts, and the title.
#include "MainFrame.h"
#include "resource.h"

// The panes of the status bar: prompts, then Caps, Num and Scroll Lock.
static const UINT kIndicators[] = {
    ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL
};

// The texts under the six pictures, in button order.
static const char* const kButtonTexts[] = {
    "Add File", "Remove", "Repair File", "Save File", "Setting", "Help"
};

// An image list of the 50 x 50 pictures of one strip, magenta transparent.
// The toolbar uses it for the rest of the run and never frees it, so the
// handle is let go here and lives as long as the program.
static HIMAGELIST CreateButtonImages(UINT nIDBitmap)
{
    CBitmap bmpStrip;
    bmpStrip.LoadBitmap(nIDBitmap);
    CImageList images;
    images.Create(50, 50, ILC_COLORDDB | ILC_MASK, 13, 0);
    ImageList_AddMasked(images, bmpStrip, RGB(255, 0, 255));
    return images.Detach();
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Steps 1 to 5 must succeed; the first failure fails the creation.
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;

    if (!m_wndView.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0),
                          this, AFX_IDW_PANE_FIRST, nullptr))
        return -1;

    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                               CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR))
        return -1;
    if (!m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;

    if (!m_wndReBar.Create(this, RBS_BANDBORDERS,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                           AFX_IDW_REBAR))
        return -1;
    if (!m_wndReBar.AddBar(&m_wndToolBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP))
        return -1;

    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR))
        return -1;
    if (!m_wndStatusBar.SetIndicators(kIndicators, (int)(sizeof(kIndicators) / sizeof(kIndicators[0]))))
        return -1;

    // From here on the results are not examined.
    HICON hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    SendMessage(WM_SETICON, ICON_BIG, (LPARAM)hIcon);

    m_wndToolBar.SendMessage(TB_SETIMAGELIST, 0, (LPARAM)CreateButtonImages(IDB_TOOLBAR_NORMAL));
    m_wndToolBar.SendMessage(TB_SETHOTIMAGELIST, 0, (LPARAM)CreateButtonImages(IDB_TOOLBAR_HOT));

    for (int i = 0; i < (int)(sizeof(kButtonTexts) / sizeof(kButtonTexts[0])); i++)
        m_wndToolBar.SetButtonText(i, kButtonTexts[i]);
    m_wndToolBar.SetSizes(CSize(60, 75), CSize(52, 52));

    // Replaces the first title (string 128) for the whole run.
    SetWindowText(SALVADOC_TITLE);

    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    return 0;
}
