// The list block form: lookup with case and abbreviation rules, the stored form of
// definitions, and in-place update, growth and refusal when full.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/config/config.h"
#include "shell/text/messages.h"
#include "shell/vars/varlist.h"

namespace {

// A block over a test buffer; growth raises the usable part in steps up to the buffer.
struct TestBlock {
    // list.start points into this buffer, so it gets its full size in the constructor and is not
    // resized afterwards.
    std::vector<char> storage;
    VarList list;
    int grows = 0;

    // Without a limit the block is fixed and grow stays null. With a limit above the capacity the
    // buffer takes the full limit at once, and list.capacity alone says how much may be used. The
    // zero fill makes the block a valid empty list.
    TestBlock(VarListKind kind, uint32_t capacity, uint32_t limit = 0) : storage(limit ? limit : capacity, '\0') {
        list.start = storage.data();
        list.capacity = capacity;
        list.limit = limit ? limit : capacity;
        list.kind = kind;
        list.grow = limit > capacity ? Grow : nullptr;
    }
    // The memory up to the limit already exists, so growing only raises the capacity and start
    // does not move. The limit is not checked here: the caller has to stop asking when it is
    // reached.
    static bool Grow(VarList& l) {
        l.capacity += ListGrowStep;
        return true;
    }
    // Store a definition through the same two steps the shell uses.
    uint32_t Set(const std::string& definition) {
        std::vector<char> text(definition.begin(), definition.end());
        text.resize(text.size() + 1 + 8, '\0');
        char* value = nullptr;
        // A syntax error returns before the store, so a malformed definition leaves the block
        // untouched.
        if (uint32_t code = NormalizeVarText(text.data(), list.kind, &value)) return code;
        return StoreInBlock(text.data(), list);
    }
    // The entries in order, joined with '|'.
    std::string Entries() const {
        std::string out;
        // Entries lie back to back, each with its own terminator, and an empty string ends the
        // list.
        for (char* e = list.start; *e != '\0'; e = NextEntry(e)) {
            if (!out.empty()) out += '|';
            out += e;
        }
        return out;
    }
    std::string Value(const char* name) const {
        const char* v = FindVar(name, list);
        return v ? std::string(v) : std::string("<none>");
    }
};

class VarListTest : public ::testing::Test {
  protected:
    void SetUp() override { LoadDefaults(Config); }
};

TEST_F(VarListTest, EmptyBlockIsOneTerminator) {
    TestBlock b(ListEnvironment, 4096);
    EXPECT_EQ(ListEnd(b.list), b.list.start);
    EXPECT_EQ(ListBytesUsed(b.list), 1u);
    // NextEntry stays on the closing terminator, so stepping once too often does not leave the
    // list.
    EXPECT_EQ(NextEntry(ListEnd(b.list)), ListEnd(b.list));
    EXPECT_EQ(FindVar("X", b.list), nullptr);
}

TEST_F(VarListTest, NormalizedForms) {
    struct Case {
        VarListKind kind;
        const char* input;
        const char* stored; // text after normalising
        const char* value;
    };
    // In an alias the first blank or "=" ends the name, blanks around it go, and a back-quote at
    // the end goes only if one opened the value. "ll = dir /w" shrinks from 11 to 9 characters. In
    // the environment only "=" splits, and the value keeps its blanks and quotes. A leading "="
    // belongs to a drive name, so the split comes at the second one.
    const Case cases[] = {
        {ListAlias, "ll dir /w", "ll=dir /w", "dir /w"},
        {ListAlias, "ll = dir /w", "ll=dir /w", "dir /w"},
        {ListAlias, "ll\t \tdir", "ll=dir", "dir"},
        {ListAlias, "ll=   dir", "ll=dir", "dir"},
        {ListAlias, "x=`echo %1`", "x=echo %1", "echo %1"},
        {ListAlias, "x=`echo", "x=echo", "echo"},
        {ListAlias, "x=echo`", "x=echo`", "echo`"},
        {ListAlias, "x `a b`", "x=a b", "a b"},
        {ListAlias, "ll", "ll", ""},
        {ListAlias, "ll ", "ll=", ""},
        {ListEnvironment, "A B=1", "A B=1", "1"},
        {ListEnvironment, "A=  lead", "A=  lead", "  lead"},
        {ListEnvironment, "A=`q`", "A=`q`", "`q`"},
        {ListEnvironment, "NAME", "NAME", ""},
        {ListEnvironment, "=E:=E:\\DATA", "=E:=E:\\DATA", "E:\\DATA"},
    };
    for (const Case& c : cases) {
        std::vector<char> text(c.input, c.input + std::strlen(c.input) + 1);
        char* value = nullptr;
        ASSERT_EQ(NormalizeVarText(text.data(), c.kind, &value), 0u) << c.input;
        EXPECT_STREQ(text.data(), c.stored) << c.input;
        EXPECT_STREQ(value, c.value) << c.input;
    }
}

TEST_F(VarListTest, MalformedNamesAreSyntaxErrors) {
    // A leading "=" needs a drive letter, a colon and then another "=": "=E" stops too early and
    // "=EX=1" has no colon. " x" has an empty name before the blank.
    for (const char* input : {"=", "=E", "=EX=1", "=x", "=value", " x"}) {
        std::vector<char> text(input, input + std::strlen(input) + 1);
        char* value = nullptr;
        EXPECT_EQ(NormalizeVarText(text.data(), ListAlias, &value), ErrSyntax) << input;
    }
    TestBlock b(ListEnvironment, 4096);
    EXPECT_EQ(b.Set("=value"), ErrSyntax);
    EXPECT_EQ(b.Entries(), "");
}

TEST_F(VarListTest, LookupIgnoresCaseAndKeepsStoredCase) {
    TestBlock b(ListEnvironment, 4096);
    ASSERT_EQ(b.Set("Path=C:\\BIN"), 0u);
    ASSERT_EQ(b.Set("other=1"), 0u);
    EXPECT_EQ(b.Value("PATH"), "C:\\BIN");
    // The name to look up ends at "=", so a whole definition can be passed.
    EXPECT_EQ(b.Value("path=anything"), "C:\\BIN");
    EXPECT_EQ(b.Value("PAT"), "<none>");
    EXPECT_EQ(b.Value("PATHS"), "<none>");
    EXPECT_EQ(b.Value(""), "<none>");
    // Replacing keeps the place and the stored case of the name.
    ASSERT_EQ(b.Set("PATH=D:\\LONGER\\PATH"), 0u);
    EXPECT_EQ(b.Entries(), "Path=D:\\LONGER\\PATH|other=1");
    // The value shrinks from 14 characters to 1, so "other=1" has to move down 13 bytes to keep
    // the list free of gaps.
    ASSERT_EQ(b.Set("path=x"), 0u);
    EXPECT_EQ(b.Entries(), "Path=x|other=1");
    ASSERT_EQ(b.Set("NEW=2"), 0u);
    EXPECT_EQ(b.Entries(), "Path=x|other=1|NEW=2");
}

TEST_F(VarListTest, DriveEntriesAndBlankNames) {
    TestBlock b(ListEnvironment, 4096);
    ASSERT_EQ(b.Set("=E:=E:\\DATA"), 0u);
    ASSERT_EQ(b.Set("A B=1"), 0u);
    // "E:" without the leading "=" is an ordinary name and must not replace the drive entry "=E:".
    ASSERT_EQ(b.Set("E:=plain"), 0u);
    EXPECT_EQ(b.Value("=E:"), "E:\\DATA");
    EXPECT_EQ(b.Value("=e:"), "E:\\DATA");
    EXPECT_EQ(b.Value("E:"), "plain");
    EXPECT_EQ(b.Value("A B"), "1");
    EXPECT_EQ(b.Value("A"), "<none>");
    EXPECT_EQ(b.Value("="), "<none>");
    ASSERT_EQ(b.Set("=E:=F:\\"), 0u);
    EXPECT_EQ(b.Entries(), "=E:=F:\\|A B=1|E:=plain");
}

TEST_F(VarListTest, AliasAbbreviationMark) {
    TestBlock b(ListAlias, 4096);
    ASSERT_EQ(b.Set("ab*cdef=echo hi"), 0u);
    struct Case {
        const char* name;
        bool found;
    };
    // The "*" in the stored name marks the shortest accepted form. "ab" is enough and "a" is too
    // short; what is typed beyond "ab" must be a beginning of "cdef", so "abx" and "abcdefg" fail.
    // The mark itself may be typed too.
    const Case cases[] = {
        {"ab", true},      {"abc", true},   {"abcd", true},    {"ABCDE", true}, {"abcdef", true},
        {"ab*cdef", true}, {"ab*", true},   {"ab*cd", true},   {"a", false},    {"abcdx", false},
        {"abcdefg", false}, {"b", false},   {"abx", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FindVar(c.name, b.list) != nullptr, c.found) << c.name;
    // The mark means nothing in the environment.
    TestBlock env(ListEnvironment, 4096);
    ASSERT_EQ(env.Set("ab*cd=1"), 0u);
    EXPECT_EQ(env.Value("ab"), "<none>");
    EXPECT_EQ(env.Value("ab*cd"), "1");
}

TEST_F(VarListTest, FirstMatchWinsAndAbbreviationsAreUpdatedInPlace) {
    TestBlock b(ListAlias, 4096);
    ASSERT_EQ(b.Set("ab*cd=first"), 0u);
    ASSERT_EQ(b.Set("abc=second"), 0u); // found through the abbreviation: replaces it
    EXPECT_EQ(b.Entries(), "ab*cd=second");
    // A name without "=" deletes, and here too the abbreviation finds the entry.
    ASSERT_EQ(b.Set("ab"), 0u);
    EXPECT_EQ(b.Entries(), "");
}

TEST_F(VarListTest, DeletingAndEmptyValues) {
    TestBlock b(ListEnvironment, 4096);
    for (const char* s : {"A=1", "B=2", "C=3"}) ASSERT_EQ(b.Set(s), 0u);
    ASSERT_EQ(b.Set("B="), 0u);
    EXPECT_EQ(b.Entries(), "A=1|C=3");
    ASSERT_EQ(b.Set("c"), 0u);
    EXPECT_EQ(b.Entries(), "A=1");
    ASSERT_EQ(b.Set("NONE="), 0u); // nothing to delete, nothing stored
    EXPECT_EQ(b.Entries(), "A=1");
    ASSERT_EQ(b.Set("A"), 0u);
    EXPECT_EQ(b.Entries(), "");
    EXPECT_EQ(ListBytesUsed(b.list), 1u);
}

TEST_F(VarListTest, FixedBlockRefusesAndStaysUnchanged) {
    TestBlock b(ListAlias, 64);
    const std::string value(40, 'v');
    ASSERT_EQ(b.Set("a=" + value), 0u); // 43 bytes + terminator
    // The copy covers the whole capacity, so a stray write behind the end of the list is noticed
    // as well.
    const std::string before(b.list.start, b.list.start + b.list.capacity);
    // Used 44 bytes; the last four bytes must stay free.
    EXPECT_EQ(b.Set("bb=" + std::string(13, 'x')), ErrOutOfAliasSpace);
    // A replacement is judged by its final size: 2 + 57 characters and a terminator put the end at
    // 60, which is not short of 60.
    EXPECT_EQ(b.Set("a=" + value + std::string(17, 'w')), ErrOutOfAliasSpace);
    EXPECT_EQ(std::string(b.list.start, b.list.start + b.list.capacity), before);
    // What still fits is taken: the end moves from 43 to 58, short of 60.
    EXPECT_EQ(b.Set("c=" + std::string(12, 'y')), 0u);
    EXPECT_EQ(ListBytesUsed(b.list), 59u);
    // Four more bytes would move the end from 58 to 62.
    EXPECT_EQ(b.Set("d=1"), ErrOutOfAliasSpace);
    // Shrinking and deleting always work on a full block.
    EXPECT_EQ(b.Set("a=short"), 0u);
    EXPECT_EQ(b.Entries(), "a=short|c=" + std::string(12, 'y'));
    // The kind of the list picks the error code. The entry takes 15 bytes, which would put the end
    // at 15 where it must stay below 12.
    TestBlock env(ListEnvironment, 16);
    EXPECT_EQ(env.Set("LONGNAME=VALUE"), ErrOutOfEnvSpace);
}

TEST_F(VarListTest, GrowableBlockGrowsInStepsUpToItsLimit) {
    TestBlock b(ListAlias, ListGrowStep, AliasListLimit);
    const std::string value(1000, 'x');
    // The names must differ, or a store would replace an entry instead of filling the block.
    auto name = [](int i) { return std::string("n").append(std::to_string(i)); };
    int stored = 0;
    uint32_t code = 0;
    while ((code = b.Set(name(stored).append("=").append(value))) == 0) ++stored;
    EXPECT_EQ(code, ErrOutOfAliasSpace);
    // Grow adds whole steps without clamping, so this equality needs a limit that is a multiple of
    // the step.
    EXPECT_EQ(b.list.capacity, AliasListLimit);
    EXPECT_GE(stored, 31);
    EXPECT_LE(ListBytesUsed(b.list), AliasListLimit - 3);
    // Every entry survived intact.
    for (int i = 0; i < stored; ++i) EXPECT_EQ(b.Value(name(i).c_str()), value) << i;
}

TEST_F(VarListTest, ValueLongerThanOneStepGrowsEnough) {
    TestBlock b(ListEnvironment, ListGrowStep, ListGrowStep * 4);
    const std::string value(6000, 'z');
    ASSERT_EQ(b.Set("BIG=" + value), 0u);
    EXPECT_EQ(b.Value("big"), value);
    // The entry takes 6005 bytes. Growth repeats until it fits and then stops, at two steps of the
    // four allowed.
    EXPECT_EQ(b.list.capacity, ListGrowStep * 2);
}

TEST_F(VarListTest, CorruptBlockWithoutTerminatorIsNotOverrun) {
    TestBlock b(ListAlias, 32);
    std::memset(b.list.start, 'q', 32);
    EXPECT_EQ(FindVar("q", b.list), nullptr);
    // With no terminator in the block the search for the end stops at its last byte, offset 31.
    EXPECT_EQ(ListEnd(b.list), b.list.start + 31);
}

TEST_F(VarListTest, StoreAtFrontMovesTheChangedNameFirstAndKeepsTheCount) {
    TestBlock b(ListEnvironment, 64, 64 + ListGrowStep);
    ASSERT_EQ(b.Set("A=1"), 0u);
    ASSERT_EQ(b.Set("Bee=2"), 0u);
    ASSERT_EQ(b.Set("=C:=C:\\X"), 0u);
    // The caller keeps this count and StoreAtFront updates it, so it must match a fresh
    // measurement after each change.
    uint32_t used = ListBytesUsed(b.list);
    struct Case {
        const char* text;
        const char* entries;
    };
    // The cases build on each other, so their order matters. Before the last one the list uses 20
    // bytes; the new entry adds 45, and 65 no longer fits in 64.
    const Case cases[] = {
        {"bee=three", "bee=three|A=1|=C:=C:\\X"}, // replaced: old entry gone, new one first
        {"=C:=C:\\Y", "=C:=C:\\Y|bee=three|A=1"},   // a drive entry keeps its leading '='
        {"a=", "=C:=C:\\Y|bee=three"},              // an empty value only removes
        {"nothere=", "=C:=C:\\Y|bee=three"},        // removing a missing name changes nothing
        {"NEW=" "0123456789012345678901234567890123456789", // past the capacity: the block grows
         "NEW=0123456789012345678901234567890123456789|=C:=C:\\Y|bee=three"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(StoreAtFront(c.text, b.list, used), 0u) << c.text;
        EXPECT_EQ(b.Entries(), c.entries) << c.text;
        EXPECT_EQ(used, ListBytesUsed(b.list)) << c.text;
    }
    EXPECT_GT(b.list.capacity, 64u);
    TestBlock full(ListEnvironment, 16);
    uint32_t fullUsed = ListBytesUsed(full.list);
    // The entry and the closing terminator would fill the 16 bytes exactly, yet the store is
    // refused and nothing is written.
    EXPECT_EQ(StoreAtFront("LONGNAME=VALUE", full.list, fullUsed), ErrOutOfEnvSpace);
    EXPECT_EQ(full.Entries(), "");
}

TEST_F(VarListTest, SameNameIgnoresCase) {
    // Both names must end together: a common beginning, as in "KIV" and "KIVO", is not enough.
    EXPECT_TRUE(SameName("Kiv.Exe", "KIV.EXE"));
    EXPECT_FALSE(SameName("KIV", "KIVO"));
    EXPECT_EQ(UpperChar('q'), 'Q');
    EXPECT_EQ(UpperChar('1'), '1');
}

} // namespace
