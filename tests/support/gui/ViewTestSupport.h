// Helpers of the view tests: which controls show, and lists filled so
// that every stage can be entered.
#pragma once

#include "WizardView.h"

#include <string>
#include <vector>

// The names of the visible children, in this order: source, repaired,
// saved, progress, next, previous, finished, selectall.
std::vector<std::string> VisibleControls(CWizardView& view);
// What stage n shows, in the same order.
std::vector<std::string> ControlsOfStage(int nStage);

// Source: 3 rows (ticked, unticked, ticked); repaired: 2 ticked rows;
// saved: 2 rows. Enough for every guard to pass.
void FillAllLists(CWizardView& view);
void EmptyAllLists(CWizardView& view);
