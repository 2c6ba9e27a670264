/*
 * Checks the StatisticsEngine's hourly, 8-hour, daily, track and demand handling. Every test
 * follows the same order of calls. It starts with startSeries and a setup. It then calls changeDay
 * whenever the date changes, and beginHour before each hour's addHour calls, one per pollutant and
 * side. endSeries closes the last day. Only after that are run8Average, run8List, days(),
 * hourCount and publish read. The helpers feed one side with only the modelled value formed.
 * Measured and background values of -99 count as never formed. Tracks keep their own 8-hour
 * windows and days, while hourly sums take the hours of every track.
 */
#include "calc/StatEngine.h"

#include "core/TextIO.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vesk {
namespace {

// One pollutant, NO2, with the hourly, 8-hour and daily sources given. A daily source of 0 leaves
// the day values at -99, as one of the daily tests checks.
StatisticsSetup onePollutant(int percSource, int run8Source, int dailySource) {
    StatisticsSetup s;
    s.PollutantNames = {"NO2"};
    s.PercSource = {percSource};
    s.Run8Source = {run8Source};
    s.DailySource = {dailySource};
    // A single hour is enough for a day average, so short feeds still produce day values.
    s.MinNobsDay = 1;
    return s;
}

StatHourValues all(float mod, float obs, float back) {
    // All four flags, the three availabilities and receptorInUse, are set, so only a value of -99
    // can keep a series out.
    StatHourValues h{mod, obs, back, true, true, true, true};
    return h;
}

// Feeds side 1 as the run does: a day change whenever the date changes.
void feed(StatisticsEngine &e, int day, float modelled, long hoursElapsed = 1) {
    // The static value outlives each engine. A fresh engine has no accepted hours, which forces
    // its first changeDay whatever day was fed last.
    static int current = 0;
    if (e.acceptedHours() == 0 || day != current) {
        e.changeDay({2015, 1, day, 1, 1});
        current = day;
    }
    e.beginHour(hoursElapsed);
    // Measured and background are -99, so only the modelled series gets hours.
    e.addHour(0, 1, all(modelled, -99, -99));
}

TEST(StatEngineHours, ASecondAddForAPollutantAndSideInOneHourIsRefused) {
    StatisticsEngine e;
    e.startSeries(onePollutant(1, 0, 0));
    e.changeDay({2015, 1, 1, 4, 1});
    // The first add is refused because beginHour has not yet been called. After that call, one add
    // per pollutant and side is accepted.
    EXPECT_FALSE(e.addHour(0, 1, all(5, 5, 5))); // before any hour
    e.beginHour(1);
    EXPECT_TRUE(e.addHour(0, 1, all(5, 5, 5)));
    EXPECT_FALSE(e.addHour(0, 1, all(5, 5, 5)));
    EXPECT_FALSE(e.addHour(1, 1, all(5, 5, 5))); // no such pollutant
    EXPECT_FALSE(e.addHour(0, 3, all(5, 5, 5))); // no such side
    // Only the single accepted add was counted.
    EXPECT_EQ(e.hourCount(0, 1, Series::Modelled), 1);
}

TEST(StatEngineRun8, TheDayMaximumTakesTheValidAveragesOfTheDay) {
    for (int minDailyMax : {17, 18}) {
        StatisticsEngine e;
        StatisticsSetup s = onePollutant(0, 1, 0);
        s.MinNobs8 = 8;
        s.MinDailyMax = minDailyMax;
        e.startSeries(s);
        for (int h = 1; h <= 24; ++h) {
            // Hours 1 to 24 of one day take the values 1 to 24.
            feed(e, 1, static_cast<float>(h));
        }
        EXPECT_FLOAT_EQ(e.run8Average(0, 1, Series::Modelled), 20.5f); // (17 + ... + 24) / 8
        e.endSeries();
        // 17 valid 8-hour averages (hours 8 to 24), the largest 20.5: a day
        // at exactly the minimum counts, one below it does not
        const TopList &maxima = e.run8List(0, 1, Series::Modelled);
        // A day's maximum enters the list only if at least MinDailyMax of its 8-hour averages are
        // valid. The day has 17, so a minimum of 17 counts and 18 does not.
        EXPECT_EQ(maxima.count(), minDailyMax == 17 ? 1 : 0) << "MinDailyMax " << minDailyMax;
        EXPECT_FLOAT_EQ(maxima.slot(1), minDailyMax == 17 ? 20.5f : -99.0f);
    }
}

TEST(StatEngineRun8, ValuesNeverFormedStayOutOfWindowsAndDaySums) {
    StatisticsEngine e;
    StatisticsSetup s = onePollutant(3, 3, 3);
    s.MinNobs8 = 1;
    e.startSeries(s);
    EXPECT_FLOAT_EQ(e.run8Average(0, 2, Series::Measured), -99.0f); // never updated
    // Side 2 is not in use, so its modelled -99 is never formed, but its measured 8 and background
    // 2 still count.
    StatHourValues side2 = all(-99, 8, 2); // side 2 not modelled: its value was never formed
    side2.receptorInUse = false;
    e.changeDay({2015, 1, 1, 4, 1});
    for (float obs : {4.0f, 6.0f}) {
        e.beginHour(1);
        e.addHour(0, 1, all(10, obs, 2));
        e.addHour(0, 2, side2);
    }
    e.endSeries();
    // On side 1, the measured values 4 and 6 average to 5.
    EXPECT_FLOAT_EQ(e.run8Average(0, 1, Series::Measured), 5.0f);
    EXPECT_FLOAT_EQ(e.run8Average(0, 2, Series::Modelled), -99.0f);
    EXPECT_FLOAT_EQ(e.run8Average(0, 2, Series::Measured), 8.0f);
    ASSERT_EQ(e.days().size(), 1u);
    EXPECT_FLOAT_EQ(e.days()[0].value(0, 2, Series::Modelled), -99.0f);
    EXPECT_FLOAT_EQ(e.days()[0].value(0, 2, Series::Background), 2.0f);
}

TEST(StatEngineDaily, HourTwentyFourStaysInItsDateAndThreeDatesGiveThreeItems) {
    StatisticsEngine e;
    e.startSeries(onePollutant(0, 0, 1));
    e.setStreet("Main Street", 10.5f, 20.25f);
    for (int day = 1; day <= 3; ++day) {
        for (int h = 1; h <= 24; ++h) {
            // Hour 24 carries 25 and still belongs to its own date. Day 1 therefore averages (23 x
            // 1 + 25) / 24 = 2.
            feed(e, day, h == 24 ? 25.0f : static_cast<float>(day));
        }
        // A day is closed only when the next one begins, or at endSeries, so it appears one call
        // late.
        EXPECT_EQ(e.days().size(), static_cast<std::size_t>(day - 1)); // closed when the next day begins
    }
    e.endSeries();
    e.endSeries(); // a second end makes no further item
    ASSERT_EQ(e.days().size(), 3u);
    EXPECT_EQ(e.days()[0].key, "2015-01-01");
    EXPECT_EQ(e.days()[2].key, "2015-01-03");
    EXPECT_FLOAT_EQ(e.days()[0].value(0, 1, Series::Modelled), 2.0f);          // (23 x 1 + 25) / 24
    EXPECT_FLOAT_EQ(e.days()[2].value(0, 1, Series::Modelled), 94.0f / 24.0f); // (23 x 3 + 25) / 24
    EXPECT_EQ(e.days()[1].streetName, "Main Street");
    // A name as long as a reader takes (1 MiB) is not copied into every day of a year.
    EXPECT_EQ(&e.days()[0].streetName.str(), &e.days()[2].streetName.str())
        << "the days share their street's name";
}

TEST(StatEngineDaily, ADateSeenAgainMakesAnItemOfItsOwnInsteadOfFailing) {
    StatisticsEngine e;
    e.startSeries(onePollutant(0, 0, 1));
    // A date that comes again gets an item of its own, keyed with " (2)".
    for (int day : {1, 2, 1, 2}) { // data going back in time
        feed(e, day, static_cast<float>(day));
    }
    e.endSeries();
    ASSERT_EQ(e.days().size(), 4u);
    EXPECT_EQ(e.days()[2].key, "2015-01-01 (2)");
    EXPECT_EQ(e.days()[3].key, "2015-01-02 (2)");
}

TEST(StatEngineDaily, NoItemIsMadeWithoutAcceptedHoursNorForPollutantsWithoutDailySource) {
    StatisticsEngine e;
    e.startSeries(onePollutant(0, 0, 1));
    e.changeDay({2015, 1, 1, 4, 1});
    // Changing days without any accepted hour makes no day item.
    e.changeDay({2015, 1, 2, 5, 1});
    e.endSeries();
    EXPECT_TRUE(e.days().empty());

    e.startSeries(onePollutant(0, 0, 0));
    feed(e, 1, 12.0f);
    e.endSeries();
    ASSERT_EQ(e.days().size(), 1u);
    // With a daily source of 0 the day still gets an item, but its value stays -99.
    EXPECT_FLOAT_EQ(e.days()[0].value(0, 1, Series::Modelled), -99.0f);
}

TEST(StatEngineDaily, WithoutDailyCalculationNoItemsAreMadeButEightHourDaysStillClose) {
    StatisticsEngine e;
    StatisticsSetup s = onePollutant(1, 1, 1);
    s.CalcDaily = false;
    s.MinNobs8 = 1;
    // With a MinDailyMax of 0, the one-hour days still enter the 8-hour list.
    s.MinDailyMax = 0;
    e.startSeries(s);
    feed(e, 1, 5.0f);
    feed(e, 2, 7.0f);
    e.endSeries();
    EXPECT_TRUE(e.days().empty());
    // Day 1 holds the window of 5. On day 2 the window (5 + 7) / 2 = 6 runs across midnight, and
    // the list is sorted largest first.
    EXPECT_EQ(e.run8List(0, 1, Series::Modelled).slots(2), (std::vector<float>{6, 5})); // 6 spans midnight
}

// ---- Tracks: the persons of a route.

// An hour of a track: its hour of 1 January 2015 and its value.
struct TrackHour {
    std::string track;
    int hour;
    float value;
};

// Feeds the hours as the run feeds a route, each track's hours running on
// from its own last one; gives every hour's 8-hour average (by track and
// hour) and every published statistic.
std::map<std::string, float> fedByTracks(const std::vector<TrackHour> &hours) {
    StatisticsSetup s = onePollutant(1, 1, 1);
    s.MinNobs8 = 1;
    s.MinDailyMax = 1;
    StatisticsEngine e;
    e.startSeries(s);
    std::map<std::string, int> lastHour;
    std::map<std::string, float> out;
    for (const TrackHour &h : hours) {
        e.setTrack(h.track);
        const auto last = lastHour.find(h.track);
        if (last == lastHour.end()) {
            // Only a track's first hour gets a changeDay; all of these hours fall on one date.
            e.changeDay({2015, 1, 1, 4, 1});
        }
        // The huge first gap starts each track with an empty window. After that, the gap is the
        // distance to the track's own last hour, not to the last hour fed.
        e.beginHour(last == lastHour.end() ? 1000000 : h.hour - last->second);
        lastHour[h.track] = h.hour;
        e.addHour(0, 1, all(h.value, -99, -99));
        out[h.track + " hour " + std::to_string(h.hour)] = e.run8Average(0, 1, Series::Modelled);
    }
    e.endSeries();
    e.publish([&](const std::string &key, int side, float value) {
        // Only the modelled statistics of side 1 are kept for the comparison.
        if (side == 1 && key.ends_with("_mod")) {
            out[key] = value;
        }
    });
    out["days"] = static_cast<float>(e.days().size());
    return out;
}

TEST(StatEngineTracks, EachTracksEightHourAveragesAndDaysAreItsOwnInWhateverOrderTheTracksCome) {
    const std::vector<TrackHour> a = {{"A", 1, 10}, {"A", 2, 20}, {"A", 3, 30}, {"A", 4, 40}};
    const std::vector<TrackHour> b = {{"B", 3, 100}, {"B", 4, 200}, {"B", 5, 300}, {"B", 6, 400}};
    // The same hours arrive in three orders: A then B, B then A, and alternating.
    std::vector<TrackHour> aThenB = a, bThenA = b, inTurns = {a[0], a[1], b[0], b[1], a[2], a[3], b[2], b[3]};
    aThenB.insert(aThenB.end(), b.begin(), b.end());
    bThenA.insert(bThenA.end(), a.begin(), a.end());
    const std::map<std::string, float> fed = fedByTracks(aThenB);
    EXPECT_FLOAT_EQ(fed.at("B hour 3"), 100.0f) << "not made of A's hours and the clock running back";
    // A's window over hours 1 to 4 gives (10 + 20 + 30 + 40) / 4 = 25. B's hour 3 comes after A's
    // hour 4 without pulling in A's values.
    EXPECT_FLOAT_EQ(fed.at("A hour 4"), 25.0f);
    EXPECT_FLOAT_EQ(fed.at("B hour 6"), 250.0f);
    EXPECT_FLOAT_EQ(fed.at("MaxRun8NO2_mod"), 250.0f);
    EXPECT_FLOAT_EQ(fed.at("nDaysNO2_mod"), 2.0f) << "a day of A's and one of B's";
    EXPECT_FLOAT_EQ(fed.at("MaxDailyNO2_mod"), 250.0f);
    EXPECT_FLOAT_EQ(fed.at("nDaysDNO2_mod"), 2.0f);
    EXPECT_FLOAT_EQ(fed.at("days"), 2.0f);
    // The mean takes all eight hours: (100 + 1000) / 8 = 137.5.
    EXPECT_FLOAT_EQ(fed.at("AvNO2_mod"), 137.5f) << "the hours of all tracks";
    EXPECT_EQ(fedByTracks(bThenA), fed);
    EXPECT_EQ(fedByTracks(inTurns), fed);
}

TEST(StatEngineTracks, TwoRecordsOfOneHourMakeOneHourOfTheEightHourAveragesWeightedByTheirSeconds) {
    StatisticsSetup s = onePollutant(1, 1, 0);
    s.MinNobs8 = 1;
    s.MinDailyMax = 1;
    StatisticsEngine e;
    e.startSeries(s);
    e.changeDay({2015, 1, 1, 4, 1});
    e.beginHour(1, 1200);
    e.addHour(0, 1, all(90, -99, -99));
    EXPECT_FLOAT_EQ(e.run8Average(0, 1, Series::Modelled), 90.0f);
    // An elapsed time of 0 continues the same hour. The two records are weighted by their seconds:
    // (90 x 1200 + 30 x 2400) / 3600 = 50.
    e.beginHour(0, 2400); // the rest of the hour in the next segment
    e.addHour(0, 1, all(30, -99, -99));
    EXPECT_FLOAT_EQ(e.run8Average(0, 1, Series::Modelled), 50.0f); // (90 x 1200 + 30 x 2400) / 3600
    e.beginHour(1, 3600);
    e.addHour(0, 1, all(10, -99, -99));
    // The merged hour enters the window as one value of 50.
    EXPECT_FLOAT_EQ(e.run8Average(0, 1, Series::Modelled), 30.0f); // (50 + 10) / 2
    e.endSeries();
    EXPECT_FLOAT_EQ(e.run8List(0, 1, Series::Modelled).slot(1), 50.0f) << "the hour with both its records";
    // The hour count still counts every record, giving 3.
    EXPECT_EQ(e.hourCount(0, 1, Series::Modelled), 3) << "every record is an hour of the route";
}

// ---- Demand: a run asks for some statistics, the engine computes those alone.

StatisticsSetup twoPollutantsWithFamilies() {
    // Each family gives a published name, a rank and a fraction. The hourly family, for example,
    // publishes both "99.8_Perc" and "19thHighest" keys, as the expected list below shows.
    StatisticsSetup s;
    s.PollutantNames = {"NOx", "PM10"};
    s.PercSource = {3, 3};
    s.Run8Source = {3, 3};
    s.DailySource = {3, 3};
    s.MinNobs8 = 1;
    s.MinDailyMax = 0;
    s.MinNobsDay = 1;
    // Two pollutants use source 3 in every family, so all three series are published.
    s.hourly = {{"99.8_Perc"}, {19}, {0.002f}};
    s.run8 = {{"99_Perc8"}, {4}, {0.01f}};
    s.daily = {{"90.4_PercD"}, {36}, {0.096f}};
    return s;
}

struct DemandCase {
    const char *key; // as published (any letter case)
    int pollutant;
    StatPart part;
    Series series;
};

class StatEngineDemand : public ::testing::TestWithParam<DemandCase> {};

TEST_P(StatEngineDemand, AKeyAsksForThePartOfThePollutantAndSeriesItIsMadeOf) {
    const DemandCase &c = GetParam();
    const StatisticsDemand d = StatisticsEngine::demandFor(
        twoPollutantsWithFamilies(), [&](const std::string &key) { return toLower(key) == toLower(c.key); });
    EXPECT_FALSE(d.all());
    for (int p = 0; p < 2; ++p) {
        for (StatPart part : {StatPart::Sums, StatPart::Ranks, StatPart::Run8, StatPart::Daily}) {
            for (Series s : kAllSeries) {
                const bool asked = p == c.pollutant && s == c.series &&
                                   (part == c.part || (c.part == StatPart::Ranks && part == StatPart::Sums));
                EXPECT_EQ(d.wants(p, part, s), asked)
                    << c.key << ": pollutant " << p << ", part " << static_cast<int>(part) << ", series "
                    << static_cast<int>(s);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StatEngineDemand,
    ::testing::Values(DemandCase{"AvNOx_mod", 0, StatPart::Sums, Series::Modelled},
                      DemandCase{"nHoursPM10_obs", 1, StatPart::Sums, Series::Measured},
                      DemandCase{"19thHighestNOx_b", 0, StatPart::Ranks, Series::Background},
                      DemandCase{"99.8_PercPM10_mod", 1, StatPart::Ranks, Series::Modelled},
                      DemandCase{"maxhourlynox_obs", 0, StatPart::Ranks, Series::Measured},
                      DemandCase{"MaxRun8PM10_b", 1, StatPart::Run8, Series::Background},
                      DemandCase{"4thHighestRun8NOx_mod", 0, StatPart::Run8, Series::Modelled},
                      DemandCase{"nDaysNOx_obs", 0, StatPart::Run8, Series::Measured},
                      DemandCase{"99_Perc8PM10_obs", 1, StatPart::Run8, Series::Measured},
                      DemandCase{"MaxDailyNOx_mod", 0, StatPart::Daily, Series::Modelled},
                      DemandCase{"36thHighestDailyPM10_b", 1, StatPart::Daily, Series::Background},
                      DemandCase{"nDaysDNOx_b", 0, StatPart::Daily, Series::Background},
                      DemandCase{"90.4_PercDPM10_mod", 1, StatPart::Daily, Series::Modelled}));

TEST(StatEngineDemand, AKeyNoStatisticHasAsksForNothing) {
    const StatisticsDemand d =
        StatisticsEngine::demandFor(twoPollutantsWithFamilies(), [](const std::string &key) {
            // Neither a pollutant outside the setup nor a key that is not a statistic asks for
            // anything.
            return key == "AvCO_mod" || key == "Street";
        });
    for (int p = 0; p < 2; ++p) {
        EXPECT_FALSE(d.wantsAny(p));
    }
}

// The statistics of one engine fed three days, by key and side.
std::map<std::string, float> fedAndPublished(const StatisticsSetup &setup) {
    StatisticsEngine e;
    e.startSeries(setup);
    for (int h = 0; h < 72; ++h) {
        if (h % 24 == 0) {
            e.changeDay({2015, 1, 1 + h / 24, 4, 1});
        }
        // Hour 30 comes after a gap of two hours. Every fifth hour has no measured value.
        e.beginHour(h == 30 ? 3 : 1); // a gap of two hours
        for (int p = 0; p < 2; ++p) {
            for (int side = 1; side <= 2; ++side) {
                StatHourValues v = all(static_cast<float>((h * 7 + p * 3 + side) % 23),
                                       h % 5 == 0 ? -99.0f : 10.0f + h % 4, static_cast<float>(5 + h % 6));
                e.addHour(p, side, v);
            }
        }
    }
    e.endSeries();
    std::map<std::string, float> out;
    e.publish([&](const std::string &key, int side, float value) {
        out[key + "/" + std::to_string(side)] = value;
    });
    return out;
}

TEST(StatEngineDemand, TheStatisticsAskedForAreThoseOfAnEngineComputingEverythingAndNoOthersAreHandedOver) {
    const StatisticsSetup everything = twoPollutantsWithFamilies();
    const std::map<std::string, float> all = fedAndPublished(everything);
    StatisticsSetup some = everything;
    // Only three parts are asked for: PM10 hourly ranks (modelled), NOx 8-hour (measured) and NOx
    // daily (background).
    some.demand = StatisticsDemand::none();
    some.demand.ask(1, StatPart::Ranks, Series::Modelled);
    some.demand.ask(0, StatPart::Run8, Series::Measured);
    some.demand.ask(0, StatPart::Daily, Series::Background);
    const std::map<std::string, float> asked = fedAndPublished(some);
    const std::vector<std::string> expected = {
        "99.8_PercPM10_mod", "19thHighestPM10_mod", "MaxHourlyPM10_mod",     "AvPM10_mod",
        "nHoursPM10_mod",    "99_Perc8NOx_obs",     "4thHighestRun8NOx_obs", "MaxRun8NOx_obs",
        "nDaysNOx_obs",      "90.4_PercDNOx_b",     "36thHighestDailyNOx_b", "MaxDailyNOx_b",
        "nDaysDNOx_b"};
    // Each asked key is published on both sides and no other key is handed over. Ranks bring Av
    // and nHours with them, and the 8-hour and daily parts bring their own day counts.
    EXPECT_EQ(asked.size(), 2 * expected.size());
    for (const std::string &key : expected) {
        for (const char *side : {"/1", "/2"}) {
            ASSERT_EQ(asked.count(key + side), 1u) << key << side;
            EXPECT_EQ(asked.at(key + side), all.at(key + side)) << key << side;
        }
    }
    // Proves the compared values are not just -99 on both sides.
    EXPECT_GT(asked.at("MaxRun8NOx_obs/1"), 0) << "the values are real ones";
}

} // namespace
} // namespace vesk
