// The list rows of ListRows.h.
#include "ListRows.h"

#include <cstdio>

int AddRow(CListCtrl& list, const char* pszName, const char* pszPath, bool bTicked, const char* pszColumn3)
{
    // The row goes in at the end with empty text, and its columns are set afterwards. The tick is
    // set last.
    const int nItem = list.InsertItem(list.GetItemCount(), "");
    list.SetItemText(nItem, 0, pszName);
    list.SetItemText(nItem, 1, pszPath);
    list.SetItemText(nItem, 2, "1536  bytes");
    if (pszColumn3)
        list.SetItemText(nItem, 3, pszColumn3);
    list.SetCheck(nItem, bTicked ? TRUE : FALSE);
    return nItem;
}

std::vector<bool> Ticks(CListCtrl& list)
{
    std::vector<bool> ticks;
    for (int i = 0; i < list.GetItemCount(); i++)
        ticks.push_back(list.GetCheck(i) != FALSE);
    return ticks;
}

std::vector<std::string> Column(CListCtrl& list, int nColumn)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetItemCount(); i++)
        texts.push_back((const char*)list.GetItemText(i, nColumn));
    return texts;
}

std::string CreationDateText(const std::string& strPath)
{
    static const char* const kDays[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const char* const kMonths[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME ftLocal;
    SYSTEMTIME st;
    // Any failing step gives a text naming the path, which no date matches, so the test's
    // comparison fails and shows the file.
    if (!::GetFileAttributesExA(strPath.c_str(), GetFileExInfoStandard, &data) ||
        !::FileTimeToLocalFileTime(&data.ftCreationTime, &ftLocal) || !::FileTimeToSystemTime(&ftLocal, &st))
        return "(no creation time for " + strPath + ")";
    // 32 bytes is well above the longest result, e.g. "Wed, Sep 30, 9999" at 17 characters.
    char szText[32];
    // wMonth runs from 1 to 12, so (wMonth + 11) % 12 maps 1 to 0 ("Jan") and 12 to 11 ("Dec").
    // wDayOfWeek counts from 0 for Sunday. %02u pads a day of 5 to "05".
    snprintf(szText, sizeof szText, "%s, %s %02u, %04u", kDays[st.wDayOfWeek % 7], kMonths[(st.wMonth + 11) % 12],
             (unsigned)st.wDay, (unsigned)st.wYear);
    return szText;
}
