// Error reporting: ReportError for a numeric ErrorCode, ReportUsage for a command's usage
// line, the table of the shell's own 43 messages and the packed message store.
#pragma once
#include <cstdint>
#include <span>

// Codes 1..0x1FFF are Win32 errors; 0 means GetLastError(); 0x2000 + n is message n.
enum ErrorCode : uint32_t {
    ErrSyntax = 0x2000,
    ErrUnknownCommand = 0x2001,
    ErrLineTooLong = 0x2002,
    ErrNoClosingQuote = 0x2003,
    ErrCantOpen = 0x2004,
    ErrCantCreate = 0x2005,
    ErrCantDelete = 0x2006,
    ErrReading = 0x2007,
    ErrWriting = 0x2008,
    ErrCopyToItself = 0x2009,
    ErrDiskSpace = 0x200A,
    ErrContentsLost = 0x200B,
    ErrCopyLoop = 0x200C,
    ErrNotAlias = 0x200D,
    ErrNoAliases = 0x200E,
    ErrAliasLoop = 0x200F,
    ErrVariableLoop = 0x2010,
    ErrUnknownCmdLoop = 0x2011,
    ErrInvalidDate = 0x2012,
    ErrInvalidTime = 0x2013,
    ErrDirStackEmpty = 0x2014,
    ErrCantGetDir = 0x2015,
    ErrLabelNotFound = 0x2016,
    ErrOutOfEnvSpace = 0x2017,
    ErrOutOfAliasSpace = 0x2018,
    ErrNotInEnvironment = 0x2019,
    ErrStackOverflow = 0x201A,
    ErrBatchOnly = 0x201B,
    ErrBatchMissing = 0x201C,
    ErrBatchNesting = 0x201D,
    ErrMissingEndtext = 0x201E,
    ErrMissingGosub = 0x201F,
    ErrEnvAlreadySaved = 0x2020,
    ErrMissingSetlocal = 0x2021,
    ErrUnbalancedParens = 0x2022,
    ErrNoExpression = 0x2023,
    ErrOverflow = 0x2024,
    ErrFileEmpty = 0x2025,
    ErrNotDirectory = 0x2026,
    ErrCommandLineDirective = 0x2027,
    ErrTitleNotFound = 0x2028,
    ErrClipboardInUse = 0x2029,
    ErrNotWindowed = 0x202A,
};

constexpr int OwnMessageCount = 43;

/// The text of the shell's own message for `code` (0x2000..0x202A), or nullptr.
const char* OwnMessageText(uint32_t code);

/// Report an error to handle 2 with the product prefix; sets LastResult to 2; returns 2.
int ReportError(uint32_t code, const char* arg = nullptr);
/// Report a usage error with the current command's name; sets LastResult to 1; returns 1.
int ReportUsage(const char* usage);

/// The last Win32 error code reported (kept for the internal variables).
uint32_t LastSystemError();

/// Copies message `n` of the packed store, a line feed and a NUL into `buffer` (never
/// overrun); returns buffer.data(). A missing number gives "Bad message code".
const char* GetPackedMessage(int n, std::span<char> buffer);

// Hooks for batch files: the error-handler checks and the batch position prefix. The batch
// interpreter installs them; without batch files they do nothing.
struct ErrorHooks {
    bool (*hasOnError)() = nullptr;     // current frame has ON ERROR
    bool (*hasOnErrorMsg)() = nullptr;  // current frame has ON ERRORMSG
    void (*writePosition)() = nullptr;  // writes "NAME [n]  " to handle 2
};
extern ErrorHooks MessageHooks;
