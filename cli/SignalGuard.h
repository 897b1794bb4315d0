// What the tool leaves behind when a signal ends it: nothing. While a copy
// is in the temporary folder, or a file is being written beside an output,
// the signals that end a process and can be caught remove it first, then
// end the process as the signal would have. POSIX only; on Windows these
// do nothing.
#pragma once

#include "Strings.h"

#ifndef _WIN32

// Installs the handlers, once, before any file is written. A signal the
// caller ignores (SIGINT in a background job) stays ignored. SIGXFSZ is
// ignored, so that a write past the file-size limit fails with "File too
// large" and is reported like any failed write.
void PrepareSignals();

// Arms the guard with the temporary folder and the one file inside it;
// empty paths disarm it.
void GuardTempFolder(const CString& folder, const CString& file);

// The same for a file being written beside an output (the move across
// file systems); an empty path disarms it.
void GuardPartFile(const CString& path);

#else

inline void PrepareSignals() {}
inline void GuardTempFolder(const CString&, const CString&) {}
inline void GuardPartFile(const CString&) {}

#endif
