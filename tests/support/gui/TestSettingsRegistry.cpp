// The test settings key of TestSettingsRegistry.h.
#include "TestSettingsRegistry.h"

#include "TestApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const char kParentKey[] = "Software\\Kelvaro\\Salvadoc tests";
const char kMakerKey[] = "Software\\Kelvaro";
// The maker's key did not exist before a test made the settings key.
bool g_bMadeMakerKey = false;

bool Exists(const char* pszKey)
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(hKey);
    return true;
}

// Deletes a key that has neither subkeys nor values.
void DeleteIfEmpty(const char* pszKey)
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return;
    DWORD nSubKeys = 0, nValues = 0;
    const bool bEmpty = ::RegQueryInfoKeyA(hKey, nullptr, nullptr, nullptr, &nSubKeys, nullptr, nullptr, &nValues,
                                           nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                        nSubKeys == 0 && nValues == 0;
    ::RegCloseKey(hKey);
    if (bEmpty)
        ::RegDeleteKeyA(HKEY_CURRENT_USER, pszKey);
}

}  // namespace

void TestSettingsRegistry::Create()
{
    if (!Exists(kMakerKey))
        g_bMadeMakerKey = true;
    HKEY hKey = nullptr;
    const LONG lResult = ::RegCreateKeyExA(HKEY_CURRENT_USER, TestSettingsKey(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &hKey, nullptr);
    if (lResult != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot make HKCU\\" << TestSettingsKey() << ": error " << lResult;
        return;
    }
    ::RegCloseKey(hKey);
}

void TestSettingsRegistry::SetText(const char* pszValue, const std::string& strText)
{
    SetBytes(pszValue, REG_SZ, std::string(strText.c_str(), strText.size() + 1));
}

void TestSettingsRegistry::SetBytes(const char* pszValue, DWORD dwType, const std::string& bytes)
{
    Create();
    // The system counts a NUL right after the bytes of a text value as
    // its terminator that the caller forgot; a byte other than NUL there
    // keeps a text without its NUL as given.
    const std::string buffer = bytes + '\x01';
    HKEY hKey = nullptr;
    LONG lResult = ::RegOpenKeyExA(HKEY_CURRENT_USER, TestSettingsKey(), 0, KEY_SET_VALUE, &hKey);
    if (lResult == ERROR_SUCCESS) {
        lResult = ::RegSetValueExA(hKey, pszValue, 0, dwType, (const BYTE*)buffer.data(), (DWORD)bytes.size());
        ::RegCloseKey(hKey);
    }
    if (lResult != ERROR_SUCCESS)
        ADD_FAILURE() << "cannot store " << pszValue << ": error " << lResult;
}

TestSettingsRegistry::Value TestSettingsRegistry::Read(const char* pszValue)
{
    Value value;
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, TestSettingsKey(), 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS)
        return value;
    DWORD cbData = 0;
    if (::RegQueryValueExA(hKey, pszValue, nullptr, &value.dwType, nullptr, &cbData) == ERROR_SUCCESS) {
        std::vector<char> buffer(cbData + 1);
        if (::RegQueryValueExA(hKey, pszValue, nullptr, &value.dwType, (BYTE*)buffer.data(), &cbData) ==
            ERROR_SUCCESS) {
            value.bFound = true;
            value.bytes.assign(buffer.data(), cbData);
        }
    }
    ::RegCloseKey(hKey);
    return value;
}

bool TestSettingsRegistry::KeyExists()
{
    return Exists(TestSettingsKey());
}

void TestSettingsRegistry::Remove()
{
    // The key holds values only, so deleting it takes them along.
    ::RegDeleteKeyA(HKEY_CURRENT_USER, TestSettingsKey());
    DeleteIfEmpty(kParentKey);
    if (g_bMadeMakerKey)
        DeleteIfEmpty(kMakerKey);
}
