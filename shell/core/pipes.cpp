/*
 * Runs the two sides of a pipe at the same time and collects the right side's exit code. StartPipe
 * lends the read end to descriptor 0 just long enough for the child to inherit it, then puts the
 * old input back and turns the shell's output to the write end. RedirSave carries the child
 * process and the hand-over mapping from there to FinishPipeChild, which releases both. The
 * mapping is used in both directions: batch state goes to a child shell, and the unexecuted rest
 * of the line comes back through its text area.
 */
#include "shell/core/pipes.h"

#include <windows.h>

#include <cstring>
#include <span>
#include <string_view>

#include "shell/batch/batch_state.h"
#include "shell/core/breaks.h"
#include "shell/core/commands.h"
#include "shell/core/handover.h"
#include "shell/core/parser.h"
#include "shell/core/programs.h"
#include "shell/core/redirect.h"
#include "shell/core/resolve.h"
#include "shell/core/shell_block.h"
#include "shell/core/shell_state.h"
#include "shell/files/paths.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

void (*ExportFramesHook)(uint8_t* frames, char* strings, size_t capacity) = nullptr;

namespace {

constexpr size_t HandoverNameSize = 24;

bool Append(char (&out)[PipeCommandMax], size_t& used, std::string_view text) {
    // One byte stays reserved for the NUL. A piece that does not fit is not copied at all, and the
    // earlier pieces remain terminated.
    if (used + text.size() > PipeCommandMax - 1) return false;
    std::memcpy(out + used, text.data(), text.size());
    used += text.size();
    out[used] = '\0';
    return true;
}

bool HasExtension(const char* path, const char* ext) {
    const std::string_view e = ExtensionPart(path);
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, e.data(), static_cast<int>(e.size()), ext, -1) == CSTR_EQUAL;
}

// The program that runs the right side directly: a Win32 .exe or .com file that no internal
// command or alias hides, on a right side that holds no further operator. False otherwise.
bool DirectProgram(char* t, char (&program)[MaxPath], char** tail) {
    const char* w = FirstWord(t);
    if (w == nullptr || std::strlen(w) >= MaxPathText) return false;
    // Both w and Parser.wordStart belong to the shared word state, so the end is worked out here
    // and the word is copied below, before another word scan can replace them. For "more /s" this
    // points at the blank, and the tail becomes "/s".
    char* wordEnd = Parser.wordStart + std::strlen(w);
    // Redirections and further pipes have to be interpreted by a shell, so "sort > out.txt" is not
    // started directly.
    if (FindCommand(t) >= 0 || GetAlias(w) != nullptr || std::strpbrk(t, "<>|&") != nullptr) return false;
    if (std::strpbrk(w, "?*[") != nullptr) return false; // wildcards never name a program
    char word[MaxPath];
    std::memcpy(word, w, std::strlen(w) + 1);
    const char* found = SearchExecutable(word);
    if (found == nullptr || !(HasExtension(found, ".exe") || HasExtension(found, ".com"))) return false;
    FormatToBuffer(program, "%s", found);
    if (MakeFullPath(std::span<char>(program, MaxPath), true) == nullptr) return false;
    if (GetExecutableType(program) == ExeDos) return false;
    *tail = SkipBlanks(wordEnd);
    return true;
}

// The hand-over block for a child shell: this shell's batch state, its frames and the
// running batch file's name and arguments. The mapping handle goes into `save`.
uint32_t CreateHandover(RedirSave& save, char (&name)[HandoverNameSize]) {
    const uint32_t pid = Shell.ProcessId != 0 ? Shell.ProcessId : GetCurrentProcessId();
    HANDLE mapping = nullptr;
    // Pipes can nest (a pipe inside a group whose output goes into a pipe): a block of this
    // shell's that is still in use gets a sibling instead of being overwritten.
    for (int n = 0; n < 100; ++n) {
        if (n == 0) {
            FormatToBuffer(name, "KIV%03x", pid);
        } else {
            FormatToBuffer(name, "KIV%03x-%d", pid, n);
        }
        mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, HandoverSize, name);
        if (mapping == nullptr) return GetLastError();
        // CreateFileMappingA also succeeds for an existing name and returns a handle to that
        // block, so only the last error tells a new block from one in use. For process id 420 the
        // names tried are KIV1a4, KIV1a4-1 and so on up to KIV1a4-99.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
        CloseHandle(mapping);
        mapping = nullptr;
    }
    if (mapping == nullptr) return ERROR_ALREADY_EXISTS;
    auto* view = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, HandoverSize));
    if (view == nullptr) {
        const DWORD e = GetLastError();
        CloseHandle(mapping);
        return e;
    }
    std::memset(view, 0, HandoverSize);
    std::memcpy(view, &Batch, sizeof Batch);
    if (BatchRunning() && ExportFramesHook != nullptr) {
        ExportFramesHook(view + HandoverFramesOffset, reinterpret_cast<char*>(view + HandoverTextOffset), HandoverTextSize);
    }
    UnmapViewOfFile(view);
    // The open handle keeps the named block alive after the view is gone, so the child can still
    // open it until FinishPipeChild closes the handle.
    save.handover = mapping;
    return 0;
}

// A bare name without "=" removes the variable.
void SetKivShare(const char* name) {
    char text[48];
    if (name != nullptr) {
        FormatToBuffer(text, "KIVSHARE=%s", name);
    } else {
        FormatToBuffer(text, "KIVSHARE");
    }
    SetEnvVar(text);
}

} // namespace

bool BuildPipeCommand(const char* program, const char* switches, const char* tail, char (&out)[PipeCommandMax]) {
    size_t used = 0;
    out[0] = '\0';
    // The program C:\My Tools\sort.exe with tail /r gives "C:\My Tools\sort.exe" /r, with the
    // quotes around the program only.
    const bool quote = std::strpbrk(program, " \t") != nullptr;
    if (quote && !Append(out, used, "\"")) return false;
    if (!Append(out, used, program)) return false;
    if (quote && !Append(out, used, "\"")) return false;
    if (switches != nullptr && *switches != '\0' && !(Append(out, used, " ") && Append(out, used, switches))) return false;
    if (tail != nullptr && *tail != '\0' && !(Append(out, used, " ") && Append(out, used, tail))) return false;
    return true;
}

int StartPipe(RedirSave& save, char* rightSide) {
    // Both ends start out inheritable, and the write end loses that at once. A child holding its
    // own write end would never see the end of its input, and FinishPipeChild would wait forever.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return ReportError(GetLastError());
    // Only the read end may reach the child.
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    const uint32_t readError = RedirectDescriptor(save, 0, readEnd);
    CloseHandle(readEnd);
    if (readError != 0) {
        CloseHandle(writeEnd);
        return ReportError(readError);
    }
    HandleSetText(0, true);

    const bool bothStreams = *rightSide == '&';
    // For "|& more" the text arrives as "& more", and t points at "more".
    char* t = SkipBlanks(rightSide + (bothStreams ? 1 : 0));
    char program[MaxPath];
    char* tail = nullptr;
    char command[PipeCommandMax];
    bool fits;
    if (DirectProgram(t, program, &tail)) {
        fits = BuildPipeCommand(program, "", tail, command);
    } else {
        FormatToBuffer(program, "%s", Shell.ProgramPath);
        fits = BuildPipeCommand(program, "/c", t, command);
    }

    uint32_t error = 0;
    const char* errorArg = nullptr;
    bool viaKivShare = false;
    if (!fits) {
        error = ErrLineTooLong;
    } else if (lstrcmpiA(program, Shell.ProgramPath) == 0) {
        SaveShellBlock();
        char name[HandoverNameSize];
        error = CreateHandover(save, name);
        if (error == 0) {
            SetKivShare(name);
            viaKivShare = true;
        }
    }
    if (error == 0) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // The startup data names no standard handles, so the child takes the shell's current ones.
        // Descriptor 0 must therefore still point at the pipe here.
        if (CreateProcessA(program, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
            CloseHandle(process.hThread);
            save.pipeChildId = process.dwProcessId;
            save.pipeChild = process.hProcess;
            Transients.pipeChild = process.hProcess;
        } else {
            // A zero error code would let the failure pass as success below, so a general failure
            // takes its place.
            error = GetLastError() != 0 ? GetLastError() : ERROR_GEN_FAILURE;
            errorArg = program;
        }
    }
    // The child received its own copy of the environment when it was created. Removing the
    // variable now keeps programs started later from seeing the block's name.
    if (viaKivShare) SetKivShare(nullptr);
    // The left side runs in this shell and needs the original input again.
    PutBackDescriptor(save, 0);

    if (error != 0) {
        CloseHandle(writeEnd);
        if (save.handover != nullptr) {
            CloseHandle(static_cast<HANDLE>(save.handover));
            save.handover = nullptr;
        }
        const int result = ReportError(error, errorArg);
        Shell.LastExitCode = result;
        return result;
    }

    // The left side writes into the pipe; with |& its errors go there too.
    uint32_t e = RedirectDescriptor(save, 1, writeEnd);
    // The right side sees the end of its input only after every write handle is closed, so this
    // spare one must not stay open.
    CloseHandle(writeEnd);
    if (e == 0) {
        HandleSetText(1, true);
        // Standard output has to be redirected first, because standard error is given whatever
        // handle it has at this moment.
        if (bothStreams) e = RedirectDescriptor(save, 2, GetStdHandle(STD_OUTPUT_HANDLE));
    }
    if (e != 0) return ReportError(e);
    return 0;
}

void HandBackRest(char* rest) {
    auto* view = static_cast<uint8_t*>(Shell.HandoverView);
    // Without a view there is nobody to give the text to, and rest stays as it is for this shell
    // to run.
    if (view == nullptr) return;
    char* text = reinterpret_cast<char*>(view + HandoverTextOffset);
    // The area may still hold the batch file's name and arguments. Clearing it and copying at most
    // 1023 bytes guarantees a NUL after the rest.
    std::memset(text, 0, HandBackSize);
    const size_t n = strnlen(rest, HandBackSize - 1);
    std::memcpy(text, rest, n);
    // The mapping handle itself was not kept at adoption; it closes when this shell ends.
    UnmapViewOfFile(view);
    // A second call now does nothing.
    Shell.HandoverView = nullptr;
    *rest = '\0';
}

void FinishPipeChild(RedirSave& save, int* result) {
    HANDLE child = static_cast<HANDLE>(save.pipeChild);
    Shell.LastExitCode = 0;
    if (child != nullptr) {
        int32_t code;
        if (WaitForSingleObject(child, INFINITE) == WAIT_FAILED) {
            code = static_cast<int32_t>(GetLastError());
        } else {
            DWORD exitCode = 0;
            code = GetExitCodeProcess(child, &exitCode) ? static_cast<int32_t>(exitCode) : static_cast<int32_t>(GetLastError());
        }
        Shell.LastExitCode = code;
        Shell.LastResult = code;
        // A right side that ends with 0 leaves *result alone, so an earlier failure of the left
        // side is not lost.
        if (code != 0 && result != nullptr) *result = code;
    }
    Shell.IgnoreBreak = 1;
    // This must come after the wait, because the child may write its rest at any time until it
    // ends.
    if (save.handover != nullptr) {
        HANDLE mapping = static_cast<HANDLE>(save.handover);
        if (auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, HandoverSize))) {
            const size_t n = strnlen(view + HandoverTextOffset, HandBackSize);
            std::memcpy(Shell.LineBuffer, view + HandoverTextOffset, n);
            Shell.LineBuffer[n] = '\0';
            UnmapViewOfFile(view);
        }
        CloseHandle(mapping);
        save.handover = nullptr;
    }
    if (child != nullptr) {
        // Pipes can nest, so the slot is cleared only while it still refers to this child.
        if (Transients.pipeChild == child) Transients.pipeChild = nullptr;
        CloseHandle(child);
        save.pipeChild = nullptr;
    }
    // Console modes belong to the shared console and not to a process, so changes made by the
    // right side would otherwise outlast it.
    if (IsConsole(1)) SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), 3);
    if (IsConsole(0)) SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), 0x0F);
    if (IsConsole(2)) SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), 3);
    Shell.IgnoreBreak = 0;
    save.pipeChildId = 0;
}
