// CWizardView: the one child window of the main frame. It carries the
// whole wizard (three file lists, the Next, Previous and Finished buttons,
// the Select All box, the progress bar), keeps the current stage and
// decides per stage which controls show and what each command does.
#pragma once

#include "WinLib.h"

// The stages of the wizard, the values of m_nStage.
enum {
    STAGE_SELECT = 0,       // source list: pick and tick files to repair
    STAGE_REPAIRING = 1,    // repaired list and progress bar: the repair job runs
    STAGE_REPAIRED = 2,     // repaired list: tick the repaired files to save
    STAGE_SAVING = 3,       // saved list and progress bar: the save job runs
    STAGE_FINISHED = 4      // saved list: read the result
};

struct JobParams;
struct StageRule;

// The number of stages: the columns of the command table.
const int STAGE_COUNT = 5;

class CWizardView : public CWnd {
public:
    // WizardView.cpp: the window and its children.
    CWizardView();
    virtual ~CWizardView();

    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID,
                        CCreateContext* pContext = nullptr) override;
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // WizardCommands.cpp: every command, what it does in each stage.
    afx_msg void OnFileAdd();
    afx_msg void OnFileRemoveSelected();
    afx_msg void OnFileRemoveAll();
    afx_msg void OnToolRepair();
    afx_msg void OnToolSave();
    afx_msg void OnWizardButton(UINT nID);

    // WizardStages.cpp: the guarded stage switch; it does not look at the
    // current stage.
    void SetStage(int nStage);
    void HideAllControls();
    BOOL AnyRowTicked(CListCtrl& list);
    void SetAllTicks(CListCtrl& list, BOOL bTick);

    // SourceList.cpp: the stage-0 work of Add File, Remove Selected and
    // Remove All, and whether a row of the source list holds a full path.
    void AddPickedFiles();
    void RemoveTickedSourceRows();
    void RemoveAllSourceRows();
    BOOL IsAlreadyListed(const CString& strPath);

    // WizardBatches.cpp: the queues from the ticked rows, the jobs, and
    // what their notifications show.
    void BuildRepairQueue();
    void BuildSaveQueue();
    void StartRepairJob();
    void StartSaveJob();
    afx_msg LRESULT OnRepairProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSaveProgress(WPARAM wParam, LPARAM lParam);
    // A job's thread runs: it reports to the view and walks its queue
    // until it ends, so the view must not go away meanwhile. From the
    // job's start until its end notification has been handled.
    BOOL IsBatchRunning() const;

    // WizardSettings.cpp: the suffix and the save folder, kept in the
    // registry between runs and edited in the Setting dialog.
    void LoadSettings();
    void SaveSettings();
    afx_msg void OnToolSettings();

    // WizardPaint.cpp and WizardLayout.cpp.
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    // Draws a job's status text into m_rcStatus at once, outside painting.
    void DrawStatusLine(CString strText);
    // Places the children from the frame's client size (not the view's).
    void LayoutControls(UINT nType, int cx, int cy);

    CListCtrl m_listSource;
    CListCtrl m_listRepaired;
    CListCtrl m_listSaved;
    CStringList m_repairQueue;
    CStringList m_saveQueue;
    CBitmapButton m_btnNext;
    CBitmapButton m_btnPrevious;
    CBitmapButton m_btnFinished;
    CButton m_chkSelectAll;
    CRect m_rcStatus;
    CProgressCtrl m_progress;
    int m_nStage;
    CString m_strSuffix;
    CString m_strSaveFolder;

protected:
    BOOL m_bJobRunning;   // see IsBatchRunning
    int m_nSavedItems;    // the items of the save batch reported saved so far

    // A box owned by the view with the program's caption.
    int ShowMessage(LPCTSTR lpszText, UINT nType);

    // Whether the command whose rules these are runs in the current stage;
    // a refusal is said in its box (WizardCommands.cpp).
    BOOL Allowed(const StageRule (&rules)[STAGE_COUNT]);

    // Starts either batch's job (WizardBatches.cpp).
    void StartJob(AFX_THREADPROC pfnJob, JobParams* pParams, CListCtrl& list, UINT nMessage,
                  LPCTSTR lpszNotStarted);

    DECLARE_MESSAGE_MAP()
};
