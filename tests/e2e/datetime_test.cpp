// DATE, TIME and TIMER run by kiv.exe. These tests never give DATE or TIME a value the
// system could accept: they must not change the machine's clock. (The Wine used here
// refuses SetLocalTime with "privilege not held" even as root, but a Windows account with
// the right, or another Wine, would carry it out.) Setting a valid value is covered
// in-process against a stand-in clock (tests/unit/datetime_test.cpp); here are the shown
// texts, the prompts on redirected input, the invalid paths and their exit codes.
#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <string>

#include "support/run_kiv.h"

namespace {

const char* const Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// "Mon  Jan 2, 1995" or "Mon  2 Jan 1995", then two blanks and the time.
const std::string DateAndTime =
    R"(([A-Z][a-z]{2})  ([A-Z][a-z]{2} [0-9]{1,2}, [0-9]{4}|[0-9]{1,2} [A-Z][a-z]{2} [0-9]{4})  )"
    R"([ 0-9][0-9].[0-9]{2}.[0-9]{2}[ap]?)";

TEST(DateCommand, ShowsTodayAndAsksForANewDate) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    RunResult r = RunKiv("/C date");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, std::regex(DateAndTime + "\r\nNew date \\((mm-dd-yy|dd-mm-yy|yy-mm-dd)\\): ")))
        << r.out;
    // The day name is today's (unless the test ran across midnight).
    SYSTEMTIME after;
    GetLocalTime(&after);
    if (after.wDay == now.wDay) {
        EXPECT_EQ(m[1].str(), Days[now.wDayOfWeek]) << r.out;
    }
    EXPECT_NE(r.out.find(std::to_string(now.wYear)), std::string::npos) << r.out;
}

TEST(DateCommand, InvalidDatesAreReportedAndAskedAgain) {
    // Invalid in every date order: no field combination makes a calendar date.
    RunResult r = RunKiv("/C date 13-45-99");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "Kivo/NT: Invalid date \"13-45-99\"\r\n");
    EXPECT_TRUE(std::regex_match(r.out, std::regex("\r\nNew date \\([dmy-]{8}\\): "))) << r.out;

    r = RunKiv("/C date", WithInput("99-99-99\r\nfoo\r\n\r\nnever\r\n"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "Kivo/NT: Invalid date \"99-99-99\"\r\nKivo/NT: Invalid date \"foo\"\r\n");
    EXPECT_EQ(r.out.find("never"), std::string::npos);

    // Two numbers are not a date.
    r = RunKiv("/C date 1-2");
    EXPECT_EQ(r.err, "Kivo/NT: Invalid date \"1-2\"\r\n");
}

TEST(DateCommand, TheAnswerComesFromTheShellsInput) {
    // In a resident shell the next input line answers the prompt; the line after it is the
    // next command.
    RunResult r = RunKiv("", WithInput("date\r\n45-45-45\r\n\r\necho after\r\nexit 6\r\n"));
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_EQ(r.err, "Kivo/NT: Invalid date \"45-45-45\"\r\n");
    EXPECT_NE(r.out.find("after\r\n"), std::string::npos) << r.out;
}

TEST(TimeCommand, ShowsAndAsks) {
    RunResult r = RunKiv("/C time", WithInput("\r\n"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::regex_match(r.out, std::regex(DateAndTime + "\r\nNew time \\(hh:mm:ss\\): "))) << r.out;
}

TEST(TimeCommand, InvalidTimes) {
    RunResult r = RunKiv("/C time 7");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "Kivo/NT: Invalid time \"7\"\r\n");
    EXPECT_EQ(r.out, "\r\nNew time (hh:mm:ss): ");

    r = RunKiv("/C time 25:00", WithInput("12:60\r\nnoon\r\n"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              "Kivo/NT: Invalid time \"25:00\"\r\nKivo/NT: Invalid time \"12:60\"\r\nKivo/NT: Invalid time \"noon\"\r\n");
}

TEST(TimerCommand, OnThenOffWithTheElapsedTime) {
    RunResult r = RunKiv("", WithInput("timer /2\r\ntimer /2 /s\r\ntimer /2\r\ntimer /2\r\nexit\r\n"));
    EXPECT_EQ(r.err, "");
    const std::string time = "[ 0-9][0-9].[0-9]{2}.[0-9]{2}[ap]?";
    const std::string elapsed = "[0-9]+.[0-9]{2}.[0-9]{2}.[0-9]{2}";
    std::regex on("Timer 2 on: " + time + "\r\n");
    std::regex split("Timer 2  Elapsed: " + elapsed + "\r\n");
    std::regex off("Timer 2 off: " + time + "  Elapsed: " + elapsed + "\r\n");
    auto count = [&](const std::regex& re) {
        return std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), re), std::sregex_iterator());
    };
    EXPECT_EQ(count(on), 2) << r.out;
    EXPECT_EQ(count(split), 1) << r.out;
    EXPECT_EQ(count(off), 1) << r.out;
    EXPECT_EQ(r.out.find("Timer 1"), std::string::npos);
}

TEST(TimerCommand, BadSwitchShowsTheUsage) {
    RunResult r = RunKiv("/C timer /x");
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("\"/x\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage : TIMER [/123S]\r\n"), std::string::npos) << r.err;
}

TEST(DateTimeHelp, EachCommandAnswersQuestionMark) {
    struct Case {
        const char* cmd;
        const char* syntax;
    } cases[] = {{"date", "DATE [date]"}, {"time", "TIME [hh:mm[:ss][a|p]]"}, {"timer", "TIMER [/1 | /2 | /3] [/S] [ON]"}};
    for (const auto& c : cases) {
        RunResult r = RunKiv(std::string("/C ") + c.cmd + " /?");
        EXPECT_EQ(r.err, "") << c.cmd;
        EXPECT_NE(r.out.find(c.syntax), std::string::npos) << r.out;
    }
}

} // namespace
