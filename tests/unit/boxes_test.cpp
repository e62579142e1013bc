// Line joining with the box characters already on the screen, the character tables, the
// side styles of the box styles and the rectangles a zooming box grows through.
#include <gtest/gtest.h>

#include <vector>

#include "shell/console/boxes.h"

namespace {

using Cells = std::vector<unsigned char>;

TEST(BoxesTest, EveryBoxCharacterIsTheJoinOfItsOwnArms) {
    for (int c = 179; c <= 218; ++c) {
        EXPECT_NE(BoxCharArms(static_cast<unsigned char>(c)), 0) << c;
        EXPECT_EQ(BoxCharFor(BoxCharArms(static_cast<unsigned char>(c))), c) << c;
    }
    for (const int c : {0, 32, 65, 178, 219, 255}) EXPECT_EQ(BoxCharArms(static_cast<unsigned char>(c)), 0) << c;
}

TEST(BoxesTest, LinesJoinWhatTheyMeet) {
    struct Case {
        const char* what;
        bool vertical;
        int style;
        bool joinAll;
        Cells along, sideA, sideB; // along: before, the cells, after
        Cells drawn;
    } cases[] = {
        // Horizontal lines: sideA is the row above, sideB the row below.
        {"across a single vertical line", false, 1, true, {0, 0, 179, 0, 0}, {0, 179, 0}, {0, 179, 0}, {196, 197, 196}},
        {"single across a double vertical line", false, 1, true, {0, 0, 186, 0, 0}, {0, 186, 0}, {0, 186, 0}, {196, 215, 196}},
        {"double across a single vertical line", false, 2, true, {0, 0, 179, 0, 0}, {0, 179, 0}, {0, 179, 0}, {205, 216, 205}},
        {"starting on a vertical line, nothing to its left", false, 1, false, {0, 179, 0, 0, 0}, {179, 0, 0}, {179, 0, 0}, {195, 196, 196}},
        {"ending on a vertical line", false, 1, false, {0, 0, 0, 179, 0}, {0, 0, 179}, {0, 0, 179}, {196, 196, 180}},
        {"starting on the end of a vertical line above", false, 1, false, {0, 179, 0, 0, 0}, {179, 0, 0}, {0, 0, 0}, {192, 196, 196}},
        {"a line cell without neighbours loses its vertical arms", false, 1, false, {0, 179, 0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {196, 196, 196}},
        {"continuing a line on its left", false, 1, false, {196, 179, 0, 0, 0}, {179, 0, 0}, {179, 0, 0}, {197, 196, 196}},
        {"a middle cell is not joined without join-all", false, 1, false, {0, 0, 179, 0, 0}, {0, 179, 0}, {0, 179, 0}, {196, 196, 196}},
        {"a cell that is no box character stays plain", false, 2, true, {0, 'x', 0, 0}, {179, 0}, {179, 0}, {205, 205}},
        {"blocks never join", false, 0, true, {0, 179, 179, 0}, {179, 179}, {179, 179}, {219, 219}},
        {"one cell: a corner from the neighbours", false, 1, false, {196, 197, 0}, {179}, {0}, {217}},
        {"one cell on a cross with nothing around keeps no arm", false, 1, false, {0, 197, 0}, {0}, {0}, {32}},
        // Vertical lines: sideA is the column to the left, sideB to the right.
        {"down across a single horizontal line", true, 1, true, {0, 0, 196, 0, 0}, {0, 196, 0}, {0, 196, 0}, {179, 197, 179}},
        {"double down across a single horizontal line", true, 2, true, {0, 0, 196, 0, 0}, {0, 196, 0}, {0, 196, 0}, {186, 215, 186}},
        {"starting on the left end of a line: a corner", true, 1, false, {0, 196, 0, 0, 0}, {0, 0, 0}, {196, 0, 0}, {218, 179, 179}},
        {"ending on a double line", true, 2, false, {0, 0, 0, 205, 0}, {0, 0, 205}, {0, 0, 205}, {186, 186, 202}},
        {"ending on the right end of a line", true, 1, false, {0, 0, 0, 196, 0}, {0, 0, 196}, {0, 0, 0}, {179, 179, 217}},
        {"starting below a line that comes down", true, 1, false, {179, 196, 0, 0}, {196, 0}, {196, 0}, {197, 179}},
    };
    for (const Case& c : cases) {
        Cells out(c.drawn.size(), 0);
        PlanLine(c.along, c.sideA, c.sideB, c.style, c.vertical, c.joinAll, out);
        EXPECT_EQ(out, c.drawn) << c.what;
    }
}

TEST(BoxesTest, SideStylesOfTheBoxStyles) {
    struct Case {
        int box, horizontal, vertical;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 1, 2}, {4, 2, 1}, {5, 1, 1}, {-1, 1, 1}};
    for (const Case& c : cases) {
        int h = -9, v = -9;
        BoxSideStyles(c.box, h, v);
        EXPECT_EQ(h, c.horizontal) << c.box;
        EXPECT_EQ(v, c.vertical) << c.box;
    }
}

bool operator==(const BoxRect& a, const BoxRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST(BoxesTest, ZoomGrowsFromTheCentreToTheBox) {
    struct Case {
        BoxRect box;
        std::vector<BoxRect> steps;
    } cases[] = {
        // Wider than tall: one row and four columns a step.
        {{0, 0, 10, 40}, {{4, 16, 6, 24}, {3, 12, 7, 28}, {2, 8, 8, 32}, {1, 4, 9, 36}, {0, 0, 10, 40}}},
        // Taller than wide: five rows and one column a step.
        {{0, 0, 20, 4}, {{5, 1, 15, 3}, {0, 0, 20, 4}}},
        // Steps never pass the box; an odd size ends on its edge.
        {{2, 3, 7, 12}, {{3, 5, 5, 9}, {2, 3, 6, 11}, {2, 3, 7, 12}}},
        {{5, 5, 5, 5}, {{5, 5, 5, 5}}},
    };
    for (const Case& c : cases) {
        BoxRect out[16];
        const int n = PlanZoom(c.box, out);
        ASSERT_EQ(n, static_cast<int>(c.steps.size())) << c.box.top << "," << c.box.left;
        for (int i = 0; i < n; ++i) EXPECT_TRUE(out[i] == c.steps[static_cast<size_t>(i)]) << i;
    }
    // The count is right even when the caller keeps only the first steps.
    BoxRect one[1];
    EXPECT_EQ(PlanZoom({0, 0, 10, 40}, one), 5);
}

} // namespace
