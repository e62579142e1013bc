// Error and usage reporting as it appears on standard error, the shell's own message
// table, and the hand-over to a batch file's ON ERROR / ON ERRORMSG handler.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/batch/batch_state.h"
#include "shell/core/breaks.h"
#include "shell/core/shell_state.h"
#include "shell/text/format.h"
#include "shell/text/messages.h"
#include "std_capture.h"

namespace {

// Captures what ReportError and ReportUsage write to standard error and compares it with whole
// lines, or with the shape of the line where the system supplies the wording. The plain tests
// cover message text, quoting and length. The BatchReporting fixture puts its own functions into
// MessageHooks to act as a running batch file, which adds a position to the line and lets a
// handler take control through RecoveryPoint. Results also show in Shell.LastResult,
// LastSystemError and Batch.abort, so the tests watch these globals along with the text.
std::string ErrorOutput(uint32_t code, const char* arg, int* result = nullptr) {
    return CaptureStd(STD_ERROR_HANDLE, [&] {
        int r = ReportError(code, arg);
        if (result) *result = r;
    });
}

TEST(OwnMessages, TableHasAllFortyThree) {
    EXPECT_STREQ(OwnMessageText(ErrSyntax), "Syntax error");
    EXPECT_STREQ(OwnMessageText(ErrStackOverflow), "Kivo/NT internal stack overflow");
    EXPECT_STREQ(OwnMessageText(ErrNotWindowed), "Not a windowed session");
    // The codes run from 0x2000 without a gap, and the codes just outside either end must give
    // null.
    for (uint32_t code = 0x2000; code < 0x2000u + OwnMessageCount; ++code) {
        // This has to stop the test on null, because strlen in the next check would read through
        // the pointer.
        ASSERT_NE(OwnMessageText(code), nullptr) << code;
        EXPECT_GT(std::strlen(OwnMessageText(code)), 0u) << code;
    }
    EXPECT_EQ(OwnMessageText(0x2000 + OwnMessageCount), nullptr);
    EXPECT_EQ(OwnMessageText(0x1FFF), nullptr);
}

// An argument is put in quotes unless it already begins with one: "NEXT" in quotes stays as it is,
// while a "b" gets an outer pair. A null argument adds nothing, but an empty one still shows as a
// pair of quotes.
TEST(ReportError, OwnMessagesAndArgumentQuoting) {
    struct Case {
        uint32_t code;
        const char* arg;
        const char* expected;
    } cases[] = {
        {ErrUnknownCommand, "FOO", "Kivo/NT: Unknown command \"FOO\"\r\n"},
        {ErrLabelNotFound, "\"NEXT\"", "Kivo/NT: Label not found \"NEXT\"\r\n"},
        {ErrSyntax, nullptr, "Kivo/NT: Syntax error\r\n"},
        {ErrNotWindowed, "", "Kivo/NT: Not a windowed session \"\"\r\n"},
        {ErrCantOpen, "a \"b\"", "Kivo/NT: Can't open \"a \"b\"\"\r\n"},
        {0x2000 + OwnMessageCount, "X", "Kivo/NT:  \"X\"\r\n"}, // past the table: no text
    };
    Shell.LastResult = 0;
    SetLastError(0);
    ErrorOutput(ERROR_ACCESS_DENIED, nullptr); // so we can see own messages leave it alone
    for (const auto& c : cases) {
        int result = -1;
        // Cleared for each case, so the 2 found afterwards comes from this call.
        Shell.LastResult = 0;
        EXPECT_EQ(ErrorOutput(c.code, c.arg, &result), c.expected);
        EXPECT_EQ(result, 2);
        EXPECT_EQ(Shell.LastResult, 2);
        EXPECT_EQ(LastSystemError(), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
    }
}

// The system's wording differs between Windows versions, languages and Wine, so these
// compare the shape of the line: prefix, some system text ending its own line, then the
// quoted argument on the next one.
TEST(ReportError, SystemTextThenArgumentOnTheNextLine) {
    std::string out = ErrorOutput(ERROR_FILE_NOT_FOUND, "X.TXT");
    const std::string prefix = "Kivo/NT: ";
    const std::string tail = "\r\n \"X.TXT\"\r\n";
    // The prefix has 9 characters and the tail 12, so the output must be longer than 21. This also
    // keeps the substr calls below from starting outside the string, which would throw.
    ASSERT_GT(out.size(), prefix.size() + tail.size()) << out;
    EXPECT_EQ(out.substr(0, prefix.size()), prefix);
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
    // The text between is the system's one line, written without a doubled carriage return.
    std::string text = out.substr(prefix.size(), out.size() - prefix.size() - tail.size());
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    EXPECT_EQ(LastSystemError(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
}

TEST(ReportError, CodeZeroIsTheLastSystemError) {
    // Giving the code explicitly yields the expected text in whatever language the system uses, so
    // the two outputs can be compared whole.
    std::string expected = ErrorOutput(ERROR_PATH_NOT_FOUND, "d");
    std::string out = CaptureStd(STD_ERROR_HANDLE, [] {
        // Set inside the captured function, right before the report, because system calls made by
        // the capture could change the last error.
        SetLastError(ERROR_PATH_NOT_FOUND);
        ReportError(0, "d");
    });
    EXPECT_EQ(out, expected);
    EXPECT_EQ(LastSystemError(), static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
}

TEST(ReportError, InsertsAndLongArgumentsStayBounded) {
    // Error 34 has several inserts; each one must find a text to show.
    std::string out = ErrorOutput(ERROR_WRONG_DISK, "A:");
    EXPECT_EQ(out.substr(0, 9), "Kivo/NT: ");
    // The tail has 7 characters: a blank, the four of the quoted argument, then CR LF.
    EXPECT_EQ(out.substr(out.size() - 7), " \"A:\"\r\n") << out;

    std::string arg(3000, 'z');
    out = ErrorOutput(ErrCantOpen, arg.c_str());
    // After the 9 characters of the prefix at most 2048 follow. The argument of 3000 is cut along
    // with its closing quote, so the line ends in z and CR LF.
    EXPECT_LE(out.size(), 9u + 2048u);
    EXPECT_EQ(out.substr(out.size() - 3), "z\r\n"); // the line feed survives the cut
}

TEST(ReportUsage, ExpandsTheAbbreviations) {
    // In a usage text ? stands for [d:][path]name, ~ for [d:]pathname and # for the color syntax;
    // the characters around them stay.
    struct Case {
        const char* command;
        const char* usage;
        const char* expected;
    } cases[] = {
        {"ALIAS", "[/PR ?] name=value", "Usage : ALIAS [/PR [d:][path]name] name=value\r\n"},
        {"MD", "[/S] ~...", "Usage : MD [/S] [d:]pathname...\r\n"},
        {"COLOR", "#", "Usage : COLOR [BRI][BLI] fg ON [BRI] bg\r\n"},
        {"X", "", "Usage : X \r\n"},
    };
    for (const auto& c : cases) {
        // ReportUsage takes the command's name from this global, not from a parameter.
        std::strcpy(Shell.CurrentCommand, c.command);
        Shell.LastResult = 0;
        int result = -1;
        std::string out = CaptureStd(STD_ERROR_HANDLE, [&] { result = ReportUsage(c.usage); });
        EXPECT_EQ(out, c.expected);
        // A usage error gives 1, where ReportError gives 2.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Shell.LastResult, 1);
    }
}

// A pretend batch file: the hooks the batch interpreter installs, answering from these flags.
struct FakeBatch {
    // Static members can be read by the hook lambdas, which capture nothing.
    static inline bool onError = false;
    static inline bool onErrorMsg = false;
};

class BatchReporting : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Batch;
        savedHooks_ = MessageHooks;
        // An index of 0 counts as a batch file running; -1 means there is none.
        Batch.current = 0;
        Batch.abort = 0;
        FakeBatch::onError = FakeBatch::onErrorMsg = false;
        MessageHooks.hasOnError = [] { return FakeBatch::onError; };
        MessageHooks.hasOnErrorMsg = [] { return FakeBatch::onErrorMsg; };
        // The hook writes to standard error itself (handle 2), so the position lands in the
        // captured text between the other parts.
        MessageHooks.writePosition = [] { FormatToHandle(2, "%s [%d]  ", "C:\\B.BTM", 12); };
    }
    // Without this, later tests in the program would still get the position prefix and the pretend
    // handlers.
    void TearDown() override {
        Batch = saved_;
        MessageHooks = savedHooks_;
    }
    BatchState saved_;
    ErrorHooks savedHooks_;
};

// An error line has the position after the program's name, a usage line has it at the very start.
TEST_F(BatchReporting, PositionPrefix) {
    EXPECT_EQ(ErrorOutput(ErrLabelNotFound, "NEXT"), "Kivo/NT: C:\\B.BTM [12]  Label not found \"NEXT\"\r\n");
    std::strcpy(Shell.CurrentCommand, "GOTO");
    std::string out = CaptureStd(STD_ERROR_HANDLE, [] { ReportUsage("label"); });
    EXPECT_EQ(out, "C:\\B.BTM [12]  Usage : GOTO label\r\n");
}

TEST_F(BatchReporting, OnErrorTakesOverBeforeTheMessage) {
    FakeBatch::onError = true;
    bool completed = true;
    // The flag starts true and RecoveryPoint makes it false, which shows that the report left
    // through the recovery point instead of returning.
    std::string out = CaptureStd(STD_ERROR_HANDLE, [&] { completed = RecoveryPoint([] { ReportError(ErrSyntax); }); });
    EXPECT_FALSE(completed);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(Batch.abort & AbortErrorHandler);
    EXPECT_EQ(Shell.LastResult, 2);

    // The first half left the handler bit set, so it is cleared to prove that ReportUsage sets it
    // too.
    Batch.abort = 0;
    out = CaptureStd(STD_ERROR_HANDLE, [&] { completed = RecoveryPoint([] { ReportUsage("x"); }); });
    EXPECT_FALSE(completed);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(Batch.abort & AbortErrorHandler);
}

TEST_F(BatchReporting, OnErrorMsgTakesOverAfterTheMessage) {
    FakeBatch::onErrorMsg = true;
    std::strcpy(Shell.CurrentCommand, "GOTO");
    bool completed = true;
    // The jump is the same as for ON ERROR, but the complete line, position included, is written
    // before it.
    std::string out = CaptureStd(STD_ERROR_HANDLE, [&] { completed = RecoveryPoint([] { ReportError(ErrSyntax); }); });
    EXPECT_FALSE(completed);
    EXPECT_EQ(out, "Kivo/NT: C:\\B.BTM [12]  Syntax error\r\n");
    EXPECT_TRUE(Batch.abort & AbortErrorHandler);

    Batch.abort = 0;
    out = CaptureStd(STD_ERROR_HANDLE, [&] { completed = RecoveryPoint([] { ReportUsage("label"); }); });
    EXPECT_FALSE(completed);
    EXPECT_EQ(out, "C:\\B.BTM [12]  Usage : GOTO label\r\n");
    EXPECT_TRUE(Batch.abort & AbortErrorHandler);
}

TEST_F(BatchReporting, HooksAreIgnoredOutsideBatchFiles) {
    Batch.current = -1;
    // Both flags would take control in a batch file. With current at -1 they have no effect, so
    // this call needs no RecoveryPoint around it.
    FakeBatch::onError = FakeBatch::onErrorMsg = true;
    EXPECT_EQ(ErrorOutput(ErrSyntax, nullptr), "Kivo/NT: Syntax error\r\n");
    EXPECT_EQ(Batch.abort & AbortErrorHandler, 0u);
}

} // namespace
