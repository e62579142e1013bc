// The wildcard language: stars, question marks, classes with ranges and negation, the
// short-name dot rules, and the ends of a pattern inside a list or a name=value entry.
#include <gtest/gtest.h>

#include "shell/files/wildcard.h"

namespace {

struct Case {
    const char* pattern;
    const char* name;
    bool dotRules;
    bool matches;
};

TEST(MatchWildcard, Table) {
    const Case cases[] = {
        // stars and question marks
        {"*", "anything.at.all", true, true},
        {"*.txt", "notes.txt", true, true},
        {"*.txt", "NOTES.TXT", true, true},
        {"*.txt", "a.b.txt", true, true},
        {"*.txt", "notes.txt.bak", true, false},
        {"*a?", "xaya", true, true}, // the star gives back what the run after it needs
        {"*ab*cd", "xxabyyabzzcd", true, true},
        {"*ab*cd", "xxabyyabzzc", true, false},
        {"n?me", "name", true, true},
        {"name?", "name", true, true}, // "?" also matches nothing at the end
        {"n?me", "nme", true, false},
        {"ABC*", "abcdef", true, true},
        // the dot rules
        {"*.*", ".", true, true},
        {"*.*", "..", true, true},
        {"*.txt", "..", true, false},
        {"[.]*", ".", true, true}, // a class first: "." is not an empty name
        {"*.*", "noext", true, true},
        {"name.", "name", true, true},
        {"name.", "name.txt", true, false},
        {"name.", "name", false, false},
        {"??.txt", "a.txt", true, true},
        {"??.txt", "ab.txt", true, true},
        {"??.txt", "abc.txt", true, false},
        {"a?b", "a.b", true, true},
        {"*.", "noext", true, true},
        // classes
        {"[a-c]*", "Brave", true, true},
        {"[!a-c]*", "Brave", true, false},
        {"[!a-c]*", "delta", true, true},
        {"[A-c]x", "bX", true, true}, // range bounds compare in upper case
        {"file[0-9]", "file7", true, true},
        {"file[0-9]", "filex", true, false},
        {"*[0-9]", "report12", true, true},
        {"*[0-9]", "report", true, false},
        {"[xyz]ip", "Zip", true, true},
        {"f[?]o", "fxo", true, true},
        {"f[?]o", "fo", true, false},
        {"abc[]", "abc", true, true}, // an empty class stands for the end of the name
        {"abc[]", "abcd", true, false},
        {"a[bc", "ab", true, true}, // an unclosed class runs to the end of the pattern
        // pattern ends and quotes
        {"a*;b*", "alice", true, true},
        {"a*;b*", "bob", true, false},
        {"path=*", "PATH", true, true},
        {"pa[=]th", "pa=th", true, true}, // inside a class "=" is a member
        {"\"my file\".txt", "my file.txt", true, true},
        {"", "", true, true},
        {"", "x", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchWildcard(c.pattern, c.name, c.dotRules) == 0, c.matches)
            << "pattern \"" << c.pattern << "\" name \"" << c.name << "\" dot rules " << c.dotRules;
    }
}

TEST(MatchPattern, WholeElementIsThePattern) {
    // FindFile hands over the element as cut from the list: "=" and ";" inside a quoted
    // element are ordinary name characters there.
    EXPECT_EQ(MatchPattern("x=y.txt", "x=y.txt", true), 0);
    EXPECT_EQ(MatchPattern("a;b", "a;b", true), 0);
    EXPECT_NE(MatchWildcard("x=y.txt", "x=y.txt", true), 0);
}

TEST(MatchPattern, LongNamesStayLinear) {
    // A pathological pattern over a long name finishes quickly (bounded backtracking).
    std::string name(250, 'a');
    EXPECT_NE(MatchPattern("*a*a*a*a*a*a*a*b", name, true), 0);
    name.back() = 'b';
    EXPECT_EQ(MatchPattern("*a*a*a*a*a*a*a*b", name, true), 0);
}

} // namespace
