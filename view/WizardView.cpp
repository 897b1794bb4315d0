// CWizardView: construction, the creation of the view window with its
// children, and the view's message boxes.
#include "WizardView.h"

#include "ListColumns.h"
#include "MessageTexts.h"
#include "TempCopy.h"
#include "resource.h"

CWizardView::CWizardView()
    : m_repairQueue(10), m_saveQueue(10), m_nStage(STAGE_SELECT), m_bJobRunning(FALSE), m_nSavedItems(0)
{
    LoadSettings();
}

CWizardView::~CWizardView()
{
    SaveSettings();
    // No job runs now (closing waits for it): the copies this run made
    // and did not save can no longer be reached.
    CTempCopyFolder::ReleaseAll();
}

BOOL CWizardView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    cs.style &= ~WS_BORDER;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    // The brush is never used: OnEraseBkgnd paints the gradient.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                       ::LoadCursorA(nullptr, IDC_ARROW),
                                       (HBRUSH)(COLOR_WINDOW + 1), nullptr);
    return TRUE;
}

// The four columns of a list; only the last one differs between the lists.
static void InsertListColumns(CListCtrl& list, LPCTSTR lpszLastColumn)
{
    list.InsertColumn(COL_NAME, "File Name", LVCFMT_LEFT, 200, -1);
    list.InsertColumn(COL_LOCATION, "File Location", LVCFMT_LEFT, 300, -1);
    list.InsertColumn(COL_SIZE, "File Size", LVCFMT_LEFT, 100, -1);
    list.InsertColumn(COL_STATUS, lpszLastColumn, LVCFMT_LEFT, 100, -1);
}

BOOL CWizardView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                         const RECT& rect, CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    if (!CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;

    // Every child starts with an empty rectangle; LayoutControls places it.
    // The visible ones are exactly those of stage 0.
    const CRect rcEmpty(0, 0, 0, 0);
    const DWORD dwChecked = LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES;

    m_listSource.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, rcEmpty, this, 1);
    m_listSource.SetExtendedStyle(dwChecked);
    InsertListColumns(m_listSource, "Creation Time");

    m_listRepaired.Create(WS_CHILD | WS_BORDER | LVS_REPORT, rcEmpty, this, 1);
    m_listRepaired.SetExtendedStyle(dwChecked);
    InsertListColumns(m_listRepaired, "Status");

    m_listSaved.Create(WS_CHILD | WS_BORDER | LVS_REPORT, rcEmpty, this, 1);
    m_listSaved.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    InsertListColumns(m_listSaved, "Status");

    m_progress.Create(WS_CHILD | WS_BORDER, rcEmpty, this, 1);

    m_btnNext.Create("Next", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rcEmpty, this, IDC_NEXT);
    m_btnNext.LoadBitmaps(IDB_NEXT_UP, IDB_NEXT_DOWN);
    m_btnPrevious.Create("Previous", WS_CHILD | BS_OWNERDRAW, rcEmpty, this, IDC_PREVIOUS);
    m_btnPrevious.LoadBitmaps(IDB_PREVIOUS_UP, IDB_PREVIOUS_DOWN);
    m_btnFinished.Create("Finished", WS_CHILD | BS_OWNERDRAW, rcEmpty, this, IDC_FINISHED);
    m_btnFinished.LoadBitmaps(IDB_FINISHED_UP, IDB_FINISHED_DOWN);

    // No text of its own: OnPaint draws the label "Select All " beside it.
    m_chkSelectAll.Create("", WS_CHILD | WS_VISIBLE | BS_FLAT | BS_AUTOCHECKBOX, rcEmpty, this,
                          IDC_SELECT_ALL);
    return TRUE;
}

int CWizardView::ShowMessage(LPCTSTR lpszText, UINT nType)
{
    return MessageBox(lpszText, kCaption, nType);
}
