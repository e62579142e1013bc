// Redirection: the operator grammar as text, the device-name test, and SetupRedirection /
// RestoreRedirection in-process on real files (order, NoClobber, errors 80 and 85, append
// over Ctrl+Z, duplicates, devices, no leaked handle).
#include "shell/core/redirect.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "shell/batch/batch_state.h"
#include "shell/config/config.h"
#include "shell/core/shell_state.h"
#include "shell/text/handles.h"
#include "handle_count.h"
#include "std_capture.h"

namespace {

// One row of the grammar table: a command text and what the parser must report for its first
// operator. start and end are offsets into cmd, end being one past the last character consumed,
// and duplicateOf is -1 when no descriptor is duplicated. In "echo a 2> e" the digit at 7 belongs
// to the operator, so start is 7 and end is 11, the length of the text.
struct OperatorCase {
    const char* cmd;
    uint16_t descriptors;
    bool input, append, force;
    int duplicateOf;
    bool bad;
    size_t start, end;
    const char* target;
};

// Bit n stands for descriptor n, so one operator can name several streams at once. The rows with
// 3< and 5> build their bit the same way, as 1u << 3 and 1u << 5.
constexpr uint16_t Out = 1u << 1, Err = 1u << 2, In = 1u << 0, Both = Out | Err;

// Neighbouring rows mark where a rule changes. A digit is a descriptor only where a word begins:
// "a2>" redirects output from offset 7, while ",2>" and "(2>" redirect error. After >& a lone
// digit duplicates, but "2x" or a quoted "2" is a file name that takes both streams; after <&
// anything except a digit is a bad duplicate. Quotes and back quotes are removed from the target
// yet counted in end, and unquoted characters such as ; / & + = | < ( [ end it.
const OperatorCase OperatorCases[] = {
    {"echo a > x.txt", Out, false, false, false, -1, false, 7, 14, "x.txt"},
    {"echo a >x.txt more", Out, false, false, false, -1, false, 7, 13, "x.txt"},
    {"echo a >> x.txt", Out, false, true, false, -1, false, 7, 15, "x.txt"},
    {"echo a >& x", Both, false, false, false, -1, false, 7, 11, "x"},
    {"echo a >>& x", Both, false, true, false, -1, false, 7, 12, "x"},
    {"echo a >&> x", Err, false, false, false, -1, false, 7, 12, "x"},
    {"echo a >>&> x", Err, false, true, false, -1, false, 7, 13, "x"},
    {"echo a >&2", Out, false, false, false, 2, false, 7, 10, "2"},
    {"echo a >& 2 b", Out, false, false, false, 2, false, 7, 11, "2"},
    {"echo a >&2x", Both, false, false, false, -1, false, 7, 11, "2x"},
    {"echo a >&\"2\"", Both, false, false, false, -1, false, 7, 12, "2"},
    {"echo a >! x", Out, false, false, true, -1, false, 7, 11, "x"},
    {"echo a >>&>! x", Err, false, true, true, -1, false, 7, 14, "x"},
    {"echo a >&! x", Both, false, false, true, -1, false, 7, 12, "x"},
    {"echo a 2> e", Err, false, false, false, -1, false, 7, 11, "e"},
    {"echo a 2>> e", Err, false, true, false, -1, false, 7, 12, "e"},
    {"echo a2> e", Out, false, false, false, -1, false, 7, 10, "e"},
    {"echo a,2> e", Err, false, false, false, -1, false, 7, 11, "e"},
    {"echo (2>e)", Err, false, false, false, -1, false, 6, 9, "e"},
    {"2>e", Err, false, false, false, -1, false, 0, 3, "e"},
    {"prog 2>&1", Err, false, false, false, 1, false, 5, 9, "1"},
    {"prog 5> f", 1u << 5, false, false, false, -1, false, 5, 9, "f"},
    {"sort < in", In, true, false, false, -1, false, 5, 9, "in"},
    {"sort <<< in", In, true, false, false, -1, false, 5, 11, "in"},
    {"sort <&3", In, true, false, false, 3, false, 5, 8, "3"},
    {"sort <& x", In, true, false, false, -1, true, 5, 9, "x"},
    {"sort <&", In, true, false, false, -1, true, 5, 7, ""},
    {"sort 3< in", 1u << 3, true, false, false, -1, false, 5, 10, "in"},
    {"x > \"my file\" rest", Out, false, false, false, -1, false, 2, 13, "my file"},
    {"x > `a b`c d", Out, false, false, false, -1, false, 2, 10, "a bc"},
    {"x > a;b", Out, false, false, false, -1, false, 2, 5, "a"},
    {"x > a/s", Out, false, false, false, -1, false, 2, 5, "a"},
    {"x > a&b", Out, false, false, false, -1, false, 2, 5, "a"},
    {"x > a+b", Out, false, false, false, -1, false, 2, 5, "a"},
    {"x > a=b", Out, false, false, false, -1, false, 2, 5, "a"},
    {"x > a|b", Out, false, false, false, -1, false, 2, 5, "a"},
    {"x > a<b", Out, false, false, false, -1, false, 2, 5, "a"},
    {"x > a(b", Out, false, false, false, -1, false, 2, 5, "a"},
    {"x > [a]", Out, false, false, false, -1, false, 2, 4, ""},
    {"x > c:\\dir\\y.txt", Out, false, false, false, -1, false, 2, 16, "c:\\dir\\y.txt"},
    {"x >", Out, false, false, false, -1, false, 2, 3, ""},
    {"x > \t t", Out, false, false, false, -1, false, 2, 7, "t"},
};

TEST(RedirOperatorGrammar, EveryOperatorOfTheTable) {
    // The parser takes the command separator from the global Config, so the rows hold only with
    // the defaults loaded.
    LoadDefaults(Config);
    for (const OperatorCase& c : OperatorCases) {
        const char* gt = std::strchr(c.cmd, '>');
        const char* lt = std::strchr(c.cmd, '<');
        // The parser is given the position of the operator character, not of a digit before it:
        // for "2>e" at is 1 while the expected start is 0, so it has to look back. '>' wins over
        // '<' because "x > a<b" contains both and its '>' is the one under test. A row must
        // contain at least one of them, or the subtraction would start from a null pointer.
        const size_t at = static_cast<size_t>((gt != nullptr ? gt : lt) - c.cmd);
        const RedirOperator op = ParseRedirOperator(c.cmd, at);
        SCOPED_TRACE(c.cmd);
        EXPECT_EQ(op.descriptors, c.descriptors);
        EXPECT_EQ(op.input, c.input);
        EXPECT_EQ(op.append, c.append);
        EXPECT_EQ(op.force, c.force);
        EXPECT_EQ(op.duplicateOf, c.duplicateOf);
        EXPECT_EQ(op.badDuplicate, c.bad);
        EXPECT_EQ(op.start, c.start);
        EXPECT_EQ(op.end, c.end);
        EXPECT_STREQ(op.target, c.target);
    }
}

// The name is cut to 259 characters, which with the terminating null makes 260, but end still
// covers all 300: 4 + 300 = 304. If end stopped at the cut, the other 41 letters would stay behind
// in the command text.
TEST(RedirOperatorGrammar, LongTargetIsCutButConsumedWhole) {
    std::string cmd = "x > " + std::string(300, 'a') + " rest";
    const RedirOperator op = ParseRedirOperator(cmd.c_str(), 2);
    EXPECT_EQ(std::strlen(op.target), 259u);
    EXPECT_EQ(op.end, 304u);
}

TEST(RedirOperatorGrammar, CommandSeparatorEndsTheTarget) {
    LoadDefaults(Config);
    // '~' ends a target only because it is the separator now.
    Config.CommandSep = '~';
    const RedirOperator op = ParseRedirOperator("x > a~b", 2);
    EXPECT_STREQ(op.target, "a");
    // Config is shared by the whole process, so the changed separator must not reach the next
    // test. The check above is an EXPECT, which lets this line run even when it fails.
    LoadDefaults(Config);
}

// Reduction strips the directory and keeps the case of the name. The colon comes off a device name
// such as "lpt1:" but stays on the drive "x:", and a path that begins with two backslashes is left
// whole. Numbered ports count as reserved up to 4, and an extension, as in "aux.txt", makes an
// ordinary file name.
TEST(DeviceNames, ReductionAndReservedNames) {
    struct Case {
        const char* name;
        const char* reduced;
        bool reserved;
    } cases[] = {
        {"nul", "nul", true},        {"NUL:", "NUL", true},       {"c:\\dir\\nul", "nul", true},
        {"lpt1:", "lpt1", true},     {"Lpt4", "Lpt4", true},      {"lpt5", "lpt5", false},
        {"x:", "x:", false},         {"c:\\x.txt", "x.txt", false}, {"\\\\srv\\nul", "\\\\srv\\nul", false},
        {"dir/con", "con", true},    {"PRN", "PRN", true},        {"com4:", "com4", true},
        {"com5", "com5", false},     {"conx", "conx", false},     {"aux.txt", "aux.txt", false},
    };
    for (const Case& c : cases) {
        char out[MaxPath];
        ReduceDeviceName(c.name, out);
        EXPECT_STREQ(out, c.reduced) << c.name;
        // The reserved test is given the reduced name, not the original, so a wrong reduction can
        // make this check fail as well.
        EXPECT_EQ(IsReservedDeviceName(out), c.reserved) << c.name;
    }
}

// IsDeviceName rewrites its argument, which is why each name sits in an array of its own: on 1 the
// array holds the bare device name, on 0 the path must come back unchanged.
TEST(DeviceNames, DevicesAreRecognisedAndBared) {
    char a[MaxPath] = "C:\\some\\where\\NUL";
    EXPECT_EQ(IsDeviceName(a), 1);
    EXPECT_STREQ(a, "NUL");
    // A reserved name is a device in any directory, even CON where no console exists.
    char b[MaxPath] = "C:\\dir\\con";
    EXPECT_EQ(IsDeviceName(b), 1);
    EXPECT_STREQ(b, "con");
    char c[MaxPath] = "C:\\no\\such\\file.txt";
    EXPECT_EQ(IsDeviceName(c), 0);
    EXPECT_STREQ(c, "C:\\no\\such\\file.txt");
    // "nul" on a network share is not taken for the local device.
    char d[MaxPath] = "\\\\server\\share\\nul";
    EXPECT_EQ(IsDeviceName(d), 0);
}

// A scratch directory as the current directory, with standard output and error going to
// files of their own, for one test.
class RedirectTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadDefaults(Config);
        Shell.OsVersionNumber = 601; // as a running shell has it: names keep their case
        Batch = BatchState{};
        Batch.current = -1;
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        static std::atomic<int> counter{0};
        // The process id keeps test programs that run at the same time apart, and the counter does
        // so for the tests within one process, so no test finds the files of another.
        dir_ = std::string(temp) + "kivredir-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
        CreateDirectoryA(dir_.c_str(), nullptr);
        // The tests name their files without a directory, so the scratch directory has to be
        // current. The old one is kept for TearDown, because Windows does not remove a directory
        // that is still a process's current one.
        GetCurrentDirectoryA(MAX_PATH, savedDir_);
        SetCurrentDirectoryA(dir_.c_str());
        // The three handle identifiers are consecutive negative numbers, -10, -11 and -12, so
        // subtracting the descriptor gives the right one: 1 leads to -11, standard output.
        for (int d = 0; d < 3; ++d) saved_[d] = GetStdHandle(static_cast<DWORD>(STD_INPUT_HANDLE) - d);
        out_ = Open(outFile_.path, true);
        err_ = Open(errFile_.path, true);
        SetStdHandle(STD_OUTPUT_HANDLE, out_);
        SetStdHandle(STD_ERROR_HANDLE, err_);
    }
    void TearDown() override {
        // The original handles go back before the files are closed, so no standard handle refers
        // to a closed file in between.
        for (int d = 0; d < 3; ++d) SetStdHandle(static_cast<DWORD>(STD_INPUT_HANDLE) - d, saved_[d]);
        CloseHandle(out_);
        CloseHandle(err_);
        SetCurrentDirectoryA(savedDir_);
        WIN32_FIND_DATAA f;
        HANDLE h = FindFirstFileA((dir_ + "\\*").c_str(), &f);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                // The listing also returns "." and "..", on which DeleteFileA simply fails. The
                // tests make no subdirectories, so one flat pass empties the directory, as
                // RemoveDirectoryA needs.
                DeleteFileA((dir_ + "\\" + f.cFileName).c_str());
            } while (FindNextFileA(h, &f));
            FindClose(h);
        }
        RemoveDirectoryA(dir_.c_str());
        LoadDefaults(Config);
    }

    // Opening for writing creates or empties the file; opening for reading needs it to exist. Both
    // share reading and writing, so a captured file can be read while its handle is still the
    // standard one. The caller owns the handle.
    static HANDLE Open(const std::string& path, bool write) {
        return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, write ? CREATE_ALWAYS : OPEN_EXISTING, 0, nullptr);
    }
    std::string Path(const char* name) const { return dir_ + "\\" + name; }
    bool Exists(const char* name) const { return GetFileAttributesA(Path(name).c_str()) != INVALID_FILE_ATTRIBUTES; }
    // A missing file and an empty one both give "", so tests that care about the difference ask
    // Exists. Write sharing is needed here: without it the open would fail while another handle
    // has the file open for writing.
    static std::string ReadWhole(const std::string& path) {
        std::string data;
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE) return data;
        char buf[4096];
        DWORD got = 0;
        while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
        CloseHandle(h);
        return data;
    }
    std::string Contents(const char* name) const { return ReadWhole(Path(name)); }
    // The bytes are written by count and without translation, so a carriage return or a Ctrl+Z
    // arrives in the file as given.
    void Put(const char* name, const std::string& data) const {
        HANDLE h = Open(Path(name), true);
        DWORD n = 0;
        WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
        CloseHandle(h);
    }
    // The handle is looked up at each call and written directly, so the text goes wherever the
    // descriptor points at that moment and does not wait in a runtime buffer.
    static void Write(int d, const std::string& text) {
        DWORD n = 0;
        WriteFile(GetStdHandle(static_cast<DWORD>(STD_INPUT_HANDLE) - d), text.data(), static_cast<DWORD>(text.size()), &n,
                  nullptr);
    }
    std::string ErrText() const { return errFile_.Read(); }

    // Set up the redirections of `text`, write to the standard handles, restore.
    int Run(const char* text, std::string* left = nullptr, const char* toOut = "out\n", const char* toErr = "err\n") {
        // SetupRedirection removes the operators from the text in place, so it works on a copy.
        std::strcpy(buffer_, text);
        RedirSave save{};
        const int r = SetupRedirection(buffer_, save);
        if (left != nullptr) *left = buffer_;
        // After a failed setup nothing is written, so the files show only what the setup itself
        // did to them.
        if (r == 0) {
            Write(1, toOut);
            Write(2, toErr);
        }
        int result = 0;
        // Restoring is needed after a failure too: in "cmd > a.txt > b.txt" the first target is
        // already open when the second is refused.
        RestoreRedirection(save, &result);
        // Each slot must be empty again whatever the outcome, which is what lets a caller use the
        // same RedirSave for another setup.
        for (void* slot : save.saved) EXPECT_EQ(slot, nullptr);
        return r;
    }

    std::string dir_;
    char savedDir_[MAX_PATH] = {};
    HANDLE saved_[3] = {};
    TempFile outFile_, errFile_;
    HANDLE out_ = nullptr, err_ = nullptr;
    char buffer_[LineBufferSize] = {};
};

TEST_F(RedirectTest, OutputTargetsAndTheirStreams) {
    struct Case {
        const char* cmd;
        const char* left;    // the command text after the operators are taken off
        const char* file;    // the file that receives something
        const char* inFile;  // what it receives
        bool outStays, errStays;
    } cases[] = {
        {"cmd > a.txt", "cmd ", "a.txt", "out\n", false, true},
        {"cmd 2> e.txt", "cmd ", "e.txt", "err\n", true, false},
        {"cmd >& all.txt", "cmd ", "all.txt", "out\nerr\n", false, false},
        {"cmd >&> e2.txt x", "cmd  x", "e2.txt", "err\n", true, false},
        {"cmd > b.txt 2>&1", "cmd  ", "b.txt", "out\nerr\n", false, false},
        {"cmd>c.txt", "cmd", "c.txt", "out\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        std::string left;
        ASSERT_EQ(Run(c.cmd, &left), 0) << ErrText();
        EXPECT_EQ(left, c.left);
        // With both streams in one file the error text must follow the output, "out\nerr\n". Two
        // handles with positions of their own would both start at 0 and overwrite each other.
        EXPECT_EQ(Contents(c.file), c.inFile);
    }
    // What stayed on the standard handles arrived there, in order.
    EXPECT_EQ(outFile_.Read(), "out\nout\n");
    // The first and last rows redirect output alone, so error received two texts; the second and
    // fourth redirect error alone, which gives output its two.
    EXPECT_EQ(errFile_.Read(), "err\nerr\n");
}

TEST_F(RedirectTest, StandardHandlesComeBackAsTheyWere) {
    // CreateFileA without security attributes returns a handle that is not inheritable, so the
    // flag is set by hand to give setup something to clear and restore something to bring back.
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    RedirSave save{};
    std::strcpy(buffer_, "cmd > a.txt 2> b.txt");
    ASSERT_EQ(SetupRedirection(buffer_, save), 0);
    EXPECT_NE(GetStdHandle(STD_OUTPUT_HANDLE), out_);
    EXPECT_NE(GetStdHandle(STD_ERROR_HANDLE), err_);
    // The inherit flag has the value 1, so this start value would fail the check for a cleared
    // flag if the call wrote nothing.
    DWORD flags = 1;
    // The saved handles are private meanwhile, so a child started now cannot hold them.
    ASSERT_TRUE(GetHandleInformation(out_, &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
    int result = 0;
    RestoreRedirection(save, &result);
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), out_);
    EXPECT_EQ(GetStdHandle(STD_ERROR_HANDLE), err_);
    ASSERT_TRUE(GetHandleInformation(out_, &flags));
    EXPECT_NE(flags & HANDLE_FLAG_INHERIT, 0u);
    // The targets are closed: nothing holds them open any more.
    EXPECT_TRUE(DeleteFileA(Path("a.txt").c_str()));
    // DeleteFileA fails while another handle holds the file without delete sharing.
    EXPECT_TRUE(DeleteFileA(Path("b.txt").c_str()));
}

TEST_F(RedirectTest, HandleSharedByTwoDescriptorsStaysInheritable) {
    // Output and error are often one handle; the one left in place must still reach children.
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    // One handle now serves both descriptors.
    SetStdHandle(STD_ERROR_HANDLE, out_);
    RedirSave save{};
    std::strcpy(buffer_, "cmd 2> e.txt");
    ASSERT_EQ(SetupRedirection(buffer_, save), 0);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(out_, &flags));
    // Only descriptor 2 has moved away. Descriptor 1 still uses this handle, so clearing the flag
    // would cut children off from standard output.
    EXPECT_NE(flags & HANDLE_FLAG_INHERIT, 0u);
    int result = 0;
    RestoreRedirection(save, &result);
    EXPECT_EQ(GetStdHandle(STD_ERROR_HANDLE), out_);
    ASSERT_TRUE(GetHandleInformation(out_, &flags));
    EXPECT_NE(flags & HANDLE_FLAG_INHERIT, 0u);
    // Both redirected: the handle is private while neither descriptor holds it.
    std::strcpy(buffer_, "cmd >& all.txt");
    // The same RedirSave is used again, which relies on the restore above having emptied its
    // slots.
    ASSERT_EQ(SetupRedirection(buffer_, save), 0);
    ASSERT_TRUE(GetHandleInformation(out_, &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
    RestoreRedirection(save, &result);
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), out_);
    EXPECT_EQ(GetStdHandle(STD_ERROR_HANDLE), out_);
    ASSERT_TRUE(GetHandleInformation(out_, &flags));
    EXPECT_NE(flags & HANDLE_FLAG_INHERIT, 0u);
    SetStdHandle(STD_ERROR_HANDLE, err_);
}

TEST_F(RedirectTest, OutputBeforeInput) {
    // The input file is missing; the output redirection written after it is taken first.
    std::string left;
    // The call fails with 2 on the missing input, yet out.txt exists afterwards, which shows that
    // outputs are opened first although the text names the input first.
    EXPECT_EQ(Run("sort < missing.txt > out.txt", &left), 2);
    EXPECT_TRUE(Exists("out.txt"));
    EXPECT_NE(ErrText().find("missing.txt\""), std::string::npos) << ErrText();

    Put("in.txt", "data");
    RedirSave save{};
    std::strcpy(buffer_, "sort < in.txt > out2.txt");
    ASSERT_EQ(SetupRedirection(buffer_, save), 0);
    // Only the operators and their targets are removed. The blank before each of them stays, hence
    // the two blanks.
    EXPECT_STREQ(buffer_, "sort  ");
    // Four bytes are read into eight zeroed ones, so the text is terminated for the comparison.
    char got[8] = {};
    DWORD n = 0;
    ReadFile(GetStdHandle(STD_INPUT_HANDLE), got, 4, &n, nullptr);
    EXPECT_STREQ(got, "data");
    // Input from a file is read in binary mode.
    EXPECT_FALSE(HandleIsText(0));
    int result = 0;
    RestoreRedirection(save, &result);
    // Text mode belongs to the descriptor, so restoring has to bring it back along with the
    // handle.
    EXPECT_TRUE(HandleIsText(0));
    EXPECT_EQ(GetStdHandle(STD_INPUT_HANDLE), saved_[0]);
}

// NoClobber works in opposite ways for the two operators: '>' refuses a file that exists, '>>'
// refuses one that does not. A '!' lifts either refusal, and a refused command leaves the
// directory as it was.
TEST_F(RedirectTest, NoClobber) {
    Put("x.txt", "old");
    Config.NoClobber = 1;
    EXPECT_EQ(Run("cmd > x.txt"), 2);
    EXPECT_EQ(Contents("x.txt"), "old");
    EXPECT_NE(ErrText().find("x.txt\""), std::string::npos) << ErrText();
    EXPECT_EQ(Run("cmd >! x.txt"), 0);
    EXPECT_EQ(Contents("x.txt"), "out\n");
    EXPECT_EQ(Run("cmd >> y.txt"), 2);
    EXPECT_FALSE(Exists("y.txt"));
    EXPECT_EQ(Run("cmd >>! y.txt"), 0);
    EXPECT_EQ(Contents("y.txt"), "out\n");
    // y.txt exists by now, so a plain append is allowed.
    EXPECT_EQ(Run("cmd >> y.txt"), 0);
    EXPECT_EQ(Contents("y.txt"), "out\nout\n");
    EXPECT_EQ(Run("cmd 2> z.txt"), 0); // a new file is fine
    Config.NoClobber = 0;
    EXPECT_EQ(Run("cmd > x.txt"), 0);
}

TEST_F(RedirectTest, ErrorTextForAnExistingFileIsError80) {
    Put("x.txt", "old");
    Config.NoClobber = 1;
    Run("cmd > x.txt");
    char text[512] = {};
    // The expected words are fetched from the system, so the test holds in whatever language
    // Windows reports its errors.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 80, 0, text, sizeof text, nullptr);
    std::string expected(text);
    // System messages end with a line break, which the shell's own line need not have at that
    // place, so only the first line is compared.
    expected = expected.substr(0, expected.find_first_of("\r\n"));
    EXPECT_NE(ErrText().find(expected), std::string::npos) << ErrText();
}

// Operators are taken from left to right: a.txt is created by the first one before the second is
// refused, and b.txt is never touched.
TEST_F(RedirectTest, SecondRedirectionOfADescriptorIsError85BeforeAnythingIsCreated) {
    EXPECT_EQ(Run("cmd > a.txt > b.txt"), 2);
    EXPECT_TRUE(Exists("a.txt"));
    EXPECT_FALSE(Exists("b.txt"));
    EXPECT_NE(ErrText().find("> b.txt"), std::string::npos) << ErrText();
    Put("keep.txt", "kept");
    // >& claims descriptors 1 and 2 together, so the later 2> is a second redirection of error.
    // The old contents of keep.txt show that it was refused before the file could be emptied.
    EXPECT_EQ(Run("cmd >& all.txt 2> keep.txt"), 2);
    EXPECT_EQ(Contents("keep.txt"), "kept");
    // Both files exist here, so the failure cannot come from a missing one.
    EXPECT_EQ(Run("cmd < a.txt < keep.txt"), 2);
}

TEST_F(RedirectTest, AppendOverwritesAFinalCtrlZ) {
    // The fourth byte is Ctrl+Z. The appended text starts on it, at offset 3, because a reader
    // that takes Ctrl+Z as the end of a text file would never see anything after it.
    Put("z.txt", std::string("a\r\n\x1a", 4));
    EXPECT_EQ(Run("cmd >> z.txt"), 0);
    EXPECT_EQ(Contents("z.txt"), "a\r\nout\n");
    Put("plain.txt", "a\r\n");
    EXPECT_EQ(Run("cmd >> plain.txt"), 0);
    EXPECT_EQ(Contents("plain.txt"), "a\r\nout\n");
    // An empty file has no last byte to examine and must simply be written from the start.
    Put("empty.txt", "");
    EXPECT_EQ(Run("cmd >>&> empty.txt"), 0);
    EXPECT_EQ(Contents("empty.txt"), "err\n");
}

TEST_F(RedirectTest, DevicesNeedNoFullPath) {
    EXPECT_EQ(Run("cmd > nul"), 0);
    // The directory does not exist, so this succeeds only if the name is recognised as a device
    // before the path matters. The second target adds the form with a colon.
    EXPECT_EQ(Run("cmd > C:\\no\\such\\dir\\NUL 2>nul:"), 0);
    EXPECT_EQ(outFile_.Read(), "");
    EXPECT_EQ(Run("cmd < nul"), 0);
}

TEST_F(RedirectTest, QuotedOperatorsStay) {
    std::string left;
    EXPECT_EQ(Run("echo \"a > b\" `c < d`", &left), 0);
    EXPECT_EQ(left, "echo \"a > b\" `c < d`");
    EXPECT_FALSE(Exists("b\""));
    // With redirection off the operator is ordinary text: the line stays whole, no file appears
    // and the call still succeeds.
    Config.ExpansionFlags = 0x20; // redirection switched off
    EXPECT_EQ(Run("echo a > b", &left), 0);
    EXPECT_EQ(left, "echo a > b");
    EXPECT_FALSE(Exists("b"));
}

TEST_F(RedirectTest, ErrorsStopTheCommand) {
    struct Case {
        const char* cmd;
        const char* errPart;
    } cases[] = {
        {"sort <& x", "Syntax error"},
        {"cmd >", "Syntax error"},
        {"cmd > \"\"", "Syntax error"},
        {"cmd `unclosed > x", "No closing quote"},
        {"cmd >&7", "\">&7\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.cmd), 2) << c.cmd;
        EXPECT_NE(ErrText().find(c.errPart), std::string::npos) << c.cmd << ": " << ErrText();
    }
    // A second input redirection is refused as such before its target is looked at.
    const size_t before = ErrText().size();
    // "<& x" by itself is a syntax error, as the first row shows. After "< nul" the descriptor is
    // already taken, and that must be reported instead.
    EXPECT_EQ(Run("sort < nul <& x"), 2);
    const std::string report = ErrText().substr(before);
    EXPECT_EQ(report.find("Syntax error"), std::string::npos) << report;
    EXPECT_NE(report.find("\"<& x\""), std::string::npos) << report;
}

TEST_F(RedirectTest, HigherDescriptorsOpenTheirTargetForTheCommand) {
    RedirSave save{};
    // Descriptor 5 is opened first and then duplicated onto output within the same command, so the
    // order of the two operators matters.
    std::strcpy(buffer_, "cmd 5> five.txt >&5");
    ASSERT_EQ(SetupRedirection(buffer_, save), 0);
    Write(1, "to five\n");
    int result = 0;
    RestoreRedirection(save, &result);
    EXPECT_EQ(Contents("five.txt"), "to five\n");
    // Deleting succeeds only when both the opened handle and its duplicate are closed.
    EXPECT_TRUE(DeleteFileA(Path("five.txt").c_str()));
}

TEST_F(RedirectTest, RepeatedRedirectionsLeakNoHandle) {
    Put("in.txt", "x");
    const unsigned before = OpenHandleCount();
    // A count of zero would mean that nothing was measured, and the comparison at the end would
    // prove nothing.
    ASSERT_GT(before, 0u);
    for (int i = 0; i < 300; ++i) {
        RedirSave save{};
        // The two commands alternate, 150 rounds each, and together cover output, append,
        // duplicate, device, input and a higher descriptor. A single handle lost in either would
        // raise the count by 150.
        std::strcpy(buffer_, i % 2 ? "cmd > a.txt 2>&1 < in.txt" : "cmd >> b.txt 2> nul 7> c.txt");
        ASSERT_EQ(SetupRedirection(buffer_, save), 0);
        int result = 0;
        RestoreRedirection(save, &result);
    }
    EXPECT_EQ(OpenHandleCount(), before);
}

TEST_F(RedirectTest, ConsoleTest) {
    // Files are no console, whatever the descriptor.
    Put("in.txt", "x");
    HANDLE in = Open(Path("in.txt"), false);
    // Output and error are files already from SetUp, so now all three descriptors are.
    SetStdHandle(STD_INPUT_HANDLE, in);
    for (int d = 0; d < 3; ++d) EXPECT_EQ(IsConsole(d), 0) << d;
    EXPECT_EQ(IsConsole(7), 0);
    CloseHandle(in);
    HANDLE r, w;
    ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
    // A pipe is neither a disk file nor a console, so it covers the remaining kind. It also takes
    // the place of the handle just closed.
    SetStdHandle(STD_INPUT_HANDLE, r);
    EXPECT_EQ(IsConsole(0), 0);
    // The original input goes back before the pipe is closed.
    SetStdHandle(STD_INPUT_HANDLE, saved_[0]);
    CloseHandle(r);
    CloseHandle(w);
}

} // namespace
