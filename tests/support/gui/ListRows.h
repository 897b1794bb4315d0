// Rows of the wizard's lists as the tests fill them and read them back,
// and the text the Date column should show for a file.
#pragma once

#include "Controls.h"

#include <string>
#include <vector>

// Appends a row to a list (columns 0 to 2 and, when given, 3) and sets
// its tick; returns its index.
int AddRow(CListCtrl& list, const char* pszName, const char* pszPath, bool bTicked,
           const char* pszColumn3 = nullptr);
// The ticks of every row, in order.
std::vector<bool> Ticks(CListCtrl& list);
// Column nColumn of every row, in order.
std::vector<std::string> Column(CListCtrl& list, int nColumn);

// "Thu, Dec 11, 2026": the file's creation time in local time, from the
// file system, with English day and month abbreviations, worked out apart
// from the program's own formatting.
std::string CreationDateText(const std::string& strPath);
