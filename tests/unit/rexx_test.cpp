/*
 * Loads the REXX library from directories beside the test program by pointing the DLL search path
 * at them. The checks cover the entries held in Rexx and whether ".rex" stays among the executable
 * extensions. A failed load removes that extension for the rest of the process.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "shell/core/extensions.h"
#include "shell/core/rexx.h"

namespace {

std::string BinDirectory() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/") + 1);
}

bool RexxListed() {
    for (const char* ext : ExecutableExtensions()) {
        if (std::string(ext) == ".rex") return true;
    }
    return false;
}

// One test: dropping ".rex" cannot be undone within a process, so the order matters.
TEST(RexxTest, LibraryWithEveryEntryIsUsedAndOneMissingAnEntryIsDropped) {
    ASSERT_TRUE(SetDllDirectoryA((BinDirectory() + "rexx_full").c_str()));
    EXPECT_TRUE(LoadRexx());
    EXPECT_NE(Rexx.start, nullptr);
    EXPECT_NE(Rexx.registerExit, nullptr);
    EXPECT_TRUE(RexxListed());
    UnloadRexx();
    EXPECT_EQ(Rexx.module, nullptr);

    ASSERT_TRUE(SetDllDirectoryA((BinDirectory() + "rexx_partial").c_str()));
    EXPECT_FALSE(LoadRexx());
    EXPECT_EQ(Rexx.module, nullptr);
    EXPECT_FALSE(RexxListed());
    EXPECT_EQ(ExecutableExtensions().size(), 5u);

    SetDllDirectoryA(nullptr);
}

// Passes alone or after the test above, since its own failed load also leaves ".rex" off the list.
TEST(RexxTest, MissingLibraryIsNoError) {
    SetDllDirectoryA(nullptr);
    EXPECT_FALSE(LoadRexx());
    EXPECT_FALSE(RexxListed());
    EXPECT_STREQ(ExecutableExtensions().back(), ".cmd");
}

} // namespace
