/*
 * Helpers for the wizard view tests: they report which of the view's eight child controls have the
 * visible style, give the set each stage should show, and fill or empty the three lists.
 * VisibleControls and ControlsOfStage use the same fixed order, so a test can compare their
 * results directly.
 */
#include "ViewTestSupport.h"

#include "ListRows.h"

std::vector<std::string> VisibleControls(CWizardView& view)
{
    const struct { const char* pszName; CWnd* pWnd; } controls[] = {
        { "source", &view.m_listSource },   { "repaired", &view.m_listRepaired },
        { "saved", &view.m_listSaved },     { "progress", &view.m_progress },
        { "next", &view.m_btnNext },        { "previous", &view.m_btnPrevious },
        { "finished", &view.m_btnFinished }, { "selectall", &view.m_chkSelectAll },
    };
    std::vector<std::string> names;
    for (const auto& control : controls) {
        // The WS_VISIBLE style bit is read directly, not IsWindowVisible, so a control counts as
        // shown even while its parent window is hidden.
        if (::GetWindowLongA(control.pWnd->m_hWnd, GWL_STYLE) & WS_VISIBLE)
            names.push_back(control.pszName);
    }
    return names;
}

std::vector<std::string> ControlsOfStage(int nStage)
{
    switch (nStage) {
    case 0: return { "source", "next", "selectall" };
    case 1: return { "repaired", "progress" };
    case 2: return { "repaired", "next", "previous", "selectall" };
    case 3: return { "saved", "progress" };
    case 4: return { "saved", "previous", "finished" };
    // A stage outside 0 to 4 shows nothing, so it matches only a view with no visible control.
    default: return {};
    }
}

void FillAllLists(CWizardView& view)
{
    // Emptying first keeps the counts at three, two and two rows however often it is called.
    EmptyAllLists(view);
    AddRow(view.m_listSource, "a.doc", "C:\\docs\\a.doc", true, "Mon, Jan 05, 2026");
    AddRow(view.m_listSource, "b.doc", "C:\\docs\\b.doc", false, "Tue, Jan 06, 2026");
    AddRow(view.m_listSource, "c.doc", "C:\\docs\\c.doc", true, "Wed, Jan 07, 2026");
    AddRow(view.m_listRepaired, "a.doc", "C:\\docs\\a.doc", true, "Repaired");
    AddRow(view.m_listRepaired, "c.doc", "C:\\docs\\c.doc", true, "Failed");
    AddRow(view.m_listSaved, "a.doc", "C:\\docs\\a.doc", false, "Saved");
    AddRow(view.m_listSaved, "c.doc", "C:\\docs\\c.doc", false, "Failed");
}

void EmptyAllLists(CWizardView& view)
{
    view.m_listSource.DeleteAllItems();
    view.m_listRepaired.DeleteAllItems();
    view.m_listSaved.DeleteAllItems();
}
