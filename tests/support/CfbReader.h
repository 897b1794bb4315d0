// A minimal reader of version-3 compound files for the tests: it trusts
// nothing but the header, follows the FAT from the header's DIFAT (and the
// DIFAT sectors), walks the directory tree from the root and reads every
// stream back. Any inconsistency is an error, never a crash.
#pragma once

#include <map>
#include <string>
#include <vector>

struct CfbReadResult {
    bool bOk = false;
    std::string strError;
    std::map<std::string, std::vector<unsigned char>> streams;   // by name
};

CfbReadResult ReadCompoundFile(const std::vector<unsigned char>& bytes);
