// Command resolution in-process: the PATH search with the executable extensions and the
// environment's extension entries, associations, CMDLINE, UNKNOWN_CMD and its loop guard,
// and how .cmd files are told apart (REXX, EXTPROC, batch).
#include "shell/core/resolve.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "shell/batch/batch_state.h"
#include "shell/config/config.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/programs.h"
#include "shell/core/rexx_binding.h"
#include "shell/core/shell_state.h"
#include "shell/vars/lists.h"
#include "std_capture.h"

namespace {

std::string Upper(std::string s) {
    // toupper is undefined for negative values other than EOF, so the character passes through
    // unsigned char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// What a recording hook saw.
std::vector<std::string> Seen;
// Holds the mode of the latest recorded batch start. SetUp clears Seen but not this, so it means
// something only after RecordBatch has run in the same test.
int SeenCallMode = 0;

// Stands in for the batch launcher and joins its arguments with '|', so "foo a  b" is recorded as
// PATH|a|b. The result 42 differs from the 7 of RecordExternal and from the error code 2, so a
// test can tell which way a command went.
int RecordBatch(int argc, char** argv) {
    std::string s;
    for (int i = 0; i < argc; ++i) s += std::string(i ? "|" : "") + argv[i];
    Seen.push_back(s);
    SeenCallMode = Batch.callMode;
    return 42;
}

// Records the whole command line and starts nothing, which also ends the chain when a command
// leads to another one.
int RecordExternal(char* cmd, const char*) {
    Seen.push_back(cmd);
    return 7;
}

// A scratch tree (ROOT\BIN, ROOT\UTIL, ROOT\CUR) with CUR as the current directory, a PATH
// of the test's choosing, standard error collected, and an alias list of its own.
class ResolveTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadDefaults(Config);
        Shell.OsVersionNumber = 601;
        Batch = BatchState{};
        Batch.current = -1;
        Seen.clear();
        savedHooks_ = ExecHooks;
        savedAliases_ = Lists.AliasList;
        // The zeroed block makes the alias list start out empty, so aliases from outside cannot
        // change how a name resolves.
        std::memset(aliasBlock_, 0, sizeof aliasBlock_);
        Lists.AliasList = VarList{aliasBlock_, sizeof aliasBlock_, sizeof aliasBlock_, ListAlias, nullptr};
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        static std::atomic<int> counter{0};
        root_ = std::string(temp) + "kivres-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
        // CreateDirectoryA makes only the last part of a path, so parents come before children and
        // the empty string makes the root first.
        for (const char* d : {"", "\\BIN", "\\UTIL", "\\CUR", "\\CUR\\SUB", "\\CUR\\SUB\\DEEP"}) {
            CreateDirectoryA((root_ + d).c_str(), nullptr);
        }
        GetCurrentDirectoryA(MAX_PATH, savedDir_);
        SetCurrentDirectoryA((root_ + "\\CUR").c_str());
        char path[8192];
        const DWORD n = GetEnvironmentVariableA("PATH", path, sizeof path);
        // The call returns 0 for an unset variable and the size needed when the buffer is too
        // small, so the value counts as saved only if it came back whole.
        hadPath_ = n > 0 && n < sizeof path;
        if (hadPath_) savedPath_ = path;
        savedErr_ = GetStdHandle(STD_ERROR_HANDLE);
        err_ = CreateFileA(errFile_.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                           0, nullptr);
        SetStdHandle(STD_ERROR_HANDLE, err_);
        StartBatchHook = RecordBatch;
    }
    void TearDown() override {
        StartBatchHook = nullptr;
        SetStdHandle(STD_ERROR_HANDLE, savedErr_);
        CloseHandle(err_);
        ExecHooks = savedHooks_;
        // The shell's list points into this fixture's own block, so it must be put back before the
        // fixture is destroyed.
        Lists.AliasList = savedAliases_;
        SetEnvironmentVariableA("PATH", hadPath_ ? savedPath_.c_str() : nullptr);
        for (const char* v : {".txt", ".tx?", ".t[a]x", "CMDLINE"}) SetEnvironmentVariableA(v, nullptr);
        // The variables above were changed through the Windows call. The refresh follows them, as
        // it does in SetPath and SetEnv, to bring the shell's view up to date.
        RefreshEnvironment();
        // CUR cannot be removed while it is the current directory.
        SetCurrentDirectoryA(savedDir_);
        RemoveTree(root_);
        LoadDefaults(Config);
        Batch = BatchState{};
        Batch.current = -1;
    }

    static void RemoveTree(const std::string& dir) {
        WIN32_FIND_DATAA f;
        HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &f);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = f.cFileName;
                // Following these two entries would recurse into the same directory without end,
                // or climb out of the scratch tree.
                if (name == "." || name == "..") continue;
                if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(dir + "\\" + name);
                } else {
                    DeleteFileA((dir + "\\" + name).c_str());
                }
            } while (FindNextFileA(h, &f));
            // An open search keeps its directory in use, so it is closed before the directory is
            // removed.
            FindClose(h);
        }
        RemoveDirectoryA(dir.c_str());
    }

    void Make(const std::string& relative, const std::string& contents = "") const {
        HANDLE h = CreateFileA((root_ + "\\" + relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n = 0;
        WriteFile(h, contents.data(), static_cast<DWORD>(contents.size()), &n, nullptr);
        CloseHandle(h);
    }
    // An empty value removes PATH altogether, so that only the current directory is left to
    // search.
    void SetPath(const std::string& value) const {
        SetEnvironmentVariableA("PATH", value.empty() ? nullptr : value.c_str());
        RefreshEnvironment();
    }
    static void SetEnv(const char* name, const char* value) {
        SetEnvironmentVariableA(name, value);
        RefreshEnvironment();
    }
    // The search result with the root replaced by "ROOT", in upper case; "" when not found.
    std::string Find(const char* name) const {
        const char* found = SearchExecutable(name);
        if (found == nullptr) return "";
        std::string s = Upper(found);
        const std::string root = Upper(root_);
        // Both sides are in upper case because the temporary path may be in mixed case. A result
        // without the root stays as it is, so a bare "TOOL.EXE" means the current directory and
        // "ROOT\BIN\TOOL.EXE" a PATH entry.
        if (s.compare(0, root.size(), root) == 0) s = "ROOT" + s.substr(root.size());
        return s;
    }
    std::string ErrText() const { return errFile_.Read(); }
    int Run(const char* text) {
        std::strcpy(Shell.LineBuffer, text);
        char word[MaxPath];
        // The word ends at the first blank only, so "foo=bar" reaches RunExternal in one piece and
        // has to be cut there.
        size_t n = std::strcspn(text, " ");
        std::memcpy(word, text, n);
        word[n] = '\0';
        return RunExternal(Shell.LineBuffer, word);
    }
    void AddAlias(const char* text) {
        char entry[256];
        // SetVar is given a writable copy, since the text may be a literal.
        std::strcpy(entry, text);
        ASSERT_EQ(SetVar(entry, Lists.AliasList), 0);
    }

    std::string root_;
    char savedDir_[MAX_PATH] = {};
    bool hadPath_ = false;
    std::string savedPath_;
    ExecutorHooks savedHooks_{};
    VarList savedAliases_{};
    char aliasBlock_[1024];
    TempFile errFile_;
    HANDLE err_ = nullptr, savedErr_ = nullptr;
};

TEST_F(ResolveTest, ExtensionsInListOrder) {
    SetPath("");
    // The files appear in reverse order of rank, so each new one must displace the one found
    // before: .BAT, then .EXE, then .COM.
    Make("CUR\\FOO.BAT");
    EXPECT_EQ(Find("foo"), "FOO.BAT");
    Make("CUR\\FOO.EXE");
    EXPECT_EQ(Find("foo"), "FOO.EXE");
    Make("CUR\\FOO.COM");
    EXPECT_EQ(Find("foo"), "FOO.COM");
    EXPECT_EQ(Find("foo.bat"), "FOO.BAT");
    EXPECT_EQ(Find("\"foo\""), "FOO.COM");
    EXPECT_EQ(Find("bar"), "");
    Make("CUR\\DATA.XYZ");
    EXPECT_EQ(Find("data"), ""); // a file exists, but with no extension the shell runs
}

TEST_F(ResolveTest, PathOrderAndTheDotEntry) {
    const std::string bin = root_ + "\\BIN", util = root_ + "\\UTIL";
    Make("BIN\\TOOL.EXE");
    Make("CUR\\TOOL.EXE");
    Make("UTIL\\TOOL.EXE");
    Make("CUR\\HERE.EXE");
    Make("UTIL\\HERE.EXE");
    Make("UTIL\\ONLY.BTM");

    SetPath(bin + ";.;" + util);
    EXPECT_EQ(Find("tool"), "ROOT\\BIN\\TOOL.EXE");
    // A match through the "." entry keeps that entry as its prefix, and it comes before UTIL
    // because of its place in the list.
    EXPECT_EQ(Find("here"), ".\\HERE.EXE");
    EXPECT_EQ(Find("only"), "ROOT\\UTIL\\ONLY.BTM");

    // Without a "." entry the current directory comes first.
    SetPath(bin + ";" + util);
    EXPECT_EQ(Find("tool"), "TOOL.EXE");
    EXPECT_EQ(Find("only"), "ROOT\\UTIL\\ONLY.BTM");
    // Empty entries are skipped, and a comma separates entries as a semicolon does: without that,
    // UTIL and BIN would run together into one name that does not exist.
    SetPath(";;" + util + ",," + bin);
    EXPECT_EQ(Find("only"), "ROOT\\UTIL\\ONLY.BTM");
    // ".;" at the start is no entry after a ';': the current directory is searched first.
    SetPath(util + ";.x;" + bin);
    // HERE.EXE is also in UTIL, the first PATH entry. The bare name shows that ".x" does not count
    // as a "." entry, so the current directory still came first.
    EXPECT_EQ(Find("here"), "HERE.EXE");
}

TEST_F(ResolveTest, NamesWithADirectoryAreNotSearchedAlongPath) {
    Make("BIN\\TOOL.EXE");
    Make("CUR\\SUB\\INNER.EXE");
    SetPath(root_ + "\\BIN");
    EXPECT_EQ(Find("sub\\inner"), "SUB\\INNER.EXE");
    // TOOL.EXE lies in a PATH directory, but a name that carries its own directory is looked up
    // there and nowhere else.
    EXPECT_EQ(Find("sub\\tool"), "");
    EXPECT_EQ(Find("..\\BIN\\tool"), "..\\BIN\\TOOL.EXE");
    // A run of three dots climbs two levels.
    SetCurrentDirectoryA((root_ + "\\CUR\\SUB\\DEEP").c_str());
    Make("CUR\\UP.EXE");
    // From CUR\SUB\DEEP, two levels up is CUR. Other relative names come back as they were
    // written, whereas this one comes back as a full path.
    EXPECT_EQ(Find("...\\up"), "ROOT\\CUR\\UP.EXE");
}

TEST_F(ResolveTest, LongNamesMayHoldADotThatIsNoExtension) {
    SetPath("");
    Make("CUR\\MY.PROG.EXE");
    // ".prog" is not an extension the shell runs, so the extensions are tried after the whole
    // name. Once a file of exactly that name exists, it wins over MY.PROG.EXE.
    EXPECT_EQ(Find("my.prog"), "MY.PROG.EXE");
    Make("CUR\\MY.PROG");
    EXPECT_EQ(Find("my.prog"), "MY.PROG");
}

TEST_F(ResolveTest, EnvironmentExtensionEntries) {
    SetPath("");
    Make("CUR\\README.TXT");
    EXPECT_EQ(Find("readme"), "");
    SetEnv(".tx?", "viewer");
    EXPECT_EQ(Find("readme"), "README.TXT");
    Make("CUR\\README.EXE");
    // The built-in extensions rank before those the environment adds.
    EXPECT_EQ(Find("readme"), "README.EXE");
}

TEST_F(ResolveTest, AssociationPatterns) {
    SetEnv(".txt", "viewer");
    SetEnv(".t[a]x", "taxes");
    EXPECT_STREQ(FindAssociation("C:\\X\\README.TXT"), "viewer");
    EXPECT_STREQ(FindAssociation("C:\\X\\A.TAX"), "taxes");
    // A name without an association gives an empty string, not null.
    EXPECT_STREQ(FindAssociation("C:\\X\\A.DOC"), "");
    // The dot belongs to the directory, so the file itself has no extension.
    EXPECT_STREQ(FindAssociation("C:\\X.TXT\\NOEXT"), "");
}

TEST_F(ResolveTest, BatchFilesGoToTheLauncherWithFullUpperCasePath) {
    SetPath("");
    Make("CUR\\FOO.BAT");
    EXPECT_EQ(Run("foo a  b"), 42);
    ASSERT_EQ(Seen.size(), 1u);
    // The launcher gets the full path first and then the arguments split at blanks, with the
    // double blank leaving no empty argument.
    EXPECT_EQ(Seen[0], Upper(root_) + "\\CUR\\FOO.BAT|a|b");
    EXPECT_STREQ(Resolve.commandWord, "FOO");
    EXPECT_EQ(Resolve.externalCommand, nullptr);

    // With no launcher set, the file is still found, but running it fails with 2 and names the
    // file.
    StartBatchHook = nullptr;
    EXPECT_EQ(Run("foo"), 2);
    EXPECT_NE(ErrText().find("FOO.BAT"), std::string::npos) << ErrText();
}

TEST_F(ResolveTest, CommandLineVariable) {
    SetPath("");
    Make("CUR\\FOO.BTM");
    // NoAtMark decides whether CMDLINE is set: while true it receives the whole line as typed, and
    // while false a run removes the variable rather than leave the old line in it.
    Exec.NoAtMark = true;
    Run("foo a b");
    EXPECT_STREQ(GetEnvVar("CMDLINE"), "foo a b");
    Exec.NoAtMark = false;
    Run("foo c");
    EXPECT_EQ(GetEnvVar("CMDLINE"), nullptr);
    Exec.NoAtMark = true;
    // Nothing found: CMDLINE stays as it was.
    Run("foo x");
    Run("nothing here");
    EXPECT_STREQ(GetEnvVar("CMDLINE"), "foo x");
}

TEST_F(ResolveTest, NameStopsAtBackQuoteOrEquals) {
    SetPath("");
    Make("CUR\\FOO.BAT");
    EXPECT_EQ(Run("foo=bar"), 42);
    EXPECT_STREQ(Resolve.commandWord, "FOO");
    EXPECT_EQ(Run("foo`x`"), 42);
}

TEST_F(ResolveTest, AssociationRunsTheProgramWithThePathAndArguments) {
    SetPath("");
    Make("CUR\\README.TXT");
    SetEnv(".txt", "viewer -v");
    ExecHooks.runExternal = RecordExternal;
    EXPECT_EQ(Run("readme a b"), 7);
    ASSERT_EQ(Seen.size(), 1u);
    // The new line is the association text, the full path of the file and then the original
    // arguments, in that order.
    EXPECT_EQ(Seen[0], "viewer -v " + Upper(root_) + "\\CUR\\README.TXT a b");

    // 1000 characters plus the path no longer fit, and the command must be refused rather than run
    // with a shortened line.
    SetEnv(".txt", std::string(1000, 'v').c_str());
    EXPECT_EQ(Run("readme"), 2);
    EXPECT_NE(ErrText().find("Command line too long"), std::string::npos);
}

TEST_F(ResolveTest, AssociationThatComesBackToItselfStops) {
    SetPath("");
    Make("CUR\\LOOP.TXT");
    // The association names the very word that led to it, so each round finds LOOP.TXT again. The
    // chain has to end in an error, not in endless recursion.
    SetEnv(".txt", "loop");
    EXPECT_EQ(Run("loop"), 2);
    EXPECT_NE(ErrText().find("stack overflow"), std::string::npos) << ErrText();
}

TEST_F(ResolveTest, UnknownCommands) {
    SetPath("");
    // With this file present "*.exe" has something to match, so its refusal is due to the wildcard
    // itself.
    Make("CUR\\X.EXE");
    EXPECT_EQ(Run("zzz a"), 2);
    EXPECT_NE(ErrText().find("Unknown command \"ZZZ\""), std::string::npos) << ErrText();
    // Wildcards never name a command, even when a file matches.
    EXPECT_EQ(Run("*.exe"), 2);
    EXPECT_NE(ErrText().find("Unknown command \"*.EXE\""), std::string::npos) << ErrText();
    EXPECT_EQ(Run("x?"), 2);
}

TEST_F(ResolveTest, UnknownCmdAliasGetsTheCommand) {
    SetPath("");
    AddAlias("UNKNOWN_CMD=handler");
    ExecHooks.runExternal = RecordExternal;
    EXPECT_EQ(Run("zzz a b"), 7);
    ASSERT_EQ(Seen.size(), 1u);
    // Alias expansion happens in the executor; the line it is given starts with the name.
    EXPECT_EQ(Seen[0], "UNKNOWN_CMD zzz a b");
    // The nesting count must return to zero on success and on failure alike, or later unknown
    // commands would start nearer to the loop limit.
    EXPECT_EQ(Resolve.unknownNesting, 0);

    // The command has 1014 characters, and "UNKNOWN_CMD " in front adds 12 more, 1026 in all.
    const std::string longCommand = "zzz " + std::string(1010, 'a');
    EXPECT_EQ(Run(longCommand.c_str()), 2);
    EXPECT_NE(ErrText().find("Command line too long"), std::string::npos);
    EXPECT_EQ(Resolve.unknownNesting, 0);
}

int Rounds = 0;
// Counts a round and passes the command on to the real RunExternal, so that the loop can continue.
int CountingExternal(char* cmd, const char* word) {
    ++Rounds;
    return RunExternal(cmd, word);
}

TEST_F(ResolveTest, UnknownCmdLoopStopsAfterTenRounds) {
    SetPath("");
    AddAlias("UNKNOWN_CMD=zzz");
    Rounds = 0;
    ExecHooks.runExternal = CountingExternal;
    EXPECT_EQ(Run("zzz"), 2);
    // Run calls RunExternal directly, so the first pass is not counted: these ten are the calls
    // that came back through the hook.
    EXPECT_EQ(Rounds, 10);
    EXPECT_NE(ErrText().find("UNKNOWN_CMD loop"), std::string::npos) << ErrText();
    EXPECT_EQ(Resolve.unknownNesting, 0);
}

TEST_F(ResolveTest, CmdFilesByTheirFirstLine) {
    SetPath("");
    Make("CUR\\TOOL.CMD", "EXTPROC proc.exe -x\r\necho not read\r\n");
    Make("CUR\\SCRIPT.CMD", "/* a REXX program */\r\nsay 'hi'\r\n");
    Make("CUR\\PLAIN.CMD", "echo plain\r\n");
    Make("CUR\\EMPTY.CMD", "");
    Make("CUR\\BARE.CMD", "extproc\r\n");
    ExecHooks.runExternal = RecordExternal;

    EXPECT_EQ(Run("tool a b"), 7);
    ASSERT_EQ(Seen.size(), 1u);
    // The rest of the EXTPROC line is kept, options included, followed by the command word in
    // upper case and the arguments.
    EXPECT_EQ(Seen[0], "proc.exe -x TOOL a b");

    Seen.clear();
    // The mode is cleared before each group, so the value recorded comes from that run alone.
    Batch.callMode = 0;
    EXPECT_EQ(Run("script `one two` three"), 42);
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(SeenCallMode, 0x200);
    // The REXX program gets its arguments as one string with the back quotes removed.
    EXPECT_STREQ(RexxIface.argument, "one two three");

    Seen.clear();
    Batch.callMode = 0;
    EXPECT_EQ(Run("plain x"), 42);
    // An empty file has no first line to examine and runs as an ordinary batch file, with the mode
    // left at 0.
    EXPECT_EQ(Run("empty"), 42);
    EXPECT_EQ(SeenCallMode, 0);
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0], Upper(root_) + "\\CUR\\PLAIN.CMD|x");

    // The keyword is recognised in lower case too, but with no program after it there is nothing
    // to run.
    EXPECT_EQ(Run("bare"), 2);
    EXPECT_NE(ErrText().find("Syntax error"), std::string::npos);
}

TEST_F(ResolveTest, ExtprocNamingItselfStops) {
    SetPath("");
    // The file names itself as its processor, so each round finds SELF.CMD again, as with the
    // association above.
    Make("CUR\\SELF.CMD", "EXTPROC self\r\n");
    EXPECT_EQ(Run("self"), 2);
    EXPECT_NE(ErrText().find("stack overflow"), std::string::npos) << ErrText();
}

} // namespace
