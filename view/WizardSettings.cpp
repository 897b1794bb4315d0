// The two settings of the view, the suffix and the save folder: loaded from
// the user's registry key when the view is made, stored when it goes, and
// edited in the Setting dialog.
#include "WizardView.h"

#include "SettingsDlg.h"
#include "WizardHooks.h"

#include <cstring>

namespace {

// Both values are offered a buffer of this size whole.
const DWORD kValueBufferSize = 512;

// One value as text: the bytes it returned, up to the first NUL or the end
// of what it returned, so a value stored without its NUL is read without
// going past the buffer. A value that does not fit, or is missing, gives
// the empty text. The type is not looked at.
CString QueryText(HKEY hKey, LPCTSTR lpszValue)
{
    char buffer[kValueBufferSize];
    DWORD cbData = sizeof buffer;
    if (::RegQueryValueExA(hKey, lpszValue, nullptr, nullptr, (LPBYTE)buffer, &cbData) != ERROR_SUCCESS)
        return CString();
    const DWORD cbText = cbData < sizeof buffer ? cbData : (DWORD)sizeof buffer;
    return CString(buffer, (int)strnlen(buffer, cbText));
}

void SetText(HKEY hKey, LPCTSTR lpszValue, const CString& strText)
{
    ::RegSetValueExA(hKey, lpszValue, 0, REG_SZ, (const BYTE*)(LPCTSTR)strText, (DWORD)strText.GetLength() + 1);
}

}  // namespace

// A missing key or value leaves its setting empty; nothing is reported.
void CWizardView::LoadSettings()
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, g_wizardHooks.lpszSettingsKey, 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS)
        return;
    m_strSaveFolder = QueryText(hKey, "SaveFolder");
    m_strSuffix = QueryText(hKey, "Suffix");
    ::RegCloseKey(hKey);
}

// The key is opened, never created: without it the settings of this run
// are not kept. Failed writes are not reported.
void CWizardView::SaveSettings()
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, g_wizardHooks.lpszSettingsKey, 0, KEY_SET_VALUE, &hKey) != ERROR_SUCCESS)
        return;
    SetText(hKey, "SaveFolder", m_strSaveFolder);
    SetText(hKey, "Suffix", m_strSuffix);
    ::RegCloseKey(hKey);
}

// The folder is kept with a final backslash and shown without it. Both
// settings are taken as typed or chosen, unchecked; a save job already
// running keeps the copies it took when it started.
void CWizardView::OnToolSettings()
{
    // One Setting dialog at a time: of two open at once, the one confirmed
    // last would put back the settings the other had set. While one is
    // open the command only brings it to the front.
    if (m_pSettingsDlg) {
        ::SetForegroundWindow(m_pSettingsDlg->GetSafeHwnd());
        return;
    }
    CSettingsDlg dlg;
    dlg.m_strSuffixText = m_strSuffix;
    // The last backslash as a character: in a double-byte code page a trail
    // byte 0x5C belongs to its character and is not a backslash.
    const int nLastBackslash = m_strSaveFolder.ReverseFind('\\');
    dlg.m_strFolderText = nLastBackslash < 0 ? CString() : m_strSaveFolder.Left(nLastBackslash);
    m_pSettingsDlg = &dlg;
    const INT_PTR nResult = dlg.DoModal();
    m_pSettingsDlg = nullptr;
    if (nResult != IDOK)
        return;
    m_strSuffix = dlg.m_strSuffixText;
    m_strSaveFolder = dlg.m_strFolderText + "\\";
}
