#include "OutputName.h"

CString MakeOutputName(const CString& name, const CString& suffix)
{
    int dot = name.ReverseFind('.');
    CString base = dot < 0 ? CString() : name.Left(dot);
    return base + suffix + ".doc";
}
