// A stand-in REXX library with every entry point the shell binds. A program file runs as a
// program that does nothing. An in-memory program must end in CR LF and Ctrl+Z: then
// "return TEXT" gives TEXT as its result (in the caller's buffer when it fits, else in text
// of its own from GlobalAlloc), and any other program (a bare "return " too) gives no
// result and the length of its argument as its return code. A program named "fail" cannot
// be run.
#include <windows.h>

#include <cstring>
#include <string_view>

namespace {

struct RexxString {
    size_t length;
    char* text;
};

constexpr std::string_view ProgramEnd = "\r\n\x1a";
constexpr std::string_view Return = "return ";

} // namespace

extern "C" {
__declspec(dllexport) long __stdcall RexxStart(long argc, RexxString* argv, const char* name, RexxString* program,
                                               const char*, long, void*, short* rc, RexxString* result) {
    if (rc) *rc = 0;
    if (program == nullptr) return 0;
    if (name != nullptr && std::strcmp(name, "fail") == 0) return 1;
    const std::string_view source(program[0].text, program[0].length);
    if (source.size() < ProgramEnd.size() || source.substr(source.size() - ProgramEnd.size()) != ProgramEnd) return 1;
    const std::string_view body = source.substr(0, source.size() - ProgramEnd.size());
    if (body.substr(0, Return.size()) != Return || body.size() == Return.size()) {
        if (rc) *rc = static_cast<short>(argc > 0 ? argv[0].length : 0);
        if (result) *result = RexxString{0, nullptr};
        return 0;
    }
    const std::string_view value = body.substr(Return.size());
    if (result == nullptr) return 0;
    if (result->text == nullptr || result->length < value.size()) {
        result->text = static_cast<char*>(GlobalAlloc(GMEM_FIXED, value.size() + 1));
        if (result->text == nullptr) return 1;
    }
    value.copy(result->text, value.size());
    result->length = value.size();
    return 0;
}
__declspec(dllexport) unsigned long __stdcall RexxSetHalt(long, long) { return 0; }
__declspec(dllexport) unsigned long __stdcall RexxRegisterSubcomExe(const char*, void*, void*) { return 0; }
__declspec(dllexport) unsigned long __stdcall RexxRegisterExitExe(const char*, void*, void*) { return 0; }
}
