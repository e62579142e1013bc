// The description files ("DESCRIPT.ION", or the name SETDOS /D gives, in each directory):
// the line format (a name, quoted when it holds a blank, one blank, the description up to
// the line end, a Ctrl-D or a Ctrl-Z; after a Ctrl-D an extension that is never shown and
// stays when the description changes), UpdateDescriptions, the one routine through which
// commands read and change them, the lookup a directory listing needs, and DESCRIBE.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

/// Mode bits of UpdateDescriptions.
enum DescriptionMode : uint32_t {
    DescRead = 0x01,   // find the first name's entry in its directory's file
    DescWrite = 0x02,  // write an entry for the target, removing the target's old one
    DescText = 0x04,   // the second argument is a new description for the first name itself
    DescPurge = 0x10,  // drop entries of files that no longer exist in the target's directory
    DescAlways = 0x20, // act even when the Descriptions setting is No
};

constexpr size_t DescriptionTextMax = 511; // what a read hands back
constexpr size_t DescriptionInputMax = 512; // what DESCRIBE accepts

/// Read, write or purge descriptions. `first` is a full file name (the source, or the file
/// whose description is set or read); `second` is the target's full name, a new description
/// text (DescText) or, for a purge alone, the directory (ending in a separator). A read only
/// (no DescWrite, no DescPurge) copies the description into `out` (empty when none).
/// Returns 0, the system error code when the target's file cannot be opened for writing,
/// or 2 when no memory. Reports nothing.
int UpdateDescriptions(const char* first, const char* second, uint32_t mode, std::span<char> out = {});

/// The description of `file` (at most 511 characters, leading blanks and tabs dropped) into
/// `text`; also when the Descriptions setting is No.
int GetDescription(const char* file, std::span<char> text);
/// Give `target` the description and extension of `source` (COPY, MOVE, REN).
int CopyDescription(const char* source, const char* target);
/// CopyDescription for many files at once, reading the source directory's file and
/// rewriting the target directory's file once: each pair is (source, target), every source
/// in one directory and every target in one directory (which may be the same).
int CopyDescriptions(std::span<const std::pair<std::string, std::string>> pairs);
/// Drop the entries of vanished files from the description file of `directory`.
int PurgeDescriptions(const char* directory);
/// Replace the description of `file`, keeping its extension; an empty text without an
/// extension removes the entry (DESCRIBE; also when Descriptions is No).
int SetDescription(const char* file, const char* text);

/// The description file name commands read and change: DescriptionFileName() (SETDOS).
const char* CurrentDescriptionName();
/// The name of the description file DIR reads: the DescriptionName setting when set, or
/// the current description file name.
const char* ListingDescriptionName();

// The line logic, without the platform.

/// The name of a description line and where its remainder begins: a quoted name runs to
/// the closing quote (false without one), a plain name to the first blank, tab or line
/// end. `separated` tells whether a blank follows the name (only then is there a
/// remainder). False for a line without a name.
bool SplitDescriptionLine(std::string_view line, std::string_view& name, size_t& remainder, bool& separated);

/// One line of a description file: the name and the description (empty when the line
/// carries none; at most 512 characters, leading blanks and tabs dropped). Returns false
/// for a line without a name.
bool ParseDescriptionLine(std::string_view line, std::string_view& name, std::string_view& description);

/// The descriptions of one directory, keyed by the upper-cased name; the first line of a
/// name wins. `contents` is the whole file; a Ctrl-Z ends it; descriptions hold at most 512
/// characters.
std::unordered_map<std::string, std::string> ParseDescriptionFile(std::string_view contents);

/// The first entry of `name` (compared ignoring case) in `contents`: its remainder after the
/// separator (description and extension, up to the line end). Lines of a plain name with
/// no blank are skipped. False when there is none.
bool FindDescriptionEntry(std::string_view contents, std::string_view name, std::string_view& remainder);

/// The extension part of a remainder: from its first Ctrl-D on (empty when none, or when a
/// Ctrl-Z or line end comes first).
std::string_view DescriptionExtension(std::string_view remainder);

/// The line written for an entry: the name (in double quotes when it holds a blank), a
/// blank, the description and the kept text up to its line end, CR LF.
std::string DescriptionEntryLine(std::string_view name, std::string_view description, std::string_view keep);

/// Remove from `contents` every line whose name equals `target` (ignoring case) and, when
/// `vanished` is given, every line whose name it calls vanished. Text from a Ctrl-Z on is
/// dropped. When `append` is not empty it is added at the end, after completing a last
/// line that lacks its line end. Returns true when anything changed.
bool RewriteDescriptions(std::string& contents, std::string_view target,
                         const std::function<bool(std::string_view)>& vanished, std::string_view append);

/// Read the description file of the directory `dirPart` (ending in a separator) that DIR
/// uses. An unreadable or missing file gives an empty table.
std::unordered_map<std::string, std::string> ReadDirectoryDescriptions(std::string_view dirPart);

/// DESCRIBE [/A:...] [ranges] file ["text"] ...: set or edit descriptions.
int CmdDescribe(int argc, char** argv);
