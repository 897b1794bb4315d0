// The settings key of this test program (TestSettingsKey) as a test sets
// it up: made with the values the test needs, read back, and removed with
// everything in it when the object goes, with its parent "Salvadoc tests"
// once no test program has a key there any more (and the maker's key when
// a test made it). Only this key is ever touched, never a user's settings.
#pragma once

#include <windows.h>

#include <string>

class TestSettingsRegistry {
public:
    TestSettingsRegistry() = default;
    ~TestSettingsRegistry() { Remove(); }
    TestSettingsRegistry(const TestSettingsRegistry&) = delete;
    TestSettingsRegistry& operator=(const TestSettingsRegistry&) = delete;

    // Makes the key, without values, unless it exists.
    void Create();
    // Stores a value (making the key first): text as REG_SZ with its NUL
    // counted, or these exact bytes as this type.
    void SetText(const char* pszValue, const std::string& strText);
    void SetBytes(const char* pszValue, DWORD dwType, const std::string& bytes);

    struct Value {
        bool bFound = false;
        DWORD dwType = REG_NONE;
        std::string bytes;   // as stored, a NUL included
    };
    // A value as the registry holds it now.
    static Value Read(const char* pszValue);
    static bool KeyExists();
    // The key and its values gone, and the parents as above.
    static void Remove();
};
