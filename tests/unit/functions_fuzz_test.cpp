// Bad input to every variable function: each gets a result or an error code, never a
// crash, a hang, an overrun buffer or a leaked handle.
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "function_test_support.h"
#include "shell/text/handles.h"

namespace {

// Every function with a routine, straight from the function table so a function added later
// is covered too, except @EXEC, which would run the texts as commands (it has its own tests
// end to end).
std::vector<std::string> FunctionNames() {
    std::vector<std::string> names;
    bool callable = false;
    for (size_t n = 0; const char* name = FunctionTableName(n, &callable); ++n) {
        if (callable && std::string_view(name) != "EXEC") names.push_back(name);
    }
    return names;
}

bool AcceptableCode(int code) {
    if (code == 0) return true;
    if (code < 0) return code >= -3;
    return code < 0x2000 || (code >= 0x2000 && code <= 0x202A);
}

std::vector<std::string> HostileTexts() {
    std::vector<std::string> t = {
        "",
        " ",
        ",",
        ",,,,,,,,",
        "[",
        "]",
        "[]",
        "\"",
        "\"abc",
        "`",
        "`abc",
        "^",
        "%",
        "-",
        "+",
        "-0",
        "0",
        "3",
        "63",
        "64",
        "-1,-1,-1",
        "1,2,3,4,5,6,7,8,9",
        "99999999999999999999",
        "-99999999999999999999",
        "2147483647,2147483647,2147483647",
        "-2147483648,-2147483648",
        "4294967296",
        "abc",
        "abc,def,ghi",
        "a b c d e f",
        "\"x\",\"y\",\"z\"",
        "1-1-80,25:99:99",
        "99-99-99",
        "2-30-2000",
        "\\\\.\\pipe\\",
        "\\\\?\\",
        "*",
        "*.*,rhsda",
        "...\\...\\...",
        "c:",
        "q:",
        "con",
        "nul,write",
        ",read",
        "1.5",
        "1e9",
        "=",
        "=.9",
        "(((((((((((((((((((((((((((",
        std::string(259, 'x'),
        std::string(260, 'y') + ",1",
        std::string(1023, 'z'),
        std::string(1023, ','),
        std::string(500, '"'),
        std::string("\x01\x02\x1a\xff\r\n\t"),
    };
    return t;
}

class FunctionFuzz : public FunctionTest {
protected:
    void SetUp() override {
        FunctionTest::SetUp();
        dir_ = std::make_unique<ScratchDirectory>();
        dir_->Write("x.txt", "line one\r\nline two\r\n");
        // "con" names standard input: let it be an empty file, never a console to wait on.
        savedInput_ = GetStdHandle(STD_INPUT_HANDLE);
        input_ = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        SetStdHandle(STD_INPUT_HANDLE, input_);
        CaptureErrors();
    }
    void TearDown() override {
        ReleaseErrors();
        SetStdHandle(STD_INPUT_HANDLE, savedInput_);
        CloseHandle(input_);
        for (int h = 3; h < HandleCount; ++h) HandleClose(h);
        CallFn("findclose", "");
        dir_.reset();
        FunctionTest::TearDown();
    }

    // One call, with standard error going to a file of its own for the whole test (one
    // capture per call would cost more than the calls).
    void Check(const char* name, const std::string& args) {
        char buffer[FunctionBufferSize] = {};
        std::memcpy(buffer, args.data(), args.size() < FunctionResultLimit ? args.size() : FunctionResultLimit);
        const LONGLONG before = ErrorBytes();
        const int code = CallFunction(name, buffer);
        const bool wrote = ErrorBytes() != before;
        std::string shown(1, '@');
        shown.append(name).append(1, '[').append(args, 0, 60).append(1, ']');
        EXPECT_TRUE(AcceptableCode(code)) << shown << " gave " << code;
        ASSERT_NE(std::memchr(buffer, '\0', sizeof buffer), nullptr) << shown;
        // An error left for expansion to report has not been reported already.
        if (code > 0) {
            EXPECT_FALSE(wrote) << shown;
        }
    }

    void CaptureErrors() {
        errors_ = CreateFileA(errorFile_.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
        savedError_ = GetStdHandle(STD_ERROR_HANDLE);
        SetStdHandle(STD_ERROR_HANDLE, errors_);
    }
    void ReleaseErrors() {
        if (errors_ == nullptr) return;
        SetStdHandle(STD_ERROR_HANDLE, savedError_);
        CloseHandle(errors_);
        errors_ = nullptr;
    }
    LONGLONG ErrorBytes() const {
        LARGE_INTEGER zero{}, at{};
        SetFilePointerEx(errors_, zero, &at, FILE_CURRENT);
        return at.QuadPart;
    }

private:
    std::unique_ptr<ScratchDirectory> dir_;
    HANDLE savedInput_ = nullptr;
    HANDLE input_ = nullptr;
    TempFile errorFile_;
    HANDLE errors_ = nullptr;
    HANDLE savedError_ = nullptr;
};

TEST_F(FunctionFuzz, HostileArgumentsToEveryFunction) {
    const std::vector<std::string> texts = HostileTexts();
    const std::vector<std::string> names = FunctionNames();
    ASSERT_GT(names.size(), 60u); // the table walk found the functions
    for (const std::string& name : names) {
        for (const std::string& t : texts) Check(name.c_str(), t);
    }
}

TEST_F(FunctionFuzz, RandomArgumentsToEveryFunction) {
    std::mt19937 random(20240601);
    const std::string alphabet = "abc019-+,.:/\\\"`^%[]*? \t=xX\x1a";
    for (const std::string& name : FunctionNames()) {
        for (int i = 0; i < 40; ++i) {
            std::string t;
            const int length = static_cast<int>(random() % 24);
            for (int k = 0; k < length; ++k) t += alphabet[random() % alphabet.size()];
            Check(name.c_str(), t);
        }
    }
}

TEST_F(FunctionFuzz, FunctionsLeaveNoHandleOpen) {
    for (const char* name : {"line", "lines", "files", "filesize", "attrib", "fileage", "altname"}) {
        for (int i = 0; i < 20; ++i) CallFn(name, "x.txt,1");
    }
    const int h = HandleOpen("x.txt", OpenRead);
    EXPECT_EQ(h, 3);
    HandleClose(h);
}

} // namespace
