// The Windows scalar types our classes use. On Windows they come from
// <windows.h>; the native build gets the same names from here.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cstdint>
typedef int BOOL;
typedef unsigned int UINT;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef const char* LPCTSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#endif

// Opaque position in a CStringList (and in the multi-file dialog's names).
struct __POSITION {};
typedef __POSITION* POSITION;
