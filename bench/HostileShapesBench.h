// The benchmark's crafted-input part: the repair's time and memory on the
// files of HostileShapes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The repair of one file, in the child process: prints its seconds and
// outcome on one line.
int RunRepairChild(const char* pszPath);
// Every shape (or only the one named) at every size; 0 when all are
// within the goals.
int RunHostileBench(const char* pszSelf, const std::vector<uint32_t>& sizesMiB, const std::string& strOnly);
