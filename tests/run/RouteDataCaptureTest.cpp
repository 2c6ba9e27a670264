// Data capture of a route: the share of the hours (days) its segments ask
// for that the run computed. The segments of a person follow one another and
// a person's next segment takes the hour of a change within the hour again;
// the segments of different persons overlap in time. So the span from the
// first hour of the run to its last is no measure of them.
//
// And what a route chains of its hours, the running 8-hour means and the
// days, is each person's own, whatever the order of the route file's lines.

#include "run/RunFixture.h"
#include "run/results/ResultsTable.h"

#include "calc/Format.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

using namespace vesk;
using namespace vesk::test;

namespace {

// Meteorology and background from hour 1 of 6 March 2023 on, `count` hours;
// the background changes from hour to hour.
std::string hours(int count) {
    std::string out;
    for (int h = 0; h < count; ++h) {
        out += "2023,3," + std::to_string(6 + h / 24) + "," + std::to_string(h % 24 + 1) + ",3,200,10,0," +
               std::to_string(30 + h * 7 % 23) + "," + std::to_string(20 + h * 5 % 17) + ",40\r\n";
    }
    return out;
}

// A segment of a person in March 2023 ("d hh:mm", or a text of its own when
// it holds no day) in a street with the city street traffic.
std::string segment(const std::string &id, const std::string &person, const std::string &no,
                    const std::string &in, const std::string &out,
                    const std::string &dailyTraffic = "20000") {
    auto when = [](const std::string &t) { return t.size() > 5 ? "2023-03-0" + t : t; };
    return "\"" + id + "\",\"" + person + "\"," + no + ",1,0,1,5,2000,\"" + when(in) + "\",\"" + when(out) +
           "\",3600,\".\\CityStreet.trf\"," + dailyTraffic + ",40,20,18,100,100,0,1,2,0\r\n";
}

// Person A walks 01:00-03:30 (hours 2 to 4) and 03:30-05:00 (hours 4 and 5)
// of 6 March; person B, read after A, 02:00-04:00 (hours 3 and 4): seven
// hours asked for, over a span from hour 2 to hour 4 of the last one read. A
// segment that ends on the hour does not take the hour that begins then.
std::string route() {
    return segment("A1", "A", "1", "6 01:00", "6 03:30") + segment("A2", "A", "2", "6 03:30", "6 05:00") +
           segment("B1", "B", "1", "6 02:00", "6 04:00");
}

// Stops the run when it has calculated `hours` hours.
struct StopAfterHours : RunObserver {
    RunControl &control;
    int hours, done = 0;
    StopAfterHours(RunControl &c, int n) : control(c), hours(n) {}
    void hourDone(int, int, int) override {
        if (++done == hours) {
            control.requestStop();
        }
    }
};

class RouteDataCapture : public RunFixture {
protected:
    // The text of a data capture of NO2 modelled on the page of the larger
    // side: of the hourly section (the first "Data capture" column) or of the
    // daily one (the last).
    std::string shownCapture(bool daily = false) {
        state.NumberFormat = "0.00";
        const results::ResultsPage page = results::buildResultsPage(state, results::runStatSource(state), 0);
        int modelled = -1, capture = -1;
        for (int r = 0; r < page.rowCount(); ++r) {
            if (page.cell(r, 0).text.find("Nitrogen dioxide") != std::string::npos) {
                for (int s = r + 1; s < page.rowCount() && modelled < 0; ++s) {
                    if (page.cell(s, 0).text.find("Street Modelled") != std::string::npos) {
                        modelled = s;
                    }
                }
            }
        }
        for (int col = 0; col < page.columnCount(); ++col) {
            if (page.cell(1, col).text == "Data capture" && (daily || capture < 0)) {
                capture = col;
            }
        }
        return modelled >= 0 && capture >= 0 ? page.cell(modelled, capture).text : "(not shown)";
    }
    float capture(const char *statistic, const char *word) {
        return state.StatVarList.item(statistic).Value(0, word, state.PollutantList, state.OutputUnitFactor,
                                                       state.CalcPeriod);
    }
    RunReport runRoute(int hoursOfData, const std::string &routeText = route(),
                       RunObserver *observer = nullptr,
                       const std::string &outputColumns = "segmentid,hour,cNO2_mod_1") {
        writeWork("Hours.txt", hours(hoursOfData));
        writeWork("Route.txt", routeText);

        loadProject("Route.vkp", projectText({inputFile("Hours.txt", kMarchHourVariables),
                                              outputFile("Out.txt", outputColumns, "0,*"),
                                              {"Route.txt", "route", {}}}));
        state.BatchMode = false; // a run of the window: its results window shows the data capture
        // A route project starts without daily values; the options can ask for them again.
        state.CalcDaily = true;
        state.MinNobsDay = 1;  // a day of a route has few hours
        state.MinDailyMax = 1; // and few 8-hour means
        return run(observer);
    }
};

} // namespace

TEST_F(RouteDataCapture, IsTheShareOfTheHoursItsSegmentsAskFor) {
    ASSERT_EQ(runRoute(24).outcome, RunOutcome::Completed) << said();
    ASSERT_EQ(state.StatVarList.item("nHoursNO2_mod").Value(1), 7.0f)
        << "A1 gives three hours, A2 and B1 two each";
    EXPECT_EQ(state.CalcPeriod.hours, 7) << "the hours the segments ask for, not the span of 3 hours";
    EXPECT_EQ(state.CalcPeriod.days, 2) << "every segment lies in 6 March: a day of A's and one of B's";
    EXPECT_NEAR(capture("nHoursNO2_mod", "nHours"), 100.0f, 1e-3f);
    EXPECT_EQ(shownCapture(), "100.00");
    EXPECT_EQ(shownCapture(true), "100.00");
}

TEST_F(RouteDataCapture, GoesWithThePeriodCoveredFromTheEarliestToTheLatestHourCalculated) {
    // B1, read last, ends with hour 4; A2 went on to hour 5.
    ASSERT_EQ(runRoute(24).outcome, RunOutcome::Completed) << said();
    EXPECT_EQ(state.FirstCalcDate, "2023-03-06 01:00");
    EXPECT_EQ(state.LastCalcDate, "2023-03-06 04:00") << "the latest hour, not the last one calculated";
}

TEST_F(RouteDataCapture, CountsTheHoursOfSegmentsBeyondTheDataAsMissing) {
    // The data end with hour 3: A1 gets two of its three hours, A2 none of its two and B1 one of its two.
    ASSERT_EQ(runRoute(3).outcome, RunOutcome::Completed) << said();
    ASSERT_EQ(state.StatVarList.item("nHoursNO2_mod").Value(1), 3.0f);
    EXPECT_EQ(state.CalcPeriod.hours, 7);
    EXPECT_EQ(shownCapture(), Format(100.0f * 3.0f / 7.0f, "0.00"));
}

TEST_F(RouteDataCapture, CountsTheDaysAsTheDailyStatisticsBeginThem) {
    // A1 from 22:30 of 6 March to 01:30 of 7 March (hours 23 and 24, then 1
    // and 2): two days. A2 goes on in the day A1 ended, 01:30-02:30 (hours 2
    // and 3): no new day. B1, 23:00-23:30 of 6 March (hour 24): a day of B's,
    // a third day. Seven hours, three days, all of them with data.
    const std::string days = segment("A1", "A", "1", "6 22:30", "7 01:30") +
                             segment("A2", "A", "2", "7 01:30", "7 02:30") +
                             segment("B1", "B", "1", "6 23:00", "6 23:30");
    ASSERT_EQ(runRoute(48, days).outcome, RunOutcome::Completed) << said();
    ASSERT_EQ(state.DailyAverageList.size(), 3u);
    ASSERT_EQ(state.StatVarList.item("nDaysDNO2_mod").Value(1), 3.0f);
    EXPECT_EQ(state.CalcPeriod.hours, 7);
    EXPECT_EQ(state.CalcPeriod.days, 3) << "not 4 (the days of each segment) nor 2 (the dates)";
    EXPECT_NEAR(capture("nDaysDNO2_mod", "nDaysD"), 100.0f, 1e-3f);
    EXPECT_EQ(shownCapture(), "100.00");
    EXPECT_EQ(shownCapture(true), "100.00");
}

TEST_F(RouteDataCapture, OfAStoppedRunCountsTheSegmentsUpToTheHourItStoppedAfter) {
    // Stopped after the first hour of B1 (hour 3): A1 and A2 whole, one hour
    // of B1; what B1 had still to go is not missing data.
    StopAfterHours stop(control, 6);
    ASSERT_EQ(runRoute(24, route(), &stop).outcome, RunOutcome::Stopped) << said();
    ASSERT_EQ(state.StatVarList.item("nHoursNO2_mod").Value(1), 6.0f);
    EXPECT_EQ(state.CalcPeriod.hours, 6);
    EXPECT_EQ(state.CalcPeriod.days, 2);
    EXPECT_EQ(shownCapture(), "100.00");
}

TEST_F(RouteDataCapture, ASegmentWithoutADayStopsTheRunNamingItsTime) {
    // A time alone dated the segment to 30 December 1899: it was passed over without a word, and
    // its hours lowered the data capture as if the data had missed them.
    const std::string undated =
        segment("A1", "A", "1", "6 01:00", "6 03:30") + segment("B1", "B", "1", "02:00", "04:00");
    const RunReport report = runRoute(24, undated);
    EXPECT_EQ(report.outcome, RunOutcome::Failed);
    EXPECT_NE(said().find("\"02:00\" is a time without a date"), std::string::npos) << said();
}

namespace {

// Anna's office 08:00-15:30 (hours 9 to 16) and her walk home 15:30-16:20
// (hours 16 and 17), Ben's school 07:00-15:00 (hours 8 to 15) of 6 March, in
// streets of different traffic: Anna's lines first, Ben's first, or in turns.
const std::array<const char *, 3> kOrders = {"Anna first", "Ben first", "in turns"};
std::string twoPersons(std::size_t order) {
    const std::string office = segment("Office", "Anna", "1", "6 08:00", "6 15:30");
    const std::string walk = segment("Walk", "Anna", "2", "6 15:30", "6 16:20", "35000");
    const std::string school = segment("School", "Ben", "1", "6 07:00", "6 15:00", "35000");
    return order == 0 ? office + walk + school : order == 1 ? school + office + walk : office + school + walk;
}

// Values are written with 7 significant digits: means of them differ from the run's by as much.
constexpr float kWritten = 1e-4f;

} // namespace

using RouteEightHourMeans = RouteDataCapture;

TEST_F(RouteEightHourMeans, AreEachPersonsOwnWhateverTheOrderOfTheRouteFilesLines) {
    std::array<std::vector<std::string>, kOrders.size()> rows;
    std::array<std::vector<float>, kOrders.size()> statistics;
    for (std::size_t order = 0; order < kOrders.size(); ++order) {
        SCOPED_TRACE(kOrders[order]);
        ASSERT_EQ(runRoute(24, twoPersons(order), nullptr, "personid,hour,timeinseg,cNO2_mod_1,av8NO2_mod_1")
                      .outcome,
                  RunOutcome::Completed)
            << said();
        const std::vector<std::string> persons = column("Out.txt", "personid");
        const std::vector<std::string> hours = column("Out.txt", "hour");
        const std::vector<std::string> seconds = column("Out.txt", "timeinseg");
        const std::vector<std::string> values = column("Out.txt", "cNO2_mod_1");
        const std::vector<std::string> means = column("Out.txt", "av8NO2_mod_1");
        ASSERT_EQ(persons.size(), 18u);
        // Each person's hours in the order of time: hour, seconds, time-weighted sum of its rows.
        struct Hour {
            int hour;
            float seconds, weighted;
        };
        std::map<std::string, std::vector<Hour>> own;
        // The 8-hour means of each person's hours (valid with 6 of them) as each row leaves them.
        std::map<std::pair<std::string, int>, float> meanOfHour;
        for (std::size_t i = 0; i < persons.size(); ++i) {
            std::vector<Hour> &h = own[persons[i]];
            const int hour = std::stoi(hours[i]);
            const float s = std::stof(seconds[i]), value = std::stof(values[i]);
            if (h.empty() || h.back().hour != hour) {
                h.push_back({hour, 0.0f, 0.0f});
            }
            h.back().seconds += s;
            h.back().weighted += s * value;
            float sum = 0.0f;
            int count = 0;
            for (const Hour &past : h) {
                if (past.hour > hour - 8) {
                    sum += past.weighted / past.seconds;
                    ++count;
                }
            }
            const float expected = count >= 6 ? sum / static_cast<float>(count) : -99.0f;
            EXPECT_NEAR(std::stof(means[i]), expected, kWritten) << "row " << i + 1 << ", " << persons[i];
            meanOfHour[{persons[i], hour}] = expected;
            rows[order].push_back(persons[i] + " " + hours[i] + " " + values[i] + " " + means[i]);
        }
        ASSERT_EQ(own["Anna"].size(), 9u) << "her office and her walk share hour 16";
        float highest = -99.0f;
        for (const auto &[personHour, mean] : meanOfHour) {
            highest = std::max(highest, mean);
        }
        ASSERT_GT(highest, 0.0f);
        const float maxRun8 = state.StatVarList.item("MaxRun8NO2_mod").Value(1);
        EXPECT_NEAR(maxRun8, highest, kWritten);
        EXPECT_EQ(state.StatVarList.item("nDaysNO2_mod").Value(1), 2.0f)
            << "a day of Anna's and one of Ben's";
        statistics[order] = {maxRun8, state.StatVarList.item("nDaysNO2_mod").Value(1),
                             state.StatVarList.item("AvNO2_mod").Value(1),
                             state.StatVarList.item("MaxDailyNO2_mod").Value(1),
                             state.StatVarList.item("nDaysDNO2_mod").Value(1)};
    }
    for (std::size_t order = 0; order < kOrders.size(); ++order) {
        std::sort(rows[order].begin(), rows[order].end());
        EXPECT_EQ(rows[order], rows[0]) << kOrders[order];
        EXPECT_EQ(statistics[order], statistics[0]) << kOrders[order];
    }
}
