// The common background of the wizard view and the program's dialogs: a
// vertical gradient in bands of 4 rows, from a light grey at the top to a
// light green at the bottom.
#pragma once

#include "WinLib.h"

// Fills pTarget with the gradient, measured on pWnd's outer rectangle
// (GetWindowRect: caption and borders included). Built off screen and
// copied in one operation, so the erase does not flicker band by band.
void PaintGradientBackground(CWnd* pWnd, CDC* pTarget);
