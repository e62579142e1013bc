// The file, search and drive functions, in a scratch directory of their own.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "function_test_support.h"
#include "shell/batch/batch_state.h"
#include "shell/core/breaks.h"
#include "shell/core/shell_state.h"
#include "shell/files/dates.h"
#include "shell/text/handles.h"

namespace {

// Calls the shell's file, line-reading, search and drive functions by name and compares their
// error code, result text or message with what a small known directory must give. SetUp builds
// that directory afresh for each test: three .txt files of 1, 1500 and 6 bytes, the last one
// hidden, and a subdirectory holding a 2-byte file. Tables of FnCase go through RunCases, while
// results that depend on the machine or the scratch path are checked one by one with CallFn. The
// counts and sums in the tables rest on exactly this content, so a file added to SetUp changes
// them. Some tests also touch shell-wide state in Transients, Batch and Shell.
class FileFunctions : public FunctionTest {
protected:
    void SetUp() override {
        FunctionTest::SetUp();
        dir_ = std::make_unique<ScratchDirectory>();
        dir_->Write("a.txt", "x");
        dir_->Write("b.txt", std::string(1500, 'b'));
        dir_->Write("h.txt", "hidden");
        // The hidden bit is what lets the attribute selections h and -h give different counts.
        SetFileAttributesA(Path("h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
        CreateDirectoryA(Path("sub").c_str(), nullptr);
        // The directory has to exist before a file can be written into it.
        dir_->Write("sub\\c.dat", "cc");
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the directory object goes before the base fixture is torn down.
        dir_.reset();
        FunctionTest::TearDown();
    }
    std::string Path(const std::string& name) const { return *dir_ / name; }
    const ScratchDirectory& Dir() const { return *dir_; }

private:
    // Held by pointer so that the directory lives from SetUp to TearDown and not for the fixture
    // object's whole life.
    std::unique_ptr<ScratchDirectory> dir_;
};

TEST_F(FileFunctions, NameParts) {
    const FnCase cases[] = {
        {"path", "c:\\a\\b.txt", 0, "c:\\a\\"},
        {"path", "b.txt", 0, ""},
        {"filename", "c:\\a\\b.txt", 0, "b.txt"},
        {"filename", "\"c:\\my dir\\my file.txt\"", 0, "my file.txt"},
        {"name", "c:\\a\\b.tar.gz", 0, "b.tar"},
        {"name", "c:\\a\\b", 0, "b"},
        {"ext", "c:\\a\\b.txt", 0, "txt"},
        {"ext", "c:\\a.dir\\b", 0, ""},
        // At most three characters of the extension.
        {"ext", "page.html", 0, "htm"},
        {"full", "", 0, ""},
    };
    RunCases(cases);
    // These two expectations contain the scratch path, so they can't stand in the table. Case is
    // ignored because Windows file names ignore it.
    EXPECT_TRUE(EqualNoCaseString(CallFn("full", "a.txt").result, Path("a.txt")));
    // The ".." step is folded away, so the result has no trace of "sub".
    EXPECT_TRUE(EqualNoCaseString(CallFn("full", "sub\\..\\b.txt").result, Path("b.txt")));
}

TEST_F(FileFunctions, CountsAndSizes) {
    // "*" gives 6: a.txt, b.txt, h.txt, sub, "." and "..". With n the three files remain, the
    // hidden one included, and with d the three directory entries. Sizes in units round up: 1 byte
    // is 1 with k, and 1500 bytes are 2 with K. The size of *.txt is 1 + 1500 + 6 = 1507, hidden
    // file included. No match is a count of 0 but a size of -1, both with error code 0.
    const FnCase cases[] = {
        {"files", "*.txt", 0, "3"},
        {"files", "*.txt,-h", 0, "2"},
        {"files", "*.txt,h", 0, "1"},
        {"files", "*.nothing", 0, "0"},
        // A directory counts what it holds, "." and ".." among it.
        {"files", "sub", 0, "3"},
        {"files", "*", 0, "6"},
        {"files", "*,n", 0, "3"},
        {"files", "*,d", 0, "3"},
        {"files", "", 0, "0"},
        {"filesize", "a.txt", 0, "1"},
        {"filesize", "a.txt,k", 0, "1"},
        {"filesize", "b.txt,K", 0, "2"},
        {"filesize", "b.txt,b", 0, "1500"},
        {"filesize", "b.txt,bc", 0, "1,500"},
        {"filesize", "*.txt", 0, "1507"},
        {"filesize", "sub", 0, "2"},
        {"filesize", "*.nothing", 0, "-1"},
        {"filesize", "a.txt,q", 87, nullptr},
    };
    RunCases(cases);
}

// The letters a file's attributes give, as the system reports them.
std::string Letters(const std::string& path) {
    // The path must exist: the value returned on failure has every bit set and would read as
    // "RHSAD".
    const DWORD a = GetFileAttributesA(path.c_str());
    std::string s = "_____";
    if (a & FILE_ATTRIBUTE_READONLY) s[0] = 'R';
    if (a & FILE_ATTRIBUTE_HIDDEN) s[1] = 'H';
    if (a & FILE_ATTRIBUTE_SYSTEM) s[2] = 'S';
    if (a & FILE_ATTRIBUTE_ARCHIVE) s[3] = 'A';
    if (a & FILE_ATTRIBUTE_DIRECTORY) s[4] = 'D';
    return s;
}

TEST_F(FileFunctions, Attributes) {
    SetFileAttributesA(Path("a.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    // Without p the letters must match the attributes exactly, so "r" fails on a file that is both
    // R and A. With p it is enough that the named attributes are present, so "r,p" succeeds, while
    // "rh,p" fails because H is missing. A missing file is an empty result and not an error.
    const FnCase cases[] = {
        {"attrib", "a.txt", 0, "R__A_"},
        {"attrib", "a.txt,ra", 0, "1"},
        {"attrib", "a.txt,RA_", 0, "1"},
        {"attrib", "a.txt,r", 0, "0"},
        {"attrib", "a.txt,r,p", 0, "1"},
        {"attrib", "a.txt,rh,p", 0, "0"},
        {"attrib", "h.txt,h,p", 0, "1"},
        {"attrib", "sub,d,p", 0, "1"},
        {"attrib", "missing.txt", 0, ""},
        {"attrib", "a.txt,x", 87, nullptr},
    };
    RunCases(cases);
    // Wine keeps the archive bit of every file whatever it is told, so the expected letters
    // come from what the system reports.
    for (const char* name : {"h.txt", "sub", "b.txt"}) EXPECT_EQ(CallFn("attrib", name).result, Letters(Path(name))) << name;
    // Clears the read-only bit set at the start of the test, leaving a file with no letters unless
    // the system holds on to the archive bit.
    SetFileAttributesA(Path("a.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(CallFn("attrib", "a.txt").result, Letters(Path("a.txt")));
    // An exact n is true just when no letter is left, so the expected value follows from the
    // system's own report. With p, the next check expects 1 even if the archive bit has stayed.
    EXPECT_EQ(CallFn("attrib", "a.txt,n").result, Letters(Path("a.txt")) == "_____" ? "1" : "0");
    EXPECT_EQ(CallFn("attrib", "a.txt,n,p").result, "1");
}

TEST_F(FileFunctions, WriteTimes) {
    // 14 March 2001, 15:26:08 local time.
    SYSTEMTIME st{};
    st.wYear = 2001;
    st.wMonth = 3;
    st.wDay = 14;
    st.wHour = 15;
    st.wMinute = 26;
    st.wSecond = 8;
    FILETIME local, utc;
    SystemTimeToFileTime(&st, &local);
    // SetFileTime takes UTC. This conversion uses the time zone offset in force now, not the one
    // of March 2001, so the local time comes back unchanged only through code that converts with
    // the same offset.
    LocalFileTimeToFileTime(&local, &utc);
    // Opened without sharing, so it is closed again before any function looks at the file.
    HANDLE h = CreateFileA(Path("a.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFileTime(h, nullptr, nullptr, &utc);
    CloseHandle(h);

    // The packed DOS date: years since 1980 from bit 9, the month from bit 5, the day below. 2001
    // gives 21, so the value is 10752 + 96 + 14 = 10862.
    const uint32_t date = (21u << 9) | (3u << 5) | 14u;
    // The packed DOS time counts seconds in twos, so 8 seconds are stored as 4. An odd second
    // would be lost here. The value is 30720 + 832 + 4 = 31556.
    const uint32_t time = (15u << 11) | (26u << 5) | 4u;
    // The date is the high half, so ages compare in time order as plain numbers: 10862 * 65536 +
    // 31556 = 711883588.
    EXPECT_EQ(CallFn("fileage", "a.txt").result, std::to_string((date << 16) | time));
    EXPECT_EQ(CallFn("filedate", "a.txt").result, "03/14/01");
    EXPECT_EQ(CallFn("filetime", "a.txt").result, "15:26");
    // Building the age from text must give the same number as reading it from the file.
    EXPECT_EQ(CallFn("makeage", "3-14-2001,15:26:08").result, CallFn("fileage", "a.txt").result);
    // For these three a missing file is an empty result with code 0, unlike @LINE and @LINES,
    // which give error 2.
    for (const char* f : {"fileage", "filedate", "filetime"}) {
        const FunctionOutcome o = CallFn(f, "missing.txt");
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.result, "") << f;
    }
}

TEST_F(FileFunctions, Lines) {
    // Mixes CR LF, a lone LF and a last line with no ending, which still counts as a line.
    Dir().Write("l.txt", "one\r\ntwo\nthree");
    // The literal is split because "c" is a hex digit and would otherwise become part of the \x1a
    // escape.
    Dir().Write("z.txt", "a\r\nb\x1a" "c\r\nd\r\n");
    Dir().Write("e.txt", "");
    // A lone CR ends a line too, but CR LF ends just one. The lines are therefore "a", "", "b" and
    // "", and the last has number 3.
    Dir().Write("cr.txt", "a\r\r\nb\n\n");
    // Lines are numbered from 0 and @LINES gives the number of the last one, not the count: three
    // lines give 2, one line would give 0, and an empty file gives -1. Reading past the end is the
    // text "**EOF**" with code 0, while a negative or missing line number is error 87.
    const FnCase cases[] = {
        {"line", "l.txt,0", 0, "one"},
        {"line", "l.txt,1", 0, "two"},
        {"line", "l.txt,2", 0, "three"},
        {"line", "l.txt,3", 0, "**EOF**"},
        {"lines", "l.txt", 0, "2"},
        // A Ctrl+Z ends the text.
        {"lines", "z.txt", 0, "1"},
        {"line", "z.txt,1", 0, "b"},
        {"line", "z.txt,2", 0, "**EOF**"},
        {"lines", "e.txt", 0, "-1"},
        {"line", "e.txt,0", 0, "**EOF**"},
        {"lines", "cr.txt", 0, "3"},
        {"line", "cr.txt,1", 0, ""},
        {"line", "cr.txt,2", 0, "b"},
        {"line", "l.txt,-1", 87, nullptr},
        {"line", "l.txt", 87, nullptr},
        {"line", "l.txt,x", 87, nullptr},
        {"line", ",1", 87, nullptr},
        {"line", "missing.txt,0", 2, nullptr},
        {"lines", "missing.txt", 2, nullptr},
        {"lines", "", 87, nullptr},
    };
    RunCases(cases);
}

// The errors @SELECT gives before it shows any window.
TEST_F(FileFunctions, SelectRefusesBadArgumentsAndFiles) {
    Dir().Write("l.txt", "one\r\ntwo\r\n");
    Dir().Write("e.txt", "");
    std::string big;
    // 300 lines of 252 bytes make 75600 bytes.
    for (int i = 0; i < 300; ++i) big += std::string(250, 'x') + "\r\n"; // more than the work area
    Dir().Write("big.txt", big);
    // The four numbers are the window's top, left, bottom and right. Rows 1 to 2, or columns 1 to
    // 2, hold only the border. The cases on e.txt show that the numbers were accepted, since the
    // empty-file error comes after they are parsed; that is how the form with blanks is proved to
    // work.
    const FnCase cases[] = {
        {"select", "l.txt", 87, nullptr},
        {"select", "l.txt,1,1,10", 87, nullptr},
        {"select", "l.txt,1,x,10,40", 87, nullptr},
        {"select", "l.txt,1,1,2,40", 87, nullptr},  // no inner row
        {"select", "l.txt,1,1,10,2", 87, nullptr},  // no inner column
        {"select", "missing.txt,1,1,10,40", 2, nullptr},
        {"select", "e.txt,1,1,10,40,Title", 0x2025, nullptr}, // "File is empty"
        {"select", "e.txt,1 1 , 10 40", 0x2025, nullptr},     // blanks may stand for commas
        {"select", "l.txt,1 1 2 40", 87, nullptr},
        {"select", "big.txt,1,1,10,40", 8, nullptr},
    };
    RunCases(cases);
}

TEST_F(FileFunctions, LineReadingClosesItsFileAndKeepsTheRegistration) {
    Dir().Write("l.txt", "one\r\ntwo\r\n");
    // A known value, so that the check after the loop shows whether the reads put back what they
    // found.
    Transients.openFile = -1;
    // Repeated so that a file left open by each call would push the number given by HandleOpen
    // below well past 3.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(CallFn("line", "l.txt,1").result, "two");
    EXPECT_EQ(Transients.openFile, -1);
    // 0 to 2 are the standard handles, so 3 is the first number a newly opened file can get.
    const int h = HandleOpen(Path("l.txt").c_str(), OpenRead);
    EXPECT_EQ(h, 3); // nothing was left open
    HandleClose(h);
}

TEST_F(FileFunctions, BreakWhileReadingLinesClosesTheFile) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "a line of text\r\n";
    Dir().Write("big.txt", text);
    const uint32_t savedAbort = Batch.abort;
    // Set before the call, so the break is already pending when the function starts to read.
    Batch.abort |= AbortBreakPending;
    // Arguments go in and the result comes out through the same buffer, so it needs the full
    // function size and not just room for the name.
    char buffer[FunctionBufferSize] = "big.txt";
    int code = 0;
    bool finished = true;
    // RecoveryPoint gives false when the break unwinds out of the call, and code then keeps its 0.
    // The capture keeps whatever the break prints out of the test's own output.
    CaptureStd(STD_OUTPUT_HANDLE, [&] { finished = RecoveryPoint([&] { code = CallFunction("lines", buffer); }); });
    EXPECT_FALSE(finished) << code;
    // The flag must be put back before the last @LINES call, which would otherwise meet the same
    // pending break.
    Batch.abort = savedAbort;
    Shell.IgnoreBreak = 0;
    EXPECT_EQ(Transients.openFile, -1);
    const int h = HandleOpen(Path("big.txt").c_str(), OpenRead);
    EXPECT_EQ(h, 3); // the unwinding closed it
    HandleClose(h);
    // The function works again after the break: 20000 lines, so the last is number 19999.
    EXPECT_EQ(CallFn("lines", "big.txt").result, "19999");
}

TEST_F(FileFunctions, LongLinesAreCutNotSplit) {
    Dir().Write("long.txt", std::string(3000, 'x') + "\r\nnext\r\n");
    EXPECT_EQ(CallFn("line", "long.txt,0").result, std::string(FunctionResultLimit, 'x'));
    EXPECT_EQ(CallFn("line", "long.txt,1").result, "next");
    EXPECT_EQ(CallFn("lines", "long.txt").result, "1");
}

TEST_F(FileFunctions, FindFirstAndNext) {
    // A set, because the order in which the system lists files is not fixed.
    std::set<std::string> found;
    FunctionOutcome o = CallFn("findfirst", "*.txt");
    ASSERT_EQ(o.code, 0);
    // The end of the search is an empty result with code 0, not an error.
    while (!o.result.empty()) {
        // insert reports false for a name already seen, so a search that restarted or repeated
        // itself fails here.
        EXPECT_TRUE(found.insert(o.result).second) << o.result;
        o = CallFn("findnext", "");
        ASSERT_EQ(o.code, 0);
    }
    EXPECT_EQ(found, (std::set<std::string>{"a.txt", "b.txt", "h.txt"}));
    // Asking again after the end, and again after closing, stays empty and does not begin a new
    // search.
    EXPECT_EQ(CallFn("findnext", "").result, "");
    EXPECT_EQ(CallFn("findclose", "").result, "0");
    EXPECT_EQ(CallFn("findnext", "").result, "");

    // The pattern's directory part comes with each name; "." and ".." are not found.
    std::set<std::string> inSub;
    for (o = CallFn("findfirst", "sub\\*"); !o.result.empty(); o = CallFn("findnext", "")) inSub.insert(o.result);
    EXPECT_EQ(inSub, (std::set<std::string>{"sub\\c.dat"}));

    // An attribute selection leaves out what it excludes.
    found.clear();
    // @FINDNEXT is given the selection again, after an empty first argument.
    for (o = CallFn("findfirst", "*.txt,-h"); !o.result.empty(); o = CallFn("findnext", ",-h")) found.insert(o.result);
    EXPECT_EQ(found, (std::set<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(CallFn("findfirst", "*.nothing").result, "");
    EXPECT_EQ(CallFn("findclose", "").result, "0");
}

TEST_F(FileFunctions, FindKeepsItsOwnSearch) {
    FunctionOutcome first = CallFn("findfirst", "*.txt");
    ASSERT_FALSE(first.result.empty());
    // Other searches in between do not disturb it.
    EXPECT_EQ(CallFn("files", "*").result, "6");
    EXPECT_EQ(CallFn("filesize", "*.txt").result, "1507");
    // @FINDFIRST has already taken one of the three names, so two are left if the search kept its
    // place.
    int more = 0;
    while (!CallFn("findnext", "").result.empty()) ++more;
    EXPECT_EQ(more, 2);
}

TEST_F(FileFunctions, UniqueNamesAreNewFiles) {
    const FunctionOutcome a = CallFn("unique", "");
    // An empty argument means the current directory, here the scratch directory, so both calls
    // make their file in the same place and must choose different names.
    const FunctionOutcome b = CallFn("unique", Dir().path());
    ASSERT_EQ(a.code, 0);
    ASSERT_EQ(b.code, 0);
    EXPECT_NE(a.result, b.result);
    for (const std::string& name : {a.result, b.result}) {
        // A missing file would fail here as well, since INVALID_FILE_ATTRIBUTES has the directory
        // bit set.
        EXPECT_EQ(GetFileAttributesA(name.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u) << name;
        EXPECT_NE(GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES) << name;
        const std::string dirPart = name.substr(0, name.rfind('\\'));
        EXPECT_TRUE(EqualNoCaseString(dirPart, Dir().path())) << name;
        // The 1 skips the backslash between the directory and the file name.
        EXPECT_TRUE(EqualNoCaseString(name.substr(dirPart.size() + 1, 3), "KIV")) << name;
    }
    // A directory that does not exist gives the system's code.
    EXPECT_GT(CallFn("unique", Path("no\\such\\dir")).code, 0);
}

TEST_F(FileFunctions, SearchAndDevices) {
    Dir().Write("tool.bat", "@echo off\r\n");
    // The name is given without its extension, so the search has to supply ".bat" itself.
    const FunctionOutcome found = CallFn("search", "tool");
    EXPECT_TRUE(EqualNoCaseString(found.result, Path("tool.bat"))) << found.result;
    EXPECT_EQ(CallFn("search", "no_such_program_here").result, "");
    EXPECT_EQ(CallFn("search", "").result, "");
    // An existing ordinary file is not a device, and the case of a device name does not matter.
    const FnCase cases[] = {
        {"device", "nul", 0, "1"},
        {"device", "NUL", 0, "1"},
        {"device", "lpt1", 0, "1"},
        {"device", "a.txt", 0, "0"},
        {"device", "", 0, "0"},
    };
    RunCases(cases);
}

TEST_F(FileFunctions, Drives) {
    // These rows expect C: to be a local fixed disk. The drive letter works with or without its
    // colon.
    const FnCase cases[] = {
        {"cdrom", "c:", 0, "0"},
        {"remote", "c:", 0, "0"},
        {"removable", "c:", 0, "0"},
        {"ready", "c", 0, "1"},
        {"diskfree", "c:,q", 87, nullptr},
        {"dosmem", "x", 87, nullptr},
    };
    RunCases(cases);
    ULARGE_INTEGER available{}, total{}, free{};
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &available, &total, &free));
    EXPECT_EQ(CallFn("disktotal", "c:").result, std::to_string(total.QuadPart));
    // Only the drive of a longer path counts. Capital M divides by 1024 * 1024, while the small k
    // below divides by 1000.
    EXPECT_EQ(CallFn("disktotal", "C:\\windows,M").result, std::to_string(total.QuadPart / 1048576));
    // Free space can change between calls, so it is only bounded by the total and not compared
    // with an exact figure.
    const uint64_t freeK = std::stoull(CallFn("diskfree", "c:,k").result);
    EXPECT_LE(freeK, total.QuadPart / 1000);
    const uint64_t usedK = std::stoull(CallFn("diskused", "c:,k").result);
    // Used and free space come from two calls at different moments and each is rounded, so their
    // sum may differ from the total by up to 65536 units of 1000 bytes.
    EXPECT_NEAR(static_cast<double>(usedK + freeK), static_cast<double>(total.QuadPart / 1000), 64.0 * 1024);
    const std::string grouped = CallFn("disktotal", "c:,bc").result;
    EXPECT_NE(grouped.find(','), std::string::npos) << grouped;
    EXPECT_FALSE(CallFn("fstype", "c:").result.empty());
    EXPECT_GT(std::stoull(CallFn("dosmem", "K").result), 0u);
    // A drive that does not exist.
    char letter = 0;
    // Looks from Z down to D for a letter with no drive. If all are taken, letter stays 0 and the
    // checks below are skipped.
    for (char c = 'Z'; c > 'C' && letter == 0; --c) {
        const char root[4] = {c, ':', '\\', '\0'};
        if (GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR) letter = c;
    }
    if (letter != 0) {
        const std::string drive = std::string(1, letter) + ":";
        EXPECT_EQ(CallFn("ready", drive).result, "0");
        EXPECT_EQ(CallFn("label", drive).result, "");
        // Here the function prints its own message and gives a negative code, where @READY and
        // @LABEL above simply answer "0" and nothing.
        const FunctionOutcome free = CallFn("diskfree", drive);
        EXPECT_EQ(free.code, -2);
        EXPECT_FALSE(free.err.empty());
        // @FSTYPE succeeds even so, and its text is then a positive number instead of a file
        // system name.
        const FunctionOutcome fs = CallFn("fstype", drive);
        EXPECT_EQ(fs.code, 0);
        EXPECT_GT(std::stoul(fs.result), 0u) << fs.result;
    }
}

} // namespace
