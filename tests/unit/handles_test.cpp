// The numbered-handle layer: text and binary modes, Ctrl+Z, the standard handles following
// redirection, open flags and the table's limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/text/handles.h"
#include "std_capture.h"

namespace {

std::string ReadAll(int h) {
    std::string out;
    char buf[7]; // small on purpose: several reads
    int n;
    while ((n = HandleRead(h, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    EXPECT_EQ(n, 0);
    return out;
}

TEST(Handles, TextWriteTranslatesEveryLineFeed) {
    TempFile file;
    HandleOwner h(HandleOpen(file.path.c_str(), OpenWrite | OpenCreate | OpenTruncate | OpenText));
    ASSERT_TRUE(h);
    EXPECT_TRUE(HandleIsText(h.get()));
    // Long enough to need several OS writes, with line feeds at the buffer edges.
    std::string in, expected;
    for (int i = 0; i < 5000; ++i) {
        std::string piece = (i % 3 == 0) ? "\n" : (i % 3 == 1 ? "ab\n" : "xyz");
        in += piece;
        for (char c : piece) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(HandleWrite(h.get(), in), static_cast<int>(in.size()));
    EXPECT_EQ(HandleWrite(h.get(), "\r\n"), 2); // CR stays, LF still gains its CR
    h.reset();
    EXPECT_EQ(file.Read(), expected + "\r\r\n");
}

TEST(Handles, BinaryWriteIsVerbatim) {
    TempFile file;
    HandleOwner h(HandleOpen(file.path.c_str(), OpenWrite | OpenCreate | OpenTruncate));
    ASSERT_TRUE(h);
    EXPECT_FALSE(HandleIsText(h.get()));
    EXPECT_EQ(HandleWrite(h.get(), std::string_view("a\nb\0c", 5)), 5);
    HandleSetText(h.get(), true);
    EXPECT_EQ(HandleWrite(h.get(), "\n"), 1);
    h.reset();
    EXPECT_EQ(file.Read(), std::string("a\nb\0c\r\n", 7));
}

TEST(Handles, CtrlZEndsTextReadsOnly) {
    TempFile file;
    file.Write(std::string("line one\r\nabc\x1a" "after"));
    HandleOwner h(HandleOpen(file.path.c_str(), OpenRead | OpenText));
    ASSERT_TRUE(h);
    EXPECT_EQ(ReadAll(h.get()), "line one\r\nabc");
    EXPECT_EQ(HandleRead(h.get(), nullptr, 0), 0);
    char c;
    EXPECT_EQ(HandleRead(h.get(), &c, 1), 0); // still at the end
    EXPECT_EQ(HandleSeek(h.get(), 0, 1), 13);  // the file pointer rests on the Ctrl+Z

    // A seek clears the end; binary mode reads through the Ctrl+Z.
    EXPECT_EQ(HandleSeek(h.get(), 0, 0), 0);
    HandleSetText(h.get(), false);
    EXPECT_EQ(ReadAll(h.get()), std::string("line one\r\nabc\x1a" "after"));
    EXPECT_EQ(HandleSeek(h.get(), -5, 2), 14);
    EXPECT_EQ(HandleSeek(h.get(), 2, 1), 16);
    EXPECT_EQ(ReadAll(h.get()), "ter");
    EXPECT_EQ(HandleSeek(h.get(), 0, 7), -1);
}

TEST(Handles, CtrlZEndsAPipeForGood) {
    HANDLE readEnd, writeEnd;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    DWORD done = 0;
    WriteFile(writeEnd, "ab\x1a", 3, &done, nullptr);
    HandleOwner h(HandleAdopt(readEnd, true));
    ASSERT_TRUE(h);
    EXPECT_FALSE(HandleIsDevice(h.get()));
    char buf[8];
    EXPECT_EQ(HandleRead(h.get(), buf, sizeof buf), 2);
    // What the writer sends after the Ctrl+Z is never returned.
    WriteFile(writeEnd, "cd", 2, &done, nullptr);
    CloseHandle(writeEnd);
    EXPECT_EQ(HandleRead(h.get(), buf, sizeof buf), 0);
}

TEST(Handles, StandardHandlesFollowRedirection) {
    std::string err = CaptureStd(STD_ERROR_HANDLE, [] {
        EXPECT_TRUE(HandleIsText(2));
        EXPECT_EQ(HandleOs(2), GetStdHandle(STD_ERROR_HANDLE));
        EXPECT_FALSE(HandleIsDevice(2));
        EXPECT_EQ(HandleWrite(2, "e\n"), 2);
    });
    EXPECT_EQ(err, "e\r\n");

    // Standard input too: a Ctrl+Z seen in one redirected input does not end the next one.
    TempFile first, second;
    first.Write("one\x1atwo");
    second.Write("three");
    for (auto* f : {&first, &second}) {
        HANDLE in = CreateFileA(f->path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        HANDLE saved = GetStdHandle(STD_INPUT_HANDLE);
        SetStdHandle(STD_INPUT_HANDLE, in);
        std::string got = ReadAll(0);
        SetStdHandle(STD_INPUT_HANDLE, saved);
        CloseHandle(in);
        EXPECT_EQ(got, f == &first ? "one" : "three");
    }
}

TEST(Handles, OpenFlags) {
    TempFile file; // exists, empty
    EXPECT_EQ(HandleOpen(file.path.c_str(), OpenWrite | OpenCreate | OpenExclusive), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

    HandleOwner w(HandleOpen(file.path.c_str(), OpenWrite | OpenCreate));
    ASSERT_TRUE(w);
    HandleWrite(w.get(), "12345");
    w.reset();
    // Append: every write goes to the end, even after a seek.
    HandleOwner a(HandleOpen(file.path.c_str(), OpenWrite | OpenAppend));
    ASSERT_TRUE(a);
    HandleSeek(a.get(), 0, 0);
    HandleWrite(a.get(), "67");
    a.reset();
    EXPECT_EQ(file.Read(), "1234567");
    // Truncate empties it.
    HandleOwner t(HandleOpen(file.path.c_str(), OpenWrite | OpenTruncate));
    ASSERT_TRUE(t);
    t.reset();
    EXPECT_EQ(file.Read(), "");

    EXPECT_EQ(HandleOpen((file.path + ".missing").c_str(), OpenRead), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Handles, TableLimitsAndBadNumbers) {
    TempFile file;
    std::vector<HandleOwner> open;
    DWORD fullError = 0;
    for (;;) {
        int h = HandleOpen(file.path.c_str(), OpenRead);
        if (h < 0) {
            fullError = GetLastError();
            break;
        }
        EXPECT_GE(h, 3);
        EXPECT_LT(h, HandleCount);
        open.emplace_back(h);
    }
    EXPECT_EQ(open.size(), static_cast<size_t>(HandleCount - 3));
    EXPECT_EQ(fullError, static_cast<DWORD>(ERROR_TOO_MANY_OPEN_FILES));
    open.clear();

    for (int bad : {-1, HandleCount, 40}) {
        char c;
        EXPECT_EQ(HandleWrite(bad, "x"), -1);
        EXPECT_EQ(HandleRead(bad, &c, 1), -1);
        EXPECT_EQ(HandleSeek(bad, 0, 0), -1);
        EXPECT_EQ(HandleClose(bad), -1);
        EXPECT_EQ(HandleOs(bad), nullptr);
    }
    EXPECT_EQ(HandleClose(1), -1); // the standard handles are not closed here
    EXPECT_EQ(HandleAdopt(nullptr, false), -1);

    HANDLE os = CreateFileA(file.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    int h = HandleAdopt(os, true);
    ASSERT_GE(h, 3);
    EXPECT_EQ(HandleOs(h), os);
    EXPECT_TRUE(HandleIsText(h));
    EXPECT_EQ(HandleClose(h), 0);
    EXPECT_EQ(HandleClose(h), -1);
}

} // namespace
