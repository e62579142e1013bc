// The output kind held for a listing command: kept while its owner lives, the previous
// answer given back after it, and kept across a paging reset.
#include <gtest/gtest.h>

#include "shell/files/paging.h"

namespace {

TEST(KnownOutput, HeldNestedAndGivenBack) {
    const int asked = OutputIsConsole() ? 1 : 0;
    EXPECT_EQ(Paging.outputConsole, -1); // nothing held: every call asks
    {
        const KnownOutput outer;
        EXPECT_EQ(Paging.outputConsole, asked);
        {
            const KnownOutput inner;
            ResetPaging();
            EXPECT_EQ(Paging.outputConsole, asked);
            Paging.outputConsole = 1 - asked; // stands for an answer held from elsewhere
            EXPECT_EQ(OutputIsConsole(), asked == 0);
        }
        EXPECT_EQ(Paging.outputConsole, asked);
    }
    EXPECT_EQ(Paging.outputConsole, -1);
    EXPECT_EQ(OutputIsConsole() ? 1 : 0, asked);
}

} // namespace
