/*
 * Finds out what kind of executable a file is, runs programs and waits for them, and picks the
 * interpreter for scripts. Classification goes in two steps: the DOS header either settles the
 * type or gives the offset of a newer header, which is then read and judged. LaunchProgram changes
 * COMSPEC and the title around process creation and puts the console back afterwards, while
 * RunScript looks at a script's first line to choose between REXX, an EXTPROC processor and the
 * batch runner. Files opened for such a look share the single slot Transients.openFile, so each
 * must be closed before the next is opened.
 */
#include "shell/core/programs.h"

#include <windows.h>

#include <cstring>

#include "shell/batch/batch_state.h"
#include "shell/core/breaks.h"
#include "shell/core/executor.h"
#include "shell/core/parser.h"
#include "shell/core/prompt.h"
#include "shell/core/redirect.h"
#include "shell/core/resolve.h"
#include "shell/core/rexx_binding.h"
#include "shell/core/shell_block.h"
#include "shell/core/shell_state.h"
#include "shell/core/startup.h"
#include "shell/files/paths.h"
#include "shell/input/linereader.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

namespace {

// The low byte comes first, so the bytes 4D 5A read as 0x5A4D. There is no range check here;
// callers test the size beforehand.
uint16_t Word(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Each byte is widened to 32 bits before the shift, since moving a byte of 0x80 or more up by 24
// in a signed int would reach the sign bit.
uint32_t DoubleWord(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

bool ExtensionIs(const char* path, const char* ext) {
    const std::string_view e = ExtensionPart(path);
    return e.size() == std::strlen(ext) && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, e.data(),
                                                          static_cast<int>(e.size()), ext, -1) == CSTR_EQUAL;
}

// Reads up to `want` bytes, going on after short reads; the count read.
size_t ReadUpTo(int h, uint8_t* into, size_t want) {
    size_t got = 0;
    while (got < want) {
        const int n = HandleRead(h, into + got, want - got);
        // An error and the end of the file both stop the loop. The caller sees only a short count,
        // which the size tests of the classifiers deal with.
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

// The file opened for GetExecutableType and RunScript sits in the command-file slot, so a
// break closes it; on the ordinary path it is closed here.
class CommandFile {
public:
    explicit CommandFile(int h) : h_(h) {
        if (h_ >= 0) Transients.openFile = h_;
    }
    ~CommandFile() {
        // If the slot no longer holds this handle, a break has already closed it, and the number
        // might by now belong to another file. Emptying the slot before the close keeps a break
        // from closing the handle a second time.
        if (h_ >= 0 && Transients.openFile == h_) {
            Transients.openFile = -1;
            HandleClose(h_);
        }
    }
    CommandFile(const CommandFile&) = delete;
    CommandFile& operator=(const CommandFile&) = delete;
    int get() const { return h_; }

private:
    int h_;
};

void SetConsoleModeIfConsole(int d, DWORD mode) {
    if (IsConsole(d)) SetConsoleMode(static_cast<HANDLE>(HandleOs(d)), mode);
}

// Programs may leave the console in any mode; the shell's own modes come back.
void RepairConsole(bool dosProgram, COORD bufferSize, bool haveBufferSize) {
    if (IsConsole(1)) {
        HANDLE out = static_cast<HANDLE>(HandleOs(1));
        if (dosProgram && haveBufferSize) SetConsoleScreenBufferSize(out, bufferSize);
        SetConsoleMode(out, 3);
    }
    // Descriptor 1 may be redirected to a file, so the console's own output handle is repaired
    // separately; the same goes for input below.
    if (Shell.ConOut != nullptr && Shell.ConOut != INVALID_HANDLE_VALUE) SetConsoleMode(static_cast<HANDLE>(Shell.ConOut), 3);
    SetConsoleModeIfConsole(0, 0x0F);
    if (Shell.ConIn != nullptr && Shell.ConIn != INVALID_HANDLE_VALUE) SetConsoleMode(static_cast<HANDLE>(Shell.ConIn), 0x0F);
    SetConsoleModeIfConsole(2, 3);
}

// Sets or removes an environment variable through the environment list.
void SetEnvironmentValue(const char* name, const char* value) {
    char text[LineBufferSize];
    if (value != nullptr) {
        FormatToBuffer(text, "%s=%s", name, value);
    } else {
        FormatToBuffer(text, "%s", name);
    }
    SetEnvVar(text);
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        // A text shorter than the prefix fails here at its NUL, so nothing behind it is read.
        if (UpperChar(*text) != UpperChar(*prefix)) return false;
    }
    return true;
}

// EXTPROC files may name themselves (directly or in a ring) as their processor.
constexpr int ExtprocNestingLimit = 10;
// Counts the EXTPROC runs currently active in this process. With ten of them active, the next one
// is refused.
int ExtprocNesting = 0;

int RunExtproc(char* line, char* arguments) {
    // Drops the word EXTPROC itself, so the line begins with the processor's name; a line with no
    // processor becomes empty.
    RestFromWord(line, 1);
    if (*line == '\0') return ReportError(ErrSyntax, Resolve.commandWord);
    char command[LineBufferSize];
    // The arguments bring their own leading blank. "awk -f", "report" and " a b" need 6 + 1 + 6 +
    // 4 = 17 characters and give "awk -f report a b".
    const size_t need = std::strlen(line) + 1 + std::strlen(Resolve.commandWord) + std::strlen(arguments);
    if (need > static_cast<size_t>(MaxLineLength)) return ReportError(ErrLineTooLong);
    FormatToBuffer(command, "%s %s%s", line, Resolve.commandWord, arguments);
    if (ExtprocNesting >= ExtprocNestingLimit) return ReportError(ErrStackOverflow, Resolve.commandWord);
    // The command was put together in a local buffer, so all its parts have been read before the
    // line buffer is overwritten.
    std::memcpy(Shell.LineBuffer, command, std::strlen(command) + 1);
    struct Nesting {
        Nesting() { ++ExtprocNesting; }
        // The destructor lowers the count however ExecuteLine is left.
        ~Nesting() { --ExtprocNesting; }
    } nesting;
    return ExecuteLine(Shell.LineBuffer, 0);
}

// A REXX program runs through the batch launcher in REXX call mode; its argument text,
// with back-quotes and escapes processed, is kept for RexxStart.
int RunRexx(char* path, char* arguments) {
    Batch.callMode = 0x200;
    InvokeHandler(path, arguments, nullptr, FlagQ);
    // The copy has to follow InvokeHandler, which is what processes the argument text.
    FormatToBuffer(RexxIface.argument, "%s", SkipBlanks(arguments));
    return RunBatchFile(path, arguments);
}

} // namespace

int ClassifyDosHeader(std::span<const uint8_t> head, uint32_t* newHeaderOffset) {
    // The size test comes first and covers the read at 0x3C further down.
    if (head.size() < DosHeaderSize || Word(head, 0) != 0x5A4D) return ExeUnknown;
    if (Word(head, 0x18) != 0x40) return ExeDos;
    if (newHeaderOffset != nullptr) *newHeaderOffset = DoubleWord(head, 0x3C);
    // A result of -1 means undecided: the caller must go on to the header at *newHeaderOffset.
    // Callers recognise a final type by its being zero or more.
    return -1;
}

int ClassifyNewHeader(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2) return ExeUnknown;
    // The two signature letters appear swapped in these constants because the low byte comes
    // first: "PE" is 50 45 and reads as 0x4550.
    switch (Word(bytes, 0)) {
    case 0x454E: return ExeNe;  // "NE"
    case 0x454C:                // "LE"
    case 0x3357: return ExeLe;  // "W3"
    case 0x584C: return ExeLx;  // "LX"
    case 0x5A4D: return ExeDos; // "MZ"
    case 0x4550: {              // "PE": the optional header's subsystem decides
        if (bytes.size() < NewHeaderReadSize) return ExeUnknown;
        // The subsystem lies 68 bytes into the optional header, behind the 4-byte signature and
        // the 20-byte file header: 4 + 20 + 68 = 92.
        const uint16_t subsystem = Word(bytes, 92);
        if (subsystem > 256) return ExeConsole;
        if (subsystem == 2) return ExeGui;
        if (subsystem == 3) return ExeConsole;
        return ExeUnknown;
    }
    default: return ExeUnknown;
    }
}

int ExecutableTypeOfImage(std::span<const uint8_t> image) {
    uint32_t offset = 0;
    const int first = ClassifyDosHeader(image.first(image.size() < DosHeaderSize ? image.size() : DosHeaderSize), &offset);
    if (first >= 0) return first;
    // This test also keeps the subtraction below from wrapping. With an image of 200 bytes and an
    // offset of 128, 72 bytes are left to classify.
    if (offset >= image.size()) return ExeUnknown;
    const size_t available = image.size() - offset;
    return ClassifyNewHeader(image.subspan(offset, available < NewHeaderReadSize ? available : NewHeaderReadSize));
}

int GetExecutableType(const char* path) {
    // These two types are settled by the extension alone, before the file is opened, so they are
    // returned even for a file that cannot be read.
    if (ExtensionIs(path, ".COM")) return ExeDos;
    if (ExtensionIs(path, ".PIF")) return ExePif;
    CommandFile file(HandleOpen(path, OpenRead));
    if (file.get() < 0) return ExeUnknown;
    uint8_t head[DosHeaderSize];
    uint32_t offset = 0;
    const int first = ClassifyDosHeader(std::span<const uint8_t>(head, ReadUpTo(file.get(), head, sizeof head)), &offset);
    if (first >= 0) return first;
    // The offset comes from the file itself and may be nonsense, so the type is unknown unless the
    // seek lands exactly there.
    if (HandleSeek(file.get(), offset, 0) != static_cast<int64_t>(offset)) return ExeUnknown;
    uint8_t header[NewHeaderReadSize];
    return ClassifyNewHeader(std::span<const uint8_t>(header, ReadUpTo(file.get(), header, sizeof header)));
}

int LaunchProgram(int argc, char** argv) {
    const char* path = argv[0];
    char* arguments = argc > 1 && argv[1] != nullptr ? argv[1] : const_cast<char*>("");

    // A transient shell asked to run itself stays and runs the arguments instead.
    if (!BatchRunning() && Shell.Transient && lstrcmpiA(FileNamePart(path), Shell.ProgramName) == 0 &&
        !StartsWithNoCase(arguments, "/C")) {
        // Arguments that begin with /C do not come this way and start a real child instead.
        Shell.Transient = false;
        ShowBanner();
        return ExecuteLine(arguments, 0);
    }

    SaveShellBlock();

    // A child CMD.EXE is told that it is the command processor.
    char savedComspec[LineBufferSize];
    bool comspecChanged = false;
    bool comspecRemembered = false;
    if (lstrcmpiA(FileNamePart(path), "cmd.exe") == 0) {
        if (const char* old = GetEnvVar("COMSPEC")) {
            // The old value is copied before the variable is replaced. If there was none,
            // comspecRemembered stays false and the variable is later removed instead of being set
            // to an empty text.
            FormatToBuffer(savedComspec, "%s", old);
            comspecRemembered = true;
        }
        SetEnvironmentValue("COMSPEC", path);
        comspecChanged = true;
    }

    char commandLine[LineBufferSize];
    // A prepared external command replaces the whole command line, but the program that is started
    // is still the one in path.
    if (Resolve.externalCommand != nullptr) {
        FormatToBuffer(commandLine, "%s", Resolve.externalCommand);
    } else {
        FormatToBuffer(commandLine, *arguments != '\0' ? "%s %s" : "%s", path, arguments);
    }
    UpdateTitle(commandLine);
    Shell.LastExitCode = 0;

    const int type = GetExecutableType(path);
    const bool dosProgram = type == ExeDos || type == ExePif;
    COORD bufferSize{};
    bool haveBufferSize = false;
    if (dosProgram) {
        CONSOLE_SCREEN_BUFFER_INFO info;
        // The size is noted before the start, since a DOS program may change it and RepairConsole
        // needs the old one.
        if (GetConsoleScreenBufferInfo(static_cast<HANDLE>(HandleOs(1)), &info)) {
            bufferSize = info.dwSize;
            haveBufferSize = true;
        }
    }
    char program[MaxPath];
    FormatToBuffer(program, "%s", path);
    if (Shell.Windows95 && dosProgram) {
        char shortPath[MaxPath];
        const DWORD n = GetShortPathNameA(path, shortPath, sizeof shortPath);
        // A result as large as the buffer or larger is the size required, not a success; the long
        // path then stays in use.
        if (n > 0 && n < sizeof shortPath) FormatToBuffer(program, "%s", shortPath);
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(program, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The error is fetched at once, because restoring COMSPEC below may change the last error.
    const DWORD startError = started ? 0 : GetLastError();

    // The child already has its own copy of the environment, so the shell's value can return now,
    // whether or not the start succeeded.
    if (comspecChanged) SetEnvironmentValue("COMSPEC", comspecRemembered ? savedComspec : nullptr);

    if (!started) {
        Shell.LastExitCode = ReportError(startError != 0 ? startError : ERROR_GEN_FAILURE, path);
    } else {
        // The program gets Ctrl+C through the shared console; the shell records no break.
        Shell.IgnoreBreak = 1;
        CloseHandle(process.hThread);
        if (WaitForSingleObject(process.hProcess, INFINITE) == WAIT_FAILED) {
            // When waiting fails there is no exit code, and the system error takes its place.
            Shell.LastExitCode = static_cast<int32_t>(GetLastError());
        } else {
            DWORD code = 0;
            Shell.LastExitCode = GetExitCodeProcess(process.hProcess, &code) ? static_cast<int32_t>(code)
                                                                              : static_cast<int32_t>(GetLastError());
        }
        CloseHandle(process.hProcess);
    }
    // DOS programs cannot run on the 64-bit systems this shell is built for, so there is
    // no DOS current directory to carry over afterwards.
    RepairConsole(dosProgram, bufferSize, haveBufferSize);
    UpdateTitle(nullptr);
    return Shell.LastExitCode;
}

int RunScript(char* path, char* arguments, int rexxMode) {
    if (rexxMode == 1) return RunRexx(path, arguments);

    HANDLE os = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened for a look still goes to the batch runner, which then decides
    // the result.
    if (os == INVALID_HANDLE_VALUE) return RunBatchFile(path, arguments);
    char line[LineBufferSize];
    line[0] = '\0';
    {
        const int h = HandleAdopt(os, false);
        if (h < 0) {
            // Adoption failed, so the system handle is still owned here and must be closed by
            // hand; after a success CommandFile closes it through h.
            CloseHandle(os);
            return RunBatchFile(path, arguments);
        }
        // The inner block ends this object's life before any interpreter starts, so the script is
        // closed again and the slot is free for files opened while it runs.
        CommandFile file(h);
        ReadBatchLine(file.get(), line, MaxReadLine, 0);
    }
    if (line[0] == '/' && line[1] == '*') return RunRexx(path, arguments);
    // An empty first line has no first word, and the script then runs as a batch file. The result
    // points into Parser.word, so it is compared before RunExtproc scans the line again.
    const char* first = FirstWord(line);
    if (first != nullptr && EqualsNoCase(first, "EXTPROC")) return RunExtproc(line, arguments);
    return RunBatchFile(path, arguments);
}
