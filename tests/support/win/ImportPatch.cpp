// The import-table patch of ImportPatch.h.
#include "ImportPatch.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

// Serializes patching, so two threads cannot interleave the lookup in g_real with the writes to
// the table.
std::mutex g_mutex;
// The real addresses of the imports patched so far, by "dll!function".
std::map<std::string, void*> g_real;

}  // namespace

void* PatchImport(const char* pszDll, const char* pszFunction, void* pReplacement)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The program's own module, not a DLL, so only the executable's imports are patched.
    BYTE* pBase = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* pDos = reinterpret_cast<IMAGE_DOS_HEADER*>(pBase);
    auto* pNt = reinterpret_cast<IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return nullptr;
    const std::string strKey = std::string(pszDll) + "!" + pszFunction;
    void* pReal = nullptr;
    for (auto* pImport = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(pBase + dir.VirtualAddress);
         pImport->Name; pImport++) {
        // The DLL name is matched case-insensitively but the function name exactly; every
        // descriptor of that DLL and every matching entry in it is rewritten.
        if (_stricmp(reinterpret_cast<const char*>(pBase + pImport->Name), pszDll) != 0)
            continue;
        // Without OriginalFirstThunk the names cannot be read beside the addresses, so such a
        // descriptor is skipped.
        if (!pImport->OriginalFirstThunk)
            continue;
        auto* pName = reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pImport->OriginalFirstThunk);
        auto* pAddress = reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pImport->FirstThunk);
        for (; pName->u1.AddressOfData; pName++, pAddress++) {
            // An import by ordinal has no name to compare, so it is never patched.
            if (IMAGE_SNAP_BY_ORDINAL(pName->u1.Ordinal))
                continue;
            auto* pByName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(pBase + pName->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(pByName->Name), pszFunction) != 0)
                continue;
            auto it = g_real.find(strKey);
            // Only the first patch records an address; a later one finds the real function here,
            // not the earlier replacement.
            if (it == g_real.end())
                it = g_real.emplace(strKey, reinterpret_cast<void*>(pAddress->u1.Function)).first;
            pReal = it->second;
            DWORD dwOld = 0;
            // The entry is made writable just for this write, and its old protection is put back
            // afterwards.
            VirtualProtect(&pAddress->u1.Function, sizeof(pAddress->u1.Function), PAGE_READWRITE, &dwOld);
            pAddress->u1.Function = reinterpret_cast<DWORD_PTR>(pReplacement);
            VirtualProtect(&pAddress->u1.Function, sizeof(pAddress->u1.Function), dwOld, &dwOld);
        }
    }
    return pReal;
}
