#include "DamagedDocuments.h"

std::string FixturePath(const char* name)
{
    std::string p = SALVADOC_FIXTURES_DIR "/";
    p += name;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p[0] == '\\' ? "Z:" + p : p;
}

Bytes DamagedLetter()
{
    Bytes b = ReadAll(FixturePath("letter.doc"));
    for (int i = 0; i < 8; i++)
        b[i] = 0;
    for (int i = 0x30; i < 0x34; i++)
        b[i] = (char)0xFF;
    return b;
}
