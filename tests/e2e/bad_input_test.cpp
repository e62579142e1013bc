// Bad input to every internal command: the names come from the shell's own command table
// (the `?` listing), so a command added later is swept too. Each command gets every hostile
// argument text in one shell run: a batch file calls one small batch file per case, then
// says "SURVIVED". The shell must end by itself, with an exit code that is not a crash, and
// still run the line after the cases.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/run_kiv.h"

namespace {

// Commands that act on the machine or the desktop in a way no test can undo or watch:
// REBOOT restarts the machine; START and DETACH start programs (with no program named, a
// new shell in a window of its own) that outlive the run and cannot be checked from here;
// MSGBOX shows a window and waits for a click.
const std::set<std::string> Excluded = {"REBOOT", "START", "DETACH", "MSGBOX"};

// Commands that end the shell, or every batch file, by design: each case runs in a shell of
// its own and only the clean ending is checked.
const std::set<std::string> EndsTheRun = {"EXIT", "CANCEL"};

// Commands that take their keys from the console itself, never from standard input: LIST
// with a console and nobody at it waits for a key for ever, as a viewer should. They run in
// a shell without a console, where the key read fails and the command must still end.
const std::set<std::string> ConsoleKeysOnly = {"LIST"};

// Commands that walk the desktop's windows run after all the others: under Wine such a
// shell was seen to end only once the shells started beside it had ended.
const std::set<std::string> RunsAlone = {"ACTIVATE"};

// Cases a command may take as a fair request: DELAY waits as long as it is told (Ctrl+C
// ends the wait).
const std::set<std::pair<std::string, std::string>> Skipped = {{"DELAY", "numbers out of range"}};

std::string ManyWords(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i ? " a" : "a";
    return s;
}

// The environment of every run: the long texts the cases expand.
std::string SweepEnvironment() {
    return "LONGWORD=" + std::string(2000, 'w') + "\nMANYWORDS=" + ManyWords(1000) + "\n";
}

std::string LongPath() {
    std::string s = "C:\\";
    while (s.size() < 300) s += "dir45678\\";
    return s + "file.txt";
}

std::string Nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "%@len[";
    s += "x";
    for (int i = 0; i < depth; ++i) s += "]";
    return s;
}

struct HostileCase {
    const char* what;
    std::string text; // the argument text after the command name
};

std::vector<HostileCase> HostileCases() {
    return {
        {"nothing", ""},
        {"unclosed quote", "\"abc def"},
        {"unclosed back-quote", "`abc def"},
        {"lone switch character", "/"},
        {"unknown switches", "/# /~ /!"},
        {"help switch", "/?"},
        // A batch line is read in pieces of at most 1023 characters: the longest texts come
        // from variables, which expand to the whole 2046-character line.
        {"1000-character word", std::string(1000, 'w')},
        {"2000-character word", "%LONGWORD%"},
        {"500 words", ManyWords(500)},
        {"1000 words", "%MANYWORDS%"},
        {"261-character name", std::string(261, 'n')},
        {"wildcards that match nothing", "nomatch*?.zzq x?y*.q"},
        {"control characters", "\x01\x02\x07\x08\x0b\x0c\x1b\x7f\xff abc"},
        {"Ctrl+Z in the line", "abc \x1a def"},
        {"path longer than 260", LongPath()},
        {"brackets nested too deep", Nested(14)},
        {"unclosed function bracket", "%@len[abc"},
        {"percent at the end", "abc %"},
        {"escape at the end", "abc ^"},
        {"drive that does not exist", "Q:\\x Q:\\x\\*.*"},
        {"unclosed parenthesis", "( abc"},
        {"numbers out of range", "99999999999999999999 -2147483649"},
        {"coordinates far off the screen", "0 0 65535 65535 1 bright white on red fill blue text"},
        {"negative coordinates", "-5 -5 -1 -1 2 white on blue text"},
        {"a colour cut short", "10 10 bright white on"},
        {"existing file to a 261-character name", "f1.dat " + std::string(261, 'n')},
        {"existing file to a drive that does not exist", "f1.dat Q:\\x\\y.dat"},
        {"existing file onto itself", "f2.dat f2.dat"},
        {"many stars against a long name", "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"},
        {"existing directory", "sub sub\\*.* sub\\"},
        {"bad range and attribute switches", "/[s99999999999999999999] /[d13-45-99,x] /[ /A:zq"},
        {"redirection to a drive that does not exist", "abc > Q:\\x\\out.txt"},
    };
}

// What standard input holds: a few lines with the keys that leave a prompt or a viewer.
const char* const Keys = "n\r\nq\r\n\x1b\r\n\r\nn\r\n";

bool Crashed(const RunResult& r) {
    // Exception codes (access violation, stack overflow, stack buffer overrun, heap
    // corruption...) all have this top byte; EXIT -5 gives 0xFFFFFFFB, which is no crash.
    const unsigned code = static_cast<unsigned>(r.exitCode);
    return r.timedOut || (code & 0xFF000000u) == 0xC0000000u || r.err.find("terminate called") != std::string::npos ||
           r.err.find("abnormal program termination") != std::string::npos;
}

std::vector<std::string> CommandNames() {
    RunResult r = RunKiv("/L /C ?");
    std::vector<std::string> names;
    std::istringstream words(r.out);
    for (std::string w; words >> w;) names.push_back(w);
    return names;
}

// The last "CASE n" marker the run printed: the case that was running when it stopped.
std::string LastCase(const std::string& out, const std::vector<HostileCase>& cases) {
    const size_t at = out.rfind("CASE ");
    if (at == std::string::npos) return "(before the first case)";
    const int n = std::atoi(out.c_str() + at + 5);
    return n >= 0 && n < static_cast<int>(cases.size()) ? cases[n].what : "?";
}

// The directory a run works in, apart from its batch files: a few files (none that the
// shell would run) for the cases that name existing ones.
std::string WorkingDirectory() {
    const std::string dir = ScratchDir();
    WriteFileBytes(dir + "\\f1.dat", "one\r\ntwo\r\n");
    WriteFileBytes(dir + "\\f2.dat", std::string(3000, 'x'));
    WriteFileBytes(dir + "\\" + std::string(200, 'a') + ".dat", "a\r\n");
    CreateDirectoryA((dir + "\\sub").c_str(), nullptr);
    WriteFileBytes(dir + "\\sub\\f3.dat", "three\r\n");
    return dir;
}

// One shell run: a batch file and what to expect of it.
struct ShellRun {
    std::string command;
    std::string batch;
    std::string cwd;
    const char* onlyCase = nullptr; // set when the run holds one case that ends the run
};

// Every case of one command in one batch file (or one file per case for a command that
// ends the run). All files are written before any shell starts: a file being written while
// another thread starts a shell would leave that shell an inherited handle to it.
void PrepareRuns(const std::string& name, const std::vector<HostileCase>& cases, std::vector<ShellRun>& runs) {
    if (EndsTheRun.count(name)) {
        for (const HostileCase& c : cases) {
            const std::string file = ScratchDir() + "\\case.btm";
            WriteFileBytes(file, name + " " + c.text + "\r\necho AFTER\r\n");
            runs.push_back({name, file, WorkingDirectory(), c.what});
        }
        return;
    }
    const std::string dir = ScratchDir();
    std::string main = "@echo off\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string file = dir + "\\c" + std::to_string(i) + ".btm";
        const bool skip = Skipped.count({name, cases[i].what}) != 0;
        WriteFileBytes(file, skip ? "rem\r\n" : name + " " + cases[i].text + "\r\n");
        main += "echo CASE " + std::to_string(i) + "\r\ncall " + file + "\r\n";
    }
    main += "echo SURVIVED\r\n";
    WriteFileBytes(dir + "\\sweep.btm", main);
    runs.push_back({name, dir + "\\sweep.btm", WorkingDirectory()});
}

std::string Tail(const std::string& s) { return s.substr(s.size() > 600 ? s.size() - 600 : 0); }

// Run one shell in a fresh directory; the fault found, or "".
std::string Check(const ShellRun& run, const std::vector<HostileCase>& cases) {
    RunOptions o;
    o.cwd = run.cwd;
    o.input = Keys;
    // Far more than a sound run needs (DIR's 500 missing names take seconds under Wine).
    o.timeoutMs = 60000;
    o.extraEnv = SweepEnvironment();
    if (ConsoleKeysOnly.count(run.command)) o.creationFlags = DETACHED_PROCESS;
    RunResult r = RunKiv("/L /C " + run.batch, o);
    const std::string where = run.onlyCase ? run.onlyCase : LastCase(r.out, cases);
    std::string fault;
    if (Crashed(r)) {
        fault = (r.timedOut ? "hung" : "crashed with " + std::to_string(static_cast<unsigned>(r.exitCode))) +
                " in case: " + where;
    } else if (!run.onlyCase && r.out.find("SURVIVED") == std::string::npos) {
        fault = "did not reach the next line after case: " + where;
    }
    if (fault.empty()) return fault;
    return fault + "\n--- out (tail):\n" + Tail(r.out) + "\n--- err (tail):\n" + Tail(r.err);
}

TEST(BadInputSweep, EveryCommandSurvivesHostileArguments) {
    const std::vector<std::string> names = CommandNames();
    // The listing itself must work, or the sweep would quietly cover nothing.
    ASSERT_GT(names.size(), 50u);
    ASSERT_NE(std::find(names.begin(), names.end(), "ECHO"), names.end());
    const std::vector<HostileCase> cases = HostileCases();

    std::vector<ShellRun> runs;
    for (const std::string& n : names) {
        if (!Excluded.count(n)) PrepareRuns(n, cases, runs);
    }
    std::stable_partition(runs.begin(), runs.end(), [](const ShellRun& r) { return !RunsAlone.count(r.command); });
    const size_t together = static_cast<size_t>(
        std::count_if(runs.begin(), runs.end(), [](const ShellRun& r) { return !RunsAlone.count(r.command); }));
    std::vector<std::string> faults(runs.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w) {
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < together;) faults[i] = Check(runs[i], cases);
        });
    }
    for (std::thread& t : workers) t.join();
    for (size_t i = together; i < runs.size(); ++i) faults[i] = Check(runs[i], cases);
    for (size_t i = 0; i < runs.size(); ++i) {
        if (!faults[i].empty()) ADD_FAILURE() << runs[i].command << ": " << faults[i];
    }
}

} // namespace

namespace {

// The full-screen commands on real files, with standard input redirected: SELECT takes its
// keys from standard input and must leave on Esc or at its end; LIST takes them from the
// console only, so it runs in a shell without one, where it must end as well.
TEST(BadInputSweep, FullScreenCommandsEndUnderRedirectedInput) {
    struct Case {
        const char* line;
        const char* keys;
        bool noConsole;
        const char* mustNotShow; // a file name the command must not have passed on
    } cases[] = {
        {"select echo PICKED (*.txt)", "\x1b", false, "PICKED"},
        {"select echo PICKED (*.txt)", "", false, "PICKED"},
        {"select /o:-n echo PICKED (*.txt)", "q\x1b", false, "PICKED"},
        {"list a.txt", "\x1bq\r\n", true, nullptr},
        {"list /h /w /x a.txt b.txt", "q", true, nullptr},
        {"list /s", "piped text\r\n", true, nullptr},
    };
    for (const Case& c : cases) {
        const std::string dir = ScratchDir();
        WriteFileBytes(dir + "\\a.txt", "one\r\ntwo\r\n");
        WriteFileBytes(dir + "\\b.txt", std::string(5000, 'b'));
        RunOptions o;
        o.cwd = dir;
        o.input = c.keys;
        o.timeoutMs = 30000;
        if (c.noConsole) o.creationFlags = DETACHED_PROCESS;
        RunResult r = RunKiv(std::string("/L /C ") + c.line + " & echo SURVIVED", o);
        EXPECT_FALSE(Crashed(r)) << c.line << " gave " << r.exitCode;
        EXPECT_NE(r.out.find("SURVIVED"), std::string::npos) << c.line << "\n" << r.out << r.err;
        if (c.mustNotShow) {
            EXPECT_EQ(r.out.find(c.mustNotShow), std::string::npos) << c.line << "\n" << r.out;
        }
    }
}

} // namespace

namespace {

// Input that would recurse without end: each is stopped (with a message, unless an error
// handler takes it), and the shell goes on to the next command and ends by itself.
TEST(BadInputSweep, EndlessRecursionIsStopped) {
    struct Case {
        const char* what;
        const char* text; // r.btm
        const char* message; // on standard error, or nullptr
    } cases[] = {
        {"GOSUB of its own label", ":a\r\ngosub a\r\n", "internal stack overflow"},
        {"GOSUB from a FOR body", ":b\r\nfor %a in (1) do gosub b\r\n", "internal stack overflow"},
        {"CALL of itself inside @EXEC", "set x=%@exec[call r.btm]\r\n", "Exceeded batch nesting limit"},
        {"an error handler that fails", "on error gosub e\r\nqqqq\r\nquit\r\n:e\r\nqqqq\r\nreturn\r\n", nullptr},
        {"aliases that name each other", "alias aa1=bb1\r\nalias bb1=aa1\r\naa1\r\n", "Alias loop"},
    };
    for (const Case& c : cases) {
        const std::string dir = ScratchDir();
        WriteFileBytes(dir + "\\r.btm", c.text);
        RunOptions o;
        o.cwd = dir;
        o.timeoutMs = 60000;
        RunResult r = RunKiv("/L /C r.btm & echo SURVIVED", o);
        EXPECT_FALSE(Crashed(r)) << c.what << " gave " << r.exitCode;
        EXPECT_NE(r.out.find("SURVIVED"), std::string::npos) << c.what;
        if (c.message) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err.substr(0, 400);
        }
    }
}

} // namespace
