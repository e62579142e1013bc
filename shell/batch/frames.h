// Batch frames: one BatchFrame per running batch file in the FrameStack of ten, starting a
// batch file (nested, chained, or through REXX), the reading loop with its break handling
// and the cancel prompt, ending a frame, opening and reopening the file at its offset,
// loading whole files into memory (".btm", LOADBTM, the compressed form), and the points
// where the executor, the line reader, the error reporter, expansion and the pipe
// hand-over reach the running frame.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr int MaxBatchFrames = 10;
/// argv[0] and up to 510 arguments.
constexpr int MaxBatchArguments = 511;
/// A file loaded into memory must be smaller than this.
constexpr uint32_t BatchImageLimit = 65520;
/// Zero bytes kept behind every image, so a 1023-byte read at any offset stays inside it.
constexpr uint32_t BatchImageSpare = 1024;

/// Bits of BatchFrame::flags.
enum FrameFlags : uint32_t {
    FrameRexx = 0x01,       // the REXX interpreter runs the file (no line reading, no prefix)
    FrameCompressed = 0x02, // the file is in the compressed form (it stays in memory)
};

/// Memory for batch images and SETLOCAL snapshots: reserved and committed with VirtualAlloc,
/// zero-filled, released when the owner goes.
class BatchBuffer {
  public:
    BatchBuffer() = default;
    BatchBuffer(const BatchBuffer&) = delete;
    BatchBuffer& operator=(const BatchBuffer&) = delete;
    BatchBuffer(BatchBuffer&& other) noexcept;
    BatchBuffer& operator=(BatchBuffer&& other) noexcept;
    ~BatchBuffer() { Release(); }

    /// Make `size` bytes available (any earlier block is released). False when it cannot.
    bool Allocate(uint32_t size);
    void Release();
    char* data() const { return data_; }
    uint32_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

  private:
    char* data_ = nullptr;
    uint32_t size_ = 0;
};

/// One running batch file. The fields follow the order of the frame's published image
/// (FrameImage, 84 bytes); texts that are empty stand for "not set".
struct BatchFrame {
    std::string name;              // full path name of the file
    std::vector<std::string> args; // argv: [0] the command word as typed (upper case), then the arguments
    int32_t handle = -1;           // open numbered handle, -1 closed, InMemoryHandle held in `image`
    int32_t shift = 0;             // places the arguments are shifted (SHIFT)
    int32_t offset = 0;            // byte offset of the next line; -1 = this file is to end
    int32_t line = 0;              // lines read so far
    int32_t gosubDepth = 0;        // active GOSUB levels
    uint8_t echo = 0;              // bit 0 ECHO ON, bit 1 verbose
    std::string onBreak;           // ON BREAK command
    std::string onError;           // ON ERROR command
    std::string onErrorMsg;        // ON ERRORMSG command
    uint32_t savedErrorMode = 0;   // system error mode to restore when ON ERROR goes
    std::string title;             // window title while this file runs
    std::string savedDir;          // SETLOCAL: current drive and directory
    BatchBuffer savedEnv;          // SETLOCAL: copy of the environment list
    uint32_t savedEnvSize = 0;
    BatchBuffer savedAliases;      // SETLOCAL: copy of the alias list
    uint32_t savedAliasSize = 0;
    BatchBuffer image;             // the text held in memory, Ctrl+Z after its end
    uint32_t flags = 0;            // FrameFlags
    int32_t exitCode = 0;          // QUIT / CANCEL value, returned when the file ends
};

/// The ten frames; per index, how many reading loops run for the frame there, and the
/// frame's arguments as a vector of pointers ended by nullptr (what expansion reads).
struct FrameStack {
    std::array<BatchFrame, MaxBatchFrames> frames;
    std::array<int32_t, MaxBatchFrames> loopDepth{};
    std::array<std::vector<char*>, MaxBatchFrames> argumentViews;
};
extern FrameStack Frames;

/// The running frame, or nullptr when no batch file runs.
BatchFrame* CurrentFrame();

/// The batch-file launcher (argv[0] the resolved file name, then the arguments). Returns the
/// file's result (its exit code after QUIT n / CANCEL n), StopLine when it replaced the
/// running batch file, 2 when loading failed, 3 when cancelled.
int StartBatch(int argc, char** argv);
/// Execute lines of the current frame until it ends, EndLoop arrives or it is cancelled
/// (also run by GOSUB and DO for their nested levels). 0, or 3 when cancelled.
int RunBatchLoop();
/// End the current frame (snapshot restored, everything it owns released). 0, or 2 when
/// the frame was inherited from a parent shell and may not be ended here.
int EndBatch();
/// End every frame this shell may end, innermost first.
void EndAllBatchFrames();
/// Make sure the current frame's file can be read: open it and seek to its offset (the
/// "Insert disk" prompt for A: and B:). False after "Batch file missing".
bool OpenBatchFile();
/// Close the current frame's file unless it is held in memory (reopened at its offset).
void CloseBatchFile();
/// Load the current frame's whole file into memory (expanding the compressed form).
/// 0, or the result of the reported error.
int LoadBatchImage();

/// The 32-bit nesting word: iffSkip and the low three bytes of nesting.
uint32_t SaveNestingWord();
void RestoreNestingWord(uint32_t word);
void ClearNestingWord();

// What variable expansion and the title read of the running frame.
/// Argument n after the shift (n + shift, clamped to the arguments present, 0 when
/// negative), or nullptr past the last argument or when no batch file runs.
const char* BatchArgument(int n);
/// The arguments after the shift, not counting argument 0 (0 outside batch files).
int BatchArgumentCount();
/// The running frame's own window title, or nullptr.
const char* BatchFrameTitle();
/// The running frame's arguments (argument 0 first, ended by nullptr) and its shift count,
/// or nullptr when no batch file runs.
char** BatchArgumentVector(int* shift);

/// Argument n of `frame` by the rules of BatchArgument.
const char* FrameArgument(const BatchFrame& frame, int n);
/// The argument count of `frame` by the rules of BatchArgumentCount.
int FrameArgumentCount(const BatchFrame& frame);

/// Assign the batch interpreter's routines to the hooks of the executor, the line reader,
/// the error reporter, the dispatcher, EXIT, command resolution and the pipe hand-over.
/// Called once at start-up, before a pipe child takes over its parent's frames.
void InstallBatchSupport();
