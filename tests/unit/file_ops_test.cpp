// The plain helpers of the file-changing commands: attribute letters and changes, and the
// root and separator rules that keep DEL /X away from roots.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "shell/files/attrib.h"
#include "shell/files/file_ops.h"

namespace {

// Checks the pure helpers behind attribute display and change, and those that find a path's root
// and trim its end. Tables drive most of the tests, and none of them touches a real file.
// Attribute values pass through a fixed buffer or a mask calculation, while paths are copied into
// a buffer first because trimming edits them in place.
TEST(AttributeText, LettersInTheirPlaces) {
    struct Case {
        uint32_t attributes;
        const char* text;
    } cases[] = {
        {0, "_____"}, {0x01, "R____"}, {0x02, "_H___"}, {0x04, "__S__"}, {0x20, "___A_"},
        {0x10, "____D"}, {0x37, "RHSAD"}, {0x80 | 0x08 | 0x40, "_____"}, // bits ATTRIB does not show
    };
    for (const auto& c : cases) {
        // Five letter places and the terminator.
        std::array<char, 6> text{};
        AttributeText(c.attributes, text);
        EXPECT_STREQ(text.data(), c.text) << c.attributes;
    }
}

TEST(AttributeText, ChangesKeepAndSet) {
    struct Case {
        uint32_t old, keep, set, now;
    } cases[] = {
        {0x20, 0x37, 0x01, 0x21},        // +R
        {0x21, 0x37 & ~0x20u, 0, 0x01},  // -A
        {0x10, 0x37, 0x02, 0x12},        // a directory keeps its bit
        {0xA1, 0x37, 0, 0x21},           // bits outside the shown ones drop out
        {0x27, 0x37 & ~0x07u, 0x02, 0x22},
    };
    // The result is (old & keep) | set. For the last case, 0x27 & 0x30 is 0x20, and adding 0x02
    // gives 0x22.
    for (const auto& c : cases) EXPECT_EQ(ChangedAttributes(c.old, c.keep, c.set), c.now) << c.old;
}

// A drive root includes its backslash, so "C:\" is left whole. A share's root ends before it: 2 +
// 6 + 1 + 5 = 14 characters, and a backslash after them is trimmed.
TEST(PathRoots, RootsAndTrailingSeparators) {
    struct Case {
        const char* path;
        size_t root;
        bool isRoot;
        const char* trimmed;
    } cases[] = {
        {"C:\\", 3, true, "C:\\"},
        {"C:", 2, true, "C:"},
        {"c:\\dir\\", 3, false, "c:\\dir"},
        {"C:\\dir\\sub\\\\", 3, false, "C:\\dir\\sub"},
        {"\\\\server\\share", 14, true, "\\\\server\\share"},
        {"\\\\server\\share\\", 14, true, "\\\\server\\share"},
        {"\\\\server\\share\\dir", 14, false, "\\\\server\\share\\dir"},
        {"\\", 1, true, "\\"},
        {"dir\\", 0, false, "dir"},
        {"", 0, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathRootLength(c.path), c.root) << c.path;
        EXPECT_EQ(IsRootPath(c.path), c.isRoot) << c.path;
        PathBuffer p{};
        CopyPath(p, c.path);
        TrimTrailingSeparators(p.data());
        EXPECT_STREQ(p.data(), c.trimmed) << c.path;
    }
}

TEST(PathRoots, CopiesAreCut) {
    PathBuffer p{};
    CopyPath(p, std::string(400, 'x'));
    EXPECT_EQ(std::string(p.data()).size(), MaxPathText);
    // Four bytes hold three characters and the terminator.
    std::array<char, 4> small{};
    CopyPath(small, "abcdef");
    EXPECT_STREQ(small.data(), "abc");
}

} // namespace
