// The numbered-handle functions: open, read, write, seek and close, text and binary
// modes, named pipes, and the handles they refuse.
#include <string>

#include "function_test_support.h"
#include "shell/text/handles.h"

namespace {

// Drives the numbered-handle functions the way a batch file would: @FILEOPEN gives a number as
// text, and that text is put in front of the arguments of the later read, write, seek and close
// calls. Results are byte counts, positions or text, and several tests then read the file back
// from disk to check the exact bytes. A file is closed before it is read back or opened again.
// Handles a test leaves open are closed in TearDown.
class HandleFunctions : public FunctionTest {
protected:
    void SetUp() override {
        FunctionTest::SetUp();
        dir_ = std::make_unique<ScratchDirectory>();
    }
    void TearDown() override {
        // Closes what a test left open before the directory goes, since Windows may refuse to
        // delete a file that is still open. Numbers that are not in use are passed as well; 0 to 2
        // are the standard handles and are left alone.
        for (int h = 3; h < HandleCount; ++h) HandleClose(h);
        dir_.reset();
        FunctionTest::TearDown();
    }
    const ScratchDirectory& Dir() const { return *dir_; }

    // Open a file through @FILEOPEN and give the handle as text.
    std::string Open(const std::string& args) {
        // A refused open gives "-1" with code 0, so the code alone does not show success; the
        // check for 3 or more does.
        const FunctionOutcome o = CallFn("fileopen", args);
        EXPECT_EQ(o.code, 0) << args;
        EXPECT_GE(std::stoi(o.result), 3) << args;
        return o.result;
    }
    // Drops the error code. Tests that expect an error use CallFn directly.
    std::string Call(const char* name, const std::string& args) { return CallFn(name, args).result; }

private:
    std::unique_ptr<ScratchDirectory> dir_;
};

TEST_F(HandleFunctions, WriteThenReadLines) {
    const std::string w = Open("f.txt,write");
    // The count includes the CR LF that is added: 5 + 2 = 7. In the next call the blank after the
    // comma belongs to the text, giving 10 + 2 = 12, and an empty text still writes its line
    // ending.
    EXPECT_EQ(Call("filewrite", w + ",hello"), "7");
    EXPECT_EQ(Call("filewrite", w + ", two words"), "12");
    EXPECT_EQ(Call("filewrite", w + ","), "2");
    EXPECT_EQ(Call("fileclose", w), "0");
    EXPECT_EQ(Dir().Read("f.txt"), "hello\r\n two words\r\n\r\n");

    const std::string r = Open("f.txt,read");
    EXPECT_EQ(Call("fileread", r), "hello");
    EXPECT_EQ(Call("fileread", r), " two words");
    // A length of 0 reads a whole line, here the blank third one. Had it read nothing, the next
    // call would return that blank line and not "**EOF**".
    EXPECT_EQ(Call("fileread", r + ",0"), "");
    EXPECT_EQ(Call("fileread", r), "**EOF**");
    EXPECT_EQ(Call("fileread", r), "**EOF**");
    EXPECT_EQ(Call("fileclose", r), "0");
}

TEST_F(HandleFunctions, ReadBytesSeekAndSkipLines) {
    Dir().Write("d.txt", "0123456789");
    const std::string h = Open("d.txt,read");
    EXPECT_EQ(Call("fileread", h + ",4"), "0123");
    // Without a length the read runs from the current position, now 4, to the end of the line.
    EXPECT_EQ(Call("fileread", h), "456789");
    // The last argument is the origin: 0 the start, 1 the current position, 2 the end. The result
    // is the new position from the start, so -1 from the end of 10 bytes is 9, and -4 from there
    // is 5.
    EXPECT_EQ(Call("fileseek", h + ",2,0"), "2");
    EXPECT_EQ(Call("fileread", h + ",3"), "234");
    EXPECT_EQ(Call("fileseek", h + ",-1,2"), "9");
    EXPECT_EQ(Call("fileseek", h + ",-4,1"), "5");
    // A length beyond the end gives what is left; only a read that starts at the end gives
    // "**EOF**".
    EXPECT_EQ(Call("fileread", h + ",999"), "56789");
    EXPECT_EQ(Call("fileread", h + ",1"), "**EOF**");
    EXPECT_EQ(CallFn("fileseek", h + ",0,3").code, 87);
    EXPECT_EQ(CallFn("fileseek", h + ",x,0").code, 87);

    Dir().Write("l.txt", "l0\r\nl1\nl2\rl3");
    const std::string l = Open("l.txt,read");
    // Two lines are skipped, "l0" with CR LF (4 bytes) and "l1" with LF (3 bytes), so the position
    // is 7. The reads after it show that a lone CR ends a line too.
    EXPECT_EQ(Call("fileseekl", l + ",2"), "7");
    EXPECT_EQ(Call("fileread", l), "l2");
    EXPECT_EQ(Call("fileread", l), "l3");
    EXPECT_EQ(Call("fileseek", l + ",0,0"), "0");
    EXPECT_EQ(Call("fileseekl", l + ",0"), "0");
    // Skipping more lines than there are stops at the end of the file, 12 bytes in, without an
    // error.
    EXPECT_EQ(Call("fileseekl", l + ",99"), "12");
    EXPECT_EQ(CallFn("fileseekl", l + ",-1").code, 87);
}

TEST_F(HandleFunctions, SkippingLinesAcrossBlocks) {
    // Lines that straddle the reader's blocks, a CR LF split between two of them among them.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : "\n");
    Dir().Write("many.txt", text);
    const std::string h = Open("many.txt,read");
    const std::string position = Call("fileseekl", h + ",2500");
    size_t expected = 0;
    for (int i = 0; i < 2500; ++i) expected = text.find('\n', expected) + 1;
    EXPECT_EQ(position, std::to_string(expected));
    EXPECT_EQ(Call("fileread", h), "line 2500");
}

TEST_F(HandleFunctions, LongLinesComeInPieces) {
    Dir().Write("long.txt", std::string(300, 'x') + "\r\nend\r\n");
    const std::string h = Open("long.txt,read");
    // A read without a length gives at most 260 characters. The rest stays for the next call,
    // unlike @LINE, which drops what does not fit.
    EXPECT_EQ(Call("fileread", h), std::string(260, 'x'));
    EXPECT_EQ(Call("fileread", h), std::string(40, 'x'));
    EXPECT_EQ(Call("fileread", h), "end");
}

TEST_F(HandleFunctions, AppendGoesBeforeAFinalCtrlZInTextMode) {
    Dir().Write("t.txt", "abc\x1a");
    std::string h = Open("t.txt,append");
    // The new text overwrites the Ctrl+Z, which would otherwise end the text before it.
    EXPECT_EQ(Call("filewrite", h + ",d"), "3");
    Call("fileclose", h);
    EXPECT_EQ(Dir().Read("t.txt"), "abcd\r\n");

    Dir().Write("b.txt", "abc\x1a");
    h = Open("b.txt,append,b");
    EXPECT_EQ(Call("filewrite", h + ",d"), "3");
    Call("fileclose", h);
    // Binary mode keeps the Ctrl+Z and writes after it. The literal is split because "d" is a hex
    // digit and would join the escape.
    EXPECT_EQ(Dir().Read("b.txt"), std::string("abc\x1a" "d\r\n"));

    // Append creates a file that does not exist, and the handle can also be read after seeking
    // back.
    h = Open("new.txt,append");
    Call("filewrite", h + ",x");
    EXPECT_EQ(Call("fileseek", h + ",0,0"), "0");
    EXPECT_EQ(Call("fileread", h), "x");
    Call("fileclose", h);
}

TEST_F(HandleFunctions, TextModeTurnsLineFeedsIntoPairs) {
    std::string h = Open("t.txt,write");
    // The inner LF grows to CR LF and the line ending adds two more: 3 + 1 + 2 = 6. In binary mode
    // the LF stays single but the line still ends in CR LF, so the count is 5.
    EXPECT_EQ(Call("filewrite", h + ",a\nb"), "6");
    Call("fileclose", h);
    EXPECT_EQ(Dir().Read("t.txt"), "a\r\nb\r\n");
    h = Open("b.txt,write,binary");
    EXPECT_EQ(Call("filewrite", h + ",a\nb"), "5");
    // The length cuts the text to "xy". A length longer than the text, as in the next call, writes
    // just the text, and no line ending is added.
    EXPECT_EQ(Call("filewriteb", h + ",2,xyz"), "2");
    EXPECT_EQ(Call("filewriteb", h + ",99,\n!"), "2");
    Call("fileclose", h);
    EXPECT_EQ(Dir().Read("b.txt"), "a\nb\r\nxy\n!");
    // @FILEWRITEB writes its bytes as they are even on a text-mode handle.
    h = Open("c.txt,write");
    EXPECT_EQ(Call("filewriteb", h + ",2,\n\n"), "2");
    Call("fileclose", h);
    EXPECT_EQ(Dir().Read("c.txt"), "\n\n");
}

TEST_F(HandleFunctions, RefusedHandlesAndArguments) {
    Dir().Write("d.txt", "data");
    const std::string h = Open("d.txt,read");
    // Reading, writing and seeking refuse the standard handles with 87 and an unopened number with
    // 6. @FILECLOSE differs: it gives 6 for a standard handle and the result "-1" with code 0 for
    // an unopened one. A file that can't be opened is likewise "-1" and not an error.
    const FnCase cases[] = {
        {"fileread", "0", 87, nullptr},
        {"fileread", "2", 87, nullptr},
        {"fileread", "-1", 87, nullptr},
        {"fileread", "", 87, nullptr},
        {"fileread", "x", 87, nullptr},
        {"fileread", "60", 6, nullptr},
        {"fileread", "99999999999", 87, nullptr},
        {"filewrite", "1,text", 87, nullptr},
        {"filewrite", "60,text", 6, nullptr},
        {"filewriteb", "2,1,x", 87, nullptr},
        {"filewriteb", "60,1,x", 6, nullptr},
        {"fileseek", "1,0,0", 87, nullptr},
        {"fileseekl", "0,1", 87, nullptr},
        {"fileclose", "0", 6, nullptr},
        {"fileclose", "2", 6, nullptr},
        {"fileclose", "x", 87, nullptr},
        {"fileclose", "60", 0, "-1"},
        {"fileopen", "d.txt,sideways", 87, nullptr},
        {"fileopen", "d.txt", 87, nullptr},
        {"fileopen", "missing.txt,read", 0, "-1"},
        {"fileopen", ",read", 0, "-1"},
    };
    RunCases(cases);
    // The handle is valid here, so the negative length alone causes the error.
    EXPECT_EQ(CallFn("fileread", h + ",-1").code, 87);
    EXPECT_EQ(CallFn("filewriteb", h + ",-1,x").code, 87);
    // Writing to a handle opened for reading fails without an error code.
    EXPECT_EQ(Call("filewrite", h + ",x"), "-1");
    EXPECT_EQ(Call("fileclose", h), "0");
    // Once closed, the number counts as unopened, as 60 does in the table.
    EXPECT_EQ(Call("fileclose", h), "-1");
}

TEST_F(HandleFunctions, NamedPipeIsCreatedWhenItCannotBeOpened) {
    // The process id keeps runs at the same time from meeting on one pipe name.
    const std::string name = "\\\\.\\PIPE\\kiv-functions-" + std::to_string(GetCurrentProcessId());
    const std::string h = Open(name + ",write");
    // The type is asked of the system's own handle, which shows that a real pipe was made and not
    // a file of that name.
    EXPECT_EQ(GetFileType(static_cast<HANDLE>(HandleOs(std::stoi(h)))), static_cast<DWORD>(FILE_TYPE_PIPE));
    EXPECT_TRUE(HandleIsText(std::stoi(h)));
    EXPECT_EQ(Call("fileclose", h), "0");
}

} // namespace
