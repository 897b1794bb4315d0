// The header repair with every scan run as its own pass over the file, one
// 512-byte read at a time: the literal reading of the repair, which the
// one-pass repair must match byte for byte. Used as the oracle by the
// engine's tests and measured beside the one-pass repair by salvadoc-bench.
#pragma once

class CFile;

void RepairCompoundHeaderLiterally(CFile& file);
