// SELECT end to end with its keys read from standard input (Space, "+", "-", "*", "/" and
// Enter are characters): which commands run, in which order, with which names; the sort and
// hide switches; several file patterns; a file pattern that matches nothing; the length
// limit; usage errors. The end of the input cancels like Esc.
#include <gtest/gtest.h>

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/run_kiv.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The output lines that begin with `word`.
std::vector<std::string> LinesOf(const std::string& out, const std::string& word) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(word, 0) == 0) lines.push_back(line);
    }
    return lines;
}

class SelectCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ScratchDir();
        for (const char* n : {"a.txt", "b.txt", "c.txt", "one.md", "my file.log"}) WriteFileBytes(dir + "\\" + n, "x");
        CreateDirectoryA((dir + "\\sub").c_str(), nullptr);
    }
    RunResult Run(const std::string& command, const std::string& keys) {
        RunOptions o;
        o.cwd = dir;
        o.input = keys;
        return RunKiv("/C " + command, o);
    }
    std::string dir;
};

TEST_F(SelectCommand, RunsTheMarkedFilesInMarkOrder) {
    struct Case {
        const char* command;
        const char* keys;
        std::vector<std::string> runs; // "%d" stands for the directory part
    } cases[] = {
        {"select echo ran (*.txt) end", " +\r", {"ran %da.txt end", "ran %db.txt end"}},
        {"select echo ran (*.txt)", "\r", {"ran %da.txt"}},          // the highlighted file
        {"select echo ran (*.txt)", "  -\r", {"ran %da.txt", "ran %db.txt"}},
        {"select echo ran (*.txt)", "**\r", {}},                      // marked, then cleared
        {"select echo ran (*.txt)", "  /\r", {"ran %dc.txt"}},        // "/" forgets the marks
        {"select echo ran (*.txt)", "  ", {}},                        // input ends: cancelled
        {"select /o:-n echo ran (*.txt)", " \r", {"ran %dc.txt"}},
        {"select echo all [*.txt] end", "*\r", {"all %da.txt %db.txt %dc.txt  end"}},
        {"select echo all [*.txt] end", "  *\r", {"all %dc.txt  end"}},
        // "*" passes over directories; /H hides "." and "..".
        {"select /h echo ran (*)", "*\r",
         {"ran %da.txt", "ran %db.txt", "ran %dc.txt", "ran \"%dmy file.log\"", "ran %done.md"}},
        {"select echo all [*.log *.md]x", "\r\r", {"all \"%dmy file.log\" x", "all %done.md x"}},
        // The list is expanded by SELECT itself; the prefix when the built line runs.
        {"set sx=*.md& set sy=ran& select echo %sy (%sx)", "\r", {"ran %done.md"}},
    };
    for (const auto& c : cases) {
        const RunResult r = Run(c.command, c.keys);
        std::vector<std::string> want;
        for (std::string w : c.runs) {
            for (size_t at; (at = w.find("%d")) != std::string::npos;) w.replace(at, 2, dir + "\\");
            want.push_back(w);
        }
        const std::string word = std::string(c.command).find('[') != std::string::npos ? "all " : "ran ";
        EXPECT_EQ(LinesOf(r.out, word), want) << c.command << " keys \"" << c.keys << "\"\n" << r.out << r.err;
        EXPECT_EQ(r.err, "") << c.command;
    }
}

TEST_F(SelectCommand, NothingFoundGoesOnWithTheNextSpecification) {
    const RunResult r = Run("select echo ran (none.zz *.md)", "\r");
    EXPECT_TRUE(Has(r.err, "\"" + dir + "\\none.zz\"")) << r.err;
    EXPECT_EQ(LinesOf(r.out, "ran "), std::vector<std::string>{"ran " + dir + "\\one.md"}) << r.out;
}

TEST_F(SelectCommand, ComputedLengthOfAThousandRunsNothing) {
    const std::string filler(1000, 'x');
    const RunResult r = Run("select echo " + filler + " [*.txt]", "*\r");
    EXPECT_TRUE(Has(r.err, "Command line too long")) << r.err;
    EXPECT_FALSE(Has(r.out, filler)) << r.out;
    // A shorter one still runs.
    const RunResult ok = Run("select echo " + std::string(900, 'x') + " [*.txt]", "\r");
    EXPECT_EQ(LinesOf(ok.out, std::string(900, 'x')).size(), 1u) << ok.out << ok.err;
}

TEST_F(SelectCommand, UsageErrors) {
    struct Case {
        const char* command;
        const char* err;
    } cases[] = {
        {"select", "Usage : SELECT [/A:-rhsda /DEHILZ /O:-deginrsu] ... ([d:][path]name) ..."},
        {"select echo *.txt", "Usage : SELECT"},
        {"select echo [*.txt", "Usage : SELECT"},
        {"select /dq echo (*.txt)", "\"q\"\r\nUsage : SELECT"},
    };
    for (const auto& c : cases) {
        const RunResult r = Run(std::string(c.command) + " & echo rc %_?", "\r");
        EXPECT_TRUE(Has(r.err, c.err)) << c.command << "\n" << r.err;
        EXPECT_TRUE(Has(r.out, "rc 1")) << c.command << "\n" << r.out;
    }
}

TEST_F(SelectCommand, HelpTopic) {
    const RunResult r = Run("select /?", "");
    EXPECT_TRUE(Has(r.out, "SELECT [/A:-rhsda /DEHILZ /O:-deginrsu]")) << r.out;
    EXPECT_EQ(r.err, "");
}

} // namespace
