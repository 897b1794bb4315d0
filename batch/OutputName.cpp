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
    // A name without a dot keeps its whole self: the Windows program's
    // rule would leave the suffix alone, and two such inputs would get one
    // output name.
    if (dot < 0)
        return name + suffix + ".doc";
    // A name that ends in its dot has no extension to keep (and Windows
    // drops a trailing dot from a file name).
    if (dot == name.GetLength() - 1)
        return MakeOutputName(name, suffix);
    return name.Left(dot) + suffix + name.Mid(dot);
}
