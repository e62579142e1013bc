// The read side of the description files ("DESCRIPT.ION" in each directory): the line
// format (a name, quoted when it holds a blank, one blank, the description up to the line
// end, a Ctrl-D or a Ctrl-Z) and the lookup a directory listing needs. Writing and the
// DESCRIBE command are not here.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

/// One line of a description file: the name and the description (empty when the line
/// carries none). Returns false for a line without a name.
bool ParseDescriptionLine(std::string_view line, std::string_view& name, std::string_view& description);

/// The descriptions of one directory, keyed by the upper-cased name; the first line of a
/// name wins. `contents` is the whole file; a Ctrl-Z ends it; descriptions hold at most 512
/// characters.
std::unordered_map<std::string, std::string> ParseDescriptionFile(std::string_view contents);

/// The name of the description file DIR reads: the DescriptionName setting, or
/// "DESCRIPT.ION".
const char* ListingDescriptionName();

/// Read the description file of the directory `dirPart` (ending in a separator). An
/// unreadable or missing file gives an empty table.
std::unordered_map<std::string, std::string> ReadDirectoryDescriptions(std::string_view dirPart);
