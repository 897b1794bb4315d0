// Replaces a function that the test program imports from a DLL, by
// patching the program's import table. The product's code is linked into
// the test program and calls through that table, so a test can record
// what the product asks of the system (the shell, COM, its pauses) and
// still let the real function do the work.
#pragma once

// Points the import of pszFunction from pszDll at pReplacement and
// returns the address it replaced (the real function), or null when the
// program does not import it by name. Patching the same import again
// returns the first real address, so a replacement can always call on.
void* PatchImport(const char* pszDll, const char* pszFunction, void* pReplacement);

// The same for a replacement of the function's own type, which the real
// function is returned as.
template <class Fn>
Fn PatchImport(const char* pszDll, const char* pszFunction, Fn pfnReplacement)
{
    return reinterpret_cast<Fn>(PatchImport(pszDll, pszFunction, reinterpret_cast<void*>(pfnReplacement)));
}
