// The screen layer's arithmetic: inverse colours, the cursor height, the scroll plan and
// the sound plan (the console itself is exercised by tests/screen/cells.sh).
#include <gtest/gtest.h>

#include <windows.h>

#include "shell/console/screen.h"
#include "shell/console/sound.h"

namespace {

TEST(ScreenTest, InverseAttribute) {
    struct Case {
        int attribute, inverse;
    } cases[] = {
        {0x1E, 0x61}, // intensity dropped, halves swapped
        {0x00, 0x70}, // nothing left: black on white
        {0x08, 0x70},
        {0x88, 0x70}, // blink and intensity only
        {0x07, 0x70},
        {0x70, 0x07},
        {0x17, 0x71},
        {0xFF, 0x77},
        {0x4C, 0x44},
    };
    for (const Case& c : cases) EXPECT_EQ(Console::InverseAttribute(c.attribute), c.inverse) << c.attribute;
}

TEST(ScreenTest, CursorHeight) {
    struct Case {
        int ins, over, editMode;
        bool toggled;
        int height;
    } cases[] = {
        {100, 15, 0, false, 15},  // overstrike by default
        {100, 15, 0, true, 100},  // toggled into insert
        {100, 15, 1, false, 100}, // insert by default
        {100, 15, 1, true, 15},
        {-1, 15, 0, false, -1},   // either setting -1: leave the cursor alone
        {100, -1, 1, true, -1},
        {50, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Console::CursorHeight(c.ins, c.over, c.editMode, c.toggled), c.height)
            << c.ins << " " << c.over << " " << c.editMode << " " << c.toggled;
    }
}

TEST(ScreenTest, ScrollMovesExactlyOneRow) {
    struct Case {
        int top, bottom, lines;
        bool move;
        int sourceTop, sourceBottom, destTop, fillTop, fillBottom;
    } cases[] = {
        {2, 5, 1, true, 3, 5, 2, 5, 5},
        {2, 5, 5, true, 3, 5, 2, 5, 5},    // any positive count is one row
        {2, 5, -1, true, 2, 4, 3, 2, 2},
        {2, 5, -9, true, 2, 4, 3, 2, 2},
        {4, 4, 1, false, 0, 0, 0, 4, 4},   // one row: nothing moves, it is only blanked
        {4, 4, -1, false, 0, 0, 0, 4, 4},
        {2, 5, 0, false, 0, 0, 0, 2, 5},   // 0: the whole rectangle is blanked
        {5, 2, 1, false, 0, 0, 0, 0, -1},  // upside down: nothing
    };
    for (const Case& c : cases) {
        Console::ScrollPlan p = Console::PlanScroll(c.top, c.bottom, c.lines);
        SCOPED_TRACE(testing::Message() << c.top << ".." << c.bottom << " by " << c.lines);
        EXPECT_EQ(p.move, c.move);
        if (c.move) {
            EXPECT_EQ(p.sourceTop, c.sourceTop);
            EXPECT_EQ(p.sourceBottom, c.sourceBottom);
            EXPECT_EQ(p.destTop, c.destTop);
        }
        EXPECT_EQ(p.fillTop, c.fillTop);
        EXPECT_EQ(p.fillBottom, c.fillBottom);
    }
}

TEST(SoundTest, ToneOrPause) {
    struct Case {
        uint32_t frequency, ticks;
        bool tone;
        uint32_t ms;
    } cases[] = {
        {30, 18, false, 972},
        {440, 2, true, 108},
        {37, 1, false, 54},   // 37 Hz is still silence
        {38, 1, true, 54},
        {0, 0, false, 0},
        {440, 0xFFFFFFFFu, true, INFINITE - 1}, // never an endless wait
    };
    for (const Case& c : cases) {
        Console::SoundPlan p = Console::PlanSound(c.frequency, c.ticks);
        EXPECT_EQ(p.tone, c.tone) << c.frequency << " " << c.ticks;
        EXPECT_EQ(p.milliseconds, c.ms) << c.frequency << " " << c.ticks;
    }
}

TEST(SoundTest, LowFrequencyPausesForTheDuration) {
    ULONGLONG start = GetTickCount64();
    Console::Sound(30, 4); // 216 ms of silence
    ULONGLONG elapsed = GetTickCount64() - start;
    EXPECT_GE(elapsed, 200u);
    EXPECT_LT(elapsed, 2000u);
}

} // namespace
