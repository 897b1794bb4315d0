// The running test's scratch folder of TestScratchFolder.h.
#include "TestScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The running test's name, usable in a file name (a parameterized test's
// has a slash).
std::string RunningTestName()
{
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// Makes the folder and gives its path.
std::string Made(const std::string& folder)
{
    MakeFolder(folder.substr(0, folder.size() - 1));
    return folder;
}

}  // namespace

CTestScratchFolder::CTestScratchFolder(const std::string& prefix)
    : CScratchFolder(prefix + RunningTestName()), m_tmp(Made(Path("tmp\\"))), m_tmpOverride(m_tmp)
{
}
