#include "shell/batch/frames.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "shell/batch/batch_state.h"
#include "shell/batch/compressed.h"
#include "shell/batch/frame_image.h"
#include "shell/batch/setlocal.h"
#include "shell/config/config.h"
#include "shell/console/screen.h"
#include "shell/console/sound.h"
#include "shell/core/breaks.h"
#include "shell/core/commands.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/executor.h"
#include "shell/core/exit.h"
#include "shell/core/handover.h"
#include "shell/core/pipes.h"
#include "shell/core/prompt.h"
#include "shell/core/resolve.h"
#include "shell/core/results.h"
#include "shell/core/rexx.h"
#include "shell/core/rexx_binding.h"
#include "shell/core/shell_state.h"
#include "shell/input/linereader.h"
#include "shell/input/readkey.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"
#include "shell/vars/expand.h"
#include "shell/vars/lists.h"

FrameStack Frames;

namespace {

constexpr SIZE_T ImageReservation = 1 << 20; // address space one buffer reserves
constexpr uint32_t NotEnoughMemory = ERROR_NOT_ENOUGH_MEMORY;
constexpr long RexxCommandCall = 0; // RexxStart's call type for a command (a program file)

// Counts the reading loops running for the frame at one index, so that a batch file
// started without CALL replaces only a file whose lines are being read here.
struct LoopDepthScope {
    int index;
    explicit LoopDepthScope(int i) : index(i) { ++Frames.loopDepth[static_cast<size_t>(index)]; }
    ~LoopDepthScope() { --Frames.loopDepth[static_cast<size_t>(index)]; }
    LoopDepthScope(const LoopDepthScope&) = delete;
    LoopDepthScope& operator=(const LoopDepthScope&) = delete;
};

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The text from the last dot of the file-name part (empty when the name has none).
std::string_view Extension(std::string_view path) {
    const size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    if (path.find_first_of("\\/:", dot) != std::string_view::npos) return {};
    return path.substr(dot);
}

// Only drives A: and B: hold disks that may be taken out and put back.
bool OnRemovableDisk(const std::string& name) {
    if (name.size() < 2 || name[1] != ':') return false;
    const char d = name[0];
    return d == 'A' || d == 'B' || d == 'a' || d == 'b';
}

// Open the frame's file read-only, letting others read but not write. The "Insert disk"
// prompt repeats for A: and B: until the file opens or no key can be read. False after
// "Batch file missing", which also ends the frame.
bool OpenOnDisk(BatchFrame& f) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    for (;;) {
        HANDLE os = CreateFileA(f.name.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        if (os != INVALID_HANDLE_VALUE) {
            const int h = HandleAdopt(os, false);
            if (h >= 0) {
                f.handle = h;
                return true;
            }
            CloseHandle(os);
        } else if (OnRemovableDisk(f.name)) {
            FormatToHandle(2, "\nInsert disk with \"%s\"\nPress any key when ready...", f.name);
            if (ReadKey(KeyNoEcho | KeyNewline) != KeyNone) continue;
        }
        // The level ends even when an error handler takes over from the report.
        f.offset = -1;
        ReportError(ErrBatchMissing, f.name.c_str());
        return false;
    }
}

void CloseFrameFile(BatchFrame& f) {
    if (f.handle >= 0 && f.handle != InMemoryHandle) HandleClose(f.handle);
    if (f.handle != InMemoryHandle) f.handle = -1;
}

// Read the whole open file (at most `size` bytes) into `out`; returns the bytes read.
uint32_t ReadWholeFile(int h, char* out, uint32_t size) {
    uint32_t got = 0;
    while (got < size) {
        const int n = HandleRead(h, out + got, size - got);
        if (n <= 0) break;
        got += static_cast<uint32_t>(n);
    }
    return got;
}

// Report "not enough memory" for the file after closing it; the file stays on disk.
int ImageFailed(BatchFrame& f) {
    CloseFrameFile(f);
    return ReportError(NotEnoughMemory, f.name.c_str());
}

// The cancel prompt, written to the console and answered there. Keys other than Y, N and A
// are echoed (when printable), taken back and beeped at. Without a console to read, the
// batch file is cancelled.
int CancelAnswer(const std::string& name) {
    char text[MaxPath + 64];
    FormatToBuffer(text, "\nCancel batch job %s ? (Y/N/A) : ", name);
    Console::WriteConsoleText(text);
    DiscardWaitingKeys();
    for (;;) {
        const KeyCode key = ReadKey(KeyFromConsole | KeyUpperCase | KeyNoEcho);
        if (key == KeyNone) {
            Console::WriteConsoleText("\r\n");
            return 'Y';
        }
        const bool printable = key >= 32 && key < 255;
        if (printable) {
            const char c = static_cast<char>(key);
            Console::WriteConsoleText(std::string_view(&c, 1));
        }
        if (key == 'Y' || key == 'N' || key == 'A') {
            Console::WriteConsoleText("\r\n");
            return key;
        }
        if (printable) Console::WriteConsoleText("\b");
        Console::ErrorBeep();
    }
}

int AskCancel(const std::string& name) {
    for (;;) {
        int answer = 'Y';
        if (RecoveryPoint([&] { answer = CancelAnswer(name); })) return answer;
        Batch.abort = 0;
    }
}

// Run an ON BREAK / ON ERROR / ON ERRORMSG command in place of the default handling.
void RunHandlerCommand(const std::string& command, bool errorHandler) {
    FormatToBuffer(std::span<char>(Shell.LineBuffer, MaxLineLength + 1), "%s", command);
    RecoveryPoint([] { ExecuteLine(Shell.LineBuffer, 0); });
    // An error inside the error handler itself does not start the handler again: it would
    // run for ever on a handler that always fails.
    if (errorHandler) Batch.abort &= ~static_cast<uint32_t>(AbortErrorHandler);
}

// After a break or an error-handler unwind in the reading loop of frame `index`. True when
// the loop stops (the file is cancelled).
bool HandleInterruption(int index, int& result) {
    const uint32_t a = Batch.abort;
    Batch.abort = 0;
    if (Batch.current != index) return true;
    BatchFrame& f = Frames.frames[static_cast<size_t>(index)];
    if (a & AbortErrorHandler) {
        const std::string& handler = !f.onError.empty() ? f.onError : f.onErrorMsg;
        if (!handler.empty()) RunHandlerCommand(handler, true);
        return false;
    }
    if (!f.onBreak.empty()) {
        RunHandlerCommand(f.onBreak, false);
        return false;
    }
    switch (AskCancel(f.name)) {
    case 'N':
        return false;
    case 'A':
        for (int i = 0; i < index; ++i) Frames.frames[static_cast<size_t>(i)].offset = -1;
        Batch.abort = AbortCancel;
        [[fallthrough]];
    default:
        ClearNestingWord();
        result = ResultBreak;
        f.offset = -1;
        return true;
    }
}

// A REXX program: the interpreter runs the file and calls back for its commands.
int RunRexxFrame(BatchFrame& f) {
    auto start = reinterpret_cast<RexxStartFunction>(Rexx.start);
    f.flags |= FrameRexx;
    const BatchState saved = Batch;
    RexxString argument{std::strlen(RexxIface.argument), RexxIface.argument};
    short returnCode = 0;
    const long r = start(argument.length != 0 ? 1 : 0, &argument, f.name.c_str(), nullptr, "CMD", RexxCommandCall,
                         RexxIface.exits, &returnCode, nullptr);
    Batch = saved;
    // The interpreter may have changed the environment itself.
    RefreshEnvironment();
    return r != 0 ? static_cast<int>(r) : returnCode;
}

// ---- hooks ----

int ReadImageHook(char* buffer, int max) {
    BatchFrame* f = CurrentFrame();
    if (f == nullptr || !f->image || f->offset < 0 || max <= 0) return 0;
    const uint32_t at = static_cast<uint32_t>(f->offset);
    if (at >= f->image.size()) return 0;
    const uint32_t n = std::min(static_cast<uint32_t>(max), f->image.size() - at);
    std::memcpy(buffer, f->image.data() + at, n);
    return static_cast<int>(n);
}

void ConsumedHook(int handle, int bytes) {
    BatchFrame* f = CurrentFrame();
    if (f == nullptr || f->offset < 0) return;
    if (handle == InMemoryHandle ? f->handle == InMemoryHandle : handle == f->handle) f->offset += bytes;
}

bool FrameEndedHook() {
    const BatchFrame* f = CurrentFrame();
    return f != nullptr && f->offset < 0;
}

// A continuation line or the next line of an open group, read from the batch file.
int ReadContinuationHook(char* dest, int max) {
    *dest = '\0';
    BatchFrame* f = CurrentFrame();
    if (f == nullptr || f->offset < 0 || (f->flags & FrameRexx) || !OpenBatchFile()) return 0;
    const int n = ReadBatchLine(f->handle, dest, max, 1);
    if (n > 0) ++f->line;
    return n;
}

uint8_t* FrameEchoHook() {
    BatchFrame* f = CurrentFrame();
    return f != nullptr ? &f->echo : nullptr;
}

bool HasOnErrorHook() {
    const BatchFrame* f = CurrentFrame();
    return f != nullptr && !f->onError.empty();
}

bool HasOnErrorMsgHook() {
    const BatchFrame* f = CurrentFrame();
    return f != nullptr && !f->onErrorMsg.empty();
}

void WritePositionHook() {
    const BatchFrame* f = CurrentFrame();
    if (f != nullptr && !(f->flags & FrameRexx)) FormatToHandle(2, "%s [%d]  ", f->name, f->line);
}

void ExportFramesHookRoutine(uint8_t* frames, char* strings, size_t capacity) {
    for (size_t i = 0; i < static_cast<size_t>(MaxBatchFrames); ++i) {
        FrameToImage(Frames.frames[i], std::span<uint8_t, FrameImageSize>(frames + i * FrameImageSize, FrameImageSize));
    }
    const BatchFrame* f = CurrentFrame();
    if (f != nullptr) {
        WriteFrameStrings(*f, std::span<char>(strings, capacity));
    } else if (capacity > 0) {
        std::memset(strings, 0, capacity);
    }
}

void AdoptFramesHook(const uint8_t* frames, const char* strings) {
    for (size_t i = 0; i < static_cast<size_t>(MaxBatchFrames); ++i) {
        FrameFromImage(std::span<const uint8_t, FrameImageSize>(frames + i * FrameImageSize, FrameImageSize),
                       Frames.frames[i]);
        Frames.loopDepth[i] = 0;
    }
    if (Batch.current >= MaxBatchFrames || Batch.current < -1) Batch.current = -1;
    if (BatchFrame* f = CurrentFrame()) ReadFrameStrings(std::span<const char>(strings, HandoverTextSize), *f);
}

} // namespace

// ---- BatchBuffer ----

BatchBuffer::BatchBuffer(BatchBuffer&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

BatchBuffer& BatchBuffer::operator=(BatchBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

bool BatchBuffer::Allocate(uint32_t size) {
    Release();
    const SIZE_T reserve = std::max<SIZE_T>(ImageReservation, size);
    void* base = VirtualAlloc(nullptr, reserve, MEM_RESERVE, PAGE_READWRITE);
    if (base == nullptr) return false;
    if (size > 0 && VirtualAlloc(base, size, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
        VirtualFree(base, 0, MEM_RELEASE);
        return false;
    }
    data_ = static_cast<char*>(base);
    size_ = size;
    return true;
}

void BatchBuffer::Release() {
    if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
    data_ = nullptr;
    size_ = 0;
}

// ---- frames ----

BatchFrame* CurrentFrame() {
    if (Batch.current < 0 || Batch.current >= MaxBatchFrames) return nullptr;
    return &Frames.frames[static_cast<size_t>(Batch.current)];
}

uint32_t SaveNestingWord() { return static_cast<uint32_t>(Batch.iffSkip) | ((Batch.nesting & 0x00FFFFFFu) << 8); }

void RestoreNestingWord(uint32_t word) {
    Batch.iffSkip = static_cast<uint8_t>(word & 0xFF);
    Batch.nesting = (Batch.nesting & 0xFF000000u) | (word >> 8);
}

void ClearNestingWord() { RestoreNestingWord(0); }

const char* FrameArgument(const BatchFrame& frame, int n) {
    int64_t index = static_cast<int64_t>(n) + frame.shift;
    if (index < 0) index = 0;
    if (index >= static_cast<int64_t>(frame.args.size())) return nullptr;
    return frame.args[static_cast<size_t>(index)].c_str();
}

int FrameArgumentCount(const BatchFrame& frame) {
    const int64_t count = static_cast<int64_t>(frame.args.size()) - 1 - frame.shift;
    return count > 0 ? static_cast<int>(count) : 0;
}

const char* BatchArgument(int n) {
    const BatchFrame* f = CurrentFrame();
    return f != nullptr ? FrameArgument(*f, n) : nullptr;
}

int BatchArgumentCount() {
    const BatchFrame* f = CurrentFrame();
    return f != nullptr ? FrameArgumentCount(*f) : 0;
}

char** BatchArgumentVector(int* shift) {
    BatchFrame* f = CurrentFrame();
    if (f == nullptr) return nullptr;
    std::vector<char*>& view = Frames.argumentViews[static_cast<size_t>(Batch.current)];
    // Rebuilt only when the frame's arguments are no longer the ones it points at.
    bool current = view.size() == f->args.size() + 1;
    for (size_t i = 0; current && i < f->args.size(); ++i) current = view[i] == f->args[i].data();
    if (!current) {
        view.clear();
        for (std::string& arg : f->args) view.push_back(arg.data());
        view.push_back(nullptr);
    }
    if (shift != nullptr) *shift = f->shift;
    return view.data();
}

const char* BatchFrameTitle() {
    const BatchFrame* f = CurrentFrame();
    return (f != nullptr && !f->title.empty()) ? f->title.c_str() : nullptr;
}

bool OpenBatchFile() {
    BatchFrame* f = CurrentFrame();
    if (f == nullptr) return false;
    if (f->handle >= 0 || (f->flags & FrameRexx)) return true;
    // A compressed file can only be read expanded (a pipe child inherits no image).
    if (f->flags & FrameCompressed) return LoadBatchImage() == 0;
    if (!OpenOnDisk(*f)) return false;
    HandleSeek(f->handle, f->offset < 0 ? 0 : f->offset, 0);
    return true;
}

void CloseBatchFile() {
    if (BatchFrame* f = CurrentFrame()) CloseFrameFile(*f);
}

int LoadBatchImage() {
    BatchFrame* fp = CurrentFrame();
    if (fp == nullptr) return ResultError;
    BatchFrame& f = *fp;
    if (f.handle == InMemoryHandle) return 0;
    if (f.handle < 0 && !OpenOnDisk(f)) return ResultError;

    const long savedIgnore = Shell.IgnoreBreak;
    Shell.IgnoreBreak = 1;
    uint8_t head[4] = {};
    HandleSeek(f.handle, 0, 0);
    const uint32_t headSize = ReadWholeFile(f.handle, reinterpret_cast<char*>(head), sizeof head);
    const std::span<const uint8_t> headBytes(head, headSize);
    const bool compressed = IsCompressedBatch(headBytes);
    BatchBuffer expansion;
    uint32_t textLength = 0;
    if (compressed) {
        f.flags |= FrameCompressed;
        Config.SingleStep = 0;
        textLength = CompressedTextLength(headBytes);
        if (!expansion.Allocate(textLength + BatchImageSpare)) {
            Shell.IgnoreBreak = savedIgnore;
            return ImageFailed(f);
        }
    }
    const int64_t fileSize = HandleSeek(f.handle, 0, 2);
    BatchBuffer raw;
    if (fileSize < 0 || fileSize >= BatchImageLimit ||
        !raw.Allocate(static_cast<uint32_t>(fileSize) + BatchImageSpare)) {
        Shell.IgnoreBreak = savedIgnore;
        return ImageFailed(f);
    }
    HandleSeek(f.handle, 0, 0);
    const uint32_t got = ReadWholeFile(f.handle, raw.data(), static_cast<uint32_t>(fileSize));
    CloseFrameFile(f);
    if (compressed) {
        ExpandBatchImage(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(raw.data()), got),
                         std::span<char>(expansion.data(), textLength));
        raw.Release();
        expansion.data()[textLength] = 0x1A;
        f.image = std::move(expansion);
    } else {
        raw.data()[got] = 0x1A;
        f.image = std::move(raw);
    }
    f.handle = InMemoryHandle;
    Shell.IgnoreBreak = savedIgnore;
    return 0;
}

int EndBatch() {
    Shell.IgnoreBreak = 1;
    const int lowest = std::max(Shell.LowestFrame, 0);
    if (Batch.current < lowest || Batch.current >= MaxBatchFrames) return ResultError;
    BatchFrame& f = Frames.frames[static_cast<size_t>(Batch.current)];
    CloseFrameFile(f);
    // The handlers go first: nothing reported while the frame is torn down may run them.
    f.onBreak.clear();
    f.onErrorMsg.clear();
    if (!f.onError.empty()) {
        f.onError.clear();
        SetErrorMode(f.savedErrorMode);
    }
    if (f.savedEnv) RecoveryPoint([&] { RestoreLocalSnapshot(f); });
    Shell.IgnoreBreak = 1;
    f = BatchFrame{};
    Batch.current -= 1;
    UpdateTitle();
    return 0;
}

void EndAllBatchFrames() {
    while (BatchRunning() && EndBatch() == 0) {
    }
}

int RunBatchLoop() {
    const int index = Batch.current;
    if (index < 0 || index >= MaxBatchFrames) return 0;
    int result = 0;
    Batch.abort = 0;
    LoopDepthScope depth(index);
    for (;;) {
        if (Batch.current != index) break;
        BatchFrame& f = Frames.frames[static_cast<size_t>(index)];
        // A frame marked to end ends before a pending cancel is looked at: after A in a
        // called file the callers stop without asking again.
        if (f.offset < 0) break;
        if (Batch.abort != 0) {
            if (HandleInterruption(index, result)) break;
            continue;
        }
        bool stop = false;
        const bool ran = RecoveryPoint([&] {
            Shell.IgnoreBreak = 0;
            if (!OpenBatchFile()) {
                stop = true;
                return;
            }
            if (ReadBatchLine(f.handle, Shell.LineBuffer, MaxReadLine, 1) == 0) {
                stop = true;
                return;
            }
            ++f.line;
            if (ExecuteLine(Shell.LineBuffer, 0) == EndLoop) stop = true;
        });
        if (!ran) {
            if (HandleInterruption(index, result)) break;
            continue;
        }
        if (stop) break;
    }
    if (!RecoveryPoint([&] {
            if (Batch.current == index) CloseBatchFile();
        })) {
        result = ResultBreak;
    }
    Shell.IgnoreBreak = 1;
    return result;
}

int StartBatch(int argc, char** argv) {
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) return ResultError;
    // Without CALL a batch file replaces the one whose lines this shell is reading; in a
    // pipe child (whose inherited frame has no reading loop) and under REXX it runs nested.
    // A replacement takes the place of the running frame, so only a nested start can
    // exceed the ten levels.
    bool chain = Batch.callMode == 0 && BatchRunning() && Frames.loopDepth[static_cast<size_t>(Batch.current)] > 0;
    if (!chain && Batch.current >= MaxBatchFrames - 1) return ReportError(ErrBatchNesting);

    const uint8_t echo = BatchRunning() ? CurrentFrame()->echo : Config.BatchEcho;
    if (chain && EndBatch() != 0) {
        chain = false;
        if (Batch.current >= MaxBatchFrames - 1) return ReportError(ErrBatchNesting);
    }
    if (!chain && Batch.callMode == 0) Batch.callMode = 1;

    Shell.IgnoreBreak = 1;
    Batch.current += 1;
    const int index = Batch.current;
    BatchFrame& f = Frames.frames[static_cast<size_t>(index)];
    f = BatchFrame{};
    f.handle = -1;
    f.name = argv[0];
    const int count = std::min(argc, MaxBatchArguments);
    f.args.reserve(static_cast<size_t>(count));
    f.args.emplace_back(Resolve.commandWord[0] != '\0' ? Resolve.commandWord : argv[0]);
    for (int i = 1; i < count; ++i) f.args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    f.echo = echo;
    Shell.IgnoreBreak = 0;

    if (EqualNoCase(Extension(f.name), ".btm")) {
        int loaded = ResultError;
        if (!RecoveryPoint([&] { loaded = LoadBatchImage(); })) loaded = ResultBreak;
        if (loaded != 0) {
            const bool cancelled = Batch.abort != 0;
            EndBatch();
            return cancelled ? ResultBreak : ResultError;
        }
    }

    if (chain) {
        // The reading loop that ran the old file goes on with this one from its start.
        Shell.IgnoreBreak = 1;
        return StopLine;
    }
    const uint32_t nesting = SaveNestingWord();
    ClearNestingWord();

    int result;
    if ((Batch.callMode & 0x200) && Rexx.start != nullptr) {
        Batch.callMode = 0;
        result = RunRexxFrame(f);
        Shell.LastExitCode = result;
    } else {
        // Without the REXX library such a file is read as an ordinary batch file.
        Batch.callMode = 0;
        result = RunBatchLoop();
        if (result == 0 && Batch.current == index) result = Frames.frames[static_cast<size_t>(index)].exitCode;
    }
    while (Batch.current > index && EndBatch() == 0) {
    }
    if (Batch.current == index) EndBatch();
    RestoreNestingWord(nesting);
    return result;
}

void InstallBatchSupport() {
    LineReader.readImage = ReadImageHook;
    LineReader.consumed = ConsumedHook;
    ExecHooks.batchFrameEnded = FrameEndedHook;
    ExecHooks.readBatchLine = ReadContinuationHook;
    CurrentFrameEcho = FrameEchoHook;
    MessageHooks.hasOnError = HasOnErrorHook;
    MessageHooks.hasOnErrorMsg = HasOnErrorMsgHook;
    MessageHooks.writePosition = WritePositionHook;
    CloseBatchFileHook = CloseBatchFile;
    EndAllBatchFramesHook = EndAllBatchFrames;
    StartBatchHook = StartBatch;
    AdoptInheritedFrames = AdoptFramesHook;
    ExportFramesHook = ExportFramesHookRoutine;
    ExpandHooks.batchArguments = BatchArgumentVector;
    Title.batchTitle = BatchFrameTitle;
}
