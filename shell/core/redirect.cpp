/*
 * Takes redirection operators out of a command and points descriptors at their targets until the
 * command is done. SetupRedirection finds an operator, ParseRedirOperator turns it into a
 * RedirOperator, and Apply opens or looks up the target and has RedirectDescriptor install a
 * duplicate for each descriptor. What was there before goes into the caller's RedirSave, which
 * must start out cleared because a null slot means "not redirected". RestoreRedirection must
 * follow, also after a failed setup, since operators applied before the error stay in force.
 */
#include "shell/core/redirect.h"

#include <windows.h>

#include <cstring>
#include <span>

#include "shell/config/config.h"
#include "shell/core/commands.h"
#include "shell/core/parser.h"
#include "shell/core/pipes.h"
#include "shell/core/results.h"
#include "shell/files/paths.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"
#include "shell/vars/lists.h"

namespace {

constexpr uint32_t ErrorFileExists = 80;      // ERROR_FILE_EXISTS
constexpr uint32_t ErrorAlreadyAssigned = 85; // ERROR_ALREADY_ASSIGNED: redirected twice
constexpr char CtrlZ = 0x1A;

// A saved slot for a standard descriptor that had no handle at all.
void* const HadNoHandle = INVALID_HANDLE_VALUE;

// The standard ids run downwards from -10, so subtracting d gives -11 for output and -12 for
// error. The unsigned arithmetic wraps to the same bit patterns.
DWORD StdId(int d) { return static_cast<DWORD>(STD_INPUT_HANDLE) - static_cast<DWORD>(d); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Characters that may stand before a handle digit ("2>").
bool IsHandlePrefix(char c) {
    // This keeps a digit that ends a word out of the operator: in "echo 2>x" the 2 is a
    // descriptor, but in "file2>x" it belongs to the name and output is redirected.
    return c == ' ' || c == '\t' || c == Config.CommandSep || c == ',' || c == ':' || c == '=' || c == '"' ||
           c == '|' || c == '(' || c == ')';
}

// Characters that end a target outside quotes.
bool EndsTarget(char c) {
    return c == '\0' || c == Config.CommandSep || std::strchr(" /\t;,<>|()`+=[]", c) != nullptr;
}

bool Usable(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

// The handle descriptor `n` stands for now: the standard handles, or a descriptor 3..9
// redirected earlier on the same command.
HANDLE DescriptorHandle(const RedirSave& save, int n) {
    if (n < 3) {
        HANDLE h = GetStdHandle(StdId(n));
        return Usable(h) ? h : nullptr;
    }
    return static_cast<HANDLE>(save.saved[n]);
}

// ">>": write at the end, over a final Ctrl+Z.
void PositionForAppend(HANDLE h) {
    // Devices, pipes and empty files need no positioning. Otherwise the last byte is read, which
    // moves the file pointer, so a second seek is needed in either case: a 10-byte file ending in
    // Ctrl+Z is written from offset 9, any other from offset 10. The handle needs read access for
    // this.
    LARGE_INTEGER size{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size) || size.QuadPart == 0) return;
    LARGE_INTEGER back;
    back.QuadPart = -1;
    SetFilePointerEx(h, back, nullptr, FILE_END);
    char last = 0;
    DWORD got = 0;
    const bool endsInCtrlZ = ReadFile(h, &last, 1, &got, nullptr) && got == 1 && last == CtrlZ;
    LARGE_INTEGER to;
    to.QuadPart = endsInCtrlZ ? -1 : 0;
    SetFilePointerEx(h, to, nullptr, FILE_END);
}

// Opens the file or device an operator names. 0 with *out set, or a reported error's result.
int OpenTarget(const RedirOperator& op, char (&name)[MaxPath], HANDLE* out) {
    HANDLE h;
    if (IsDeviceName(name)) {
        h = CreateFileA(name, op.input ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        op.input ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return ReportError(GetLastError(), name);
        *out = h;
        return 0;
    }
    if (MakeFullPath(std::span<char>(name, MaxPath), false) == nullptr) return ResultError;
    if (op.input) {
        h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return ReportError(GetLastError(), name);
        *out = h;
        return 0;
    }
    // With NoClobber on, ">" refuses a file that exists (CREATE_NEW) and ">>" refuses one that
    // does not (OPEN_EXISTING). A '!' in the operator lifts both limits for that target.
    const bool noClobber = Config.NoClobber != 0 && !op.force;
    const DWORD access = op.append ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
    const DWORD disposition = op.append ? (noClobber ? OPEN_EXISTING : OPEN_ALWAYS)
                                        : (noClobber ? CREATE_NEW : CREATE_ALWAYS);
    // Others may read the file meanwhile but not open it for writing. This holds within one
    // command too: ">x 2>x" fails at the second open, while ">x 2>&1" shares the first handle.
    h = CreateFileA(name, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        return ReportError(e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS ? ErrorFileExists : e, name);
    }
    if (op.append) PositionForAppend(h);
    *out = h;
    return 0;
}

// Applies one operator; `from` is the command text from the operator on (for messages).
int Apply(const RedirOperator& op, const char* from, RedirSave& save) {
    // A descriptor is redirected once per command; the target stays untouched otherwise.
    for (int d = 0; d < 10; ++d) {
        // The test comes before the target is opened, because opening could create or empty a
        // file: for ">a >b" the second operator is refused and b is left alone.
        if ((op.descriptors & (1u << d)) && save.saved[d] != nullptr) return ReportError(ErrorAlreadyAssigned, from);
    }
    if (op.badDuplicate) return ReportError(ErrSyntax, from);
    HANDLE target = nullptr;
    bool owned = false;
    if (op.duplicateOf >= 0) {
        target = DescriptorHandle(save, op.duplicateOf);
        if (target == nullptr) return ReportError(ERROR_INVALID_HANDLE, from);
    } else {
        if (op.target[0] == '\0') return ReportError(ErrSyntax, from);
        char name[MaxPath];
        // IsDeviceName rewrites the name it is given and the full path is made in the same buffer,
        // so both work on a copy and the parsed operator stays as it was.
        std::memcpy(name, op.target, sizeof name);
        if (int r = OpenTarget(op, name, &target); r != 0) return r;
        owned = true;
    }
    int result = 0;
    // A form such as ">&file" sets two bits, so one target serves descriptor 2 and then 1. If the
    // second step fails, the first stays saved for RestoreRedirection to undo.
    for (int d = 9; d >= 0; --d) {
        if (!(op.descriptors & (1u << d))) continue;
        if (uint32_t e = RedirectDescriptor(save, d, target); e != 0) {
            result = ReportError(e, from);
            break;
        }
        // Input from a file or device is read in binary mode.
        if (d == 0 && op.input && owned) HandleSetText(0, false);
    }
    // Each descriptor got its own duplicate, so the original can go. A handle found through
    // duplicateOf is only borrowed and must stay open.
    if (owned) CloseHandle(target);
    return result;
}

} // namespace

RedirOperator ParseRedirOperator(const char* cmd, size_t at) {
    RedirOperator op;
    op.start = at;
    int digit = -1;
    if (at > 0 && IsDigit(cmd[at - 1]) && (at == 1 || IsHandlePrefix(cmd[at - 2]))) {
        digit = cmd[at - 1] - '0';
        op.start = at - 1;
    }
    size_t p = at;
    bool both = false;
    bool errorOnly = false;
    bool duplicateInput = false;
    if (cmd[p] == '>') {
        ++p;
        if (cmd[p] == '>') {
            op.append = true;
            ++p;
        }
        if (cmd[p] == '&') {
            ++p;
            if (cmd[p] == '>') {
                errorOnly = true;
                ++p;
            } else {
                both = true;
            }
        }
        if (cmd[p] == '!') {
            op.force = true;
            ++p;
        }
    } else {
        op.input = true;
        while (cmd[p] == '<') ++p;
        if (cmd[p] == '&') {
            duplicateInput = true;
            ++p;
        }
    }

    while (cmd[p] == ' ' || cmd[p] == '\t') ++p;
    size_t n = 0;
    bool quotedPart = false;
    char quote = '\0';
    for (; cmd[p] != '\0'; ++p) {
        const char c = cmd[p];
        // Inside quotes, blanks and separators belong to the name, as does the other kind of
        // quote. Without a closing quote the target runs to the end of the command. Characters
        // beyond MaxPathText are dropped but still passed over, so op.end stays right.
        if (quote != '\0') {
            if (c == quote) {
                quote = '\0';
            } else if (n < MaxPathText) {
                op.target[n++] = c;
            }
            continue;
        }
        if (c == '"' || c == '`') {
            quote = c;
            quotedPart = true;
            continue;
        }
        if (EndsTarget(c)) break;
        if (n < MaxPathText) op.target[n++] = c;
    }
    op.target[n] = '\0';
    op.end = p;

    // Quotes or a second digit turn a number into a file name: ">&2" copies descriptor 2, but
    // ">&12" sends output and errors to a file named 12. After "<&" no file is allowed, so "<&12"
    // is marked as bad.
    const bool oneDigit = n == 1 && !quotedPart && IsDigit(op.target[0]);
    if (duplicateInput) {
        if (oneDigit) {
            op.duplicateOf = op.target[0] - '0';
        } else {
            op.badDuplicate = true;
        }
    } else if (both && oneDigit) {
        op.duplicateOf = op.target[0] - '0';
    }

    // A leading digit outranks the operator's own choice: "2>&1" redirects only descriptor 2, with
    // duplicateOf 1, and "2>&file" redirects only 2, although ">&file" takes both 1 and 2.
    if (digit >= 0) {
        op.descriptors = static_cast<uint16_t>(1u << digit);
    } else if (op.input) {
        op.descriptors = 1u << 0;
    } else if (errorOnly) {
        op.descriptors = 1u << 2;
    } else if (both && op.duplicateOf < 0) {
        op.descriptors = (1u << 1) | (1u << 2);
    } else {
        op.descriptors = 1u << 1;
    }
    return op;
}

void ReduceDeviceName(const char* name, char (&out)[MaxPath]) {
    std::string_view n(name);
    if (!IsUncPath(n)) {
        if (n.size() > 2 && n.back() == ':') n.remove_suffix(1);
        if (n.size() > 2) n = NamePart(n);
    }
    const size_t len = n.size() < MaxPathText ? n.size() : MaxPathText;
    std::memmove(out, n.data(), len);
    out[len] = '\0';
}

bool IsReservedDeviceName(const char* bare) {
    // The reserved names are devices even where they cannot be opened (CON without a console).
    static const char* const names[] = {"NUL",  "LPT1", "LPT2", "LPT3", "LPT4", "CON",
                                        "PRN",  "AUX",  "COM1", "COM2", "COM3", "COM4"};
    for (const char* d : names) {
        if (EqualsNoCase(bare, d)) return true;
    }
    return false;
}

// Names that are not reserved are probed by opening them with OPEN_EXISTING, which creates
// nothing, and an ordinary file fails the character-type test. The bare name is no longer than the
// original, so it can be copied back into the caller's buffer.
int IsDeviceName(char* name) {
    if (name == nullptr || *name == '\0' || IsUncPath(name)) return 0;
    char bare[MaxPath];
    ReduceDeviceName(name, bare);
    bool device = IsReservedDeviceName(bare);
    if (!device && bare[0] != '\0') {
        // CON opens only with an access right (it then is the console input or output).
        HANDLE h = CreateFileA(bare, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            h = CreateFileA(bare, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        }
        if (h != INVALID_HANDLE_VALUE) {
            device = GetFileType(h) == FILE_TYPE_CHAR;
            CloseHandle(h);
        }
    }
    if (device) std::memcpy(name, bare, std::strlen(bare) + 1);
    return device ? 1 : 0;
}

// The slot for d must be free, or the handle saved in it would be lost. For 0 to 2 the slot keeps
// the previous handle; for 3 to 9 it keeps the new duplicate itself, which is where
// DescriptorHandle finds it.
uint32_t RedirectDescriptor(RedirSave& save, int d, void* target) {
    if (d < 0 || d > 9) return ERROR_INVALID_HANDLE;
    HANDLE self = GetCurrentProcess();
    HANDLE copy = nullptr;
    // Children inherit the standard handles; descriptors 3..9 stay private.
    if (!DuplicateHandle(self, static_cast<HANDLE>(target), self, &copy, 0, d < 3, DUPLICATE_SAME_ACCESS)) {
        return GetLastError();
    }
    if (d >= 3) {
        save.saved[d] = copy;
        return 0;
    }
    HANDLE current = GetStdHandle(StdId(d));
    save.madePrivate = static_cast<uint16_t>(save.madePrivate & ~(1u << d));
    if (Usable(current)) {
        // The saved handle is kept private, so that a child started meanwhile does not hold
        // it open (a pipe's write end would never see its end) -- unless another standard
        // descriptor is the same handle and still hands it on.
        bool shared = false;
        // Take ">&file" where 1 and 2 start as the same handle. Descriptor 2 goes first, finds 1
        // sharing it and leaves it inheritable. When 1 follows, 2 is already the file's duplicate,
        // so the old handle is made private and bit 1 of madePrivate is set.
        for (int other = 0; other < 3; ++other) {
            if (other != d && GetStdHandle(StdId(other)) == current) shared = true;
        }
        DWORD flags = 0;
        if (!shared && GetHandleInformation(current, &flags) && (flags & HANDLE_FLAG_INHERIT) &&
            SetHandleInformation(current, HANDLE_FLAG_INHERIT, 0)) {
            save.madePrivate = static_cast<uint16_t>(save.madePrivate | (1u << d));
        }
        save.saved[d] = current;
    } else {
        save.saved[d] = HadNoHandle;
    }
    if (HandleIsText(d)) {
        save.textModes = static_cast<uint16_t>(save.textModes | (1u << d));
    } else {
        save.textModes = static_cast<uint16_t>(save.textModes & ~(1u << d));
    }
    SetStdHandle(StdId(d), copy);
    return 0;
}

void PutBackDescriptor(RedirSave& save, int d) {
    if (d < 0 || d > 9 || save.saved[d] == nullptr) return;
    if (d >= 3) {
        CloseHandle(static_cast<HANDLE>(save.saved[d]));
        save.saved[d] = nullptr;
        return;
    }
    HANDLE current = GetStdHandle(StdId(d));
    // Only disk files are flushed; on a pipe FlushFileBuffers would wait until the other side had
    // read everything.
    if (Usable(current) && GetFileType(current) == FILE_TYPE_DISK) FlushFileBuffers(current);
    HANDLE back = save.saved[d] == HadNoHandle ? nullptr : static_cast<HANDLE>(save.saved[d]);
    if (back != nullptr && (save.madePrivate & (1u << d))) {
        SetHandleInformation(back, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    SetStdHandle(StdId(d), back);
    // Closing the redirection's copy closes the target (for a pipe, its write end).
    if (Usable(current)) CloseHandle(current);
    HandleSetText(d, (save.textModes & (1u << d)) != 0);
    save.saved[d] = nullptr;
}

int IsConsole(int d) {
    if (d < 0 || d > 2) return 0;
    HANDLE h = GetStdHandle(StdId(d));
    if (!Usable(h)) return 0;
    const DWORD type = GetFileType(h);
    if (type == FILE_TYPE_PIPE) return 0;
    if (d == 0) return type == FILE_TYPE_CHAR ? 1 : 0;
    char c = 0;
    DWORD n = 0;
    // Reading a screen cell succeeds only on a console screen buffer, so output sent to NUL, which
    // is a character device as well, gives 0.
    return ReadConsoleOutputCharacterA(h, &c, 1, COORD{0, 0}, &n) ? 1 : 0;
}

int SetupRedirection(char* cmd, RedirSave& save) {
    if (Config.ExpansionFlags & 0x20) return 0;
    // For a command that opens with a parenthesis, '(' joins the quote characters, so that
    // operators inside the group are left for the group's own commands.
    const char* quotes = *SkipBlanks(cmd) == '(' ? "`\"(" : "`\"";
    // Each pass removes one operator with its digit and target, so the scan starts afresh until
    // none is left: "sort <in >out" loses ">out" first, then "<in". Output operators apply from
    // left to right, so ">x 2>&1" sends both to x, while "2>&1 >x" leaves errors on the former
    // output.
    for (;;) {
        // Every output redirection of the command is taken before its input redirections.
        char* at = ScanToDelimiter(cmd, ">", quotes);
        if (ScanFailed(at)) return ResultError;
        if (*at == '\0') {
            at = ScanToDelimiter(cmd, "<", quotes);
            if (ScanFailed(at)) return ResultError;
            if (*at == '\0') return 0;
        }
        if (CloseBatchFileHook != nullptr) CloseBatchFileHook();
        const RedirOperator op = ParseRedirOperator(cmd, static_cast<size_t>(at - cmd));
        if (int r = Apply(op, cmd + op.start, save); r != 0) return r;
        std::memmove(cmd + op.start, cmd + op.end, std::strlen(cmd + op.end) + 1);
    }
}

void RestoreRedirection(RedirSave& save, int* result) {
    if (GetEnvVar("KIVSHARE") != nullptr) {
        char name[] = "KIVSHARE";
        SetEnvVar(name);
    }
    // The descriptors go back before the pipe is finished: this closes the shell's write end,
    // without which the right side would see no end of input and the wait for it might not return.
    for (int d = 0; d < 10; ++d) PutBackDescriptor(save, d);
    if (save.pipeChild != nullptr || save.pipeChildId != 0 || save.handover != nullptr) FinishPipeChild(save, result);
}
