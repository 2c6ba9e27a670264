/*
 * Tests how a ReferenceTables is turned into the statistics-variable catalogue, the series and
 * both-sides name lists, and how two column labels are turned into one canonical name. The helpers
 * fill the pollutant and percentile vectors from index 0 and set NPol and NumPercHourly to the
 * last index, which is how the tested functions read them. The name lists the tests inspect start
 * at index 1, so index 0 is never checked. Each test builds its own tables, so no state is shared
 * between tests.
 */
#include "core/StatVarNames.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Replaces the pollutant lists with the given pairs. NPol becomes the last index, so one pollutant
// gives NPol 0.
void setPollutants(ReferenceTables &t, std::vector<std::pair<std::string, std::string>> pollutants) {
    t.PollutantNames.clear();
    t.PollutantLongNames.clear();
    for (auto &[name, longName] : pollutants) {
        t.PollutantNames.push_back(name);
        t.PollutantLongNames.push_back(longName);
    }
    t.NPol = static_cast<int>(pollutants.size()) - 1;
}

// Registers one hourly percentile in two places: the hourly tables used to build the catalogue,
// and the definition list that NormalizeVarName matches against (type 0). Its nth-highest name is
// n followed by "thHighest", so 176 gives "176thHighest".
void addHourly(ReferenceTables &t, const std::string &name, int n) {
    t.PercNamesHourly.push_back(name);
    t.NthHighestNamesHourly.push_back(std::to_string(n) + "thHighest");
    t.PercNthHourly.push_back(n);
    t.NumPercHourly = static_cast<int>(t.PercNamesHourly.size()) - 1;
    t.PercDefNames.push_back(name);
    t.PercDefNthNames.push_back(std::to_string(n) + "thHighest");
    t.PercDefTypes.push_back(0);
}

// A definition as the names of a statistics file see it (type 1 running
// 8-hour, 2 daily), without its family's tables.
void addDefinition(ReferenceTables &t, const std::string &name, int n, int type) {
    t.PercDefNames.push_back(name);
    t.PercDefNthNames.push_back(std::to_string(n) + "thHighest");
    t.PercDefTypes.push_back(type);
}

} // namespace

// One pollutant gives 9 × 1 × 7 = 63 names after the unused slot 0. The list holds a third of
// them, 21. Entries 1 to 21 carry no side, 22 onward carry _1, and the last entry carries _2.
TEST(BuildStatVarCatalogue, OnePollutantWithoutPercentilesGivesSixtyThreeEntries) {
    ReferenceTables t;
    setPollutants(t, {{"NO2", "Nitrogen dioxide"}});
    ASSERT_TRUE(BuildStatVarCatalogue(t, 2, nullptr));
    ASSERT_EQ(t.StatVarNames.size(), 64u);
    EXPECT_EQ(t.StatVarList.count(), 21);
    EXPECT_EQ(t.StatVarNames[1], "MaxHourlyNO2_mod");
    EXPECT_EQ(t.StatVarDescriptions[1],
              "Maximum hourly concentration, Nitrogen dioxide, modelled, max both sides");
    EXPECT_EQ(t.StatVarTypes[1], "float");
    EXPECT_EQ(t.StatVarNames[7], "nDaysDNO2_mod");
    EXPECT_EQ(t.StatVarTypes[7], "integer");
    EXPECT_EQ(t.StatVarNames[22], "MaxHourlyNO2_mod_1");
    EXPECT_EQ(t.StatVarNames[63], "nDaysDNO2_b_2");
    EXPECT_EQ(t.StatVarDescriptions[63],
              "Number of daily averages processed, Nitrogen dioxide, background, side 2");
    EXPECT_EQ(t.StatVarList.at(0).Name, "MaxHourlyNO2_mod");
    // The stored name differs from this key only in letter case, so a found entry shows that
    // lookups ignore case.
    EXPECT_NE(t.StatVarList.find("avno2_OBS"), nullptr);
}

// Each percentile adds two names, its own and its nth-highest one. So two pollutants and two
// percentiles give 9 × 2 × (7 + 2 × 2) = 198 names and 66 list entries.
TEST(BuildStatVarCatalogue, CountsFollowPollutantsAndPercentilesAndRebuildingResetsValues) {
    ReferenceTables t;
    setPollutants(t, {{"NOx", "Nitrogen oxides"}, {"NO2", "Nitrogen dioxide"}});
    addHourly(t, "98_Perc", 176);
    addHourly(t, "99.8_Perc", 19);
    ASSERT_TRUE(BuildStatVarCatalogue(t, 2, nullptr));
    const std::size_t expected = 9 * 2 * (7 + 2 * 2);
    EXPECT_EQ(t.StatVarNames.size() - 1, expected);
    EXPECT_EQ(static_cast<std::size_t>(t.StatVarList.count()), expected / 3);
    EXPECT_EQ(t.StatVarNames[5], "98_PercNOx_mod");
    EXPECT_EQ(t.StatVarNames[6], "176thHighestNOx_mod");
    EXPECT_EQ(t.StatVarDescriptions[6], "176thHighest, Nitrogen oxides, modelled, max both sides");

    // A value set before a rebuild must come back as -99 afterwards, and the name count must not
    // grow, so a rebuild starts over rather than appending.
    t.StatVarList.item("AvNO2_mod").setValue(1, 12.0f);
    ASSERT_TRUE(BuildStatVarCatalogue(t, 2, nullptr));
    EXPECT_EQ(t.StatVarNames.size() - 1, expected);
    EXPECT_EQ(t.StatVarList.item("AvNO2_mod").Value(1), -99.0f);
}

// "NO2" and "no2" count as the same pollutant. Two percentiles that share n = 19 also make the
// build fail, because their nth-highest names would clash.
TEST(BuildStatVarCatalogue, FailsOnPollutantsThatShareANameOrDefinitionsThatShareAnN) {
    ReferenceTables t;
    setPollutants(t, {{"NO2", "a"}, {"no2", "b"}});
    std::string error;
    EXPECT_FALSE(BuildStatVarCatalogue(t, 2, &error));
    EXPECT_NE(error.find("occurs twice"), std::string::npos);

    ReferenceTables u;
    setPollutants(u, {{"NO2", "a"}});
    addHourly(u, "98_Perc", 19);
    addHourly(u, "99.8_Perc", 19);
    EXPECT_FALSE(BuildStatVarCatalogue(u, 2, nullptr));
}

// i holds the index of the last filled entry and is advanced past what the call appends. Two
// pollutants give 17 entries: the name with each pollutant appears three times (plain, _1, _2),
// plus 11 entries without a pollutant (_b, _obs, _mod, _1, _2 and the six side forms). That takes
// i from 1 to 18.
TEST(AddSeriesVarNames, PlainNameWithFlagGetsThreeTimesPollutantsPlusElevenVariants) {
    ReferenceTables t;
    setPollutants(t, {{"NOx", "Nitrogen oxides"}, {"NO2", "Nitrogen dioxide"}});
    int i = 1;
    t.SeriesVarNames = {"", "Av"};
    t.SeriesVarDescriptions = {"", "Average"};
    t.SeriesVarTypes = {"", "float"};
    AddSeriesVarNames(t, i, "Av", "Average", true);
    EXPECT_EQ(i, 1 + 3 * 2 + 11);
    ASSERT_EQ(t.SeriesVarNames.size(), static_cast<std::size_t>(i) + 1);
    // Order per side: the bare side suffix, then the name with each pollutant, with the
    // _b/_obs/_mod forms of both sides last.
    const std::vector<std::string> expected = {
        "AvNOx",   "AvNO2",   "Av_b",   "Av_obs",   "Av_mod",   "Av_1",   "AvNOx_1",  "AvNO2_1", "Av_2",
        "AvNOx_2", "AvNO2_2", "Av_b_1", "Av_obs_1", "Av_mod_1", "Av_b_2", "Av_obs_2", "Av_mod_2"};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(t.SeriesVarNames[k + 2], expected[k]) << k;
        EXPECT_EQ(t.SeriesVarTypes[k + 2], "float") << k;
    }
    EXPECT_EQ(t.SeriesVarDescriptions[2], "Average of Nitrogen oxides");
    EXPECT_EQ(t.SeriesVarDescriptions[7], "Average, side 1");
    EXPECT_EQ(t.SeriesVarDescriptions[8], "Average of Nitrogen oxides, side 1");
    EXPECT_EQ(t.SeriesVarDescriptions[18], "Average, modelled, side 2");
}

// Without the flag no pollutant forms are added, so only the 11 others are appended and i goes
// from 1 to 12.
TEST(AddSeriesVarNames, PlainNameWithoutFlagGetsElevenAndSeriesWordsOnlyTheirSides) {
    ReferenceTables t;
    setPollutants(t, {{"NOx", "Nitrogen oxides"}});
    t.SeriesVarNames = {"", "NOx"};
    t.SeriesVarDescriptions = {"", "Nitrogen oxides concentration"};
    t.SeriesVarTypes = {"", "float"};
    int i = 1;
    AddSeriesVarNames(t, i, "NOx", "Nitrogen oxides concentration", false);
    EXPECT_EQ(i, 12);
    // The new base entry is pushed at index 13, so j starts there. With the flag set, "mODELLED"
    // still gets only its _1 and _2 entries, which takes j to 15.
    int j = i + 1;
    t.SeriesVarNames.push_back("mODELLED");
    t.SeriesVarDescriptions.push_back("Modelled");
    t.SeriesVarTypes.push_back("float");
    AddSeriesVarNames(t, j, "mODELLED", "Modelled", true);
    EXPECT_EQ(j, 15);
    EXPECT_EQ(t.SeriesVarNames[14], "mODELLED_1");
    EXPECT_EQ(t.SeriesVarNames[15], "mODELLED_2");
}

// k starts at 0 and the names land from index 1. The order is side 1, then side 2, then the three
// max-both-sides entries. A second call continues from k, giving 18.
TEST(AddBothSidesVarNames, AppendsNineEntriesWithTheMaxBothSidesOnesLast) {
    ReferenceTables t;
    int k = 0;
    AddBothSidesVarNames(t, k, "NO2", "Nitrogen dioxide concentration");
    EXPECT_EQ(k, 9);
    const std::vector<std::string> expected = {"NO2_b_1",   "NO2_obs_1", "NO2_mod_1", "NO2_b_2", "NO2_obs_2",
                                               "NO2_mod_2", "NO2_b",     "NO2_obs",   "NO2_mod"};
    for (std::size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(t.BothSidesVarNames[n + 1], expected[n]);
    }
    EXPECT_EQ(t.BothSidesVarDescriptions[1], "Nitrogen dioxide concentration, background, side 1");
    EXPECT_EQ(t.BothSidesVarDescriptions[9], "Nitrogen dioxide concentration, modelled, max both sides");
    AddBothSidesVarNames(t, k, "DayCase", "case");
    EXPECT_EQ(k, 18);
}

// One normalisation case: the two labels in any order, and the name expected back, where an empty
// string means the labels name no variable.
struct LabelCase {
    const char *label1;
    const char *label2;
    const char *expected;
};

class NormalizeVarNameRules : public ::testing::TestWithParam<LabelCase> {
protected:
    // Builds fresh tables for each case: three pollutants whose names share prefixes (NOx, NO,
    // NO2), hourly, daily and running-8-hour definitions, and two definitions that both use n =
    // 19.
    static ReferenceTables tables() {
        ReferenceTables t;
        setPollutants(t,
                      {{"NOx", "Nitrogen oxides"}, {"NO", "Nitrogen monoxide"}, {"NO2", "Nitrogen dioxide"}});
        // The daily 98th percentile and 19th highest come first: the longer
        // name wins over the hourly one whatever the order.
        addDefinition(t, "98_PercDaily", 19, 2);
        addDefinition(t, "90.4_PercDaily", 36, 2);
        addHourly(t, "98_Perc", 176);
        addHourly(t, "99.8_Perc", 19);
        addDefinition(t, "93.2_PercRun8", 26, 1);
        return t;
    }
};

// Expected names show the rules at work: percentile and nth-highest prefixes come back in lower
// case, Average becomes "av", and a side suffix on either label moves to the end. Labels such as
// DayOfWeek come back unchanged, and pollutant case follows the table ("no2" gives "NO2").
TEST_P(NormalizeVarNameRules, GivesTheCanonicalName) {
    const ReferenceTables t = tables();
    EXPECT_EQ(NormalizeVarName(t, GetParam().label1, GetParam().label2), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, NormalizeVarNameRules,
    ::testing::Values(
        LabelCase{"98_Perc", "NO2_obs_2", "98_percNO2_obs_2"},
        LabelCase{"NO2_obs_2", "98_Perc", "98_percNO2_obs_2"},
        LabelCase{"19thHighest", "NO2_mod_1", "19thhighestNO2_mod_1"},
        LabelCase{"MaxHourly", "NOx_mod", "MaxHourlyNOx_mod"}, LabelCase{"Average", "NO_b", "avNO_b"},
        LabelCase{"DayOfWeek", "NO2_mod_1", "DayOfWeek"},
        LabelCase{"x_COORDINATE", "anything", "x_COORDINATE"},
        LabelCase{"NO2_mod_1", "DayOfWeek", "NO2_mod_1"}, LabelCase{"maxdaily average", "NO2", "MaxDailyNO2"},
        LabelCase{"nDaysD", "NO2_mod", "nDaysDNO2_mod"}, LabelCase{"nDays", "NO2 modelled", "nDaysNO2_mod"},
        LabelCase{"nDays", "nDaysD", "nDaysD"}, LabelCase{"Measured", "no2", "NO2_obs"},
        LabelCase{"street", "value", ""},
        LabelCase{"26thHighestRun8_1", "NO2_mod", "26thhighestrun8NO2_mod_1"},
        LabelCase{"NO2_b", "36thHighestDaily_2", "36thhighestdailyNO2_b_2"},
        LabelCase{"19thHighestDaily", "NO2_mod", "19thhighestdailyNO2_mod"},
        LabelCase{"98_PercDaily_1", "NO2_obs", "98_percdailyNO2_obs_1"},
        // Names of definitions the list does not hold are no other one's.
        LabelCase{"19thHighestRun8_1", "NO2_mod", "NO2_mod_1"},
        LabelCase{"36thHighest_1", "NO2_mod", "NO2_mod_1"},
        LabelCase{"119thHighest_1", "NO2_mod", "NO2_mod_1"},
        LabelCase{"0.98_Perc_1", "NO2_mod", "NO2_mod_1"}));
