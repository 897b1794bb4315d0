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

// The caption of every message box of the program.
#define SALVADOC_CAPTION "Kelvaro Salvadoc"

struct JobParams;

class CWizardView : public CWnd {
public:
    CWizardView();
    virtual ~CWizardView();

    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID,
                        CCreateContext* pContext = nullptr) override;
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // The guarded stage switch; it does not look at the current stage.
    void SetStage(int nStage);
    void HideAllControls();
    BOOL AnyRowTicked(CListCtrl& list);
    void SetAllTicks(CListCtrl& list, BOOL bTick);

    // Places the children from the frame's client size (not the view's).
    void LayoutControls(UINT nType, int cx, int cy);
    // Draws a job's status text into m_rcStatus at once, outside painting.
    void DrawStatusLine(CString strText);

    // Batch control: the queues from the ticked rows, and the jobs.
    void BuildRepairQueue();
    void BuildSaveQueue();
    void StartRepairJob();
    void StartSaveJob();

    // File lists: whether a row of the source list holds this full path.
    BOOL IsAlreadyListed(const CString& strPath);
    // The stage-0 work of Add File, Remove Selected and Remove All.
    void AddPickedFiles();
    void RemoveTickedSourceRows();
    void RemoveAllSourceRows();

    // Settings, kept in the registry between runs.
    void LoadSettings();
    void SaveSettings();
    // The settings' key under HKEY_CURRENT_USER: "Software\Kelvaro\Salvadoc".
    // Test programs point it at a key of their own, so that they never
    // touch a user's settings, nor each other's; the program never does.
    static LPCTSTR s_lpszSettingsKey;

    // Entering stage 1 or 3 starts the repair or save job. Tests of the
    // stage machine clear this to look at those stages without a job;
    // the program never touches it.
    static BOOL s_bStartJobs;
    // How StartRepairJob and StartSaveJob start their thread: AfxBeginThread.
    // Tests put a starter here that fails, to see the view come out of
    // stage 1 or 3.
    static CWinThread* (*s_pfnBeginThread)(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
    // A job's thread runs: it reports to the view and walks its queue
    // until it ends, so the view must not go away meanwhile. From the
    // job's start until its end notification has been handled.
    BOOL IsBatchRunning() const;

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

    // Handlers; public so that tests and the frame can reach them.
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnFileAdd();
    afx_msg void OnFileRemoveSelected();
    afx_msg void OnFileRemoveAll();
    afx_msg void OnToolRepair();
    afx_msg void OnToolSave();
    afx_msg void OnToolSettings();
    afx_msg void OnWizardButton(UINT nID);
    afx_msg LRESULT OnRepairProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSaveProgress(WPARAM wParam, LPARAM lParam);

protected:
    BOOL m_bJobRunning;   // see IsBatchRunning

    // A box owned by the view with the program's caption.
    int ShowMessage(LPCTSTR lpszText, UINT nType);

    // Starts either batch's job (WizardBatchControl.cpp).
    void StartJob(AFX_THREADPROC pfnJob, JobParams* pParams, CListCtrl& list, UINT nMessage,
                  LPCTSTR lpszNotStarted);

    DECLARE_MESSAGE_MAP()
};
