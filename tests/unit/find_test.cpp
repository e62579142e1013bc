// FindFile over a real scratch directory: patterns and classes against long names, include
// lists, the allowed kinds and flags, attribute selection, ranges on real file times and
// sizes, reports, nested and single searches, and the shell-wide handle that AbortCommand
// closes. Also the path helpers that ask the file system.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "shell/config/config.h"
#include "shell/core/breaks.h"
#include "shell/core/shell_state.h"
#include "shell/files/dates.h"
#include "shell/files/find.h"
#include "shell/files/paths.h"
#include "shell/files/ranges.h"
#include "shell/files/selection.h"
#include "shell/files/switches.h"
#include "std_capture.h"

namespace {

// Runs the shell's file search against real files in a scratch directory that is made and removed
// around each test. The base fixture creates a fixed set of files, and its Find helper drives
// FindFile from the first call to the last and collects the names, which the tests compare with
// expected lists. Other tests call FindFile directly to look at result codes and at the search
// handle, which is either shared by the whole shell or held in the caller's entry. A second
// fixture moves the process into the subdirectory to check how relative paths are completed.
void MakeFile(const std::string& path, size_t size, DWORD attrs = FILE_ATTRIBUTE_NORMAL) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    std::string data(size, 'x');
    DWORD done = 0;
    WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &done, nullptr);
    CloseHandle(h);
    // Set after the data is written, and replacing the whole attribute set, so that the file ends
    // up with just what the caller asked for.
    SetFileAttributesA(path.c_str(), attrs);
}

// Set a file's last write time from a local date and time.
void SetWriteTime(const std::string& path, const SYSTEMTIME& local) {
    FILETIME lft, ft;
    // SetFileTime wants UTC, so the local time is first packed into a FILETIME and then converted.
    SystemTimeToFileTime(&local, &lft);
    LocalFileTimeToFileTime(&lft, &ft);
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

SYSTEMTIME LocalAt(int year, int month, int day, int hour, int minute) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    return t;
}

// A date written in the country's order, as range switches read it.
std::string CountryDate(int year, int month, int day) {
    char buf[32];
    // Order 1 puts the day first, 2 the year first, and anything else the month first. A date
    // written in a fixed order would be misread under other country settings.
    switch (CountryDateOrder()) {
    case 1: snprintf(buf, sizeof buf, "%d-%d-%d", day, month, year); break;
    case 2: snprintf(buf, sizeof buf, "%d-%d-%d", year, month, day); break;
    default: snprintf(buf, sizeof buf, "%d-%d-%d", month, day, year); break;
    }
    return buf;
}

// Holds five visible files and a hidden one, and a subdirectory with two more. The expected lists,
// the counts and the size ranges of the tests depend on this set, so a new file here also needs
// its place in them and in TearDown.
class FindFileTest : public ::testing::Test {
protected:
    std::string dir; // ends without a backslash

    void SetUp() override {
        LoadDefaults(Config);
        Shell.OsVersionNumber = 602;
        // The selection and the shared search belong to the whole process and would otherwise
        // carry over from an earlier test.
        Selection = FileSelectionState{};
        CloseSharedSearch();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        char unique[MAX_PATH];
        GetTempFileNameA(temp, "kff", 0, unique);
        // GetTempFileNameA creates an empty file to claim the name, and a directory cannot be made
        // while that file exists.
        DeleteFileA(unique);
        dir = unique;
        ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
        MakeFile(Path("a.txt"), 10);
        MakeFile(Path("b.txt"), 1500);
        MakeFile(Path("c.log"), 3000);
        MakeFile(Path("Brave.doc"), 1024);
        MakeFile(Path("x=y.txt"), 2048);
        MakeFile(Path("hidden.txt"), 5, FILE_ATTRIBUTE_HIDDEN);
        CreateDirectoryA(Path("sub").c_str(), nullptr);
        MakeFile(Path("sub\\inner.txt"), 1);
        MakeFile(Path("sub\\other.txt"), 1);
    }

    void TearDown() override {
        // An open search handle would keep the directory from being removed.
        CloseSharedSearch();
        for (const char* n : {"sub\\inner.txt", "sub\\other.txt", "a.txt", "b.txt", "c.log", "Brave.doc", "x=y.txt",
                              "hidden.txt"}) {
            // AttributeSelection makes a.txt read-only, and DeleteFileA refuses such files.
            SetFileAttributesA(Path(n).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(Path(n).c_str());
        }
        // Files go first and the subdirectory before its parent, because RemoveDirectoryA takes
        // only empty directories.
        RemoveDirectoryA(Path("sub").c_str());
        RemoveDirectoryA(dir.c_str());
    }

    std::string Path(const std::string& name) const { return dir + "\\" + name; }

    // Every name FindFile returns for `pattern` (relative to the scratch directory), in the
    // order found; names are taken from the output buffer and must carry the directory.
    std::vector<std::string> Find(const std::string& pattern, uint32_t flags, FileEntry* entryIn = nullptr) {
        char spec[MaxPath] = {};
        // In an include list the directory lands in front of the first element alone; the later
        // ones are looked for in the same directory.
        std::strncpy(spec, Path(pattern).c_str(), MaxPath - 1);
        FileEntry local;
        // A caller passes an entry of its own when it carries parsed ranges; otherwise a fresh one
        // serves.
        FileEntry& entry = entryIn ? *entryIn : local;
        std::vector<std::string> names;
        std::array<char, MaxPath> out{};
        // The spec, the flags and the entry stay the same for every call, since a search continues
        // from the state of the first. With an output buffer each hit must return 1, and 0 ends
        // the list.
        for (int r = FindFile(FindFirst, spec, flags, entry, out); r != 0; r = FindFile(FindNext, spec, flags, entry, out)) {
            EXPECT_EQ(r, 1);
            const std::string full = out.data();
            EXPECT_EQ(full.rfind(dir + "\\", 0), 0u) << full;
            names.push_back(full.substr(dir.size() + 1));
            // Stops the loop if the search does not come to an end by itself.
            if (names.size() > 50) break;
        }
        return names;
    }

    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        // The file system promises no order. Comparison is by byte value, so "Brave.doc" comes
        // before "a.txt".
        std::sort(v.begin(), v.end());
        return v;
    }
};

using NameList = std::vector<std::string>;

TEST_F(FindFileTest, PatternsKindsAndFlags) {
    struct Case {
        const char* pattern;
        uint32_t flags;
        NameList expected;
    } cases[] = {
        {"*.txt", 0x100, {"a.txt", "b.txt", "x=y.txt"}},
        {"*.txt", 0x102, {"a.txt", "b.txt", "hidden.txt", "x=y.txt"}},
        {"*", 0x8110, {"Brave.doc", "a.txt", "b.txt", "c.log", "sub", "x=y.txt"}},
        {"*", 0x110, {".", "..", "Brave.doc", "a.txt", "b.txt", "c.log", "sub", "x=y.txt"}},
        {"*", 0x0317, {"sub"}},
        {"*.*", 0x8100, {"Brave.doc", "a.txt", "b.txt", "c.log", "x=y.txt"}},
        {"[a-b]*", 0x100, {"Brave.doc", "a.txt", "b.txt"}},
        {"[!a-b]*.txt", 0x100, {"x=y.txt"}},
        {"?.txt", 0x100, {"a.txt", "b.txt"}},
        {"x=y.txt", 0x100, {"x=y.txt"}},
        {"A.TXT", 0x100, {"a.txt"}},
        {"sub\\*.txt", 0x100, {"sub\\inner.txt", "sub\\other.txt"}},
        {"sub\\..\\c.log", 0x100, {"sub\\..\\c.log"}},
        {"\"Brave.doc\"", 0x100, {"Brave.doc"}},
        {"hidden.txt", 0x100, {}},
    };
    // The cases differ by single flag bits: 0x02 brings in hidden.txt, 0x10 adds directories, and
    // 0x8000 drops the "." and ".." entries. Class ranges ignore case, so [a-b]* finds Brave.doc,
    // and A.TXT comes back as a.txt, the way the disk spells it.
    for (const auto& c : cases) {
        const std::string err = CaptureStd(STD_ERROR_HANDLE, [&] {
            EXPECT_EQ(Sorted(Find(c.pattern, c.flags)), c.expected) << c.pattern << " flags " << std::hex << c.flags;
        });
        // All these searches carry 0x100, so even the pattern that finds nothing must print
        // nothing.
        EXPECT_EQ(err, "") << c.pattern;
    }
}

TEST_F(FindFileTest, IncludeListsInElementOrder) {
    // Not sorted here, because the order of the elements is what is being tested.
    EXPECT_EQ(Find("*.log;*.doc;a.*", 0x100), (NameList{"c.log", "Brave.doc", "a.txt"}));
    EXPECT_EQ(Find("Brave.doc;c.log", 0x100), (NameList{"Brave.doc", "c.log"}));
    // A missing element is reported and the list goes on; an empty one is passed over.
    const std::string err = CaptureStd(STD_ERROR_HANDLE, [&] {
        EXPECT_EQ(Find("none.zzz;;c.log", 0x000), (NameList{"c.log"}));
    });
    EXPECT_NE(err.find("\"" + Path("none.zzz") + "\"\r\n"), std::string::npos) << err;
    // The report names just the element that failed, not the whole list.
    EXPECT_EQ(err.find(";"), std::string::npos) << err;
}

TEST_F(FindFileTest, LaterElementWithADirectoryIsASyntaxError) {
    // Starts at -1 so that a search that never ran cannot pass for one that found nothing.
    int count = -1;
    const std::string err = CaptureStd(STD_ERROR_HANDLE, [&] { count = static_cast<int>(Find("*.txt;sub\\*.txt", 0x100).size()); });
    // The bad second element spoils the list from the start: the .txt files that match the first
    // element are not returned either.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(err, "Kivo/NT: Syntax error\r\n");
    EXPECT_EQ(Transients.openSearch, nullptr);
}

TEST_F(FindFileTest, NotFoundIsReportedUnlessQuiet) {
    std::string err = CaptureStd(STD_ERROR_HANDLE, [&] { EXPECT_TRUE(Find("*.zzz", 0x000).empty()); });
    EXPECT_EQ(err.rfind("Kivo/NT: ", 0), 0u) << err;
    EXPECT_NE(err.find("\"" + Path("*.zzz") + "\"\r\n"), std::string::npos) << err;
    err = CaptureStd(STD_ERROR_HANDLE, [&] { EXPECT_TRUE(Find("missing.txt", 0x100).empty()); });
    EXPECT_EQ(err, "");
    // A directory that does not exist is kept quiet by 0x100 just like a missing file.
    err = CaptureStd(STD_ERROR_HANDLE, [&] { EXPECT_TRUE(Find("nodir\\*.txt", 0x100).empty()); });
    EXPECT_EQ(err, "");
}

TEST_F(FindFileTest, PlainNameIsFoundOnceAndResultForms) {
    char spec[MaxPath];
    std::strcpy(spec, Path("a.txt").c_str());
    FileEntry entry;
    // Without a buffer for the name a hit returns -1 instead of 1, and the entry is filled in all
    // the same.
    EXPECT_EQ(FindFile(FindFirst, spec, 0x100, entry), -1); // no buffer
    EXPECT_STREQ(entry.data.cFileName, "a.txt");
    EXPECT_EQ(entry.data.nFileSizeLow, 10u);
    // A name without wildcards can match once, so the next call ends the search.
    EXPECT_EQ(FindFile(FindNext, spec, 0x100, entry), 0);

    std::array<char, MaxPath> out{};
    std::strcpy(spec, Path("b.txt").c_str());
    // Adding 0x4000 gives -1 even with a buffer, and the buffer stays empty.
    EXPECT_EQ(FindFile(FindFirst, spec, 0x4100, entry, out), -1); // success only
    EXPECT_STREQ(out.data(), "");
    EXPECT_EQ(FindFile(FindFirst, spec, 0x100, entry, out), 1);
    EXPECT_EQ(std::string(out.data()), Path("b.txt"));
}

TEST_F(FindFileTest, SharedSearchIsRegisteredAndAbortCloses) {
    char spec[MaxPath];
    std::strcpy(spec, Path("*.txt").c_str());
    FileEntry entry;
    ASSERT_NE(FindFile(FindFirst, spec, 0x100, entry), 0);
    EXPECT_NE(Transients.openSearch, nullptr);
    // Without the 0x1000 bit the handle is kept in the shell-wide slot and the entry's own stays
    // closed.
    EXPECT_FALSE(entry.search.open());
    // A single lookup uses a handle of its own and leaves the listing's search alone.
    void* listing = Transients.openSearch;
    EXPECT_EQ(FileExists(Path("c.log").c_str()), 1);
    EXPECT_EQ(Transients.openSearch, listing);
    // AbortCommand leaves the callable early, which RecoveryPoint reports as false.
    EXPECT_FALSE(RecoveryPoint([] { AbortCommand(); }));
    EXPECT_EQ(Transients.openSearch, nullptr);
    // A search that runs out closes its handle.
    std::strcpy(spec, Path("*.log").c_str());
    ASSERT_NE(FindFile(FindFirst, spec, 0x100, entry), 0);
    EXPECT_EQ(FindFile(FindNext, spec, 0x100, entry), 0);
    EXPECT_EQ(Transients.openSearch, nullptr);
}

TEST_F(FindFileTest, PrivateSearchesNest) {
    // An outer private search over directories and files, with a shell-wide search of the
    // subdirectory inside it, still sees every entry.
    char outerSpec[MaxPath];
    std::strcpy(outerSpec, Path("*").c_str());
    FileEntry outer;
    std::array<char, MaxPath> out{};
    NameList seen;
    size_t innerCount = 0;
    // 0x1000 keeps the handle in the entry. With the shared slot for both, the inner Find would
    // replace this search and end the outer loop early.
    for (int r = FindFile(FindFirst, outerSpec, 0x9110, outer, out); r; r = FindFile(FindNext, outerSpec, 0x9110, outer, out)) {
        seen.push_back(NamePart(out.data()).data());
        // On the sixth and last entry the handle may already be closed; before that it must still
        // be open.
        EXPECT_TRUE(outer.search.open() || seen.size() == 6);
        innerCount += Find("sub\\*.txt", 0x100).size();
    }
    EXPECT_EQ(Sorted(seen), (NameList{"Brave.doc", "a.txt", "b.txt", "c.log", "sub", "x=y.txt"}));
    // The two files in the subdirectory are found once for each of the six outer entries.
    EXPECT_EQ(innerCount, 2u * 6u);
    EXPECT_FALSE(outer.search.open());
}

TEST_F(FindFileTest, AttributeSelection) {
    struct Case {
        const char* switches;
        NameList expected;
    } cases[] = {
        {"/a:h", {"hidden.txt"}},
        {"/a:-h", {"a.txt", "b.txt", "x=y.txt"}},
        {"/a:", {"a.txt", "b.txt", "hidden.txt", "x=y.txt"}},
        {"/a:r", {"a.txt"}},
    };
    // Gives /a:r one file to find; a.txt must still show up under /a:-h, which looks at the hidden
    // bit alone.
    SetFileAttributesA(Path("a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    for (const auto& c : cases) {
        char line[32];
        std::strcpy(line, c.switches);
        uint32_t mask = 0;
        // The selection is not reset between cases, so each parse has to replace what the previous
        // one chose.
        ASSERT_EQ(ParseSwitches(line, "*LP", mask, true), 0);
        EXPECT_EQ(Sorted(Find("*.txt", 0x0507)), c.expected) << c.switches;
    }
}

TEST_F(FindFileTest, SizeAndTimeRanges) {
    struct Case {
        const char* range;
        NameList expected;
    } cases[] = {
        {"/[s1K,2K]", {"Brave.doc", "b.txt", "x=y.txt"}},
        {"/[s1500,+0]", {"b.txt"}},
        {"/[s2049]", {"c.log"}},
        {"/[t22:00,2:00]", {"a.txt", "b.txt"}},
        {"/[t11:00,13:00]", {"c.log"}},
    };
    // The times sit around the tested windows. 22:00 to 2:00 runs across midnight and takes 23:15
    // and 1:45, but neither 21:59 nor 3:00.
    SetWriteTime(Path("a.txt"), LocalAt(2024, 3, 10, 23, 15));
    SetWriteTime(Path("b.txt"), LocalAt(2024, 3, 10, 1, 45));
    SetWriteTime(Path("c.log"), LocalAt(2024, 3, 10, 12, 0));
    SetWriteTime(Path("Brave.doc"), LocalAt(2024, 3, 10, 3, 0));
    SetWriteTime(Path("x=y.txt"), LocalAt(2024, 3, 10, 21, 59));
    for (const auto& c : cases) {
        char line[64];
        std::strcpy(line, c.range);
        // A fresh entry for each case keeps the ranges of the previous one out.
        FileEntry entry;
        ASSERT_EQ(ParseRanges(line, entry.ranges, true), 0) << c.range;
        // Both size limits are included and K is 1024, so 1K to 2K takes 1024, 1500 and 2048
        // bytes. "+0" adds nothing to the start, which leaves exactly 1500, and a single value is
        // a lower limit.
        EXPECT_EQ(Sorted(Find("*.*", 0x8900, &entry)), c.expected) << c.range;
    }
}

TEST_F(FindFileTest, DateRanges) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    auto daysAgo = [&](int days) {
        FILETIME ft;
        SystemTimeToFileTime(&now, &ft);
        ULARGE_INTEGER u{{ft.dwLowDateTime, ft.dwHighDateTime}};
        // A FILETIME counts units of 100 nanoseconds, so a day is 24 * 3600 * 10000000 of them.
        // The subtraction is done on the joined 64-bit value because a borrow can cross the two
        // halves.
        u.QuadPart -= static_cast<ULONGLONG>(days) * 24 * 3600 * 10000000ULL;
        ft = {u.LowPart, u.HighPart};
        SYSTEMTIME t;
        FileTimeToSystemTime(&ft, &t);
        return t;
    };
    // All five visible files start 30 days back, outside both relative ranges; the lines below
    // move three of them. Their creation left them with the present time, which "/[d-7]" would
    // accept.
    for (const char* n : {"a.txt", "b.txt", "c.log", "Brave.doc", "x=y.txt"}) SetWriteTime(Path(n), daysAgo(30));
    SetWriteTime(Path("a.txt"), daysAgo(3));
    SetWriteTime(Path("b.txt"), daysAgo(10));
    // Lies between the limits of the fixed range, 15 and 25 May.
    SetWriteTime(Path("c.log"), LocalAt(2023, 5, 20, 12, 0));
    const std::string fixed = "/[d" + CountryDate(2023, 5, 25) + "," + CountryDate(2023, 5, 15) + "]";
    struct Case {
        std::string range;
        NameList expected;
    } cases[] = {
        {"/[d-7]", {"a.txt"}},
        {"/[d-14]", {"a.txt", "b.txt"}},
        {fixed, {"c.log"}}, // an end before the start is exchanged
    };
    for (const auto& c : cases) {
        char line[64];
        std::strcpy(line, c.range.c_str());
        FileEntry entry;
        ASSERT_EQ(ParseRanges(line, entry.ranges, true), 0) << c.range;
        EXPECT_EQ(Sorted(Find("*.*", 0x8900, &entry)), c.expected) << c.range;
    }
}

TEST_F(FindFileTest, FileExistsAndIsDirectorySpec) {
    EXPECT_EQ(FileExists(Path("a.txt").c_str()), 1);
    EXPECT_EQ(FileExists(Path("hidden.txt").c_str()), 1);
    // A directory does not count as an existing file, while a hidden file does and a wildcard
    // needs just one match.
    EXPECT_EQ(FileExists(Path("sub").c_str()), 0);
    EXPECT_EQ(FileExists(Path("nothing").c_str()), 0);
    EXPECT_EQ(FileExists(Path("*.log").c_str()), 1);

    EXPECT_EQ(IsDirectorySpec(Path("sub").c_str()), 1);
    EXPECT_EQ(IsDirectorySpec((Path("sub") + "\\").c_str()), 1);
    EXPECT_EQ(IsDirectorySpec(("\"" + Path("sub") + "\"").c_str()), 1);
    EXPECT_EQ(IsDirectorySpec(dir.substr(0, 3).c_str()), 1); // the drive root
    EXPECT_EQ(IsDirectorySpec(Path("a.txt").c_str()), 0);
    // The pattern would match "sub", but a spec with wildcards is not taken as a directory.
    EXPECT_EQ(IsDirectorySpec(Path("s*").c_str()), 0);
    EXPECT_EQ(IsDirectorySpec(Path("sub;x").c_str()), 0);
    EXPECT_EQ(IsDirectorySpec(Path("gone").c_str()), 0);
    EXPECT_EQ(IsDirectorySpec("nul:"), 0); // a device, not a directory
    const DWORD drives = GetLogicalDrives();
    // Looks from Y down to E for a letter without a drive; bit 0 of the mask is A. If all of them
    // are in use, the check is left out.
    for (char d = 'Y'; d > 'D'; --d) {
        if (!(drives & (1u << (d - 'A')))) {
            const std::string missing = std::string(1, d) + ":\\";
            EXPECT_EQ(IsDirectorySpec(missing.c_str()), 0) << missing;
            break;
        }
    }
}

TEST_F(FindFileTest, VolumeKindOfTheScratchDrive) {
    // The scratch directory lies on a disk that keeps long names (NTFS here; FAT with long
    // names or another file system elsewhere): never kind 0. The answer is kept per disk.
    const uint16_t kind = VolumeKind(dir);
    EXPECT_NE(kind, 0);
    // The bare drive, such as "C:", must give the same answer as a full path on it.
    EXPECT_EQ(VolumeKind(dir.substr(0, 2)), kind);
    FileEntry entry;
    char spec[MaxPath];
    std::strcpy(spec, Path("a.txt").c_str());
    ASSERT_NE(FindFile(FindFirst, spec, 0x100, entry), 0);
    EXPECT_EQ(entry.volumeKind, kind);
}

class CurrentDirectory : public FindFileTest {
protected:
    char saved[MAX_PATH] = {};
    void SetUp() override {
        // The base part comes first because it creates the subdirectory that becomes the current
        // one.
        FindFileTest::SetUp();
        GetCurrentDirectoryA(MAX_PATH, saved);
        SetCurrentDirectoryA(Path("sub").c_str());
    }
    void TearDown() override {
        // Windows does not remove a directory that is a process's current one, so this has to come
        // before the base cleanup.
        SetCurrentDirectoryA(saved);
        FindFileTest::TearDown();
    }
    std::string Full(const char* text, bool quiet = true) {
        std::array<char, MaxPath> buf{};
        std::strncpy(buf.data(), text, MaxPathText);
        // A null result becomes a marker text, so that failures can stand in the same table as
        // paths.
        return MakeFullPath(buf, quiet) ? buf.data() : "<null>";
    }
};

TEST_F(CurrentDirectory, MakeFullPathOverTheProcessDirectory) {
    const char drive = dir[0];
    const std::string d(1, drive);
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"inner.txt", Path("sub\\inner.txt")},
        {"..\\a.txt", Path("a.txt")},
        {"\"..\\x y\"  \t", Path("x y")},
        {".", Path("sub")},
        {"..", dir},
        {d + ":" + "inner.txt", Path("sub\\inner.txt")}, // the current drive's directory
        {"\\\\srv\\share\\..\\x", "\\\\srv\\share\\..\\x"},   // UNC names stay as written
        {"\\pipe\\name", "\\pipe\\name"},
        {"", "<null>"},
        {"\"\"", "<null>"},
    };
    // The names need not exist: "x y" is never created, and its quotes and trailing blanks are
    // still taken off.
    for (const auto& c : cases) EXPECT_EQ(Full(c.in.c_str()), c.out) << c.in;
    // Three dots go up two levels: from "sub" past the scratch directory to its parent.
    EXPECT_EQ(Full("..."), std::string(dir.substr(0, dir.find_last_of('\\'))));
}

TEST_F(CurrentDirectory, InvalidDriveIsError15) {
    const DWORD drives = GetLogicalDrives();
    char missing = 0;
    for (char d = 'Y'; d > 'D' && !missing; --d) {
        // The loop stops at the first free letter, and the assertion below fails if there is none.
        if (!(drives & (1u << (d - 'A')))) missing = d;
    }
    ASSERT_NE(missing, 0);
    const std::string path = std::string(1, missing) + ":\\x";
    std::string result;
    const std::string err = CaptureStd(STD_ERROR_HANDLE, [&] { result = Full(path.c_str(), false); });
    EXPECT_EQ(result, "<null>");
    // The message quotes the drive alone, not the whole path.
    EXPECT_NE(err.find("\"" + std::string(1, missing) + ":\"\r\n"), std::string::npos) << err;
    EXPECT_EQ(CaptureStd(STD_ERROR_HANDLE, [&] { Full(path.c_str(), true); }), "");
}

TEST_F(CurrentDirectory, OtherDrivesUseTheirEqualsVariable) {
    const char current = static_cast<char>(toupper(dir[0]));
    const DWORD drives = GetLogicalDrives();
    char other = 0;
    for (char d = 'C'; d <= 'Z' && !other; ++d) {
        // The drive must exist, be fixed and differ from the current one, whose directory comes
        // from the process instead.
        if (d != current && (drives & (1u << (d - 'A'))) && GetDriveTypeA((std::string(1, d) + ":\\").c_str()) == DRIVE_FIXED) other = d;
    }
    if (!other) GTEST_SKIP() << "only one fixed drive";
    const std::string var = std::string("=") + other + ":";
    std::array<char, MaxPath> out{};
    // Windows keeps the current directory of each drive in a variable such as "=D:". With it
    // removed, the answer has to fall back to the root.
    SetEnvironmentVariableA(var.c_str(), nullptr);
    ASSERT_EQ(DriveCurrentDirectory(std::string(1, other) + ":", true, out), 0);
    EXPECT_EQ(std::string(out.data()), std::string(1, other) + ":\\");
    char stored[MAX_PATH] = {};
    GetEnvironmentVariableA(var.c_str(), stored, MAX_PATH);
    EXPECT_EQ(std::string(stored), std::string(1, other) + ":\\"); // the root is stored back
    SetEnvironmentVariableA(var.c_str(), nullptr);
}

} // namespace
