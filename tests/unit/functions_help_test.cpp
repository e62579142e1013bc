// The two name tables and the help topics: every internal variable with a value and every
// function has its topic, which the help command finds by "_" and "@".
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "shell/core/help.h"
#include "shell/core/help_topics.h"
#include "shell/vars/functions.h"
#include "shell/vars/internals.h"
#include "std_capture.h"

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// "@" or "_" and the name in upper case.
std::string Key(char prefix, const char* name) {
    std::string key(1, prefix);
    key.append(Upper(name));
    return key;
}

TEST(NameTables, SizesAndNamesWithoutRoutines) {
    int callable = 0, without = 0;
    bool has = false;
    for (size_t i = 0; const char* name = FunctionTableName(i, &has); ++i) {
        (has ? callable : without) += 1;
        EXPECT_TRUE(IsFunctionName(name)) << name;
    }
    // Seventy functions and the twelve names kept without a function.
    EXPECT_EQ(callable, 70);
    EXPECT_EQ(without, 12);
    int valued = 0, empty = 0;
    for (size_t i = 0; const char* name = InternalVariableTableName(i, &has); ++i) {
        (has ? valued : empty) += 1;
        EXPECT_TRUE(IsInternalVariableName(name)) << name;
    }
    // 52 values and the eleven names without a value.
    EXPECT_EQ(valued, 52);
    EXPECT_EQ(empty, 11);
}

TEST(NameTables, EveryNameWithARoutineHasAHelpTopic) {
    bool has = false;
    for (size_t i = 0; const char* name = FunctionTableName(i, &has); ++i) {
        const std::string key = Key('@', name);
        EXPECT_EQ(HelpText(key.c_str()) != nullptr, has) << key;
    }
    for (size_t i = 0; const char* name = InternalVariableTableName(i, &has); ++i) {
        const std::string key = Key('_', name);
        EXPECT_EQ(HelpText(key.c_str()) != nullptr, has) << key;
    }
}

TEST(NameTables, HelpTopicsStaySortedAndAreFound) {
    const auto topics = HelpTopics();
    for (size_t i = 1; i < topics.size(); ++i) {
        EXPECT_LT(Upper(topics[i - 1].key), Upper(topics[i].key)) << topics[i].key;
    }
    const std::string variable = CaptureStd(STD_OUTPUT_HANDLE, [] { ShowHelp("_cwd"); });
    EXPECT_EQ(variable.rfind("%_cwd\r\n  ", 0), 0u) << variable;
    const std::string function = CaptureStd(STD_OUTPUT_HANDLE, [] { ShowHelp("@substr"); });
    EXPECT_EQ(function.rfind("%@SUBSTR[string,start[,length]]\r\n  ", 0), 0u) << function;
}

} // namespace
