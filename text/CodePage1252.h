// Windows code page 1252, in which Word keeps its 8-bit text.
#pragma once

// The Unicode character of an 8-bit character; the five bytes the code
// page leaves unassigned stand for themselves, as Word reads them.
char16_t UnicodeOf1252(unsigned char c);
