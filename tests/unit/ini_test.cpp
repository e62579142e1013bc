// The INI reader: one directive line, whole files with sections, error lines, the query
// mode, and the start-up entry points.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/config/config.h"
#include "shell/config/directives.h"
#include "shell/config/ini.h"
#include "shell/core/shell_state.h"
#include "shell/input/keymap.h"
#include "shell/input/linereader.h"
#include "shell/input/readkey.h"
#include "shell/vars/varlist.h"
#include "std_capture.h"

namespace {

// Text written to the standard handles gets a CR before its line feeds; removing it lets expected
// texts use a plain "\n".
std::string WithoutCR(std::string s) {
    std::string out;
    for (char c : s) {
        if (c != '\r') out += c;
    }
    return out;
}

// Reads a field of the global Config through the directive table, so tests can name it as an INI
// file does. An unknown name fails the test and yields -999, which avoids following a null
// pointer.
int64_t FieldOf(const char* directive) {
    const Directive* d = FindDirective(directive);
    EXPECT_NE(d, nullptr) << directive;
    return d ? GetDirectiveField(Config, *d) : -999;
}

// An unset string comes back as null, which std::string must not be built from, so a visible
// marker takes its place.
std::string StringOf(int32_t field) {
    const char* s = ConfigString(field);
    return s ? s : "<unset>";
}

// A fresh empty directory under the temporary directory.
struct TempDir {
    std::string path;
    explicit TempDir(const char* name) {
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        // The process id keeps test programs running at the same time out of each other's
        // directory.
        path = std::string(dir) + name + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path.c_str(), nullptr);
    }
    // Windows removes a directory this way only when it is empty, so files placed inside must be
    // gone before this runs.
    ~TempDir() { RemoveDirectoryA(path.c_str()); }
};

// The reader works on globals: Config, the key and line-edit hooks, and parts of Shell. The
// fixture saves what tests replace and puts it back, so a scripted key or a changed program path
// does not reach the next test.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadDefaults(Config);
        savedHooks = IniInput;
        savedEdit = LineReader.editLine;
        savedRead = Shell.IniFileRead;
        std::memcpy(savedProgram, Shell.ProgramPath, sizeof savedProgram);
    }
    void TearDown() override {
        IniInput = savedHooks;
        LineReader.editLine = savedEdit;
        Shell.IniFileRead = savedRead;
        std::memcpy(Shell.ProgramPath, savedProgram, sizeof savedProgram);
        LoadDefaults(Config);
    }
    // Reads `contents` as an INI file; returns what went to standard error.
    std::string ReadIni(const std::string& contents, int skip, int* rc = nullptr) {
        TempFile file;
        file.Write(contents);
        // Error messages contain the file name, and the TempFile is local to this call, so the
        // name is kept for tests that compare whole messages.
        path = file.path;
        int result = 0;
        std::string err = CaptureStd(STD_ERROR_HANDLE, [&] { result = ReadIniFile(file.path.c_str(), skip); });
        if (rc) *rc = result;
        return WithoutCR(err);
    }
    IniInputHooks savedHooks;
    int (*savedEdit)(char*, int, uint32_t) = nullptr;
    bool savedRead = false;
    char savedProgram[MaxPath] = {};
    std::string path;
};

TEST_F(IniTest, DirectiveLines) {
    struct Case {
        const char* line;
        int rc;
        const char* message; // expected error text, or nullptr
        const char* directive;
        // 64 bits hold both -1 for CursorOver and 4294967295 for Debug without one being mistaken
        // for the other.
        int64_t value;       // the directive's field afterwards
    } cases[] = {
        {"BeepFreq = 30000", 1, "Invalid numeric value for", "BeepFreq", 440},
        {"BeepFreq=-5", 1, "Invalid numeric value for", "BeepFreq", 440},
        {"BeepFreq=4x0", 1, "Invalid numeric value for", "BeepFreq", 440},
        {"BeepFreq=--5", 1, "Invalid numeric value for", "BeepFreq", 440},
        {"BeepFreq=880", 0, nullptr, "BeepFreq", 880},
        {"  beepfreq\t=\t20000\t; loud", 0, nullptr, "BeepFreq", 20000},
        {"BeepFreq=", 0, nullptr, "BeepFreq", 440},
        {"BeepFreq ; nothing", 0, nullptr, "BeepFreq", 440},
        {"Debug=4294967295", 0, nullptr, "Debug", 4294967295},
        {"Debug=4294967296", 1, "Invalid numeric value for", "Debug", 0},
        {"CursorOver=-1", 0, nullptr, "CursorOver", -1},
        {"CursorOver=-2", 1, "Invalid numeric value for", "CursorOver", 15},
        {"DescriptionMax=19", 1, "Invalid numeric value for", "DescriptionMax", 512},
        {"EditMode=insert", 0, nullptr, "EditMode", 1},
        {"EditMode=ins", 1, "Invalid choice value for", "EditMode", 0},
        {"AmPm=auto", 0, nullptr, "AmPm", 0},
        {"WindowState=Custom", 0, nullptr, "WindowState", 3},
        {"LogOn=Yes ; comment", 0, nullptr, "LogOn", 1},
        {"LogOn=Yes;comment", 0, nullptr, "LogOn", 1},
        {"StdColors=White on White", 1, "Invalid color for", "StdColors", 0},
        {"StdColors=bri white on blue ; c", 0, nullptr, "StdColors", 0x1F},
        {"ListColors=red", 1, "Invalid color for", "ListColors", 0},
        {"InputColors=bri red on red", 0, nullptr, "InputColors", 0x4C},
        {"CommandSep=~", 0, nullptr, "CommandSep", '~'},
        {"EscapeChar=126", 0, nullptr, "EscapeChar", '~'},
        {"ParameterChar=@38", 0, nullptr, "ParameterChar", '&'}, // 256 + 38: the low byte
        {"CommandSep=xyz", 1, "Invalid character value for", "CommandSep", '&'},
        {"Nonsense=1", 1, "Invalid item name", "BeepFreq", 440},
        {"=1", 0, nullptr, "BeepFreq", 440},
    };
    // The last column is the field after the call: a refused value leaves the default, and an
    // empty value gives the default with code 0. Colors combine as background times 16 plus
    // foreground, so bright white (15) on blue (1) is 0x1F. The rows without a real directive name
    // BeepFreq just to show an untouched field.
    for (const Case& c : cases) {
        // Rows share Config, so without this the 20000 set by one row would still be there when
        // "BeepFreq=" expects 440.
        LoadDefaults(Config);
        DirectiveError error;
        EXPECT_EQ(ParseDirective(c.line, Config, 0, error), c.rc) << c.line;
        if (c.message) {
            EXPECT_STREQ(error.message, c.message) << c.line;
        } else {
            EXPECT_EQ(error.message, nullptr) << c.line;
        }
        EXPECT_EQ(FieldOf(c.directive), c.value) << c.line;
    }
}

TEST_F(IniTest, ErrorsNameTheDirectiveAsWritten) {
    DirectiveError error;
    ASSERT_EQ(ParseDirective("  beepFreq=30000", Config, 0, error), 1);
    // The name is the text from the line, without leading blanks and in the writer's own case, not
    // the spelling in the directive table.
    EXPECT_EQ(error.name, "beepFreq");
    ASSERT_EQ(ParseDirective("Frobnicate = 3", Config, 0, error), 1);
    EXPECT_EQ(error.name, "Frobnicate");
}

// Section lines answer with negative codes, which sets them apart from 0 for success and 1 for an
// error. Blanks around the brackets and a missing closing bracket are accepted, but a comment
// after the bracket turns [Primary] into an unknown section.
TEST_F(IniTest, SectionLinesAndSkippedLines) {
    struct Case {
        const char* line;
        int rc;
    } cases[] = {
        {"[Primary]", -128}, {"  [secondary]  ", -64}, {"[Secondary", -64}, {"[Other]", -256},
        {"[]", -256},        {"[Primary] ; x", -256},
    };
    DirectiveError error;
    // The third argument is nonzero, meaning lines are being skipped. Section lines must still be
    // recognized then, or a reader could not find the end of a skipped section.
    for (const Case& c : cases) EXPECT_EQ(ParseDirective(c.line, Config, 64, error), c.rc) << c.line;
    // A skipped directive reports success but stores nothing, so BeepFreq is still 440 at the end.
    EXPECT_EQ(ParseDirective("BeepFreq=100", Config, 64, error), 0);
    EXPECT_EQ(ParseDirective("Nonsense=1", Config, 256, error), 0); // skipped lines are not checked
    EXPECT_EQ(Config.BeepFreq, 440u);
}

TEST_F(IniTest, StringAndPathValues) {
    DirectiveError error;
    // In a string value the semicolon is ordinary text, not the start of a comment as it is for
    // numbers. The Printer line below shows that a tab does end the value, while blanks do not.
    ASSERT_EQ(ParseDirective("ColorDir=exe:bri red; com:bri red", Config, 0, error), 0);
    EXPECT_EQ(StringOf(Config.ColorDir), "exe:bri red; com:bri red");
    ASSERT_EQ(ParseDirective("Printer= LPT1 /C echo\tafter the tab", Config, 0, error), 0);
    EXPECT_EQ(StringOf(Config.Printer), "LPT1 /C echo");

    ASSERT_EQ(ParseDirective("LogName=C:\\logs\\my.log", Config, 0, error), 0);
    EXPECT_EQ(StringOf(Config.LogName), "C:\\logs\\my.log");
    const uint32_t used = Config.stringAreaUsed;
    ASSERT_EQ(ParseDirective("HistLogName=\"C:\\my logs\\h.log\" ; quoted", Config, 0, error), 0);
    EXPECT_EQ(StringOf(Config.HistLogName), "C:\\my logs\\h.log");
    // The name takes a fixed reserve in the string area rather than its own length.
    EXPECT_EQ(Config.stringAreaUsed, used + LogNameReserve);

    // The directory name has blanks in it, so the value needs its quotes. It must also exist,
    // because this directive checks its path: the missing folder below is refused and the earlier
    // value stays.
    TempDir dir("kiv ini dir ");
    ASSERT_EQ(ParseDirective(("KivStartPath=\"" + dir.path + "\"").c_str(), Config, 0, error), 0);
    EXPECT_EQ(StringOf(Config.KivStartPath), dir.path);
    EXPECT_EQ(ParseDirective("KivStartPath=C:\\no\\such\\folder", Config, 0, error), 1);
    EXPECT_STREQ(error.message, "Invalid path or file name for");
    EXPECT_EQ(StringOf(Config.KivStartPath), dir.path);

    // A value that does not fit the string area.
    std::string huge = "ColorDir=" + std::string(StringAreaCapacity, 'x');
    // The area already holds other strings, so a value as long as its whole capacity cannot fit.
    // The old ColorDir must survive the failure.
    EXPECT_EQ(ParseDirective(huge.c_str(), Config, 0, error), 1);
    EXPECT_STREQ(error.message, "String area overflow");
    EXPECT_EQ(StringOf(Config.ColorDir), "exe:bri red; com:bri red");
}

TEST_F(IniTest, KeyDirectives) {
    DirectiveError error;
    ASSERT_EQ(ParseDirective("Help=F2", Config, 0, error), 0);
    // The key being pressed is looked up and the key it stands for is returned: after Help=F2,
    // pressing F2 acts as F1. The second argument says in which context the key is read.
    EXPECT_EQ(TranslateKey(KeyF2, ContextsLineEditor), KeyF1);
    ASSERT_EQ(ParseDirective("NormalKey=Ctrl-D", Config, 0, error), 0);
    // NormalKey keeps the code, 4 for Ctrl-D, and adds a flag to it instead of replacing it with
    // another key.
    EXPECT_EQ(TranslateKey(4, ContextsInput), 4 | KeyNormalCharacter);
    ASSERT_EQ(ParseDirective("ListExit = Q", Config, 0, error), 0);
    EXPECT_EQ(TranslateKey('q', ContextsList), KeyEsc);
    // Characters past 'z' are looked up in their upper-case form as well.
    const KeyCode upperE = static_cast<unsigned char>(UpperChar('\xE9'));
    ASSERT_NE(upperE, 0xE9) << "the code page has an upper-case form of 0xE9";
    ASSERT_EQ(AddKeyMapping(Config, upperE, 0x101b), KeyMapDone);
    EXPECT_EQ(TranslateKey(0xE9, ContextsList), KeyEsc);

    EXPECT_EQ(ParseDirective("Help=Shift-A", Config, 0, error), 1);
    EXPECT_STREQ(error.message, "Invalid key substitution for");
    EXPECT_EQ(error.name, "Help");

    // The directive takes no value. Emptying the table here lets the loop below count from zero:
    // keys 100 to 163 fill 64 entries, and the next one is refused.
    ASSERT_EQ(ParseDirective("ClearKeyMap", Config, 0, error), 0);
    EXPECT_EQ(Config.keyMapCount, 0u);
    for (int i = 0; i < 64; ++i) {
        std::string line = "DelHistory=@" + std::to_string(100 + i);
        ASSERT_EQ(ParseDirective(line.c_str(), Config, 0, error), 0) << line;
    }
    EXPECT_EQ(ParseDirective("EndHistory=@99", Config, 0, error), 1);
    EXPECT_STREQ(error.message, "Keystroke substitution table full");
}

TEST_F(IniTest, CommandLineDirectives) {
    // On the command line a number ends at the blank, leaving "/C dir" unread, while a string
    // value such as Printer takes the rest of the line.
    EXPECT_EQ(ApplyCommandLineDirective("History=2048 /C dir"), 0);
    EXPECT_EQ(Config.History, 2048u);
    EXPECT_EQ(ApplyCommandLineDirective("History=99"), 1);
    EXPECT_EQ(Config.History, 2048u);
    EXPECT_EQ(ApplyCommandLineDirective("Printer=PRN /C dir"), 0);
    EXPECT_EQ(StringOf(Config.Printer), "PRN /C dir");
    // A section line is accepted and gives 0 here, not the negative code ParseDirective returns
    // for it.
    EXPECT_EQ(ApplyCommandLineDirective("[Secondary]"), 0);
    EXPECT_EQ(ApplyCommandLineDirective("NoSuchThing=1"), 1);
}

TEST_F(IniTest, SectionsChosenByShellNumber) {
    const std::string ini =
        "BeepFreq=100\r\n[Primary]\r\nBeepLength=3\r\n[Secondary]\r\nEvalMax=5\r\n"
        "[Other]\r\nEvalMin=4\r\n[primary]\r\nHistMin=7\r\n";
    // The argument names the section to leave out. Skipping the secondary one reads BeepLength
    // from [Primary] and leaves EvalMax at 8. [Other] is skipped in both runs, and the second
    // [primary] header turns reading back on for HistMin.
    EXPECT_EQ(ReadIni(ini, IniSectionSecondary), "");
    EXPECT_EQ(Config.BeepFreq, 100u);
    EXPECT_EQ(Config.BeepLength, 3u);
    EXPECT_EQ(Config.EvalMax, 8u);
    EXPECT_EQ(Config.EvalMin, 0u);
    EXPECT_EQ(Config.HistMin, 7u);
    // A skipped section still counts as seen; an unknown one adds nothing.
    EXPECT_EQ(Config.sectionsSeen, static_cast<uint32_t>(SectionPrimary | SectionSecondary));

    LoadDefaults(Config);
    EXPECT_EQ(ReadIni(ini, IniSectionPrimary), "");
    EXPECT_EQ(Config.BeepFreq, 100u);
    EXPECT_EQ(Config.BeepLength, 2u);
    EXPECT_EQ(Config.EvalMax, 5u);
    EXPECT_EQ(Config.EvalMin, 0u);
    EXPECT_EQ(Config.HistMin, 0u);

    LoadDefaults(Config);
    // Lines before the first header belong to no section and are applied whatever is being
    // skipped.
    EXPECT_EQ(ReadIni("BeepFreq=200\n", IniSectionSecondary), "");
    EXPECT_EQ(Config.sectionsSeen, 0u);
}

TEST_F(IniTest, ErrorLinesCountEveryLine) {
    const std::string ini =
        "PauseOnError=No\r\n; comment\r\n\r\nBeepFreq = 30000\r\n  ; LogOn=Yes\r\nLogOn=Yes ; comment\r\n"
        "Bogus=1\r\n\tHistory\t=\t9000\n";
    std::string err = ReadIni(ini, IniSectionSecondary);
    EXPECT_EQ(err, "Error on line 4 of " + path + ":\n  Invalid numeric value for \"BeepFreq\"\n"
                   "Error on line 7 of " + path + ":\n  Invalid item name \"Bogus\"\n"
                   "Error on line 8 of " + path + ":\n  Invalid numeric value for \"History\"\n");
    // An error does not stop the file: BeepFreq keeps its default, and LogOn two lines later is
    // still set.
    EXPECT_EQ(Config.BeepFreq, 440u);
    EXPECT_EQ(Config.LogOn, 1);
}

TEST_F(IniTest, PauseOnErrorWaitsForAKey) {
    // The hook is a plain function pointer, so the lambda cannot capture a local; a static can be
    // used without capturing. It outlives the test, hence the clear.
    static std::vector<int> flagsSeen;
    flagsSeen.clear();
    IniInput.readKey = [](int flags) -> int {
        flagsSeen.push_back(flags);
        return 'x';
    };
    std::string err = ReadIni("Bogus=1\nBeepFreq=1\nAlsoBogus=2\n", IniSectionSecondary);
    EXPECT_NE(err.find("Invalid item name \"Bogus\"\nPress any key when ready..."), std::string::npos) << err;
    // Two of the three lines are wrong, and each error waits once. No PauseOnError line is needed,
    // since pausing is the default.
    ASSERT_EQ(flagsSeen.size(), 2u);
    EXPECT_EQ(flagsSeen[0], static_cast<int>(KeyNoEcho | KeyFromConsole | KeyNewline));
    EXPECT_EQ(Config.BeepFreq, 1u);
}

TEST_F(IniTest, LongLinesAreReadInPieces) {
    // A line is at most 511 characters: the rest of a longer one is read as the next line.
    std::string ini = "PauseOnError=No\n" + std::string(MaxIniLine, ' ') + "BeepFreq=50\nEvalMax=2\n";
    // The first 511 characters are blanks and pass as an empty line, so "BeepFreq=50" starts the
    // next piece and is read normally.
    EXPECT_EQ(ReadIni(ini, IniSectionSecondary), "");
    EXPECT_EQ(Config.BeepFreq, 50u);
    EXPECT_EQ(Config.EvalMax, 2u);
    std::string bad = "PauseOnError=No\nPrinter=" + std::string(600, 'p') + "\nBeepFreq=7\n";
    EXPECT_NE(ReadIni(bad, IniSectionSecondary).find("Error on line 3 of"), std::string::npos);
    EXPECT_EQ(StringOf(Config.Printer).size(), static_cast<size_t>(MaxIniLine - 8));
    EXPECT_EQ(Config.BeepFreq, 7u);
}

// Answers for the query mode, one per key read.
std::vector<int> Answers;
size_t NextAnswer = 0;
// Running out of answers returns -1 instead of reading past the end, so a reader that asks too
// often cannot hang the test.
int ScriptedKey(int) { return NextAnswer < Answers.size() ? Answers[NextAnswer++] : -1; }

TEST_F(IniTest, QueryModeAnswers) {
    // The INIQuery line itself is not asked about. The five keys serve four lines, because Z is
    // refused and EvalMax has to be asked again.
    Answers = {'Y', 'N', 'Z', 'E', 'R'};
    NextAnswer = 0;
    IniInput.readKey = ScriptedKey;
    // Stands in for the line editor by replacing the line in the buffer and returning its length,
    // 9.
    LineReader.editLine = [](char* buffer, int, uint32_t) {
        std::strcpy(buffer, "EvalMax=4");
        return 9;
    };
    TempFile file;
    file.Write("INIQuery=Yes\nBeepFreq=100\nBeepLength=5\nEvalMax=3\nEvalMin=1\n; quiet\nHistory=2000\n");
    std::string out = CaptureStd(STD_OUTPUT_HANDLE, [&] { ReadIniFile(file.path.c_str(), IniSectionSecondary); });
    EXPECT_EQ(Config.BeepFreq, 100u);  // Y
    EXPECT_EQ(Config.BeepLength, 2u);  // N
    EXPECT_EQ(Config.EvalMax, 4u);     // Z refused, then E with the edited line
    EXPECT_EQ(Config.EvalMin, 1u);     // R: this line and all later ones without asking
    EXPECT_EQ(Config.History, 2000u);
    // Answering R switches the query mode off in Config itself, which is why History is read
    // without a prompt.
    EXPECT_EQ(Config.INIQuery, 0);
    EXPECT_EQ(NextAnswer, Answers.size());
    const std::string expected =
        "BeepFreq=100  (Y/N/Q/R/E) ? BeepLength=5  (Y/N/Q/R/E) ? EvalMax=3  (Y/N/Q/R/E) ? \b"
        "EvalMax=3  (Y/N/Q/R/E) ? EvalMin=1  (Y/N/Q/R/E) ? ";
    // The refused Z shows as a backspace followed by the whole prompt again. The edited line is
    // applied without a prompt of its own, and the comment line gets none either.
    EXPECT_EQ(WithoutCR(out), expected);
}

TEST_F(IniTest, QueryModeQuitStopsTheFile) {
    // The second list ends after Y, so the next key read gives -1. Both runs must keep BeepFreq,
    // which was accepted before the stop, and leave later lines at their defaults.
    for (std::vector<int> answers : {std::vector<int>{'Y', 'Q'}, std::vector<int>{'Y'}}) {
        LoadDefaults(Config);
        Answers = answers; // running out of keys stops the file as Q does
        NextAnswer = 0;
        IniInput.readKey = ScriptedKey;
        TempFile file;
        file.Write("INIQuery=Yes\nBeepFreq=100\nBeepLength=5\nEvalMax=3\n");
        CaptureStd(STD_OUTPUT_HANDLE, [&] { ReadIniFile(file.path.c_str(), IniSectionSecondary); });
        EXPECT_EQ(Config.BeepFreq, 100u);
        EXPECT_EQ(Config.BeepLength, 2u);
        EXPECT_EQ(Config.EvalMax, 8u);
    }
}

TEST_F(IniTest, LoadIniFileRecordsTheFullName) {
    TempFile file;
    file.Write("BeepFreq=123\n");
    Shell.IniFileRead = false;
    Config.ShellNumber = 0;
    // The "@" in front is not part of the name: the file opens, and the recorded name lacks it.
    EXPECT_EQ(LoadIniFile(("@" + file.path).c_str()), 0);
    EXPECT_EQ(Config.BeepFreq, 123u);
    EXPECT_EQ(StringOf(Config.IniFileName), file.path);
    EXPECT_TRUE(Shell.IniFileRead);

    Shell.IniFileRead = false;
    // A file that cannot be opened leaves the read flag clear and the name recorded earlier in
    // place.
    EXPECT_NE(LoadIniFile("C:\\no\\such\\dir\\KIV.INI"), 0);
    EXPECT_FALSE(Shell.IniFileRead);
    EXPECT_EQ(StringOf(Config.IniFileName), file.path);
    EXPECT_EQ(ReadIniFile("C:\\no\\such\\dir\\KIV.INI", IniSectionSecondary), -1);
}

TEST_F(IniTest, LaterShellsSkipThePrimarySection) {
    TempFile file;
    file.Write("[Primary]\nBeepFreq=1\n[Secondary]\nBeepFreq=2\n");
    // The shell number picks the section to skip: shell 1 takes BeepFreq from [Secondary], and
    // shell 0 takes it from [Primary]. The second load also shows that quotes around the name are
    // accepted.
    Config.ShellNumber = 1;
    ASSERT_EQ(LoadIniFile(file.path.c_str()), 0);
    EXPECT_EQ(Config.BeepFreq, 2u);
    Config.ShellNumber = 0;
    ASSERT_EQ(LoadIniFile(("\"" + file.path + "\"").c_str()), 0);
    EXPECT_EQ(Config.BeepFreq, 1u);
}

TEST_F(IniTest, DefaultIniBesideTheProgramIsReadOnce) {
    TempDir dir("kivini");
    const std::string ini = dir.path + "\\KIV.INI";
    // Being declared after dir, this object is destroyed first; the directory can be removed only
    // once the INI file is gone.
    TempFile writer;
    writer.path = ini;
    writer.Write("BeepFreq=321\n");
    // The default file is looked for beside the program, so the program path is moved into the
    // test directory. The program itself need not exist there.
    std::snprintf(Shell.ProgramPath, sizeof Shell.ProgramPath, "%s\\kiv.exe", dir.path.c_str());
    Shell.IniFileRead = false;
    LoadDefaultIni();
    EXPECT_EQ(Config.BeepFreq, 321u);
    EXPECT_TRUE(Shell.IniFileRead);

    // Restoring 440 makes a second read visible: it would bring back 321. The flag set by the
    // first load prevents that.
    Config.BeepFreq = 440;
    LoadDefaultIni();
    EXPECT_EQ(Config.BeepFreq, 440u);
}

} // namespace
