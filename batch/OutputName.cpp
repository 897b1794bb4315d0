#include "OutputName.h"

CString MakeOutputName(const CString& name, const CString& suffix)
{
    int dot = name.ReverseFind('.');
    CString base = dot < 0 ? CString() : name.Left(dot);
    return base + suffix + ".doc";
}

CString MakeOutputNameKeepingExtension(const CString& name, const CString& suffix)
{
    int dot = name.ReverseFind('.');
    // A name that ends in its dot has no extension to keep (and Windows
    // drops a trailing dot from a file name).
    if (dot < 0 || dot == name.GetLength() - 1)
        return MakeOutputName(name, suffix);
    return name.Left(dot) + suffix + name.Mid(dot);
}
