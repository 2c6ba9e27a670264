// The writers of the reference lists: what they write reads back identically
// through the program's own readers, at the columns the layouts give, and
// every list the readers could not load is refused before it is written.

#include "core/ListWriters.h"
#include "core/KeptSizes.h"
#include "core/RecordIO.h"
#include "project/ProjectCountry.h"

#include "CoreTestData.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace vesk;
using namespace vesk::test;

namespace {

// Writes text as a list of the demo country and loads every list again.
bool writeAndReload(ProgramDir &dir, Started &s, const std::string &list, const std::string &text) {
    // The list is written into the demo country's list folder before every list is loaded again.
    dir.write("Lists/National/DL/" + list, text);
    std::string error;
    // On failure the reason lands in error and is shown by the expectation below.
    const bool loaded = ReloadCountryListsKeepingProject(s.state, s.ui, nullptr, &error);
    EXPECT_TRUE(loaded) << error;
    return loaded;
}

// The 1-based column at which part starts on line.
int columnOf(const std::string &line, const std::string &part) {
    const auto at = line.find(part);
    // find gives a 0-based place, so adding 1 makes it 1-based; -1 stands for a part not on the
    // line.
    return at == std::string::npos ? -1 : static_cast<int>(at) + 1;
}

std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    // Text after the last CR LF is no line. The check below fails if anything is left over, so
    // every line written must end in CR LF.
    for (auto end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

} // namespace

// ---- Read back through the readers

TEST(ListWriters, PollutantsReadBackAsWrittenInANewOrderWithANewPollutant) {
    ProgramDir dir;
    Started s(dir);
    std::vector<PollutantRow> rows = pollutantRows(s.state);
    ASSERT_EQ(rows.size(), 8u);
    // The reader must keep the written order, not the demo's.
    std::swap(rows[0], rows[4]);
    rows.push_back({"SO2", "Sulphur dioxide, a long name", "ppb", "microg", false, 0.3817});
    rows[1].microgToPpb = 0.5;
    ASSERT_EQ(pollutantListProblem(rows), "");
    ASSERT_TRUE(writeAndReload(dir, s, "Pollutants.lst", pollutantListText(rows)));
    EXPECT_EQ(pollutantRows(s.state), rows);
    // Nine rows read back as NPol 8, so NPol holds the last index rather than the count. IndexCO
    // follows CO, which the swap moved to place 0.
    EXPECT_EQ(s.state.NPol, 8);
    EXPECT_EQ(s.state.IndexCO, 0);
}

TEST(ListWriters, PercentilesReadBackSortedWithinEachFamily) {
    ProgramDir dir;
    Started s(dir);
    // The families are hourly (0), running 8-hour (1) and daily (2). Each row holds a percentile
    // and its nth highest value.
    PercentileFamilies families = percentileFamilies(s.state);
    families[0].push_back({99.9, 9});
    families[0].insert(families[0].begin(), {90, 876});
    // An empty family must be written and read back as empty; NumPercRun8 then reads 0.
    families[1].clear(); // a family without rows
    families[2].push_back({99.8, 1});
    ASSERT_EQ(percentileListProblem(families), "");
    ASSERT_TRUE(writeAndReload(dir, s, "PercDef.lst", percentileListText(families)));
    // The reader sorts each family by ascending percentile, so the expected families are sorted
    // copies of the written ones.
    PercentileFamilies sorted = families;
    for (auto &f : sorted) {
        std::sort(f.begin(), f.end(), [](auto &a, auto &b) { return a.percentile < b.percentile; });
    }
    EXPECT_EQ(percentileFamilies(s.state), sorted);
    // The names and fractions start at index 1. Hourly now sorts as 90, 98, 99.8, 99.9, so place 1
    // is "90_Perc". Place 4 is 99.9, whose fraction is (100 - 99.9) / 100 = 0.001. Daily 90.4, 98,
    // 99.8 puts 99.8 at place 3.
    EXPECT_EQ(s.state.PercNamesHourly[1], "90_Perc");
    EXPECT_EQ(s.state.PercNamesDaily[3], "99.8_PercDaily");
    EXPECT_FLOAT_EQ(s.state.PercFracHourly[4], 0.001f);
    EXPECT_EQ(s.state.NumPercRun8, 0);
}

TEST(ListWriters, LimitValuesReadBackAsWrittenAndMatchTheDefinitions) {
    ProgramDir dir;
    Started s(dir);
    std::vector<LimitValueBlock> blocks = limitValueBlocks(s.state);
    ASSERT_EQ(blocks.size(), 6u);
    ASSERT_EQ(blocks[0].name, "NO2");
    // Column 0 of the hourly values is the annual mean.
    blocks[0].rows[0].hourly[0] = 35.5; // the annual mean
    LimitValueRow alert = emptyLimitValueRow(s.state, "Alert threshold, a longer title than the others");
    alert.hourly[1] = 400;
    alert.daily[2] = 120.25;
    blocks[0].rows.push_back(alert);
    blocks.push_back({"NOx", {}}); // a pollutant without limit values
    ASSERT_EQ(limitValueListProblem(blocks, s.state), "");
    ASSERT_TRUE(writeAndReload(dir, s, "LimValDef.lst", limitValueListText(blocks, s.state)));
    EXPECT_EQ(limitValueBlocks(s.state), blocks);
    // The Diff flags are set when the limit value list disagrees with the percentile definitions
    // in count or value. False here means both lists are in step.
    EXPECT_FALSE(s.state.LimHourlyCountDiff || s.state.LimRunAvgCountDiff || s.state.LimDailyCountDiff);
    EXPECT_FALSE(s.state.LimHourlyValueDiff || s.state.LimRunAvgValueDiff || s.state.LimDailyValueDiff);
    EXPECT_EQ(s.state.LimValHeadHourly, "Hourly values");
    EXPECT_EQ(s.state.LimValColNthHourly[2], "19th highest");
    // The message is built only when the check fails, that is when messages holds something, so
    // front() is never taken on an empty list.
    EXPECT_TRUE(s.ui.messages.empty()) << s.ui.messages.front();
}

TEST(ListWriters, LimitValuesFollowChangedPercentileDefinitions) {
    ProgramDir dir;
    Started s(dir);
    PercentileFamilies families = percentileFamilies(s.state);
    families[0].push_back({99.9, 9});
    ASSERT_TRUE(writeAndReload(dir, s, "PercDef.lst", percentileListText(families)));
    // The limit value list still has columns for two hourly percentiles while three are defined,
    // which sets LimHourlyCountDiff.
    EXPECT_TRUE(s.state.LimHourlyCountDiff); // the list names two hourly percentiles, now three
    s.ui.messages.clear();
    std::vector<LimitValueBlock> blocks = limitValueBlocks(s.state);
    // An hourly row has the average, the maximum, one column per percentile and the data capture,
    // so three percentiles give 3 + 3 values.
    ASSERT_EQ(blocks[0].rows[0].hourly.size(), 3u + 3u);
    ASSERT_TRUE(writeAndReload(dir, s, "LimValDef.lst", limitValueListText(blocks, s.state)));
    EXPECT_FALSE(s.state.LimHourlyCountDiff);
    EXPECT_EQ(limitValueBlocks(s.state), blocks);
}

// ---- Limit values carried along with changed percentile definitions or units

TEST(LimitColumns, GoWithTheirPercentilesWhenDefinitionsAreAddedAndRemoved) {
    ProgramDir dir;
    Started s(dir);
    std::vector<LimitValueBlock> blocks = limitValueBlocks(s.state);
    ASSERT_EQ(blocks[0].name, "NO2");
    // The demo's NO2 hourly row holds an annual mean of 40 and 200 under 99.8; the other columns
    // are -99 for no limit.
    ASSERT_EQ(blocks[0].rows[0].hourly, (std::vector<double>{40, -99, -99, 200, -99})) << "98, 99.8";
    ASSERT_EQ(blocks[1].name, "PM10");
    // The daily columns run maximum, 90.4, 98, data capture, so index 2 is the 98th percentile,
    // the one removed below.
    blocks[1].rows[0].daily[2] = 75; // a limit under the daily 98th percentile, which goes
    const PercentileNumbers from = percentileNumbers(s.state);

    PercentileFamilies families = percentileFamilies(s.state);
    // The 90 is pushed last, but percentileNumbers gives each family ascending, so 90 comes first
    // in to[0].
    families[0].push_back({90, 876}); // written first: the columns of 98 and 99.8 move on
    families[2].pop_back();           // the daily 98th percentile
    const PercentileNumbers to = percentileNumbers(families);
    EXPECT_EQ(to[0], (std::vector<double>{90, 98, 99.8}));
    ASSERT_FALSE(samePercentileColumns(from, to));

    // Each family's change lists the percentiles added and removed. It also says whether the
    // shared ones changed order, and in lost the pollutants whose limit values go with a removed
    // column.
    const auto changes = limitColumnChanges(blocks, from, to);
    EXPECT_EQ(changes[0].added, (std::vector<double>{90}));
    EXPECT_TRUE(changes[0].removed.empty());
    EXPECT_FALSE(changes[0].moved) << "98 and 99.8 keep their order";
    EXPECT_FALSE(changes[1].any());
    EXPECT_EQ(changes[2].removed, (std::vector<double>{98}));
    EXPECT_EQ(changes[2].lost, (std::vector<std::string>{"PM10"}));

    const std::vector<LimitValueBlock> carried = carryLimitColumns(blocks, from, to);
    // The new 90 column is put between the maximum and 98 with -99, and the 200 stays under 99.8.
    EXPECT_EQ(carried[0].rows[0].hourly, (std::vector<double>{40, -99, -99, -99, 200, -99}));
    // The 75 under the daily 98th percentile is dropped with its column, which is why PM10 is in
    // lost above.
    EXPECT_EQ(carried[1].rows[0].daily, (std::vector<double>{-99, 50, -99}));
    EXPECT_EQ(carried[0].rows[0].title, blocks[0].rows[0].title);
    ASSERT_EQ(limitValueListProblem(carried, to), "");

    // Both lists as the percentiles editor saves them: the reader finds them in step.
    dir.write("Lists/National/DL/PercDef.lst", percentileListText(families));
    // Passing to writes the columns for the new definitions rather than the ones the state still
    // holds.
    ASSERT_TRUE(writeAndReload(dir, s, "LimValDef.lst", limitValueListText(carried, s.state, to)));
    EXPECT_TRUE(s.ui.messages.empty()) << s.ui.messages.front();
    EXPECT_FALSE(s.state.LimHourlyCountDiff || s.state.LimHourlyValueDiff || s.state.LimDailyCountDiff);
    ASSERT_EQ(s.state.PercNamesHourly[3], "99.8_Perc");
    // The middle index is the percentile's 1-based place in its family: 3 is 99.8 and 1 is 90.
    EXPECT_FLOAT_EQ(s.state.LimValPercHourly[1][3][1], 200.0f) << "the 19th highest keeps its limit";
    EXPECT_FLOAT_EQ(s.state.LimValPercHourly[1][1][1], -99.0f) << "the 876th highest has none";
    EXPECT_FLOAT_EQ(s.state.LimValPercDaily[2][1][1], 50.0f);
}

TEST(LimitColumns, OfAListInAnotherOrderArePutInTheOrderOfTheDefinitions) {
    // The hourly values follow from's order: average 40, maximum -99, 200 under 99.8, 150 under
    // 98, data capture 90.
    LimitValueBlock no2{"NO2", {{"Hourly", {40, -99, 200, 150, 90}, {-99, -99}, {-99, -99}}}};
    PercentileNumbers from, to;
    from[0] = {99.8, 98}; // a list edited outside the program
    to[0] = {98, 99.8};
    const auto changes = limitColumnChanges({no2}, from, to);
    EXPECT_TRUE(changes[0].moved);
    EXPECT_TRUE(changes[0].added.empty() && changes[0].removed.empty());
    const auto carried = carryLimitColumns({no2}, from, to);
    // Only the percentile columns are reordered, 98 before 99.8. The average, maximum and data
    // capture keep their places.
    EXPECT_EQ(carried[0].rows[0].hourly, (std::vector<double>{40, -99, 150, 200, 90}))
        << "data capture stays last";
    // A family given as 99.8, 98 yields the same numbers as 98, 99.8, so a saved list is always in
    // ascending order.
    EXPECT_TRUE(
        samePercentileColumns(to, percentileNumbers(PercentileFamilies{{{{99.8, 18}, {98, 175}}, {}, {}}})))
        << "a save writes each family in ascending order";
}

namespace {

// The NO2 block with its hourly values for the columns 98 and 99.8 (average,
// maximum, 98, 99.8, data capture) and no running or daily limit values.
LimitValueBlock no2With(double annual, double p98, double p998, const char *title = "Hourly") {
    // The values run average, maximum, 98th, 99.8th, data capture.
    return {"NO2", {{title, {annual, -99, p98, p998, -99}, {-99, -99}, {-99, -99}}}};
}

struct TakeBackCase {
    const char *name;
    std::vector<LimitValueVersion> earlier; // most recent first
    double annualNow;                       // NO2's annual limit value in the list restored from
    double taken;                           // what the 99.8 column holds afterwards
    // regained names the pollutants whose column got a value back. unknown names those for which
    // no earlier list could tell the value.
    std::vector<std::string> regained, unknown;
};

// gtest prints a case with this function, so a failure shows the case's name.
void PrintTo(const TakeBackCase &c, std::ostream *os) {
    *os << c.name;
}

class LimitColumnsTakenBackFromEarlierLists : public testing::TestWithParam<TakeBackCase> {};

// Only the hourly family is set; the running and daily families stay empty.
PercentileNumbers hourly(std::vector<double> numbers) {
    PercentileNumbers p;
    p[0] = std::move(numbers);
    return p;
}

} // namespace

TEST_P(LimitColumnsTakenBackFromEarlierLists, GiveTheColumnBroughtBackTheValuesItHadWhenItWasRemoved) {
    const TakeBackCase &c = GetParam();
    // Now: only the 98th percentile. The restore brings 99.8 back.
    const PercentileNumbers from = hourly({98}), to = hourly({98, 99.8});
    // Now the hourly row has only average, maximum, 98 and data capture, matching from.
    const std::vector<LimitValueBlock> now = {
        {"NO2", {{"Hourly", {c.annualNow, -99, -99, -99}, {-99, -99}, {-99, -99}}}}};
    std::vector<LimitValueBlock> carried = carryLimitColumns(now, from, to);
    ASSERT_EQ(carried[0].rows[0].hourly, (std::vector<double>{c.annualNow, -99, -99, -99, -99}));
    // takeBackLimitColumns fills the carried blocks in place from the earlier lists and returns
    // one result per family.
    const auto taken = takeBackLimitColumns(carried, from, to, c.earlier);
    EXPECT_EQ(carried[0].rows[0].hourly, (std::vector<double>{c.annualNow, -99, -99, c.taken, -99}));
    EXPECT_EQ(taken[0].regained, c.regained);
    EXPECT_EQ(taken[0].unknown, c.unknown);
    EXPECT_TRUE(taken[1].regained.empty() && taken[1].unknown.empty() && taken[2].unknown.empty());
}

// An earlier list is used only if it holds the column and its row of the same title agrees with
// the current one elsewhere. Shared percentile columns are matched by percentile, not position.
// The most recent such list wins, even when it holds -99 there, as NoneWhenItWasRemoved shows with
// neither regained nor unknown set.
INSTANTIATE_TEST_SUITE_P(
    Restore, LimitColumnsTakenBackFromEarlierLists,
    testing::Values(
        // The latest save's backup holds the column: its value comes back.
        TakeBackCase{
            "FromTheLatestBackup",
            {{{no2With(40, -99, 180)}, hourly({98, 99.8})}, {{no2With(40, -99, 200)}, hourly({98, 99.8})}},
            40,
            180,
            {"NO2"},
            {}},
        // The latest backup lacks the column (a later save): the first-save backup gives it.
        TakeBackCase{"FromTheFirstBackup",
                     {{{{"NO2", {{"Hourly", {40, -99, -99, -99}, {-99, -99}, {-99, -99}}}}}, hourly({98})},
                      {{no2With(40, -99, 200)}, hourly({98, 99.8})}},
                     40,
                     200,
                     {"NO2"},
                     {}},
        // The column had no limit value when it was removed: none comes back from an older list.
        TakeBackCase{
            "NoneWhenItWasRemoved",
            {{{no2With(40, -99, -99)}, hourly({98, 99.8})}, {{no2With(40, -99, 200)}, hourly({98, 99.8})}},
            40,
            -99,
            {},
            {}},
        // Columns in another order in the backup are found by their percentile.
        TakeBackCase{
            "ByPercentileNotPosition",
            {{{{"NO2", {{"Hourly", {40, -99, 200, -99, -99}, {-99, -99}, {-99, -99}}}}}, hourly({99.8, 98})}},
            40,
            200,
            {"NO2"},
            {}},
        // The row's other values differ (another unit, or edited since): nothing is taken.
        TakeBackCase{"NotFromARowThatDisagrees",
                     {{{no2With(40, -99, 200)}, hourly({98, 99.8})}},
                     21.3,
                     -99,
                     {},
                     {"NO2"}},
        // Nor from one that differs in a percentile column both lists have, wherever it stands.
        TakeBackCase{
            "NotFromARowThatDisagreesOnASharedPercentile",
            {{{{"NO2", {{"Hourly", {40, -99, 200, 150, -99}, {-99, -99}, {-99, -99}}}}}, hourly({99.8, 98})}},
            40,
            -99,
            {},
            {"NO2"}},
        // No earlier list at all, or none with a row of that title.
        TakeBackCase{"NoEarlierList", {}, 40, -99, {}, {"NO2"}},
        TakeBackCase{"NoRowOfThatTitle",
                     {{{no2With(40, -99, 200, "Alert")}, hourly({98, 99.8})}},
                     40,
                     -99,
                     {},
                     {"NO2"}}),
    [](const testing::TestParamInfo<TakeBackCase> &info) { return std::string(info.param.name); });

TEST(LimitValueUnits, ScaleTheConcentrationsOfOnePollutantOnly) {
    // CO's running 8-hour values are maximum 10, the 93.2 column -99 and data capture 75. Its
    // daily row starts with a limit of 0.
    std::vector<LimitValueBlock> blocks = {
        {"CO", {{"8-hour", {-99, -99, -99, -99, 90}, {10, -99, 75}, {0, -99, -99, -99}}}},
        {"NO2", {{"Hourly", {40, -99, -99, 200, -99}, {-99, -99}, {-99, -99, -99, -99}}}},
        {"PM10", {{"Capture only", {-99, -99, -99, -99, 90}, {-99, -99}, {-99, -99, -99, 80}}}}};
    // The pollutant name is matched without regard to case.
    EXPECT_TRUE(hasConcentrationLimits(blocks, "co"));
    // PM10 has only data capture values and -99, and neither counts as a concentration.
    EXPECT_FALSE(hasConcentrationLimits(blocks, "PM10")) << "data capture values are no concentrations";
    EXPECT_FALSE(hasConcentrationLimits(blocks, "O3"));
    // Only concentrations are multiplied: 10 becomes 10000, while the data capture values 75 and
    // 90, the 0 and every -99 stay as they were.
    scaleConcentrationLimits(blocks, "Co", 1000);
    EXPECT_EQ(blocks[0].rows[0].run8, (std::vector<double>{10000, -99, 75})) << "10 mg/m3, data capture 75 %";
    EXPECT_EQ(blocks[0].rows[0].hourly, (std::vector<double>{-99, -99, -99, -99, 90}));
    EXPECT_EQ(blocks[0].rows[0].daily, (std::vector<double>{0, -99, -99, -99})) << "no limit stays none";
    EXPECT_EQ(blocks[1].rows[0].hourly, (std::vector<double>{40, -99, -99, 200, -99})) << "NO2 untouched";
    scaleConcentrationLimits(blocks, "NO2", 0.001);
    // Scaled values are rounded to single precision, so 40 × 0.001 equals the float nearest 0.04,
    // not the double.
    EXPECT_DOUBLE_EQ(blocks[1].rows[0].hourly[0], static_cast<float>(0.04)) << "kept as the list keeps it";
    EXPECT_DOUBLE_EQ(blocks[1].rows[0].hourly[3], static_cast<float>(0.2))
        << "the last percentile column, just before the data capture, is a concentration too";
    EXPECT_EQ(blocks[1].rows[0].hourly[4], -99);
}

TEST(ListWriters, UrbanDataAndScenariosReadBackAsWritten) {
    ProgramDir dir;
    Started s(dir);
    std::vector<CityTypeRow> cities = cityTypeRows(s.state);
    // A city type row holds a name, a radius and a building height. The name holds a comma, and
    // the row is put first.
    cities.insert(cities.begin(), {"Village, 2 000", 800.5f, 7.25f});
    ASSERT_EQ(cityTypeListProblem(cities), "");
    ASSERT_TRUE(writeAndReload(dir, s, "UrbEmi.lst", cityTypeListText(cities)));
    EXPECT_EQ(cityTypeRows(s.state), cities);

    const std::vector<UrbanFileRow> files = {{"NOx", "UrbNOx2.dat"}, {"PM10", "UrbPM10.dat"}};
    ASSERT_EQ(urbanFileListProblem(files, s.state), "");
    ASSERT_TRUE(writeAndReload(dir, s, "UrbEmiFiles.lst", urbanFileListText(files)));
    // The file names go by pollutant place, with NOx at 0 and PM10 at 5. A pollutant without a
    // file gets "".
    EXPECT_EQ(s.state.UrbEmiFileNames[0], "UrbNOx2.dat");
    EXPECT_EQ(s.state.UrbEmiFileNames[5], "UrbPM10.dat");
    EXPECT_EQ(s.state.UrbEmiFileNames[4], "");

    ScenarioList list = scenarioList(s.state);
    // A 2010 row after later years; the reader sorts the rows by year, as the expected copy below
    // does.
    list.rows.push_back({2010, ".\\Fleet2015.vlf", ".\\Fuels2015.flf"}); // out of order
    ASSERT_EQ(scenarioListProblem(list), "");
    ASSERT_TRUE(writeAndReload(dir, s, "Scenarios.lst", scenarioListText(list)));
    ScenarioList sorted = list;
    std::sort(sorted.rows.begin(), sorted.rows.end(), [](auto &a, auto &b) { return a.year < b.year; });
    EXPECT_EQ(scenarioList(s.state), sorted);

    // With no fleet database, the first and last years are taken from the scenario rows: 2010 and
    // 2030.
    list.fleetDatabase.clear(); // without a database the first line spans the scenario years
    ASSERT_TRUE(writeAndReload(dir, s, "Scenarios.lst", scenarioListText(list)));
    EXPECT_EQ(s.state.FleetDatabase, "");
    EXPECT_EQ(s.state.FleetFirstYear, 2010);
    EXPECT_EQ(s.state.FleetLastYear, 2030);
}

// ---- Layouts

TEST(ListWriters, PollutantValuesStartAtTheirColumnsAndAWideValueKeepsABlank) {
    const std::vector<PollutantRow> rows = {
        {"NOx", "N oxides", "microg", "ppb", true, 0.5229},
        {"X", "A long name wider than its column", "milig", "ppm", false, 2}};
    const std::vector<std::string> lines = linesOf(pollutantListText(rows));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "PollutName, PollutLongName, DefOutCUnit, StdInpCUnit,  Emission,  microg_To_ppb");
    // Each value after the name starts 15 columns after the one before: 15, 30, 45, 60, 75.
    EXPECT_EQ(columnOf(lines[1], "\"N oxides"), 15);
    EXPECT_EQ(columnOf(lines[1], "\"microg"), 30);
    EXPECT_EQ(columnOf(lines[1], "\"ppb"), 45);
    // The emission flag is written as #TRUE#.
    EXPECT_EQ(columnOf(lines[1], "#TRUE#"), 60);
    EXPECT_EQ(columnOf(lines[1], "0.5229"), 75);
    // Where a value runs past its column, the next one still follows after a comma and a blank.
    EXPECT_NE(lines[2].find("column\", \"milig\""), std::string::npos) << lines[2];
}

TEST(ListWriters, PercentileRecordsStartAtColumns1To35) {
    PercentileFamilies families;
    // The hourly rows are given out of order and the running family is left empty; the writer
    // sorts, so 98 comes first.
    families[0] = {{99.8, 18}, {98, 175}};
    families[2] = {{90.4, 35}};
    const std::vector<std::string> lines = linesOf(percentileListText(families));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Name,           Fraction, nMax,   Type");
    // The fraction is (100 - 98) / 100 = 0.02, nMax is the nth highest value, and the type is the
    // family's index.
    EXPECT_EQ(lines[1], "\"98_Perc\",        0.02,   175,    0");
    EXPECT_EQ(columnOf(lines[2], "0.002"), 19);
    EXPECT_EQ(columnOf(lines[2], "18,"), 27);
    // Daily names get the suffix "_PercDaily" and type 2; 90.4 gives a fraction of 0.096.
    EXPECT_EQ(lines[3], "\"90.4_PercDaily\", 0.096,  35,     2");
}

TEST(ListWriters, CityTypeNumbersLineUpUnderTheHeader) {
    // A name of exactly 15 characters still leaves the numbers at column 21, the same as a short
    // one.
    const std::vector<CityTypeRow> rows = {{"Exactly15 chars", 2000, 10}, {"Small", 500.5f, 7.5f}};
    const std::vector<std::string> lines = linesOf(cityTypeListText(rows));
    EXPECT_EQ(columnOf(lines[0], "Radius"), 21);
    EXPECT_EQ(columnOf(lines[0], "B_height"), 29);
    EXPECT_EQ(columnOf(lines[1], "2000"), 21);
    EXPECT_EQ(columnOf(lines[1], "10"), 29);
    EXPECT_EQ(columnOf(lines[2], "500.5"), 21);
    EXPECT_EQ(columnOf(lines[2], "7.5"), 29);
}

TEST(ListWriters, LimitValueHeaderNamesTheCurrentPercentilesAndTitlesAlignTheValues) {
    ProgramDir dir;
    Started s(dir);
    std::vector<LimitValueBlock> blocks = limitValueBlocks(s.state);
    blocks.resize(2);
    blocks[1].rows[0].title = "Short";
    const std::vector<std::string> lines = linesOf(limitValueListText(blocks, s.state));
    EXPECT_EQ(lines[6], "2");
    // The header is built from the current percentiles of each family: hourly 98 and 99.8, running
    // 93.2, daily 90.4 and 98.
    EXPECT_EQ(lines[7], std::string(25, ' ') + "av max 98 99.8 DC  max 93.2 DC  max 90.4 98 DC");
    EXPECT_EQ(lines[8], "*");
    EXPECT_EQ(lines[9], "\"NO2\",1");
    const int width = static_cast<int>(blocks[0].rows[0].title.size());
    // A quoted title of width characters ends at column width + 2, so its comma stands at width +
    // 3.
    EXPECT_EQ(columnOf(lines[10], ",40,"), width + 3)
        << lines[10]; // the comma after the title, values at w + 4
    // "\"Short\"," is 8 characters, so padding to width + 3 makes the values of the shorter title
    // start in the same column as the first block's.
    EXPECT_EQ(lines[13], "\"Short\"," + std::string(static_cast<std::size_t>(width + 3 - 8), ' ') +
                             "40,-99,-99,-99,-99,-99,-99,-99,-99,50,-99,-99");
}

TEST(ListWriters, LimitValuesMarkedMissingBelowMinus99AreWrittenAsMinus99) {
    ProgramDir dir;
    Started s(dir);
    std::vector<LimitValueBlock> blocks = limitValueBlocks(s.state);
    const LimitValueRow before = blocks[0].rows[0];
    // A list edited by hand may mark a value missing with any number at or below -99.
    LimitValueRow &row = blocks[0].rows[0];
    // Each of these is at or below -99, so each must be written as -99.
    row.hourly[1] = -999;
    row.run8[0] = -99.5;
    row.daily.back() = -1e30;
    ASSERT_EQ(limitValueListProblem(blocks, s.state), "");
    const std::string text = limitValueListText(blocks, s.state);
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_GT(lines.size(), 10u);
    const std::string values = "40,-99,-99,200,-99,-99,-99,-99,-99,-99,-99,-99";
    // Only the end of the line is compared, where the twelve values stand after the padded title.
    EXPECT_EQ(lines[10].substr(lines[10].size() - values.size()), values) << lines[10];
    EXPECT_EQ(text.find("-999"), std::string::npos);
    EXPECT_EQ(text.find("-99.5"), std::string::npos);
    ASSERT_TRUE(writeAndReload(dir, s, "LimValDef.lst", text));
    // Read back, the row equals the one before the edits, whose values there were already -99.
    EXPECT_EQ(limitValueBlocks(s.state)[0].rows[0], before);
}

// ---- Refusals

struct Refusal {
    const char *what;
    // check returns the problem text, and "" means the list is accepted.
    std::function<std::string()> check;
    const char *expected; // part of the refusal
};

class ListRefusals : public testing::TestWithParam<Refusal> {};

TEST_P(ListRefusals, AreReportedBeforeAnythingIsWritten) {
    const std::string problem = GetParam().check();
    // expected need only be part of the text.
    EXPECT_NE(problem.find(GetParam().expected), std::string::npos) << problem;
}

namespace {

std::vector<PollutantRow> basePollutants() {
    // Four pollutants including O3, which the list must hold: removing the last row is refused.
    return {{"NOx", "Nitrogen oxides", "microg", "microg", true, 0.52},
            {"NO", "Nitrogen monoxide", "microg", "microg", false, 0.8},
            {"NO2", "Nitrogen dioxide", "microg", "microg", true, 0.52},
            {"O3", "Ozone", "microg", "microg", false, 0.5}};
}
std::string pollutantsWith(const std::function<void(std::vector<PollutantRow> &)> &change) {
    auto rows = basePollutants();
    change(rows);
    return pollutantListProblem(rows);
}
std::string percentilesWith(const std::function<void(PercentileFamilies &)> &change) {
    PercentileFamilies f;
    f[0] = {{98, 175}};
    change(f);
    return percentileListProblem(f);
}
std::string scenariosWith(const std::function<void(ScenarioList &)> &change) {
    // The fields are the fleet database, its first and last year, and the scenario rows of year,
    // fleet file and fuel file.
    ScenarioList l{"", 0, 0, {{2020, ".\\a.vlf", ".\\a.flf"}}};
    change(l);
    return scenarioListProblem(l);
}

} // namespace

// testNameOf turns each description into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListRefusals,
    testing::Values(
        Refusal{"a pollutant without a name", [] { return pollutantsWith([](auto &r) { r[1].name = " "; }); },
                "has no name"},
        Refusal{"a duplicate pollutant in another case",
                [] { return pollutantsWith([](auto &r) {
                         // "no2" counts as the same pollutant as "NO2", so names are compared
                         // without regard to case.
                         r.push_back({"no2", "x", "ppb", "ppb", 1, 1});
                     }); },
                "twice"},
        Refusal{"a quote in a long name",
                [] { return pollutantsWith([](auto &r) { r[0].longName = "Nitrogen \"oxides\""; }); },
                "double quote"},
        Refusal{"more pollutants than the program keeps",
                [] {
                    return pollutantsWith([](auto &r) {
                        // Rows are added until there are kMaxPollutants + 1, that is 51.
                        while (r.size() <= static_cast<std::size_t>(kMaxPollutants)) {
                            r.push_back({"P" + std::to_string(r.size()), "x", "ppb", "ppb", 1, 1});
                        }
                    });
                },
                "The list holds 51 pollutants, more than the 50 the program keeps."},
        Refusal{
            "a name of 65 characters",
            [] {
                return pollutantsWith([](auto &r) {
                    r.push_back({std::string(65, 'P'), "x", "ppb", "ppb", 1, 1});
                });
            },
            "Row 5: The name \"PPPPPPPPPPPPPPPPPPPP...\" holds 65 characters, more than the 64 the program "
            "keeps of it."},
        Refusal{"a long name of 129 characters",
                [] { return pollutantsWith([](auto &r) { r[0].longName = std::string(129, 'L'); }); },
                "Row 1: The long name \"LLLLLLLLLLLLLLLLLLLL...\" holds 129 characters, more than the 128"},
        Refusal{"a list without O3", [] { return pollutantsWith([](auto &r) { r.pop_back(); }); },
                "O3 is missing"},
        Refusal{"a unit that is no keyword",
                [] { return pollutantsWith([](auto &r) { r[0].inputUnit = "ug"; }); }, "must be one of"},
        Refusal{"an n-th highest beyond a leap year",
                [] { return percentilesWith([](auto &f) { f[0][0].nthHighest = 9000; }); },
                "between 0 and 8784"},
        Refusal{"a percentile defined twice",
                [] { return percentilesWith([](auto &f) {
                         f[0].push_back({98.0, 175});
                     }); },
                "defined twice"},
        Refusal{
            "two percentiles of a family with one nth Highest value",
            [] { return percentilesWith([](auto &f) {
                     // 93.2 and 92.88 both give 26, which the refusal rejects within one family.
                     f[1] = {{93.2, 26}, {99, 4}, {92.88, 26}};
                 }); },
            "The running 8-hour percentiles 93.2 (nth Highest 26) and 92.88 (nth Highest 26) have the same "
            "nth Highest value: each percentile of a family needs an nth Highest value of its own."},
        Refusal{"more daily percentiles than a family keeps",
                [] {
                    return percentilesWith([](auto &f) {
                        for (int k = 1; k <= kMaxPercentileDefinitions + 1; ++k) {
                            // Each of the 101 rows has its own percentile and nth highest value,
                            // so only the count is at fault.
                            f[2].push_back({k * 0.5, k});
                        }
                    });
                },
                "The daily percentiles are 101, more than the 100 the program keeps of a family."},
        Refusal{"a percentile of 100",
                [] { return percentilesWith([](auto &f) {
                         f[2].push_back({100, 0});
                     }); },
                "between 0 and 100"},
        Refusal{"an empty percentile cell",
                [] {
                    return percentilesWith([](auto &f) {
                        // A NaN percentile with an nth highest value of -1 is how an empty cell is
                        // given.
                        f[1].push_back({std::numeric_limits<double>::quiet_NaN(), -1});
                    });
                },
                "empty cell"},
        Refusal{"a city type with a quote",
                [] {
                    return cityTypeListProblem({{"Town \"A\"", 1, 1}});
                },
                "double quote"},
        Refusal{"a city type with a negative radius",
                [] {
                    return cityTypeListProblem({{"Town", -1, 1}});
                },
                "0 or more"},
        Refusal{"no scenario rows", [] { return scenariosWith([](auto &l) { l.rows.clear(); }); },
                "at least one record"},
        Refusal{"a duplicate scenario year",
                [] { return scenariosWith([](auto &l) { l.rows.push_back(l.rows[0]); }); }, "Duplicate"},
        Refusal{"a placeholder file name",
                [] { return scenariosWith([](auto &l) { l.rows[0].fuelFile = kFuelListPlaceholder; }); },
                "no fuel list file"},
        Refusal{"an implausible year", [] { return scenariosWith([](auto &l) { l.rows[0].year = 20; }); },
                "outside"},
        Refusal{"a fleet database starting after it ends",
                [] {
                    return scenariosWith([](auto &l) {
                        l.fleetDatabase = "Fleet.mdb";
                        l.firstYear = 2030;
                        l.lastYear = 2020;
                    });
                },
                "must not be after"},
        Refusal{"a fleet database without years",
                [] { return scenariosWith([](auto &l) { l.fleetDatabase = "Fleet.mdb"; }); }, "must lie in"}),
    [](const testing::TestParamInfo<Refusal> &info) { return testNameOf(info.param.what); });

TEST(ListRefusals, LimitValuesNeedTitlesOnePollutantBlockEachAndNoMoreRowsThanKept) {
    ProgramDir dir;
    Started s(dir);
    std::vector<LimitValueBlock> blocks = limitValueBlocks(s.state);
    blocks[0].rows[0].title = "";
    EXPECT_NE(limitValueListProblem(blocks, s.state).find("Title text must be provided"), std::string::npos);
    blocks = limitValueBlocks(s.state);
    blocks.push_back(blocks[0]);
    EXPECT_NE(limitValueListProblem(blocks, s.state).find("twice"), std::string::npos);
    blocks = limitValueBlocks(s.state);
    // Exactly kMaxLimitValueRows rows are accepted, and one more is refused.
    blocks[1].rows.resize(kMaxLimitValueRows, blocks[1].rows[0]);
    EXPECT_EQ(limitValueListProblem(blocks, s.state), "");
    blocks[1].rows.push_back(blocks[1].rows[0]);
    EXPECT_EQ(limitValueListProblem(blocks, s.state),
              "The pollutant " + blocks[1].name +
                  " has 51 limit values, more than the 50 the program keeps of a pollutant.");
    blocks = limitValueBlocks(s.state);
    // Blocks are added under new names until there are 51.
    while (blocks.size() <= static_cast<std::size_t>(kMaxPollutants)) {
        blocks.push_back(blocks[0]);
        blocks.back().name = "P" + std::to_string(blocks.size());
    }
    EXPECT_EQ(limitValueListProblem(blocks, s.state),
              "The Limit Values List holds 51 pollutants, more than the 50 the program keeps.");
    // A value a single keeps is written; beyond it the list would hold "inf" or a limit of 0.
    blocks = limitValueBlocks(s.state);
    // The largest single-precision value is accepted; -1e39 is at or below -99 and so counts as
    // missing rather than overflowing.
    blocks[0].rows[0].hourly[0] = 3.4028235e38;
    blocks[0].rows[0].hourly[1] = -1e39; // missing: written as -99
    EXPECT_EQ(limitValueListProblem(blocks, s.state), "");
    // 1e39 overflows a float and 1e-50 would become 0, and each is refused in the same form.
    for (const double beyond : {1e39, 1e-50}) {
        blocks[0].rows[0].hourly[0] = beyond;
        EXPECT_EQ(limitValueListProblem(blocks, s.state),
                  blocks[0].name + ", limit value 1: the value " + formatNumber(beyond) +
                      " lies beyond the numbers the program keeps it in: single precision, from 1.4e-45 to "
                      "3.4028235e+38 either side of 0, or 0.");
    }
    blocks = limitValueBlocks(s.state);
    blocks[0].name = std::string(65, 'P');
    EXPECT_NE(limitValueListProblem(blocks, s.state).find("holds 65 characters, more than the 64"),
              std::string::npos);
    blocks = limitValueBlocks(s.state);
    // One daily value fewer than the daily definitions need is refused.
    blocks[1].rows[0].daily.pop_back();
    EXPECT_NE(limitValueListProblem(blocks, s.state).find("do not match"), std::string::npos);
    // An urban file must belong to a pollutant of the Pollutants List and be named without a
    // folder.
    EXPECT_NE(urbanFileListProblem({{"SO2", "a.dat"}}, s.state).find("not in the Pollutants List"),
              std::string::npos);
    EXPECT_NE(urbanFileListProblem({{"NOx", "/elsewhere/a.dat"}}, s.state).find("without a folder"),
              std::string::npos);
}

// ---- Percentile conversions

struct Conversion {
    double percentile;
    int type;
    int n;
};

class PercentileToNthHighest : public testing::TestWithParam<Conversion> {};
TEST_P(PercentileToNthHighest, RoundsHalvesToEven) {
    EXPECT_EQ(nthHighestOfPercentile(GetParam().percentile, GetParam().type), GetParam().n);
}
INSTANTIATE_TEST_SUITE_P(YearOf8760HoursOr365Days, PercentileToNthHighest,
                         testing::Values(Conversion{98, 0, 175}, Conversion{99.8, 0, 18},
                                         Conversion{99.9, 0, 9}, Conversion{98, 2, 7},
                                         Conversion{93.2, 1, 25}, Conversion{50, 0, 4380}));

class NthHighestToPercentile : public testing::TestWithParam<Conversion> {};
// The percentile is 100 minus n as a share of 8760 hours or 365 days. So 18 hourly gives 100 -
// 0.205 = 99.79, rounded to 99.8, and 36 daily gives 100 - 9.86 = 90.14, rounded to 90.1.
TEST_P(NthHighestToPercentile, RoundsToOneDecimal) {
    EXPECT_DOUBLE_EQ(percentileOfNthHighest(GetParam().n, GetParam().type), GetParam().percentile);
}
INSTANTIATE_TEST_SUITE_P(YearOf8760HoursOr365Days, NthHighestToPercentile,
                         testing::Values(Conversion{99.8, 0, 18}, Conversion{90.1, 2, 36},
                                         Conversion{98.1, 2, 7}, Conversion{98, 0, 175},
                                         Conversion{100, 0, 0}));

// ---- The project's choices across a reload

TEST(ReloadKeepingTheProject, PerPollutantChoicesFollowTheirPollutantsByName) {
    ProgramDir dir;
    Started s(dir);
    ProjectState &st = s.state;
    // The choices hold one entry per pollutant, NPol + 1 of them.
    const std::size_t n = static_cast<std::size_t>(st.NPol + 1);
    st.InputUnit.assign(n, "microg");
    st.OutputUnit.assign(n, "microg");
    st.PercSource.assign(n, 1);
    st.ShowPol.assign(n, true);
    // Place 4 is CO, whose choices must follow it to its new place.
    st.InputUnit[4] = "1.96"; // CO
    st.PercSource[4] = 3;
    st.ShowPol[4] = false;
    st.ScenarioYear = 2020;
    st.VehicleListFile = ".\\Fleet2020.vlf";

    std::vector<PollutantRow> rows = pollutantRows(st);
    // After the rotation CO is first and PM10 stands at place 1, where the erase removes it.
    std::rotate(rows.begin(), rows.begin() + 4, rows.end()); // CO first
    rows.erase(rows.begin() + 1);                            // PM10 goes
    rows.push_back({"SO2", "Sulphur dioxide", "ppb", "ppm", false, 0.38});
    ASSERT_TRUE(writeAndReload(dir, s, "Pollutants.lst", pollutantListText(rows)));
    ASSERT_EQ(st.PollutantNames[0], "CO");
    EXPECT_EQ(st.InputUnit[0], "1.96");
    EXPECT_EQ(st.PercSource[0], 3);
    EXPECT_FALSE(st.ShowPol[0]);
    const std::size_t so2 = st.PollutantNames.size() - 1;
    EXPECT_EQ(st.PollutantNames[so2], "SO2");
    // A new pollutant takes its units from its row: the input unit from StdInpCUnit and the output
    // unit from DefOutCUnit, with PercSource 0.
    EXPECT_EQ(st.InputUnit[so2], "ppm");
    EXPECT_EQ(st.OutputUnit[so2], "ppb");
    EXPECT_EQ(st.PercSource[so2], 0);
    EXPECT_EQ(st.InputUnit.size(), st.PollutantNames.size());
    // Choices that do not depend on the Pollutants List keep their values across the reload.
    EXPECT_EQ(st.ScenarioYear, 2020);
    EXPECT_EQ(st.VehicleListFile, ".\\Fleet2020.vlf");
    // After the Pollutants List has changed, EmissionReady reads false.
    EXPECT_FALSE(st.EmissionReady);
}
