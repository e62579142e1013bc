// The list keeper: loaded from a shell, it holds the shared lists so that an alias defined
// in one shell is still there for a shell started after every other one has ended; told
// to unload, it lets go and the lists vanish with the last shell. These tests own the
// shared lists, so they run alone; each one leaves no keeper behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "keeper/keeper_names.h"
#include "shell/vars/list_names.h"
#include "support/run_kiv.h"

namespace {

const std::string Banner = "ANKREN 2.51 for Windows NT.\nKeeps the kiv shells' shared lists while no shell runs.\r\n";

std::string Keeper() {
    std::string path(1, '"');
    path.append(BinDir()).append("ankren.exe\"");
    return path;
}

RunResult RunKeeper(const std::string& args) { return RunProgram(Keeper() + " " + args); }

bool EventExists(const char* name) {
    HANDLE h = OpenEventA(SYNCHRONIZE, FALSE, name);
    if (h == nullptr) return false;
    CloseHandle(h);
    return true;
}

bool MappingExists(const char* name) {
    HANDLE h = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (h == nullptr) return false;
    CloseHandle(h);
    return true;
}

bool AnyListExists() {
    return MappingExists(AliasMappingName) || MappingExists(HistoryMappingName) || MappingExists(DirHistoryMappingName);
}

// The resident copy ends a moment after it is told to: wait until `done` holds.
template <typename Condition>
bool WaitUntil(Condition done, int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (done()) return true;
        Sleep(50);
    }
    return done();
}

class KeeperTest : public ::testing::Test {
  protected:
    // A keeper left by an earlier, broken run would change every answer here.
    void SetUp() override { Unload(); }
    void TearDown() override { Unload(); }

    static void Unload() {
        if (EventExists(SentinelEventName)) RunKeeper("/U");
        EXPECT_TRUE(WaitUntil([] { return !EventExists(SentinelEventName); })) << "a keeper outlived its unload";
    }
};

TEST_F(KeeperTest, AnswersWhenNothingIsLoadedAndNoShellRuns) {
    ASSERT_FALSE(AnyListExists()) << "a shell is still running; these tests must run alone";
    struct Case {
        const char* args;
        const char* message;
        int exitCode;
    } cases[] = {
        {"/U", "not loaded\r\n", 0},
        {"/u", "not loaded\r\n", 0},
        {"", "- no shared lists found\r\n", 16},
        {"/X /U", "- no shared lists found\r\n", 16}, // only the first argument counts
        {"/Ux", "- no shared lists found\r\n", 16},
    };
    for (const Case& c : cases) {
        const RunResult r = RunKeeper(c.args);
        EXPECT_EQ(r.out, Banner + "ANKREN " + c.message) << c.args;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    }
    EXPECT_FALSE(EventExists(SentinelEventName));
    EXPECT_FALSE(EventExists(LaunchEventName));
}

TEST_F(KeeperTest, ShellWithPrivateListsLeavesNothingToHold) {
    const RunResult r = RunKiv("/L /C " + Keeper());
    EXPECT_EQ(r.out, Banner + "ANKREN - no shared lists found\r\n") << r.err;
    EXPECT_FALSE(EventExists(SentinelEventName));
}

TEST_F(KeeperTest, ListsOutliveTheirShellsUntilUnloaded) {
    const std::string alias = "kivkeep" + std::to_string(GetCurrentProcessId());

    // Loaded from a running shell, which then ends.
    const RunResult load = RunKiv("/C " + Keeper());
    ASSERT_EQ(load.out, Banner + "ANKREN loaded\r\n") << load.err;
    EXPECT_TRUE(EventExists(SentinelEventName));
    EXPECT_FALSE(EventExists(LaunchEventName)); // the hand-over is over
    EXPECT_TRUE(AnyListExists());

    // A second start finds it loaded and starts nothing.
    const RunResult again = RunKeeper("");
    EXPECT_EQ(again.out, Banner + "ANKREN already loaded\r\n");
    EXPECT_EQ(again.exitCode, 255);

    // One shell defines an alias and ends; the next, started when none runs, sees it.
    const RunResult define = RunKiv("/C alias " + alias + "=kept by the keeper");
    EXPECT_EQ(define.err, "");
    const RunResult seen = RunKiv("/C alias " + alias);
    EXPECT_EQ(seen.out, "kept by the keeper\r\n") << seen.err;
    RunKiv("/C unalias " + alias);

    // Unloaded (in lower case), the keeper ends, and with no shell left the lists go too.
    const RunResult unload = RunKeeper("/u");
    EXPECT_EQ(unload.out, Banner + "ANKREN unloaded\r\n");
    EXPECT_EQ(unload.exitCode, 0);
    EXPECT_TRUE(WaitUntil([] { return !EventExists(SentinelEventName); }));
    EXPECT_TRUE(WaitUntil([] { return !AnyListExists(); }));
    const RunResult fresh = RunKiv("/C alias " + alias);
    EXPECT_NE(fresh.err.find("Not an alias"), std::string::npos) << fresh.out << fresh.err;

    const RunResult none = RunKeeper("/U");
    EXPECT_EQ(none.out, Banner + "ANKREN not loaded\r\n");
    EXPECT_EQ(none.exitCode, 0);
}

} // namespace
