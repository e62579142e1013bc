// VOL, FREE, PATH, PROMPT, VERIFY, BREAK, MEMORY, VER, HELP and LOG through the running
// shell. Figures are checked against what the system tells this test process, so nothing
// depends on the machine; every log goes to a file in the test's own scratch directory.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/run_kiv.h"

namespace {

// Run a shell with private aliases in `dir` on `lines` (each ended with CR LF for it).
RunResult RunLines(const std::vector<std::string>& lines, const std::string& dir = "") {
    std::string input;
    for (const std::string& l : lines) input += l + "\r\n";
    // The closing exit ends the shell's reading of its input. It is a line like the others, so a
    // history log that is on records it too.
    input += "exit\r\n";
    RunOptions o = WithInput(input);
    o.cwd = dir;
    // No /C is given here, so the commands come from the redirected input, one per line.
    return RunKiv("/LA", o);
}

// Runs a shell on a command line instead of typed input. `dir` becomes its current directory, so
// relative file names in `args` land there and a drive command without an argument reports that
// directory's drive.
RunResult RunIn(const std::string& args, const std::string& dir) {
    RunOptions o;
    o.cwd = dir;
    return RunKiv(args, o);
}

// Each of `parts` occurs in `text`, in this order.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts) {
    // Each search starts where the previous match ended. Other text may stand between the parts,
    // but matches cannot overlap, and a part listed twice must occur twice.
    size_t pos = 0;
    for (const std::string& p : parts) {
        size_t at = text.find(p, pos);
        if (at == std::string::npos) {
            return ::testing::AssertionFailure() << "missing \"" << p << "\" after offset " << pos << " in:\n" << text;
        }
        pos = at + p.size();
    }
    return ::testing::AssertionSuccess();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// `dir`\`name`, with any file of that name left by an earlier run removed (scratch
// directory names may come round again).
std::string FreshFile(const std::string& dir, const std::string& name) {
    const std::string path = dir + "\\" + name;
    // DeleteFileA refuses a read-only file, and the read-only log test can leave one behind if it
    // stops early. The results of both calls are ignored because normally there is no such file.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    return path;
}

std::string Upper(std::string s) {
    // toupper is undefined for negative values, so a char above 127 has to pass through unsigned
    // char first.
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// Counts matches that do not overlap, ignoring case. `part` must not be empty: the search moves on
// by its length and would stay in place.
size_t CountNoCase(const std::string& text, const std::string& part) {
    const std::string t = Upper(text), p = Upper(part);
    size_t n = 0;
    for (size_t at = t.find(p); at != std::string::npos; at = t.find(p, at + p.size())) ++n;
    return n;
}

// Splits at CR LF. Blank lines are kept, a final CR LF adds no empty line, and a last line without
// one still counts: "\r\nab\r\n" gives "" and "ab".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// The figure in front of `what` on its line ("   1,234 bytes free"), digits only.
bool FigureBefore(const std::string& text, const std::string& what, unsigned long long& value, size_t from = 0) {
    // The CR LF right after `what` keeps a longer label that merely begins with the same words
    // from matching. `from` lets a caller skip to a later report in the same output.
    const size_t at = text.find(" " + what + "\r\n", from);
    if (at == std::string::npos) return false;
    // If the figure stands on the first line, rfind returns npos and start + 1 wraps to 0, so the
    // field begins at the start of the text.
    const size_t start = text.rfind('\n', at);
    const std::string field = text.substr(start + 1, at - start - 1);
    if (field.size() < 14) return false; // right-aligned in 14 columns at least
    std::string digits;
    // Dropping all other characters makes the result independent of the grouping sign: "1,234" and
    // "1.234" both give 1234.
    for (char c : field) {
        if (c >= '0' && c <= '9') digits += c;
    }
    if (digits.empty()) return false;
    value = std::stoull(digits);
    return true;
}

// A drive letter no volume is mapped to.
char MissingDrive() {
    // Bit 0 of the mask stands for A, bit 1 for B and so on, so Q is tested with bit 16. B is the
    // fallback when Q to Y are all mapped.
    const DWORD drives = GetLogicalDrives();
    for (char d = 'Q'; d <= 'Y'; ++d) {
        if (!(drives & (1u << (d - 'A')))) return d;
    }
    return 'B';
}

// The drive of the system directory, in upper case. The log tests build the default log names from
// it.
char BootDrive() {
    char sys[MAX_PATH];
    GetSystemDirectoryA(sys, MAX_PATH);
    return static_cast<char>(toupper(static_cast<unsigned char>(sys[0])));
}

// The volume line of drive C as this process sees it.
std::string ExpectedVolumeLine(char drive) {
    // GetVolumeInformationA wants the root directory with its trailing backslash, as in "C:\".
    char root[] = {drive, ':', '\\', '\0'};
    char label[MAX_PATH] = {};
    DWORD serial = 0;
    if (!GetVolumeInformationA(root, label, MAX_PATH, &serial, nullptr, nullptr, nullptr, 0)) return "(no volume)";
    char line[400];
    // The label is padded to 12 columns. `n` is the length written so far, and the serial number
    // is appended from there.
    int n = snprintf(line, sizeof line, " Volume in drive %c is %-12s", drive, label[0] ? label : "unlabeled");
    if (serial != 0) {
        // The serial number is shown as its high and low 16 bits: 0x1234ABCD becomes 1234:ABCD. A
        // volume whose serial number is 0 gets no such part.
        snprintf(line + n, sizeof line - n, "   Serial number is %04lX:%04lX", static_cast<unsigned long>(serial >> 16),
                 static_cast<unsigned long>(serial & 0xFFFF));
    }
    return line;
}

// A stamp is two groups of three two-digit fields in brackets, where the first field of a group
// may be padded with a blank. Any character may separate the fields. Capture 1 is the command
// after the stamp.
const std::regex CommandStamp(R"(^\[[ 0-9][0-9].[0-9]{2}.[0-9]{2} [ 0-9][0-9].[0-9]{2}.[0-9]{2}\] (.*)$)");

// The commands of a command log, each line checked for its stamp.
::testing::AssertionResult StampedCommands(const std::string& log, std::vector<std::string>& commands) {
    commands.clear();
    for (const std::string& line : Lines(log)) {
        std::smatch m;
        // Checking stops at the first line without a stamp. `commands` then holds just the lines
        // before it, so callers assert on the result before comparing.
        if (!std::regex_match(line, m, CommandStamp)) return ::testing::AssertionFailure() << "unstamped line: " << line;
        commands.push_back(m[1]);
    }
    return ::testing::AssertionSuccess();
}

TEST(InfoVol, VolumeLineAsTheSystemReportsIt) {
    const std::string dir = ScratchDir(); // on C:
    const std::string expected = ExpectedVolumeLine('C') + "\r\n";
    // With no argument VOL reports the current drive, which is C because the scratch directory is
    // there.
    RunResult r = RunIn("/C vol", dir);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.exitCode, 0);
    RunResult lower = RunIn("/C vol c:", dir);
    EXPECT_EQ(lower.out, expected) << "the drive letter shows in upper case";
    EXPECT_EQ(r.err + lower.err, "");
}

TEST(InfoVol, BadDrivesAreReportedAndGiveTwo) {
    const std::string dir = ScratchDir();
    RunResult noColon = RunIn("/C vol c", dir);
    EXPECT_EQ(noColon.out, "");
    // An argument without a colon is quoted in the message as it was typed.
    EXPECT_TRUE(InOrder(noColon.err, {"Invalid drive", "\"c\""}));
    EXPECT_EQ(noColon.exitCode, 2);

    const std::string missing = std::string(1, MissingDrive()) + ":";
    RunResult two = RunIn("/C vol c: " + missing, dir);
    EXPECT_EQ(two.out, ExpectedVolumeLine('C') + "\r\n");
    // A well-formed drive that does not exist is quoted as a root directory instead, for example
    // "Q:\" with its backslash.
    EXPECT_TRUE(Contains(two.err, "\"" + missing + "\\\"")) << two.err;
    EXPECT_EQ(two.exitCode, 2);
    // The failing drive first: the next one is still shown.
    RunResult first = RunIn("/C vol " + missing + " c:", dir);
    EXPECT_EQ(first.out, ExpectedVolumeLine('C') + "\r\n");
    // The good drive comes last here, yet the result is still 2: a later success does not clear an
    // earlier failure.
    EXPECT_EQ(first.exitCode, 2);
    // Whatever stands before the colon names the drive: "1:" is no drive, not the current one.
    for (const char* cmd : {"/C vol 1:", "/C free 1:"}) {
        RunResult bad = RunIn(cmd, dir);
        EXPECT_EQ(bad.out.find("Volume in drive"), std::string::npos) << cmd << bad.out;
        EXPECT_TRUE(Contains(bad.err, "\"1:\\\"")) << cmd << bad.err;
        // The word "bytes" would come from FREE's figures, so none may be printed for a drive that
        // was refused.
        EXPECT_EQ(bad.out.find("bytes"), std::string::npos) << cmd << bad.out;
    }
    // Only VOL sets the exit code (FREE's result is not the shell's exit code).
    EXPECT_EQ(RunIn("/C vol 1:", dir).exitCode, 2);
}

TEST(InfoFree, FiguresAreWholeAndAddUp) {
    const std::string dir = ScratchDir();
    RunResult r = RunIn("/C free c:", dir);
    EXPECT_EQ(r.err, "");
    // The leading CR LF checks that FREE puts a blank line above the volume line.
    EXPECT_TRUE(InOrder(r.out, {"\r\n" + ExpectedVolumeLine('C') + "\r\n", " bytes total disk space\r\n",
                                " bytes used\r\n", " bytes free\r\n"}));
    unsigned long long total = 0, used = 0, free = 0;
    ASSERT_TRUE(FigureBefore(r.out, "bytes total disk space", total)) << r.out;
    ASSERT_TRUE(FigureBefore(r.out, "bytes used", used)) << r.out;
    ASSERT_TRUE(FigureBefore(r.out, "bytes free", free)) << r.out;
    ULARGE_INTEGER available, size, totalFree;
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &available, &size, &totalFree));
    // The whole size, also beyond 4 GB: no figure wraps at 32 bits.
    EXPECT_EQ(total, size.QuadPart);
    EXPECT_EQ(used + free, total);
    // Figures are grouped by threes.
    const std::regex grouped(R"(\r\n *[0-9]{1,3}([^0-9][0-9]{3})* bytes total disk space\r\n)");
    EXPECT_TRUE(std::regex_search(r.out, grouped)) << r.out;

    RunResult bad = RunIn("/C free c", dir);
    EXPECT_TRUE(InOrder(bad.err, {"Invalid drive", "\"c\""}));
    EXPECT_FALSE(Contains(bad.out, "bytes"));
}

TEST(InfoPath, ShowSetUpperCaseAndClear) {
    char original[8192] = {};
    const DWORD n = GetEnvironmentVariableA("PATH", original, sizeof original);
    // The third command prints the variable as PATH=value, while SET with a name prints the bare
    // value. That is why the new path is expected twice in different forms, followed by "No PATH"
    // once it is cleared.
    RunResult r = RunLines({"path", "path = c:\\bin;d:\\Util", "path", "set path", "path ;", "path", "set path"});
    std::vector<std::string> expected;
    // GetEnvironmentVariableA returns 0 for a variable that is not set and the needed size when
    // the buffer is too small. In both cases `original` is no usable value, and the first listing
    // goes unchecked.
    if (n > 0 && n < sizeof original) {
        // Matching from the equals sign on leaves the case of the name in front of it open.
        std::string entry = "=";
        entry += original;
        entry += "\r\n";
        expected.push_back(entry);
    }
    expected.insert(expected.end(), {"PATH=C:\\BIN;D:\\UTIL\r\n", "C:\\BIN;D:\\UTIL\r\n", "No PATH\r\n"});
    EXPECT_TRUE(InOrder(r.out, expected));
    EXPECT_TRUE(Contains(r.err, "Not in environment \"path\"")) << "PATH ; removes the variable\n" << r.err;
}

TEST(InfoPrompt, SetsKeepingCaseAndAloneRemoves) {
    // Unlike PATH, the value is not turned to upper case. The bare prompt then removes the
    // variable, so the second set prompt must fail.
    RunResult r = RunLines({"prompt = AbC$g", "set prompt", "prompt", "set prompt"});
    EXPECT_TRUE(Contains(r.out, "AbC$g\r\n")) << r.out;
    EXPECT_TRUE(Contains(r.err, "Not in environment \"prompt\"")) << r.err;
}

TEST(InfoSwitches, VerifyAndBreakChangeNothing) {
    RunResult r = RunKiv("/C verify off & verify & verify On & break on & break anything, at all & break");
    // The bare verify comes after verify off and still answers ON, so OFF is accepted without
    // effect. The one expected line also shows that BREAK prints nothing, whatever follows it.
    EXPECT_EQ(r.out, "VERIFY is ON\r\n");
    EXPECT_EQ(r.err, "");
    RunResult bad = RunKiv("/C verify maybe");
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "Usage : VERIFY [ON | OFF]\r\n");
}

TEST(InfoMemory, EveryLineAndAliasSpaceFromTheList) {
    RunResult r = RunLines({"memory", "alias kivmem=echo hi", "memory"});
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = {" % Memory load\r\n\r\n",
                                            " bytes total physical RAM\r\n",
                                            " bytes available physical RAM\r\n\r\n",
                                            " bytes total page file\r\n",
                                            " bytes available page file\r\n\r\n",
                                            " bytes total alias\r\n",
                                            " bytes free\r\n\r\n",
                                            " bytes total history\r\n"};
    EXPECT_TRUE(InOrder(r.out, lines));
    // Finds where the second report starts, so that its "bytes free" can be read apart from the
    // first one's. If there is no first report, npos + 1 is 0 and the search fails again, which
    // the assertion catches.
    const size_t second = r.out.find("% Memory load", r.out.find("% Memory load") + 1);
    ASSERT_NE(second, std::string::npos) << r.out;
    unsigned long long ram = 0, alias = 0, free0 = 0, free1 = 0, history = 0;
    ASSERT_TRUE(FigureBefore(r.out, "bytes total physical RAM", ram));
    ASSERT_TRUE(FigureBefore(r.out, "bytes total alias", alias));
    ASSERT_TRUE(FigureBefore(r.out, "bytes free", free0));
    ASSERT_TRUE(FigureBefore(r.out, "bytes free", free1, second));
    ASSERT_TRUE(FigureBefore(r.out, "bytes total history", history));
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx fails unless the structure's size is filled in first.
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    // Total RAM stays the same between the shell's run and this call. The available figures do
    // not, so they are tested for presence alone.
    EXPECT_EQ(ram, status.ullTotalPhys);
    EXPECT_EQ(free0, alias - 1) << "an empty private list holds only its terminator";
    // The alias is stored as its text and a terminator: 14 characters plus 1 make 15 bytes less
    // free space.
    EXPECT_EQ(free1, free0 - std::string("kivmem=echo hi").size() - 1);
    EXPECT_GT(history, 0u);
    // The percentage is right-aligned in 12 columns: nine blanks, then up to three digits, so 7
    // stands after eleven blanks.
    const std::regex load(R"(^\r\n {9}[ 0-9]{2}[0-9] % Memory load\r\n)");
    // The output is cut after its first "]" because the pattern is anchored: the blank line of the
    // report has to follow directly.
    EXPECT_TRUE(std::regex_search(r.out.substr(r.out.find("]") + 1), load)) << r.out;
}

TEST(InfoVer, VersionLinesAndRevision) {
    OSVERSIONINFOA v{};
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExA(&v));
    char os[32];
    snprintf(os, sizeof os, "%lu.%lu", v.dwMajorVersion, v.dwMinorVersion);
    char build[32];
    // The build number is taken from the low 16 bits of the field.
    snprintf(build, sizeof build, "%lu", v.dwBuildNumber & 0xFFFF);
    // The shell's own version is matched as any run without blanks, so a new number does not break
    // the test. The Windows version must be the one this process is told.
    const std::regex first("^\r\nKivo for Windows NT [^ ]+   Windows NT " + std::string(os) + "\r\n");

    RunResult plain = RunKiv("/C ver");
    EXPECT_TRUE(std::regex_search(plain.out, first)) << plain.out;
    // The two lines are the blank one and the version line, so without /R no revision is shown.
    EXPECT_EQ(Lines(plain.out).size(), 2u) << plain.out;
    // The switch may be repeated, run together and given in either case.
    for (const char* revision : {"/C ver /r", "/C ver /r/R"}) {
        RunResult rev = RunKiv(revision);
        EXPECT_TRUE(std::regex_search(rev.out, first)) << revision << rev.out;
        EXPECT_TRUE(Contains(rev.out, "\r\nKivo/NT Revision B (49)   Windows NT Build " + std::string(build) + "\r\n"))
            << revision << rev.out;
    }

    // One bad part spoils the whole command, even after a good /r: the usage text appears and no
    // version line is printed.
    for (const char* bad : {"/C ver x", "/C ver /r /q", "/C ver /", "/C ver /r/", "/C ver /r/q"}) {
        RunResult u = RunKiv(bad);
        EXPECT_EQ(u.err, "Usage : VER [/R]\r\n") << bad;
        EXPECT_EQ(u.out, "") << bad;
    }
}

TEST(InfoHelp, EveryCommandAnswersHelp) {
    const std::vector<std::string> names = {"BREAK", "FREE", "HELP",    "LOG",    "MEMORY",
                                            "PATH",  "VER",  "PROMPT", "VERIFY", "VOL"};
    std::string line = "/C ";
    // Each name adds two commands and a trailing " & ". The rem after the loop gives the last
    // separator a command to join without adding output.
    for (const std::string& name : names) line += name + " /? & help " + name + " & ";
    line += "rem";
    RunResult r = RunKiv(line);
    EXPECT_EQ(r.err, "");
    // Each topic is a syntax line and a purpose line, the same for "/?" and HELP.
    const std::vector<std::string> lines = Lines(r.out);
    // The loop below indexes four lines per name, 40 in all, so a wrong count must stop the test
    // here.
    ASSERT_EQ(lines.size(), names.size() * 4) << r.out;
    for (size_t i = 0; i < names.size(); ++i) {
        // rfind with position 0 can match just at the start, which makes it a test that the syntax
        // line begins with the command's name.
        EXPECT_EQ(lines[4 * i].rfind(names[i], 0), 0u) << lines[4 * i];
        EXPECT_EQ(lines[4 * i], lines[4 * i + 2]) << names[i];
        EXPECT_EQ(lines[4 * i + 1], lines[4 * i + 3]) << names[i];
    }
    RunResult contents = RunKiv("/C help");
    EXPECT_TRUE(InOrder(contents.out, {"FREE", "LOG", "MEMORY", "PATH", "PROMPT", "VER", "VERIFY", "VOL"}));
}

TEST(InfoLog, StatusShowsTheDefaultNameOnTheBootDrive) {
    const std::string root = std::string(1, BootDrive()) + ":\\";
    RunResult r = RunLines({"log", "log /h"});
    EXPECT_TRUE(InOrder(r.out, {"LOG (" + root + "KIVLOG) is OFF\r\n", "LOG (" + root + "KIVHLOG) is OFF\r\n"}));
}

TEST(InfoLog, EachLogSwitchesOnItsOwn) {
    const std::string dir = ScratchDir();
    const std::string c = FreshFile(dir, "c.log"), h = FreshFile(dir, "h.log");
    // The first pair of status commands runs with the command log on and the history log off, the
    // second pair after both have been switched over. A shared switch would show the same state
    // twice in a pair.
    RunResult r = RunLines({"log /w c.log", "log /h /w " + h, "log /h off", "log", "log /h", "log /h on", "log off",
                            "log", "log /h"},
                           dir);
    EXPECT_EQ(r.err, "");
    // Both sides are compared in upper case, so the case in which the shell shows a full path does
    // not matter.
    const std::string out = Upper(r.out);
    EXPECT_TRUE(InOrder(out, {"LOG (" + Upper(c) + ") IS ON\r\n", "LOG (" + Upper(h) + ") IS OFF\r\n",
                              "LOG (" + Upper(c) + ") IS OFF\r\n", "LOG (" + Upper(h) + ") IS ON\r\n"}))
        << "a relative name is made full";
}

TEST(InfoLog, TextGoesToTheLogEvenWhenItIsOff) {
    const std::string dir = ScratchDir();
    FreshFile(dir, "c.log");
    FreshFile(dir, "h.log");
    RunResult r = RunLines({"log /w c.log", "log off", "log hello  world", "log /h /w h.log", "log /h off",
                            "log /h typed words /x"},
                           dir);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> commands;
    ASSERT_TRUE(StampedCommands(ReadFileBytes(dir + "\\c.log"), commands));
    // A command is logged before it runs, so "log off" still gets in, while the "log /w" that
    // opened the log does not. The text given later is stamped like a command and keeps its double
    // blank.
    EXPECT_EQ(commands, (std::vector<std::string>{"log off", "hello  world"}));
    // History log lines carry no stamp. Once the text has begun, "/x" is part of it and not a
    // switch.
    EXPECT_EQ(ReadFileBytes(dir + "\\h.log"), "log /h off\r\ntyped words /x\r\n");
}

TEST(InfoLog, CommandsAreLoggedInOrderWithStamps) {
    const std::string dir = ScratchDir();
    FreshFile(dir, "cmd.log");
    RunResult r = RunLines({"log /w cmd.log", "echo one", "echo two& echo three", "  set kivlogfour=4", "log off",
                            "echo five"},
                           dir);
    EXPECT_TRUE(InOrder(r.out, {"one\r\n", "two\r\n", "three\r\n", "five\r\n"}));
    std::vector<std::string> commands;
    ASSERT_TRUE(StampedCommands(ReadFileBytes(dir + "\\cmd.log"), commands));
    // Commands joined by & are logged one by one, without leading blanks. "echo five" runs after
    // the log is off and is missing here.
    EXPECT_EQ(commands, (std::vector<std::string>{"echo one", "echo two", "echo three", "set kivlogfour=4", "log off"}));
}

TEST(InfoLog, BatchFileCommandsAreLoggedInOrderWithStamps) {
    // Batch files are run by the shell itself once CALL and its family are built.
    if (!Contains(RunKiv("/C ?").out, "CALL ")) GTEST_SKIP() << "this build runs no batch files yet";
    const std::string dir = ScratchDir();
    FreshFile(dir, "cmd.log");
    WriteFileBytes(dir + "\\run.bat", "@echo off\r\necho one\r\nset kivbatchlog=2\r\necho three\r\n");
    RunResult r = RunIn("/C log /w cmd.log & run.bat", dir);
    // The batch file turns echo off in its first line, so its output holds the results without the
    // commands.
    EXPECT_EQ(r.out, "one\r\nthree\r\n");
    std::vector<std::string> commands;
    ASSERT_TRUE(StampedCommands(ReadFileBytes(dir + "\\cmd.log"), commands));
    // The log holds the batch file's own name first and then the commands inside it. The @ in
    // front of "echo off" is not logged.
    EXPECT_EQ(commands, (std::vector<std::string>{"run.bat", "echo off", "echo one", "set kivbatchlog=2", "echo three"}));
}

TEST(InfoLog, HistoryLogTakesTheLinesAsTyped) {
    const std::string dir = ScratchDir();
    FreshFile(dir, "h.log");
    RunLines({"log /h /w h.log", "echo a & echo b", "   echo c"}, dir);
    // In contrast to the command log, a line with & stays whole. Leading blanks are dropped, and
    // the final exit is the line RunLines adds.
    EXPECT_EQ(ReadFileBytes(dir + "\\h.log"), "echo a & echo b\r\necho c\r\nexit\r\n");
}

TEST(InfoLog, DeviceNulTakesTheLogQuietly) {
    const std::string dir = ScratchDir();
    RunResult r = RunLines({"log /w nul", "echo visible", "log"}, dir);
    EXPECT_EQ(r.err, "");
    // The device keeps its bare name in the status line and is not extended to a full path in
    // `dir`.
    EXPECT_TRUE(InOrder(Upper(r.out), {"VISIBLE\r\n", "LOG (NUL) IS ON\r\n"}));
    // A stamped command ends its stamp with "] ", so this text in the output would mean that log
    // lines reached the screen.
    EXPECT_FALSE(Contains(r.out, "] echo visible")) << r.out;
}

TEST(InfoLog, BadSwitchOrNameLeavesTheSettingsAlone) {
    const std::string dir = ScratchDir();
    const std::string root = std::string(1, BootDrive()) + ":\\";
    const std::string missing = std::string(1, MissingDrive()) + ":\\x.log";
    RunResult r = RunLines({"log /x", "log /w " + missing, "log"}, dir);
    EXPECT_TRUE(InOrder(r.err, {"Usage : LOG [/H][ON | OFF | /W [d:][path]name][text]\r\n", "Invalid drive"})) << r.err;
    // The default name is still in place, so neither the bad switch nor the name on a missing
    // drive replaced it or turned the log on.
    EXPECT_TRUE(Contains(r.out, "LOG (" + root + "KIVLOG) is OFF\r\n")) << r.out;
}

// A log file that cannot be opened: each attempt reports once and turns the log off, and
// the command being logged runs all the same.
void ExpectReportedOncePerAttempt(const std::string& dir, const std::string& target) {
    // There are two attempts: one follows "log /w", the other "log on". "echo second" runs with
    // the log already turned off and must not add a report.
    RunResult r = RunLines({"log /w " + target, "echo first", "echo second", "log", "log on", "echo third", "log"}, dir);
    EXPECT_TRUE(InOrder(r.out, {"first\r\n", "second\r\n", ") is OFF\r\n", "third\r\n", ") is OFF\r\n"})) << target;
    // Each report quotes the file name, so counting the quoted name counts the reports: two for
    // two attempts, in whatever case it is shown.
    EXPECT_EQ(CountNoCase(r.err, "\"" + target + "\""), 2u) << r.err;
}

TEST(InfoLog, DirectoryOfThatNameIsReportedOncePerAttempt) {
    const std::string dir = ScratchDir();
    const std::string target = dir + "\\logdir";
    // An earlier run may have left the directory behind, as scratch names can repeat, so finding
    // it there is as good as creating it.
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ExpectReportedOncePerAttempt(dir, target);
}

TEST(InfoLog, FileAnotherProgramWritesIsReportedOncePerAttempt) {
    const std::string dir = ScratchDir();
    const std::string target = dir + "\\busy.log";
    // The handle shares the file for reading alone, so another open for writing fails while it is
    // held. It has to stay open until the shell has finished.
    HANDLE h = CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ExpectReportedOncePerAttempt(dir, target);
    CloseHandle(h);
    // CREATE_ALWAYS emptied the file, so any content now would have come from the shell.
    EXPECT_EQ(ReadFileBytes(target), "");
}

TEST(InfoLog, ReadOnlyFileIsReportedOncePerAttempt) {
    const std::string dir = ScratchDir();
    // A read-only file from an earlier run has to go first, or the write below would be refused.
    const std::string target = FreshFile(dir, "ro.log");
    WriteFileBytes(target, "kept\r\n");
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    HANDLE probe = CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        // Wine run by root opens a read-only file for writing; Windows refuses it.
        CloseHandle(probe);
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this system lets a read-only file be written";
    }
    ExpectReportedOncePerAttempt(dir, target);
    EXPECT_EQ(ReadFileBytes(target), "kept\r\n");
    // The attribute is cleared again so that the file can later be overwritten or deleted.
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
