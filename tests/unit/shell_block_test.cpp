/*
 * Attaches to a shell block by name prefix and checks which settings the shell ends up with. The
 * first attach under a prefix gives number 0 and default settings with the boot drive passed in.
 * SaveShellBlock then publishes the global Config, and a later attach under the same prefix takes
 * the next number and loads what was published over the current Config.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "shell/config/config.h"
#include "shell/core/shell_block.h"

namespace {

TEST(ShellBlockTest, LaterShellTakesNextNumberAndInheritsPublishedConfig) {
    char prefix[64];
    // The process id keeps test runs going on at the same time from meeting in one block.
    std::snprintf(prefix, sizeof prefix, "KIVTEST_SHELL.%lu.", GetCurrentProcessId());

    ASSERT_TRUE(AttachShellBlock('C', prefix));
    EXPECT_EQ(Config.ShellNumber, 0u);
    EXPECT_EQ(Config.BootDrive, 'C');
    EXPECT_EQ(Config.SwitchChar, '/');
    // Publish a changed configuration with a string value and a key map entry.
    Config.BeepFreq = 1234;
    Config.SwitchChar = '-';
    std::memcpy(Config.stringArea, "C:\\START", 9);
    // Eight characters and the NUL.
    Config.stringAreaUsed = 9;
    // An offset into stringArea, not a pointer, so it still holds after the area is copied to
    // other storage.
    Config.KivStartPath = 0;
    Config.keyMapCount = 1;
    Config.keyMap->keys[0] = 9;
    Config.keyMap->codes[0] = 0x543;
    SaveShellBlock();

    // A second attach in this process plays the later shell.
    LoadDefaults(Config);
    ASSERT_TRUE(AttachShellBlock('D', prefix));
    EXPECT_EQ(Config.ShellNumber, 1u);
    EXPECT_EQ(Config.BeepFreq, 1234u);
    EXPECT_EQ(Config.SwitchChar, '-');
    EXPECT_EQ(Config.BootDrive, 'C'); // inherited, not the new candidate
    EXPECT_STREQ(ConfigString(Config.KivStartPath), "C:\\START");
    EXPECT_EQ(Config.stringArea, ConfigStringStorage()); // rewired to this shell's storage
    ASSERT_EQ(Config.keyMapCount, 1u);
    EXPECT_EQ(Config.keyMap->codes[0], 0x543u);
    EXPECT_EQ(Config.recordMark, ConfigRecordMark);
}

TEST(ShellBlockTest, FirstShellStartsFromDefaults) {
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "KIVTEST_FRESH.%lu.", GetCurrentProcessId());
    // A leftover value that the attach has to overwrite.
    Config.BeepFreq = 999;
    ASSERT_TRUE(AttachShellBlock('E', prefix));
    EXPECT_EQ(Config.ShellNumber, 0u);
    EXPECT_EQ(Config.BootDrive, 'E');
    EXPECT_NE(Config.BeepFreq, 999u);
    EXPECT_EQ(Config.CommandSep, '&');
    EXPECT_EQ(Config.recordMark, ConfigRecordMark);
}

} // namespace
