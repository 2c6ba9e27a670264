/*
 * Tests ReadLimitValues against limit value lists written into a scratch program directory,
 * checking the tables it fills in CoreState and the messages it gives through the scripted
 * interaction. Lists are built by limitFile from a percentile line and pollutant rows. Each read
 * first clears earlier messages, so a test sees only the messages of that read. The started
 * fixture already holds the demo list, so refused reads can be checked to leave those tables
 * unchanged. Parameterized cases check number and text bounds, and each names the line its refusal
 * must report.
 */
#include "core/CountryLists.h"
#include "core/KeptSizes.h"

#include "CoreTestData.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

// The demo definitions: hourly 98 (n 176) and 99.8 (n 19), running 8-hour
// 93.2 (n 26), daily 90.4 (n 36) and 98 (n 8).

namespace {

// Matches the demo definitions number for number, so lists built on it raise no percentile
// message; the words between the numbers differ from the column names on the heading lines.
const char *const kStandardLine = "Average Maximum 98 99.8 dc Maximum 93.2 dc Maximum 90.4 98 dc";

std::string limitFile(const std::string &percentileLine,
                      const std::vector<std::pair<std::string, std::vector<std::string>>> &pollutants) {
    std::string text = "\"Hourly\"\r\n\"Av\",\"Max\",\"th\",\" perc\",\"DC\"\r\n"
                       "\"Run8\"\r\n\"Max\",\"th\",\" perc\",\"DC\"\r\n"
                       "\"Daily\"\r\n\"Max\",\"th\",\" perc\",\"DC\"\r\n";
    text += std::to_string(pollutants.size()) + "\r\n" + percentileLine + "\r\n";
    for (const auto &[name, rows] : pollutants) {
        text += "----\r\n\"" + name + "\"," + std::to_string(rows.size()) + "\r\n";
        for (const std::string &row : rows) {
            text += row + "\r\n";
        }
    }
    return text;
}

// A row with the standard columns: av, max, 2 hourly, dc, max, 1 run8, dc, max, 2 daily, dc.
std::string row(const std::string &title, int base) {
    std::string r = "\"" + title + "\"";
    // Twelve numbers counting up from base, so with base 1 the hourly average is 1, the second
    // hourly percentile 4, the hourly dc 5, the run8 maximum 6 and the daily dc 12.
    for (int i = 0; i < 12; ++i) {
        r += "," + std::to_string(base + i);
    }
    return r;
}

// Members are built in declaration order: dir exists before started is built from it, and state
// and ui refer into started, which already holds the demo list without any read.
struct LimitFixture : ::testing::Test {
    ProgramDir dir;
    Started started{dir};
    CoreState &state = started.state;
    ScriptedInteraction &ui = started.ui;
    // Writes text over the national list file and clears messages so the test sees only those of
    // this read; returns what ReadLimitValues returns.
    bool read(const std::string &text) {
        dir.write("Lists/National/DL/LimValDef.lst", text);
        ui.messages.clear();
        return ReadLimitValues(state, ui);
    }
};

} // namespace

// Reads no list: start-up has already filled the tables, indexed from 1 by pollutant, row and
// percentile, with -99 where no limit is given.
TEST_F(LimitFixture, TheDemoListHoldsTheEuropeanLimitValues) {
    EXPECT_EQ(state.LimValPollutants[1], "NO2");
    EXPECT_EQ(state.LimValRowCount[1], 1);
    EXPECT_EQ(state.LimValMaxRows, 1);
    EXPECT_EQ(state.LimValAvHourly[1][1], 40.0f);
    EXPECT_EQ(state.LimValPercHourly[1][1][1], -99.0f);
    EXPECT_EQ(state.LimValPercHourly[1][2][1], 200.0f); // 19th highest hour
    EXPECT_EQ(state.LimValPollutants[2], "PM10");
    EXPECT_EQ(state.LimValPercDaily[2][1][1], 50.0f); // 36th highest day
    EXPECT_EQ(state.LimValMaxRun8[4][1], 10.0f);      // CO, mg/m3
    EXPECT_EQ(state.LimValPercRun8[5][1][1], 120.0f); // O3
    EXPECT_EQ(state.LimValAvHourly[6][1], 5.0f);      // benzene
    EXPECT_FALSE(state.LimHourlyCountDiff || state.LimRunAvgCountDiff || state.LimDailyCountDiff);
    EXPECT_FALSE(state.LimHourlyValueDiff || state.LimRunAvgValueDiff || state.LimDailyValueDiff);
}

// 99.9 against the defined 99.8 raises one message, yet the number in that column still goes to
// the second hourly slot (4), and the column takes the definition's name.
TEST_F(LimitFixture, ADifferentPercentileNumberIsReportedAndTheValuesStayByPosition) {
    ASSERT_TRUE(read(limitFile("Average Maximum 98 99.9 dc Maximum 93.2 dc Maximum 90.4 98 dc",
                               {{"NO2", {row("a", 1)}}})));
    EXPECT_TRUE(state.LimHourlyValueDiff);
    EXPECT_FALSE(state.LimHourlyCountDiff || state.LimRunAvgValueDiff || state.LimDailyValueDiff);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "One or more of the Hourly Percentile values refered to in the Limit Values List is "
              "different from the values specified in the Percentiles Definition List!\r\n"
              "The values provided in the Percentiles Definition List will be used.\r\n"
              "Edit the Limit Values List to avoid this message in the future!");
    EXPECT_EQ(state.LimValPercHourly[1][2][1], 4.0f);
    EXPECT_EQ(state.LimValColPercHourly[2], "99.8 perc");
}

TEST_F(LimitFixture, ExtraPercentileColumnsAreDroppedAndMissingOnesGiveMissingValues) {
    // Three hourly numbers against two definitions: the third of every row is dropped.
    ASSERT_TRUE(read(limitFile("Av Max 98 99.8 97 dc Max 93.2 dc Max 90.4 98 dc",
                               {{"NO2", {"\"a\",1,2,3,4,5,6,7,8,9,10,11,12,13"}}})));
    EXPECT_TRUE(state.LimHourlyCountDiff);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "The number of Hourly Percentile values in the Limit Values List is greater than "
              "the number of Hourly Percentile values in the Percentiles Definition List!\r\n"
              "The extra values provided in the Limit Values List will be ignored.\r\n"
              "Edit the Limit Values List to avoid this message in the future!");
    // The dropped third hourly number is 5, so the hourly dc is 6 and every later column keeps its
    // place: run8 maximum 7, daily dc 13.
    EXPECT_EQ(state.LimValPercHourly[1][2][1], 4.0f);
    EXPECT_EQ(state.LimValDCHourly[1][1], 6.0f);
    EXPECT_EQ(state.LimValMaxRun8[1][1], 7.0f);
    EXPECT_EQ(state.LimValDCDaily[1][1], 13.0f);

    // One daily number against two: the second definition gets no limit value.
    ASSERT_TRUE(read(limitFile("Av Max 98 99.8 dc Max 93.2 dc Max 90.4 dc",
                               {{"PM10", {"\"a\",1,2,3,4,5,6,7,8,9,10,11"}}})));
    EXPECT_TRUE(state.LimDailyCountDiff);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("Daily Percentile values in the Limit Values List is less than"),
              std::string::npos);
    EXPECT_NE(
        ui.messages[0].find("No limit values are currently specified for the missing percentile values."),
        std::string::npos);
    // With eleven numbers the single daily percentile is 10, the second daily slot stays -99 and
    // the daily dc is the last number, 11.
    EXPECT_EQ(state.LimValPercDaily[1][1][1], 10.0f);
    EXPECT_EQ(state.LimValPercDaily[1][2][1], -99.0f);
    EXPECT_EQ(state.LimValDCDaily[1][1], 11.0f);
}

TEST_F(LimitFixture, APercentileWrittenWithADecimalCommaMatchesItsDefinition) {
    ASSERT_TRUE(read(limitFile("Average Maximum 98 99,8 dc Maximum 93,2 dc Maximum 90,4 98 dc",
                               {{"NO2", {row("a", 1)}}})));
    EXPECT_FALSE(state.LimHourlyValueDiff || state.LimRunAvgValueDiff || state.LimDailyValueDiff);
    EXPECT_TRUE(ui.messages.empty());
}

// The NO2 tables are padded to PM10's 11 rows; each table's size is 12, one more than the row
// count, and NO2's unused third row holds -99.
TEST_F(LimitFixture, RowTablesRunToTheLargestRowCountAndMoreThanTenRowsAreRead) {
    std::vector<std::string> two = {row("a", 1), row("b", 20)};
    std::vector<std::string> eleven;
    for (int r = 1; r <= 11; ++r) {
        eleven.push_back(row("row " + std::to_string(r), r * 100));
    }
    ASSERT_TRUE(read(limitFile(kStandardLine, {{"NO2", two}, {"PM10", eleven}})));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(state.LimValMaxRows, 11);
    for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(state.LimValTitles[p].size(), 12u);
        EXPECT_EQ(state.LimValAvHourly[p].size(), 12u);
        EXPECT_EQ(state.LimValPercDaily[p][2].size(), 12u);
    }
    EXPECT_EQ(state.LimValTitles[1][2], "b");
    EXPECT_EQ(state.LimValAvHourly[1][2], 20.0f);
    EXPECT_EQ(state.LimValAvHourly[1][3], -99.0f);
    EXPECT_EQ(state.LimValTitles[2][11], "row 11");
    // Row 11 starts at base 1100, so its twelfth number, the daily dc, is 1111.
    EXPECT_EQ(state.LimValDCDaily[2][11], 1111.0f);
}

TEST_F(LimitFixture, FiftyRowsOfAPollutantAreReadAndOneMoreIsRefusedWithItsLine) {
    std::vector<std::string> rows;
    for (int r = 1; r <= kMaxLimitValueRows; ++r) {
        rows.push_back(row("row " + std::to_string(r), r));
    }
    ASSERT_TRUE(read(limitFile(kStandardLine, {{"NO2", {row("a", 1)}}, {"PM10", rows}})));
    EXPECT_EQ(state.LimValMaxRows, kMaxLimitValueRows);
    EXPECT_EQ(state.LimValTitles[2][50], "row 50");

    rows.push_back(row("row 51", 51));
    EXPECT_FALSE(read(limitFile(kStandardLine, {{"NO2", {row("a", 1)}}, {"PM10", rows}})));
    ASSERT_EQ(ui.messages.size(), 1u);
    // The message begins with the error heading and a number, and later names the file and the
    // pollutant's name line.
    EXPECT_EQ(ui.messages[0].rfind("Error reading the Limit Values List!\r\n6 ", 0), 0u) << ui.messages[0];
    EXPECT_NE(ui.messages[0].find("LimValDef.lst, line 13: 51 limit values of PM10, more than the 50 the "
                                  "program keeps of a pollutant."),
              std::string::npos)
        << ui.messages[0];
    EXPECT_EQ(state.LimValMaxRows, kMaxLimitValueRows) << "the list read before stays";
}

// A list naming a pollutant twice, or more pollutants than the program
// keeps, is refused with its line: a run would write its limits twice, or
// more than its saved results hold.
TEST_F(LimitFixture, APollutantNamedTwiceOrOneMoreThanFiftyIsRefusedWithItsLine) {
    const std::vector<std::string> one = {row("a", 1)};
    std::vector<std::pair<std::string, std::vector<std::string>>> many;
    for (int k = 1; k <= kMaxPollutants; ++k) {
        many.push_back({"P" + std::to_string(k), one});
    }
    ASSERT_TRUE(read(limitFile(kStandardLine, many)));
    EXPECT_EQ(state.LimValPollutantCount, kMaxPollutants);
    many.push_back({"P51", one});
    const struct {
        std::vector<std::pair<std::string, std::vector<std::string>>> pollutants;
        const char *says;
    } refused[] = {
        {{{"NO2", one}, {"PM10", one}, {"no2", one}},
         "LimValDef.lst, line 16: the pollutant no2 is in the Limit "
         "Values List twice."},
        {many, "LimValDef.lst, line 7: 51 pollutants, more than the 50 the program keeps."},
    };
    // Lowercase no2 is refused as a repeat of NO2, so names are compared without regard to case.
    for (const auto &c : refused) {
        EXPECT_FALSE(read(limitFile(kStandardLine, c.pollutants)));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].find(c.says), std::string::npos) << ui.messages[0];
    }
}

// SO2 is not in the test data's Pollutants List, yet it still takes slot 1 with an empty long
// name; NO2 follows in slot 2 with its values read.
TEST_F(LimitFixture, AnUnknownPollutantIsReportedAndReadingGoesOn) {
    ASSERT_TRUE(read(limitFile(kStandardLine, {{"SO2", {row("a", 1)}}, {"NO2", {row("b", 2)}}})));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "The pollutant SO2, refered to in the Limit Values List, is not in the current "
                              "Pollutants List!\r\nYou should remove this pollutant from the List.");
    EXPECT_EQ(state.LimValLongNames[1], "");
    EXPECT_EQ(state.LimValLongNames[2], "Nitrogen dioxide");
    EXPECT_EQ(state.LimValAvHourly[2][1], 2.0f);
}

TEST_F(LimitFixture, ADamagedListIsReportedAndTheTablesStayAsTheyWere) {
    // A row of only three numbers is refused; the read fails, and the demo tables (six pollutants,
    // NO2 hourly average 40) remain.
    EXPECT_FALSE(read(limitFile(kStandardLine, {{"NO2", {"\"a\",1,2,3"}}})));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].rfind("Error reading the Limit Values List!\r\n62 ", 0), 0u);
    EXPECT_EQ(state.LimValPollutantCount, 6);
    EXPECT_EQ(state.LimValAvHourly[1][1], 40.0f);

    // With the file gone, the read fails again, this time with a different number after the
    // heading.
    dir.remove("Lists/National/DL/LimValDef.lst");
    ui.messages.clear();
    EXPECT_FALSE(ReadLimitValues(state, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].rfind("Error reading the Limit Values List!\r\n53 ", 0), 0u);
}

namespace {

// The name becomes the parameterized test's name through the instantiations' name generators; an
// empty says means the list must be read.
struct LimitListCase {
    const char *name;
    std::string text; // LimValDef.lst
    const char *says; // the refusal after the list's name, "" when the list is read
};

class LimitListBounds : public LimitFixture, public ::testing::WithParamInterface<LimitListCase> {};

// The standard list with its first row's hourly average set to value (line 11).
std::string withAverage(const std::string &value) {
    return limitFile(kStandardLine, {{"NO2", {"\"a\"," + value + ",2,3,4,5,6,7,8,9,10,11,12"}}});
}

// The standard list with its first column name (line 2) set to name.
std::string withColumnName(const std::string &name) {
    std::string text = limitFile(kStandardLine, {{"NO2", {row("a", 1)}}});
    return text.replace(text.find("\"Av\""), 4, "\"" + name + "\"");
}

// Builds runs of multi-byte characters such as µ for the text bounds.
std::string repeated(const std::string &text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

} // namespace

// What a run's results cannot carry back is refused with the file and line:
// a number beyond what its single precision keeps (it would show as a limit
// of 0 or be saved as "inf"), a text holding a line break (it would break
// the lines of the saved results) and a name longer than the names the
// program makes captions of. The largest single as written, the smallest
// denormal, and names and titles at their bounds are read.
TEST_P(LimitListBounds, isReadOrRefusedWithTheFileAndLine) {
    const bool taken = read(GetParam().text);
    // For a list that must be read, the last message is printed to explain a failure.
    if (*GetParam().says == '\0') {
        EXPECT_TRUE(taken) << (ui.messages.empty() ? "" : ui.messages.back());
        return;
    }
    EXPECT_FALSE(taken);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().rfind("Error reading the Limit Values List!\r\n", 0), 0u)
        << ui.messages.back();
    EXPECT_NE(ui.messages.back().find(std::string("LimValDef.lst, line ") + GetParam().says),
              std::string::npos)
        << ui.messages.back();
    // This holds only if the failed read left the demo tables from start-up in place.
    EXPECT_EQ(state.LimValAvHourly[1][1], 40.0f) << "the list read before stays";
}

// Shared tail of every number refusal; the expected texts show the value reprinted in exponent
// form, so 1e39 becomes 1e+39.
#define BEYOND                                                                                               \
    "lies beyond the numbers the program keeps it in: single precision, from 1.4e-45 to 3.4028235e+38 "      \
    "either side of 0, or 0."
// 3.4028235e38 rounds to the largest single and 1.4e-45 to the smallest denormal, so both are
// read, while 3.4028236e38, 1e39 and -1e39 lie past the largest single and are refused.
INSTANTIATE_TEST_SUITE_P(
    Numbers, LimitListBounds,
    testing::Values(LimitListCase{"TheLargestSingleAsWritten", withAverage("3.4028235e38"), ""},
                    LimitListCase{"TheSmallestDenormal", withAverage("1.4e-45"), ""},
                    LimitListCase{"OneE39", withAverage("1e39"), "11: the limit value 1e+39 " BEYOND},
                    LimitListCase{"PastTheLargestSingle", withAverage("3.4028236e38"),
                                  "11: the limit value 3.4028236e+38 " BEYOND},
                    LimitListCase{"OneE300", withAverage("1e300"), "11: the limit value 1e+300 " BEYOND},
                    LimitListCase{"MinusOneE39", withAverage("-1e39"), "11: the limit value -1e+39 " BEYOND},
                    // Halfway to the neighbour beyond: rounds to 0, and to infinity.
                    LimitListCase{"HalfTheSmallestDenormal", withAverage("7.006492321624085e-46"),
                                  "11: the limit value 7.006492321624085e-46 " BEYOND},
                    LimitListCase{"HalfAStepPastTheLargestSingle", withAverage("3.4028235677973366e+38"),
                                  "11: the limit value 3.4028235677973366e+38 " BEYOND},
                    // A column the definitions do not have is read and dropped: it is still refused.
                    LimitListCase{
                        "InAColumnThatIsDropped",
                        limitFile("Average Maximum 98 99.8 99.9 dc Maximum 93.2 dc Maximum 90.4 98 dc",
                                  {{"NO2", {"\"a\",1,2,3,4,1e39,5,6,7,8,9,10,11,12"}}}),
                        "11: the limit value 1e+39 " BEYOND}),
    [](const auto &info) { return std::string(info.param.name); });
#undef BEYOND

// Sixty-four two-byte µ characters are 128 bytes yet are read, so the bound counts characters.
// Refused names are quoted by their first twenty characters followed by dots. A title of
// kMaxFieldText characters is read while a column name of that length is refused, so the
// 64-character bound applies to headings and names, not titles.
INSTANTIATE_TEST_SUITE_P(
    Texts, LimitListBounds,
    testing::Values(
        LimitListCase{"AColumnNameOfSixtyFourCharacters", withColumnName(std::string(64, 'A')), ""},
        LimitListCase{"AColumnNameOfSixtyFourCharactersOfTwoBytesEach", withColumnName(repeated("µ", 64)),
                      ""},
        LimitListCase{
            "AColumnNameOfSixtyFiveCharacters", withColumnName(std::string(65, 'A')),
            "2: the heading or column name \"AAAAAAAAAAAAAAAAAAAA...\" holds 65 characters, more than "
            "the 64 the program keeps of it."},
        LimitListCase{"AColumnNameOfAMebibyte", withColumnName(std::string(kMaxFieldText, 'A')),
                      "2: the heading or column name \"AAAAAAAAAAAAAAAAAAAA...\" holds 1048576 characters"},
        LimitListCase{"APollutantNameOfSixtyFiveCharacters",
                      limitFile(kStandardLine, {{std::string(65, 'P'), {row("a", 1)}}}),
                      "10: the pollutant name \"PPPPPPPPPPPPPPPPPPPP...\" holds 65 characters"},
        LimitListCase{"ATitleOfAMebibyte",
                      limitFile(kStandardLine, {{"NO2", {row(std::string(kMaxFieldText, 't'), 1)}}}), ""},
        LimitListCase{
            "ATitleWithALineBreak", limitFile(kStandardLine, {{"NO2", {row("EU\r\nlimit", 1)}}}),
            "11: a text in double quotes holds a line break, or its closing quote is missing; every "
            "text of the list ends on the line it begins on."},
        LimitListCase{"ATitleWithACarriageReturn", limitFile(kStandardLine, {{"NO2", {row("EU\rlimit", 1)}}}),
                      "11: a text in double quotes holds a line break"},
        LimitListCase{"AHeadingWithALineFeed",
                      [] {
                          std::string text = limitFile(kStandardLine, {{"NO2", {row("a", 1)}}});
                          return text.replace(text.find("\"Run8\""), 6, "\"Run\n8\"");
                      }(),
                      "3: a text in double quotes holds a line break"},
        LimitListCase{"ATitleWhoseQuoteIsNotClosed", limitFile(kStandardLine, {{"NO2", {"\"a,1,2,3"}}}),
                      "11: a text in double quotes holds a line break"}),
    [](const auto &info) { return std::string(info.param.name); });
