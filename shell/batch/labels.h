// Labels and subroutines of batch files: the label search behind GOTO, GOSUB and the
// ISLABEL condition, GOTO [/I], GOSUB / RETURN with their nested reading loops, and ON
// BREAK / ON ERROR / ON ERRORMSG, which register the commands the reading loop runs in
// place of the cancel prompt or an error message.
//
// The search keeps, per frame, an index of the file's label lines (built by one pass of
// the line reader, rebuilt when the file changes), so a GOTO costs the labels, not the
// lines: a loop through GOTO in a long file stays linear in the work it does.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// One label line of a batch file as the index keeps it.
struct LabelLine {
    uint32_t textStart = 0;  // the label text in LabelIndex::texts (trailing blanks and commas gone)
    uint32_t textLength = 0;
    int32_t lineOffset = 0;  // offset of the label line itself
    int32_t nextOffset = 0;  // offset of the line after it
    int32_t lineNumber = 0;  // the frame's line count once the label line has been read
};

/// The label lines of one file, in file order, and what the file was when they were read.
struct LabelIndex {
    bool built = false;
    std::string name;        // the frame's file name
    bool inMemory = false;   // read from the frame's image
    const void* image = nullptr;
    uint32_t imageSize = 0;
    uint64_t fileSize = 0;   // size and last write time of a file read from disk
    uint64_t writeTime = 0;
    uint64_t fileId = 0;     // volume serial and file index, so another file is never taken for it
    int32_t endOffset = 0;   // where the file ends, and its line count there
    int32_t endLine = 0;
    std::vector<LabelLine> labels;
    std::string texts;
};

/// The label text of `line` (a batch line without its line end), or false when it is no
/// label line: the first non-blank is ":" and the next character is not ":"; the text
/// starts after the colon and any blanks, tabs and "=", and its trailing blanks, tabs and
/// commas are dropped.
bool LabelText(std::string_view line, std::string_view& text);

/// The label as GOTO and GOSUB look for it: one leading ":" dropped, trailing "+", "=",
/// ":", "[" and "/" removed.
std::string_view SearchLabel(std::string_view label);

/// True when the label text `text` answers the search label `label`: it begins with the
/// label (any case) and ends there or goes on after a blank or tab.
bool LabelMatches(std::string_view text, std::string_view label);

/// The entry of `index` the search for `label` finds from `offset` on: the first match at
/// or after `offset`, else the first one in the file. nullptr when none matches.
const LabelLine* FindInIndex(const LabelIndex& index, std::string_view label, int32_t offset);

/// Position the running frame on the line after the label line of `label`. Returns 0 when
/// found, 1 when no label is given, 2 when it is not found (after "Label not found" when
/// `report` is set; the frame then stands at the end of the file), EndLoop when the batch
/// file cannot be opened.
int FindLabel(const char* label, bool report);

/// The ISLABEL test: true when the running batch file has the label; the frame's position
/// is left as it was. False outside batch files.
bool LabelExists(const char* label);

int CmdGoto(int argc, char** argv);
int CmdGosub(int argc, char** argv);
int CmdReturn(int argc, char** argv);
int CmdOn(int argc, char** argv);
