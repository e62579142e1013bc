// Label lines, the label as GOTO looks for it, matching, and the search order over an index
// of a file's labels (below the current line first, then from the top).
#include "shell/batch/labels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LabelLineCase {
    const char* line;
    bool isLabel;
    const char* text;
};

// Blanks before the colon are skipped, and so are blanks and equals signs after it. Blanks and
// commas at the end are cut, but inner blanks stay, so a trailing comment remains part of the
// text. A second colon directly after the first makes the line a comment, while a lone colon is a
// label with empty text.
const LabelLineCase LabelLineCases[] = {
    {":end", true, "end"},
    {"  :  end  comment ", true, "end  comment"},
    {"\t:tab", true, "tab"},
    {":=x", true, "x"},
    {": = =next", true, "next"},
    {":end,, \t", true, "end"},
    {":", true, ""},
    {"::comment", false, ""},
    {" ::comment", false, ""},
    {"echo :x", false, ""},
    {"", false, ""},
};

TEST(LabelLines, WhatIsALabelAndItsText) {
    for (const LabelLineCase& c : LabelLineCases) {
        std::string_view text;
        EXPECT_EQ(LabelText(c.line, text), c.isLabel) << '"' << c.line << '"';
        // The text is only meaningful for a label line, so it is not checked otherwise.
        if (c.isLabel) {
            EXPECT_EQ(text, c.text) << '"' << c.line << '"';
        }
    }
}

// Only one leading colon is removed, so "::x" keeps its second one. The signs after "end" are cut
// off.
TEST(LabelLines, TheLabelSearchedFor) {
    EXPECT_EQ(SearchLabel(":end"), "end");
    EXPECT_EQ(SearchLabel("end"), "end");
    EXPECT_EQ(SearchLabel("end+=:[/"), "end");
    EXPECT_EQ(SearchLabel("::x"), ":x");
    EXPECT_EQ(SearchLabel(":"), "");
}

// The text of the line comes first, the label searched for second. After the match there must be a
// blank, a tab or the end of the text. The searched label may itself contain a blank.
TEST(LabelLines, MatchingIgnoresCaseAndStopsAtABlank) {
    EXPECT_TRUE(LabelMatches("end", "end"));
    EXPECT_TRUE(LabelMatches("END", "end"));
    EXPECT_TRUE(LabelMatches("end  comment", "end"));
    EXPECT_TRUE(LabelMatches("end\tcomment", "End"));
    EXPECT_FALSE(LabelMatches("endit", "end"));
    EXPECT_FALSE(LabelMatches("en", "end"));
    EXPECT_FALSE(LabelMatches("end,x", "end"));
    EXPECT_TRUE(LabelMatches("two words here", "two words"));
}

// An index of labels at the given line offsets (each line 10 bytes long).
LabelIndex IndexOf(std::initializer_list<std::pair<const char*, int32_t>> labels) {
    LabelIndex index;
    index.built = true;
    for (const auto& [text, offset] : labels) {
        LabelLine l;
        // Taken before the text is appended, because all texts share one string without
        // separators. "loop" then starts at 0 and "other" at 4, and only start and length keep
        // them apart.
        l.textStart = static_cast<uint32_t>(index.texts.size());
        l.textLength = static_cast<uint32_t>(std::string_view(text).size());
        l.lineOffset = offset;
        l.nextOffset = offset + 10;
        l.lineNumber = offset / 10 + 1;
        index.texts += text;
        index.labels.push_back(l);
    }
    return index;
}

TEST(LabelSearch, BelowTheCurrentLineFirstThenFromTheTop) {
    const LabelIndex index = IndexOf({{"loop", 10}, {"other", 20}, {"loop", 30}, {"end here", 50}});
    struct Step {
        const char* label;
        int32_t from;
        int32_t found; // line offset of the label found, -1 for none
    };
    // A label exactly at the starting offset counts as below it: "loop" from 30 finds 30, while
    // from 31 nothing is left and the search wraps round to 10. "end" finds "end here" because a
    // blank follows the match, but "en" does not.
    const Step steps[] = {
        {"loop", 0, 10},   {"loop", 11, 30}, {"loop", 30, 30}, {"loop", 31, 10}, {"LOOP", 40, 10},
        {"other", 25, 20}, {"end", 0, 50},   {"en", 0, -1},    {"none", 0, -1},  {"end here", 60, 50},
    };
    for (const Step& s : steps) {
        const LabelLine* l = FindInIndex(index, s.label, s.from);
        if (s.found < 0) {
            EXPECT_EQ(l, nullptr) << s.label << " from " << s.from;
        } else {
            // An ASSERT, since the pointer is dereferenced next.
            ASSERT_NE(l, nullptr) << s.label << " from " << s.from;
            EXPECT_EQ(l->lineOffset, s.found) << s.label << " from " << s.from;
            EXPECT_EQ(l->nextOffset, s.found + 10);
        }
    }
    // An index without labels gives null as well, so callers need only one test for not found.
    EXPECT_EQ(FindInIndex(LabelIndex{}, "x", 0), nullptr);
}

} // namespace
