// The fuzz targets' checks. A broken promise prints what broke and aborts,
// so that libFuzzer keeps the input as a crash and the replay of a kept
// input fails its test.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
inline void FuzzRequire(bool bHolds, const char* pszFormat, ...)
{
    if (bHolds)
        return;
    va_list args;
    va_start(args, pszFormat);
    fputs("fuzz check failed: ", stderr);
    vfprintf(stderr, pszFormat, args);
    fputc('\n', stderr);
    va_end(args);
    abort();
}
