#include "shell/batch/labels.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "shell/batch/batch_state.h"
#include "shell/batch/block_state.h"
#include "shell/batch/frames.h"
#include "shell/batch/stack_room.h"
#include "shell/core/commands.h"
#include "shell/core/parser.h"
#include "shell/core/results.h"
#include "shell/core/shell_state.h"
#include "shell/files/switches.h"
#include "shell/input/linereader.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"

namespace {

constexpr const char* OnUsage = "[BREAK | ERROR | ERRORMSG] ...";
constexpr UINT HandlerErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

// The label index of each frame index.
struct LabelState {
    std::array<LabelIndex, MaxBatchFrames> indexes;
};
LabelState Labels;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

// The frame's file position follows its offset (the in-memory image has no position).
void SeekToOffset(const BatchFrame& f) {
    if (f.handle >= 0 && f.handle != InMemoryHandle) HandleSeek(f.handle, f.offset < 0 ? 0 : f.offset, 0);
}

// What the file is now: its size, last write time and identity on disk, or its image.
struct FileStamp {
    bool inMemory = false;
    const void* image = nullptr;
    uint32_t imageSize = 0;
    uint64_t size = 0;
    uint64_t writeTime = 0;
    uint64_t id = 0;
    bool known = false;
};

FileStamp StampOf(const BatchFrame& f) {
    FileStamp s;
    if (f.handle == InMemoryHandle) {
        s.inMemory = true;
        s.image = f.image.data();
        s.imageSize = f.image.size();
        s.known = true;
        return s;
    }
    BY_HANDLE_FILE_INFORMATION info;
    HANDLE os = static_cast<HANDLE>(HandleOs(f.handle));
    if (os != nullptr && GetFileInformationByHandle(os, &info)) {
        s.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        s.writeTime = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                      info.ftLastWriteTime.dwLowDateTime;
        s.id = (static_cast<uint64_t>(info.dwVolumeSerialNumber) << 32) ^
               ((static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
        s.known = true;
    }
    return s;
}

bool StillValid(const LabelIndex& index, const BatchFrame& f, const FileStamp& s) {
    if (!index.built || !s.known || index.name != f.name || index.inMemory != s.inMemory) return false;
    if (s.inMemory) return index.image == s.image && index.imageSize == s.imageSize;
    return index.fileSize == s.size && index.writeTime == s.writeTime && index.fileId == s.id;
}

// Puts the frame back where it stood however the index building ends (a break while the
// file is read unwinds through here).
class PositionKeeper {
  public:
    explicit PositionKeeper(BatchFrame& f) : f_(f), offset_(f.offset), line_(f.line) {}
    ~PositionKeeper() {
        f_.offset = offset_;
        f_.line = line_;
        SeekToOffset(f_);
    }
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;

  private:
    BatchFrame& f_;
    int32_t offset_;
    int32_t line_;
};

// Read the whole file once, as the reading loop reads it, and note every label line.
void BuildIndex(LabelIndex& index, BatchFrame& f, const FileStamp& stamp) {
    index = LabelIndex{};
    PositionKeeper keep(f);
    f.offset = 0;
    f.line = 0;
    SeekToOffset(f);
    char buffer[MaxReadLine + 1];
    for (;;) {
        const int32_t start = f.offset;
        if (ReadBatchLine(f.handle, buffer, MaxReadLine, 1) == 0 || f.offset < 0) break;
        f.line += 1;
        std::string_view text;
        if (LabelText(buffer, text)) {
            LabelLine entry;
            entry.textStart = static_cast<uint32_t>(index.texts.size());
            entry.textLength = static_cast<uint32_t>(text.size());
            entry.lineOffset = start;
            entry.nextOffset = f.offset;
            entry.lineNumber = f.line;
            index.texts.append(text);
            index.labels.push_back(entry);
        }
    }
    index.endOffset = f.offset < 0 ? 0 : f.offset;
    index.endLine = f.line;
    index.name = f.name;
    index.inMemory = stamp.inMemory;
    index.image = stamp.image;
    index.imageSize = stamp.imageSize;
    index.fileSize = stamp.size;
    index.writeTime = stamp.writeTime;
    index.fileId = stamp.id;
    index.built = true;
}

// The index of the running frame's file, built or rebuilt as needed.
const LabelIndex& CurrentIndex(BatchFrame& f) {
    LabelIndex& index = Labels.indexes[static_cast<size_t>(Batch.current)];
    const FileStamp stamp = StampOf(f);
    if (!StillValid(index, f, stamp)) BuildIndex(index, f, stamp);
    return index;
}

std::string_view EntryText(const LabelIndex& index, const LabelLine& entry) {
    return std::string_view(index.texts).substr(entry.textStart, entry.textLength);
}

// Text of an argument that runs to the end of the command, trailing blanks gone.
std::string TrimmedArgument(const char* text) {
    std::string s(text != nullptr ? SkipBlanks(text) : "");
    while (!s.empty() && IsBlankChar(s.back())) s.pop_back();
    return s;
}

} // namespace

bool LabelText(std::string_view line, std::string_view& text) {
    size_t i = 0;
    while (i < line.size() && IsBlankChar(line[i])) ++i;
    if (i >= line.size() || line[i] != ':') return false;
    ++i;
    if (i < line.size() && line[i] == ':') return false; // "::" begins a comment
    while (i < line.size() && (IsBlankChar(line[i]) || line[i] == '=')) ++i;
    size_t end = line.size();
    while (end > i && (IsBlankChar(line[end - 1]) || line[end - 1] == ',')) --end;
    text = line.substr(i, end - i);
    return true;
}

std::string_view SearchLabel(std::string_view label) {
    if (!label.empty() && label.front() == ':') label.remove_prefix(1);
    while (!label.empty() && std::strchr("+=:[/", label.back()) != nullptr) label.remove_suffix(1);
    return label;
}

bool LabelMatches(std::string_view text, std::string_view label) {
    if (text.size() < label.size()) return false;
    for (size_t i = 0; i < label.size(); ++i) {
        if (Upper(text[i]) != Upper(label[i])) return false;
    }
    return text.size() == label.size() || IsBlankChar(text[label.size()]);
}

const LabelLine* FindInIndex(const LabelIndex& index, std::string_view label, int32_t offset) {
    // First the labels from the next line to the end, then from the top of the file.
    const auto from = std::lower_bound(index.labels.begin(), index.labels.end(), offset,
                                       [](const LabelLine& l, int32_t at) { return l.lineOffset < at; });
    for (auto it = from; it != index.labels.end(); ++it) {
        if (LabelMatches(EntryText(index, *it), label)) return &*it;
    }
    for (auto it = index.labels.begin(); it != from; ++it) {
        if (LabelMatches(EntryText(index, *it), label)) return &*it;
    }
    return nullptr;
}

int FindLabel(const char* label, bool report) {
    if (label == nullptr || *label == '\0') return 1;
    BatchFrame* f = CurrentFrame();
    if (f == nullptr || !OpenBatchFile()) return EndLoop;
    f = CurrentFrame();
    const std::string wanted(SearchLabel(label));
    const LabelIndex& index = CurrentIndex(*f);
    if (const LabelLine* found = FindInIndex(index, wanted, f->offset)) {
        f->offset = found->nextOffset;
        f->line = found->lineNumber;
        SeekToOffset(*f);
        return 0;
    }
    // Not found: the whole file has been searched, so the frame stands at its end.
    f->offset = index.endOffset;
    f->line = index.endLine;
    SeekToOffset(*f);
    if (!report) return ResultError;
    return ReportError(ErrLabelNotFound, wanted.c_str());
}

bool LabelExists(const char* label) {
    BatchFrame* f = CurrentFrame();
    if (f == nullptr || label == nullptr || *label == '\0') return false;
    const int32_t offset = f->offset;
    const int32_t line = f->line;
    const int r = FindLabel(label, false);
    if (BatchFrame* now = CurrentFrame()) {
        now->offset = offset;
        now->line = line;
        SeekToOffset(*now);
    }
    return r == 0;
}

int CmdGoto(int argc, char** argv) {
    char* text = argc > 1 ? argv[1] : nullptr;
    uint32_t switches = 0;
    if (text != nullptr && ParseSwitches(text, "I", switches, true) != 0) return ResultError;
    const std::string label = TrimmedArgument(text);
    if (FindLabel(label.c_str(), true) != 0) return StopLine;
    if (switches & 1) return StopLine; // /I: the jump stays inside the open blocks
    // A plain GOTO leaves every IFF block and the loop it is in.
    const int result = Counter(DoDepth) != 0 ? EndLoop : StopLine;
    ClearNestingWord();
    return result;
}

int CmdGosub(int argc, char** argv) {
    BatchFrame* f = CurrentFrame();
    if (f == nullptr) return ReportError(ErrBatchOnly, "GOSUB");
    const int index = Batch.current;
    const std::string name = f->name;
    const int32_t offset = f->offset;
    const int32_t line = f->line;
    // Every level is a nested reading loop on the program's stack: refuse one too many
    // rather than overrun it.
    if (!StackRoomLeft()) return ReportError(ErrStackOverflow);
    const int found = FindLabel(argc > 1 ? argv[1] : nullptr, true);
    if (found != 0) return found;

    const uint32_t nesting = SaveNestingWord();
    ClearNestingWord();
    f->gosubDepth += 1;
    const int result = RunBatchLoop();
    RestoreNestingWord(nesting);

    f = CurrentFrame();
    // A batch file started without CALL in the subroutine has replaced this one: there is
    // nothing to come back to.
    if (f == nullptr || Batch.current != index || f->name != name) return ResultOk;
    if (result == ResultBreak || Batch.abort != 0) {
        f->offset = -1;
        return ResultOk;
    }
    if (f->offset < 0) return ResultOk; // the subroutine ended the batch file (QUIT)
    f->offset = offset;
    f->line = line;
    SeekToOffset(*f);
    return ResultOk;
}

int CmdReturn(int, char**) {
    BatchFrame* f = CurrentFrame();
    if (f == nullptr) return ReportError(ErrBatchOnly, "RETURN");
    if (f->gosubDepth <= 0) return ReportError(ErrMissingGosub);
    f->gosubDepth -= 1;
    return EndLoop;
}

int CmdOn(int argc, char** argv) {
    BatchFrame* f = CurrentFrame();
    if (f == nullptr) return ReportError(ErrBatchOnly, "ON");
    const char* keyword = argc > 1 ? FirstWord(argv[1]) : nullptr;
    if (keyword == nullptr) return ReportUsage(OnUsage);
    const std::string command = TrimmedArgument(argc > 2 ? argv[2] : nullptr);
    if (EqualsNoCase(keyword, "break")) {
        f->onBreak = command;
    } else if (EqualsNoCase(keyword, "error")) {
        if (!f->onError.empty()) {
            f->onError.clear();
            SetErrorMode(f->savedErrorMode);
        }
        f->onError = command;
        // Critical device errors fail and reach the handler instead of opening a dialog.
        if (!command.empty()) f->savedErrorMode = SetErrorMode(HandlerErrorMode);
    } else if (EqualsNoCase(keyword, "errormsg")) {
        f->onErrorMsg = command;
    } else {
        return ReportUsage(OnUsage);
    }
    return ResultOk;
}
