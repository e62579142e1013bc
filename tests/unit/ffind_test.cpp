// FFIND's drive list: letters, ranges in either direction and the characters left out.
#include <gtest/gtest.h>

#include "shell/tools/ffind.h"

namespace {

TEST(FfindDriveList, LettersAndRanges) {
    struct Case {
        const char* list;
        const char* drives;
    } cases[] = {
        {"c", "C"},      {"c-e", "CDE"},   {"ac-d", "ACD"}, {"e-c", "EDC"},
        {"C-Cx", "CX"},  {"-c", "C"},      {"c-", "C"},     {"a-b-d", "ABD"},
        {"", ""},        {"c1d", "CD"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandDriveList(c.list), c.drives) << c.list;
}

} // namespace
