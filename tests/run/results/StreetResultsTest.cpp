// The results of the streets of a multi-street run: registered by the run in
// street order, saved and read again.

#include "run/results/StreetResults.h"

#include "calc/Format.h"
#include "core/KeptSizes.h"
#include "core/Settings.h"
#include "core/TextIO.h"
#include "project/Batch.h"
#include "project/InitProgram.h"
#include "run/BatchRun.h"
#include "run/RunFixture.h"
#include "run/State.h"
#include "run/results/ResultsFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>

using namespace vesk;
using namespace vesk::results;
namespace fs = std::filesystem;

namespace {

// The multi-street sample run on a copy of the data tree, as the window runs it
// (the command line's loading, then a run that is not a batch run).
class MultiStreetSample : public ::testing::Test {
public:
    // prepare changes the copy of the data tree before the program starts.
    explicit MultiStreetSample(bool batch = false, int threads = 0,
                               const std::function<void(const fs::path &)> &prepare = nullptr) {
        // Stays empty when threads is 0 or less, so no StreetThreads object is made; once made, it
        // lives until the constructor returns, which spans the runBatch call below.
        std::optional<test::StreetThreads> threadCount;
        if (threads > 0) {
            threadCount.emplace(threads);
        }
        // The tree is copied before prepare runs so that prepare can change or remove copied
        // files, and both happen before runBatch, whose start-up reads the lists from this copy.
        test::copyDataTree(dir.path());
        if (prepare) {
            prepare(dir.path());
        }
        // The start-up passes the copy's path with a trailing slash and a callback that does
        // nothing; it captures dir and settings by reference, which holds because runBatch calls
        // it before the constructor returns.
        auto startUp = [&](ProjectState &s, Interaction &interaction) {
            return InitProgram(s, dir.path().string() + "/", interaction, settings, [](CoreState &) {});
        };
        // line.batch is set whatever the fixture's batch flag is; that flag reaches the run only
        // through state.BatchMode, which the second lambda sets after loading, just before
        // calculateProject.
        CommandLine line;
        line.projectFile = (dir.path() / "Working" / "DemoStreets.vkm").string();
        line.batch = true;
        // The run lambda ignores the ProjectState it is handed and works on the fixture's state,
        // so the tests read the run's results from state; status keeps runBatch's result for
        // comparison with kExitSucceeded.
        status = runBatch(state, ui, line, startUp,
                          [this, batch](ProjectState &, Interaction &i, std::string *error) {
                              state.BatchMode = batch;
                              return calculateProject(state, i, error);
                          });
    }
    // The cells of the statistics file by street and column.
    std::string statCell(const std::string &street, const std::string &column) const {
        // The file is read again on every call, so each lookup sees what the run last wrote; its
        // first line gives the column names.
        const std::vector<std::string> lines =
            splitLines(test::readFile(dir.path() / "Working" / "StreetsStat2023.txt"));
        auto cells = [](const std::string &line) {
            std::vector<std::string> out;
            std::size_t start = 0;
            // Each pass cuts the text from start up to the next ';', or to the end once none is
            // left, and trims it, so a trailing separator gives an empty last cell: "a; b;" yields
            // "a", "b" and "".
            for (std::size_t at = line.find(';');; at = line.find(';', start)) {
                out.push_back(
                    trim(line.substr(start, at == std::string::npos ? std::string::npos : at - start)));
                if (at == std::string::npos) {
                    return out;
                }
                start = at + 1;
            }
        };
        const std::vector<std::string> head = cells(lines.at(0));
        // column must be one of the header names; otherwise c equals head.size() and row.at(c)
        // throws std::out_of_range.
        const auto c = static_cast<std::size_t>(std::find(head.begin(), head.end(), column) - head.begin());
        // The header line is searched too, so a street named like the first column name would
        // match it; a street found nowhere gives "(none)".
        for (const std::string &line : lines) {
            const std::vector<std::string> row = cells(line);
            if (row.at(0) == street) {
                return row.at(c);
            }
        }
        return "(none)";
    }
    // Returns the index of the first summary column with this caption, or -1, so callers can
    // ASSERT_GE on it before indexing summaries.
    int column(const StreetResultsStore &store, const std::string &caption) const {
        const auto &cols = store.columns();
        const auto at = std::find_if(cols.begin(), cols.end(),
                                     [&](const SummaryColumn &c) { return c.caption == caption; });
        return at == cols.end() ? -1 : static_cast<int>(at - cols.begin());
    }

    test::TempDir dir;
    State state;
    test::ScriptedInteraction ui;
    MemorySettings settings;
    // Stays -1 until runBatch's result is stored in the constructor.
    int status = -1;
};

} // namespace

TEST_F(MultiStreetSample, everyStreetIsRegisteredInStreetOrderWithTheNumbersOfTheStatisticsFile) {
    ASSERT_EQ(status, kExitSucceeded);
    ASSERT_NE(state.StreetResults, nullptr);
    const StreetResultsStore &store = *state.StreetResults;
    // Four streets are registered, the one not calculated included.
    ASSERT_EQ(store.streets().size(), 4u);
    std::vector<std::string> names;
    for (const StreetEntry &e : store.streets()) {
        names.push_back(e.name);
    }
    // The four names, in the order the run registered them.
    EXPECT_EQ(names, (std::vector<std::string>{"Harbour Road", "Market Street", "Old Lane", "Ring Avenue"}));
    // Old Lane, third in order, is not calculated; its entry is still kept, with a summary of
    // missing values, as the loop below checks.
    EXPECT_FALSE(store.streets()[2].active);
    // The first street's daily traffic and first calculated hour are carried from the run into its
    // entry.
    EXPECT_EQ(store.streets()[0].dailyTraffic, 21982);
    EXPECT_EQ(store.streets()[0].firstCalcDate, "2023-01-01 00:00");
    EXPECT_EQ(store.title(), "Demo streets");
    // The store's calculation time must equal the run's state.CalcTime.
    EXPECT_EQ(store.calcTime(), state.CalcTime);

    const int average = column(store, "NO2 Average");
    const int hourly = column(store, "NO2 19th highest");
    ASSERT_GE(average, 0);
    ASSERT_GE(hourly, 0);
    // The sample's lists give the NO2 annual average a limit of 40 and the 19th highest hour a
    // limit of 200, which the columns carry.
    EXPECT_FLOAT_EQ(store.columns()[static_cast<std::size_t>(average)].limit, 40.0f);
    EXPECT_FLOAT_EQ(store.columns()[static_cast<std::size_t>(hourly)].limit, 200.0f);
    // A street not calculated shows -99 in the average column; a calculated one shows the larger
    // of its two sides' annual averages, compared as text rounded to one decimal.
    for (const StreetEntry &e : store.streets()) {
        if (!e.active) {
            EXPECT_EQ(e.summary[static_cast<std::size_t>(average)], -99.0f) << e.name;
            continue;
        }
        // The side whose parsed value is the maximum supplies the expected text: with 18.5 and
        // 18.7 the maximum 18.7 differs from side 1, so side 2's text is used; on a tie side 1's
        // text is taken.
        const std::string larger =
            std::max(std::stod(statCell(e.name, "AvNO2_mod_1")),
                     std::stod(statCell(e.name, "AvNO2_mod_2"))) == std::stod(statCell(e.name, "AvNO2_mod_1"))
                ? statCell(e.name, "AvNO2_mod_1")
                : statCell(e.name, "AvNO2_mod_2");
        // Format with "0.0" must give the same one-decimal text as the statistics file, so the
        // summary equals that side's value to the file's precision.
        EXPECT_EQ(Format(e.summary[static_cast<std::size_t>(average)], "0.0"), larger) << e.name;
    }
}

// Street indices are zero-based in street order, so 1 is Market Street; its statistics are rebuilt
// from the store and must match both sides of the statistics file.
TEST_F(MultiStreetSample, oneStreetsFullStatisticsAreReadBackFromTheStore) {
    ASSERT_EQ(status, kExitSucceeded);
    KeyedList<StatVar> stats;
    std::string error;
    ASSERT_TRUE(state.StreetResults->streetStatistics(1, &stats, &error)) << error;
    const StatVar &av = stats.item("AvNO2_mod");
    EXPECT_EQ(Format(av.Value(1), "0.0"), statCell("Market Street", "AvNO2_mod_1"));
    EXPECT_EQ(Format(av.Value(2), "0.0"), statCell("Market Street", "AvNO2_mod_2"));
    EXPECT_EQ(Format(stats.item("19thHighestNO2_mod").Value(2), "0.0"),
              statCell("Market Street", "19thHighestNO2_mod_2"));
}

// The run's store lives in a temporary file; saveAs writes it to the new path and deletes the
// temporary one, after which isTemporary reports false.
TEST_F(MultiStreetSample, aSavedStoreOpensAgainWithTheSameStreetsAndTheTemporaryFileIsGone) {
    ASSERT_EQ(status, kExitSucceeded);
    StreetResultsStore &store = *state.StreetResults;
    const std::string temporary = store.path();
    ASSERT_TRUE(store.isTemporary());
    // The temporary file must exist before saving, so its absence afterwards shows that saveAs
    // removed it.
    ASSERT_TRUE(fs::exists(temporary));
    const std::string saved = (dir.path() / "streets.msr").string();
    std::string error;
    ASSERT_TRUE(store.saveAs(saved, &error)) << error;
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_FALSE(store.isTemporary());

    // Opening the saved file with the same state must give the same streets, summaries and
    // calculation time; summaries are compared exactly, so the file must keep every float's bits.
    const auto reopened = StreetResultsStore::open(saved, state, &error);
    ASSERT_NE(reopened, nullptr) << error;
    ASSERT_EQ(reopened->streets().size(), store.streets().size());
    for (std::size_t i = 0; i < store.streets().size(); ++i) {
        EXPECT_EQ(reopened->streets()[i].name, store.streets()[i].name);
        EXPECT_EQ(reopened->streets()[i].summary, store.streets()[i].summary);
    }
    EXPECT_EQ(reopened->calcTime(), store.calcTime());
    KeyedList<StatVar> stats;
    // The fourth street's full statistics, read from the reopened file and from the original
    // store, must agree on side 1's NOx hourly maximum.
    ASSERT_TRUE(reopened->streetStatistics(3, &stats, &error)) << error;
    KeyedList<StatVar> original;
    ASSERT_TRUE(store.streetStatistics(3, &original, &error));
    EXPECT_EQ(stats.item("MaxHourlyNOx_mod").Value(1), original.item("MaxHourlyNOx_mod").Value(1));
}

// 2023 is a common year, so each calculated street covers 8760 hours and 365 days; the period of a
// street not calculated is left unchecked.
TEST_F(MultiStreetSample, everyStreetKeepsThePeriodRunAndTheOutputUnitsOfTheRun) {
    ASSERT_EQ(status, kExitSucceeded);
    const StreetResultsStore &store = *state.StreetResults;
    for (const StreetEntry &e : store.streets()) {
        if (e.active) {
            EXPECT_EQ(e.period.hours, 8760) << e.name;
            EXPECT_EQ(e.period.days, 365) << e.name;
        }
    }
    // The size check keeps the lookup of index 4 within the vector.
    ASSERT_GE(store.outputUnits().size(), 5u);
    EXPECT_EQ(store.outputUnits()[4], "milig") << "CO as the sample writes it";
}

// A first-layout file is made from the run's own file: the layout number set to 1, the pollutants'
// units and the streets' period fields dropped, so the reader has to derive each period from the
// street's first and last hour.
TEST_F(MultiStreetSample, aFileOfTheFirstLayoutIsReadWithThePeriodOfItsFirstAndLastHour) {
    ASSERT_EQ(status, kExitSucceeded);
    const StreetResultsStore &store = *state.StreetResults;
    // The same streets as the first layout wrote them: no units, no period.
    std::string old;
    // streets turns true at the "Streets" line; until then only the first four lines are kept, and
    // because ++header is evaluated only while streets is false, the count stops there.
    bool streets = false;
    int header = 0;
    for (const std::string &line : splitLines(test::readFile(store.path()))) {
        std::vector<std::string> f = test::rawFields(line);
        if (!streets && ++header > 4 && f[0] != "\"Streets\"") {
            continue; // the lines of what the run showed its results by came later
        }
        // The signature line's second field is the layout number, which the hand-built layout 2
        // file further down sets to 2.
        if (f[0] == "\"WinVESK multi-street results\"") {
            f[1] = "1";
        } else if (f[0] == "\"Pollutants\"") {
            std::vector<std::string> pairs(f.begin(), f.begin() + 2);
            // i + 2 < f.size() stops at the last complete triple, so a trailing incomplete one is
            // dropped.
            for (std::size_t i = 2; i + 2 < f.size(); i += 3) {
                pairs.push_back(f[i]);
                pairs.push_back(f[i + 1]);
            }
            f = pairs;
        } else if (f[0] == "\"Streets\"") {
            streets = true;
        } else if (streets && f[0] != "\"End\"" && f.size() > 14) {
            f.erase(f.begin() + 12, f.begin() + 14);
        }
        // Empty lines are dropped, and every kept line ends in CR LF.
        old += line.empty() ? "" : test::joinedFields(f) + "\r\n";
    }
    std::string error;
    // dir.write returns the path of the file it wrote, which open then reads with the run's state.
    const auto read = StreetResultsStore::open(dir.write("first.msr", old).string(), state, &error);
    ASSERT_NE(read, nullptr) << error;
    ASSERT_EQ(read->streets().size(), store.streets().size());
    for (std::size_t i = 0; i < store.streets().size(); ++i) {
        // Summaries and derived periods must equal those of the full file for each street, the one
        // not calculated included.
        EXPECT_EQ(read->streets()[i].summary, store.streets()[i].summary) << i;
        EXPECT_EQ(read->streets()[i].period.hours, store.streets()[i].period.hours) << i;
        EXPECT_EQ(read->streets()[i].period.days, store.streets()[i].period.days) << i;
    }
    KeyedList<StatVar> stats, original;
    ASSERT_TRUE(read->streetStatistics(3, &stats, &error)) << error;
    ASSERT_TRUE(store.streetStatistics(3, &original, &error));
    EXPECT_EQ(stats.item("AvNO2_mod").Value(2), original.item("AvNO2_mod").Value(2));
}

// Destroying the store removes its temporary file, so resetting StreetResults leaves no file of
// the run behind.
TEST_F(MultiStreetSample, theStoreOfARunIsRemovedWithTheStore) {
    ASSERT_EQ(status, kExitSucceeded);
    const std::string temporary = state.StreetResults->path();
    state.StreetResults.reset();
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(MultiStreetSample, aFileThatEndsBeforeItsEndLineOrIsNoStoreIsRefusedWithTheReason) {
    ASSERT_EQ(status, kExitSucceeded);
    // rfind finds the last "End", which starts the end line; erasing from there leaves a file
    // whose streets are complete but which stops before its end line.
    std::string text = test::readFile(state.StreetResults->path());
    text.erase(text.rfind("\"End\""));
    std::string error;
    EXPECT_EQ(StreetResultsStore::open(dir.write("cut.msr", text).string(), state, &error), nullptr);
    EXPECT_NE(error.find("did not finish"), std::string::npos) << error;
    // A file whose only line does not start like a store is refused with a different message;
    // error is the same string, reused for the second open.
    EXPECT_EQ(StreetResultsStore::open(dir.write("other.msr", "\"Street: x\"\r\n").string(), state, &error),
              nullptr);
    EXPECT_NE(error.find("not a multi-street result file"), std::string::npos) << error;
}

// The store's text without its end line (which holds the time of calculation).
std::string storedStreets(const StreetResultsStore &store) {
    std::string text = test::readFile(store.path());
    return text.substr(0, text.rfind("\"End\""));
}

// Each Run performs a full sample run in its own copy of the data tree, with threads 1 and 3;
// their kept files, end line aside, must match byte for byte, so the thread count changes neither
// the order nor the values of the streets.
TEST(StreetResultsOfARun, areTheSameForAnyNumberOfThreads) {
    // ::testing::Test declares TestBody pure virtual, so this empty override is needed to make the
    // fixture as a plain object outside TEST_F.
    struct Run : MultiStreetSample {
        explicit Run(int threads) : MultiStreetSample(false, threads) {}
        void TestBody() override {}
    };
    const Run serial(1);
    const Run parallel(3);
    // Both runs must have kept a store before their texts are compared.
    ASSERT_NE(serial.state.StreetResults, nullptr);
    ASSERT_NE(parallel.state.StreetResults, nullptr);
    EXPECT_EQ(storedStreets(*parallel.state.StreetResults), storedStreets(*serial.state.StreetResults));
    EXPECT_EQ(parallel.state.StreetResults->streets().size(), 4u);
}

class MultiStreetBatch : public MultiStreetSample {
protected:
    // Passing true makes the second lambda set state.BatchMode before calculateProject, and a
    // batch run keeps no store.
    MultiStreetBatch() : MultiStreetSample(true) {}
};

TEST_F(MultiStreetBatch, aBatchRunKeepsNoStoreOfItsStreets) {
    ASSERT_EQ(status, kExitSucceeded);
    EXPECT_EQ(state.StreetResults, nullptr);
}

namespace {

// A least share marks a data-capture column, broken by a value below its limit; a concentration
// column is broken by a value above it; a value equal to the limit breaks neither.
struct LimitCase {
    const char *name;
    bool leastShare; // a data capture
    float value;
    bool breaks;
};

class LimitBroken : public testing::TestWithParam<LimitCase> {};

} // namespace

TEST_P(LimitBroken, byAConcentrationAboveItsLimitOrADataCaptureBelowIt) {
    SummaryColumn c;
    c.leastShare = GetParam().leastShare;
    // 90 serves as the least share and 40 as the concentration limit, so each case's value sits
    // below, at or above its own limit.
    c.limit = c.leastShare ? 90.0f : 40.0f;
    EXPECT_EQ(breaksLimit(c, GetParam().value), GetParam().breaks);
}

// A missing capture (-99) breaks no least share, but a capture of 0 breaks it, being a real value
// under 90; 40.01, just over 40, breaks the concentration limit.
INSTANTIATE_TEST_SUITE_P(Values, LimitBroken,
                         testing::Values(LimitCase{"ConcentrationBelow", false, 39.99f, false},
                                         LimitCase{"ConcentrationAt", false, 40.0f, false},
                                         LimitCase{"ConcentrationAbove", false, 40.01f, true},
                                         LimitCase{"DataCaptureBelow", true, 82.47f, true},
                                         LimitCase{"DataCaptureAt", true, 90.0f, false},
                                         LimitCase{"DataCaptureAbove", true, 100.0f, false},
                                         LimitCase{"DataCaptureNone", true, 0.0f, true},
                                         LimitCase{"DataCaptureMissing", true, -99.0f, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// With limits 40, a least share of 90 and 40: 41 is above 40, 82 below 90 and 40 equal to 40, so
// two limits are broken; without columns or for a street not calculated the count is -1, kept
// apart from a count of 0.
TEST(StreetResults, exceedancesCountTheLimitsBrokenAndNothingOfAStreetNotCalculatedOrWithoutLimits) {
    StreetEntry e;
    e.summary = {41.0f, 82.0f, 40.0f};
    std::vector<SummaryColumn> columns(3);
    columns[0].limit = columns[2].limit = 40.0f;
    columns[1].leastShare = true;
    columns[1].limit = 90.0f;
    EXPECT_EQ(exceedances(e, columns), 2);
    EXPECT_EQ(exceedances(e, {}), -1) << "no limit value known";
    e.active = false;
    EXPECT_EQ(exceedances(e, columns), -1) << "a street not calculated";
}

// NO2 with two limit values of the annual average: 40 and a stricter 25.
const std::string kTwoNO2Limits =
    test::smallLimValDef(1, "---- NO2\r\n"
                            "\"NO2\",2\r\n"
                            "\"EU limit value\",40,-99,200,-99,-99,-99,-99,-99,-99\r\n"
                            "\"Guideline\",25,-99,-99,-99,-99,-99,-99,-99,-99\r\n");

// The limit list has only NO2, with two annual-average limits, 40 and 25, and the hourly
// 19th-highest limit 200.
struct TwoLimitValues : test::ResultsFixture {
    TwoLimitValues() : ResultsFixture(kTwoNO2Limits) {}
    // A street of the given NO2 annual averages of both sides.
    StreetEntry street(int number, float side1, float side2) {
        set("AvNO2_mod", side1, side2);
        // set changes the fixture's shared StatVarList, not the entry, so these averages hold only
        // until the next call; the entry carries no statistics and is added together with
        // s.StatVarList.
        StreetEntry e;
        e.number = number;
        e.name = "Street " + std::to_string(number);
        // The fixture's CalcPeriod is 8760 hours and 365 days.
        e.period = s.CalcPeriod; // the hours its counts are of
        return e;
    }
};

// The column's limit is the lower of 40 and 25; a street's summary is its larger side: 30 and 28
// give 30, above 25, one exceedance; 20 and 22 give 22, under 25, none.
TEST_F(TwoLimitValues, aStreetAboveTheLowerLimitOnlyIsCountedAsExceedingIt) {
    StreetResultsStore store;
    std::string error;
    ASSERT_TRUE(store.start(s, &error)) << error;
    const auto &cols = store.columns();
    const auto average = std::find_if(cols.begin(), cols.end(),
                                      [](const SummaryColumn &c) { return c.caption == "NO2 Average"; });
    // On failure the first message the program showed, if any, is printed to tell why the column
    // is missing.
    ASSERT_NE(average, cols.end()) << (ui.messages.empty() ? "" : ui.messages.front());
    EXPECT_FLOAT_EQ(average->limit, 25.0f) << "the street list sets a street against the lower limit";
    ASSERT_TRUE(store.addStreet(street(1, 30, 28), s.StatVarList, &error)) << error; // above 25, below 40
    ASSERT_TRUE(store.addStreet(street(2, 20, 22), s.StatVarList, &error)) << error; // below both
    // finish takes the calculation time text; counts and key lines are read only after it.
    ASSERT_TRUE(store.finish("2023-12-31 12:00", &error)) << error;
    EXPECT_EQ(exceedances(store.streets()[0], cols), 1);
    EXPECT_EQ(exceedances(store.streets()[1], cols), 0);
    // The second key line holds the street counts and the number of streets over a limit.
    EXPECT_NE(streetListKeyInfo(store)[1].find("1 street exceeds a limit value"), std::string::npos)
        << streetListKeyInfo(store)[1];
}

// NO2 with two limit values of the hourly data capture, 90 % and 75 %.
const std::string kTwoNO2DataCaptures =
    test::smallLimValDef(1, "---- NO2\r\n"
                            "\"NO2\",2\r\n"
                            "\"EU limit value\",40,-99,200,90,-99,-99,-99,-99,-99\r\n"
                            "\"Assessment\",-99,-99,-99,75,-99,-99,-99,-99,-99\r\n");

// Both NO2 rows give an hourly data capture, 90 and 75; for a least share the higher value is the
// stricter, so the column gets 90.
struct TwoDataCaptures : test::ResultsFixture {
    TwoDataCaptures() : ResultsFixture(kTwoNO2DataCaptures) {}
};

TEST_F(TwoDataCaptures, aStreetBelowTheHigherLeastShareIsMarkedAlsoInAFileOfAnEarlierVersion) {
    StreetResultsStore store;
    std::string error;
    ASSERT_TRUE(store.start(s, &error)) << error;
    const auto &cols = store.columns();
    const auto dc = std::find_if(cols.begin(), cols.end(),
                                 [](const SummaryColumn &c) { return c.caption == "NO2 Data capture"; });
    ASSERT_NE(dc, cols.end());
    EXPECT_TRUE(dc->leastShare);
    EXPECT_FLOAT_EQ(dc->limit, 90.0f) << "the strictest of 90 and 75";
    // Hours with a value of 8,760: complete, 82.47 % and exactly 90 %; every annual mean below 40.
    for (const float hours : {8760.0f, 7224.0f, 7884.0f}) {
        set("nHoursNO2_mod", hours, hours);
        // Each street takes the counts set just before it; numbers run 1 to 3 from the store's
        // size, leaving 4 for the street not calculated.
        StreetEntry e;
        e.number = static_cast<int>(store.streets().size()) + 1;
        e.name = "Street " + std::to_string(e.number);
        e.period = PeriodLength{8760, 365};
        ASSERT_TRUE(store.addStreet(e, s.StatVarList, &error)) << error;
    }
    // A street not calculated, whose counts are 0 hours: nothing to set against a limit.
    KeyedList<StatVar> zeros = s.StatVarList;
    for (std::size_t k = 0; k < zeros.size(); ++k) {
        StatVar &v = zeros.item(zeros.keyAt(k));
        v.setValue(1, 0.0f);
        v.setValue(2, 0.0f);
    }
    StreetEntry off;
    off.number = 4;
    off.name = "Street 4";
    // Marked inactive, the street gets no values set against a limit; a capture of 0 would
    // otherwise break the 90 % least share, as the LimitBroken cases show.
    off.active = false;
    ASSERT_TRUE(store.addStreet(off, zeros, &error)) << error;
    ASSERT_TRUE(store.finish("2023-12-31 12:00", &error)) << error;
    // A street not calculated has -99 in every column, whatever statistics it was given.
    EXPECT_EQ(store.streets()[3].summary, std::vector<float>(cols.size(), -99.0f));
    // Expected per street: 100 % and 90 % break nothing, 82.47 % breaks the capture, the inactive
    // street gives -1; the annual averages of 18.46 and 18.69 stay under 40.
    const std::vector<int> broken = {0, 1, 0, -1};
    auto counts = [](const StreetResultsStore &st) {
        std::vector<int> out;
        for (const StreetEntry &e : st.streets()) {
            out.push_back(exceedances(e, st.columns()));
        }
        return out;
    };
    EXPECT_EQ(counts(store), broken);
    EXPECT_NE(streetListKeyInfo(store)[1].find("; 1 street exceeds a limit value"), std::string::npos)
        << streetListKeyInfo(store)[1];

    // Earlier versions wrote the lower limit, 75, into the file's line of columns.
    const std::string saved = (dir.path() / "earlier.msr").string();
    // The saved columns line holds the data-capture column as "%", its limit 90 and a 1; the test
    // rewrites that limit in copies of the text.
    ASSERT_TRUE(store.saveAs(saved, &error)) << error;
    std::string text = test::readFile(saved);
    const std::string written = "\"%\",90,1";
    ASSERT_NE(text.find(written), std::string::npos) << text.substr(0, 2000);
    // std::string(text) copies the saved text before replace, so text stays as saved and the later
    // edit to 80 starts from 90 again; only the first match is replaced.
    const std::string earlier =
        dir.write("earlier75.msr",
                  std::string(text).replace(text.find(written), written.size(), "\"%\",75,1"))
            .string();
    // A file giving 75 is opened with 90, the stricter of the view's two captures, keeps its least
    // share, and so gives the counts of the run.
    const auto opened = StreetResultsStore::open(earlier, s, &error);
    ASSERT_NE(opened, nullptr) << error;
    ASSERT_EQ(opened->columns().size(), cols.size());
    // The column is found in the reopened store by the index it had in the run's store, as both
    // have the same number of columns.
    const SummaryColumn &read = opened->columns()[static_cast<std::size_t>(dc - cols.begin())];
    EXPECT_FLOAT_EQ(read.limit, 90.0f);
    EXPECT_TRUE(read.leastShare);
    EXPECT_EQ(counts(*opened), broken);
    // A limit that none of its limit values give is refused.
    const std::string other =
        dir.write("other80.msr", std::string(text).replace(text.find(written), written.size(), "\"%\",80,1"))
            .string();
    // 80 matches neither 90 nor 75, so open returns null and error names the column, the file's
    // value and the expected 90.
    EXPECT_EQ(StreetResultsStore::open(other, s, &error), nullptr);
    EXPECT_NE(error.find("the limit value of NO2 Data capture, 80, is not 90"), std::string::npos) << error;
}

namespace {

// The multi-street sample run on a country whose limit values cannot be read.
struct WithoutLimitValues : MultiStreetSample {
    // prepare runs on the copied tree before start-up, so the program starts without LimValDef.lst
    // and shows a read error; the run still succeeds.
    WithoutLimitValues()
        : MultiStreetSample(false, 0, [](const fs::path &tree) {
              fs::remove(tree / "Lists" / "National" / "DL" / "LimValDef.lst");
          }) {}
};

} // namespace

TEST_F(WithoutLimitValues, theStreetListSaysThatNoLimitValuesAreKnownNeverThatNoneIsExceeded) {
    ASSERT_EQ(status, kExitSucceeded);
    ASSERT_FALSE(ui.messages.empty());
    // The first message shown is the read error of the missing list.
    EXPECT_NE(ui.messages.front().find("Error reading the Limit Values List!"), std::string::npos)
        << ui.messages.front();
    ASSERT_NE(state.StreetResults, nullptr);
    // With no limit values known the store has no columns, and the key line says so instead of
    // reporting no exceedance; three of the four streets are calculated.
    EXPECT_TRUE(state.StreetResults->columns().empty());
    EXPECT_EQ(streetListKeyInfo(*state.StreetResults)[1],
              "Streets: 4, of which 3 calculated; no limit values are known");
}

TEST_F(TwoLimitValues, withNoLimitValueOfAPollutantShownTheStreetListSaysSo) {
    // Hiding every pollutant leaves no shown pollutant with a limit; the street at 50 and 48 is
    // above both NO2 limits, yet the key line gives the wording for the pollutants shown.
    s.ShowPol.assign(s.ShowPol.size(), false);
    StreetResultsStore store;
    std::string error;
    ASSERT_TRUE(store.start(s, &error)) << error;
    ASSERT_TRUE(store.addStreet(street(1, 50, 48), s.StatVarList, &error)) << error;
    ASSERT_TRUE(store.finish("2023-12-31 12:00", &error)) << error;
    EXPECT_EQ(streetListKeyInfo(store)[1],
              "Streets: 1, of which 1 calculated; no limit values are known for the pollutants shown");
}

// The table of street i of a store on page 0 as the state shows it.
std::vector<std::string> streetPage(const State &s, const StreetResultsStore &store, std::size_t i) {
    // The statistics are rebuilt from the store, and the source takes the store's pollutants, unit
    // factors, units and the street's period, so only the display options come from s.
    KeyedList<StatVar> stats;
    std::string error;
    // EXPECT rather than ASSERT, as the ASSERT macros can only be used in functions returning
    // void.
    EXPECT_TRUE(store.streetStatistics(i, &stats, &error)) << error;
    const StatSource source{&stats, &store.pollutants(), &store.outputUnitFactor(), &store.outputUnits(),
                            store.streets().at(i).period};
    return test::ResultsFixture::rowsOf(buildResultsPage(s, source, 0));
}

TEST_F(TwoLimitValues, aSavedStoreShowsTheRunsLimitValuesAndOptionsAfterTheListsAndTheProjectChanged) {
    // City size 2 is what the store must keep and report after the project changes below.
    s.CitySize = 2;
    StreetResultsStore store;
    std::string error;
    ASSERT_TRUE(store.start(s, &error)) << error;
    ASSERT_TRUE(store.addStreet(street(1, 30, 28), s.StatVarList, &error)) << error;
    ASSERT_TRUE(store.finish("2023-12-31 12:00", &error)) << error;
    const std::string saved = (dir.path() / "kept.msr").string();
    ASSERT_TRUE(store.saveAs(saved, &error)) << error;
    // The page as the run shows it, taken before anything changes.
    const std::vector<std::string> runPage = streetPage(s, store, 0);

    // The country's limit values edited, another project's options and city size.
    for (std::vector<float> &rows : s.LimValAvHourly) {
        for (float &limit : rows) {
            limit = limit > 0 ? limit + 20 : limit;
        }
    }
    s.ShowPol.assign(s.ShowPol.size(), false);
    s.PercMode = 1;
    s.CitySize = 0;
    // The reopened store keeps the run's captions and limits, so street 1 at 30 still counts one
    // exceedance over 25, not none over the raised 45.
    const auto opened = StreetResultsStore::open(saved, s, &error);
    ASSERT_NE(opened, nullptr) << error;
    ASSERT_EQ(opened->columns().size(), store.columns().size());
    for (std::size_t c = 0; c < store.columns().size(); ++c) {
        EXPECT_EQ(opened->columns()[c].caption, store.columns()[c].caption);
        EXPECT_EQ(opened->columns()[c].limit, store.columns()[c].limit) << store.columns()[c].caption;
    }
    EXPECT_EQ(exceedances(opened->streets()[0], opened->columns()), 1);
    // applyView copies the saved view into a copy of the changed state, so the page built with it
    // must equal the run's page while s keeps its changes.
    State shown = s;
    applyView(opened->view(), opened->pollutants(), shown);
    EXPECT_EQ(streetPage(shown, *opened, 0), runPage);
    // The key facts of street 0 report the city size kept with the run, 2, not the project's
    // current 0; its name is looked up for 2 through s.
    const KeyInfoFacts facts = streetKeyInfoFacts(*opened, 0);
    EXPECT_TRUE(facts.citySizeKnown);
    EXPECT_EQ(facts.citySize, 2);
    EXPECT_EQ(facts.citySizeName, citySizeName(s, 2));
}

// The period covered of streets with these last hours (all from 1 January
// 2023 00:00; "" = a street without an hour).
struct StreetEnds {
    const char *name;
    std::vector<std::string> lasts;
    const char *says;
};

class StreetListPeriod : public TwoLimitValues, public testing::WithParamInterface<StreetEnds> {};

// Every street gets the same averages; a street given an empty last hour keeps no first or last
// hour and is left out of the period.
TEST_P(StreetListPeriod, namesTheStreetsThatEndEarlier) {
    StreetResultsStore store;
    std::string error;
    ASSERT_TRUE(store.start(s, &error)) << error;
    int number = 0;
    for (const std::string &last : GetParam().lasts) {
        StreetEntry e = street(++number, 30, 28);
        if (!last.empty()) {
            e.firstCalcDate = "2023-01-01 00:00";
            e.lastCalcDate = last;
        }
        ASSERT_TRUE(store.addStreet(e, s.StatVarList, &error)) << error;
    }
    ASSERT_TRUE(store.finish("2023-12-31 12:00", &error)) << error;
    // The fourth key line names the period from the first hour to the latest last hour and counts
    // the streets ending earlier: one gives its hour, several give the range from the earliest to
    // the latest of their hours, whatever order they were added in, or a single hour when they
    // share it.
    EXPECT_EQ(streetListKeyInfo(store)[3],
              std::string("Period Covered: 01. January 2023 00:00  -  ") + GetParam().says);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, StreetListPeriod,
    testing::Values(
        StreetEnds{"AllAtTheEnd", {"2023-12-31 23:00", "", "2023-12-31 23:00"}, "31. December 2023 23:00"},
        StreetEnds{"OneEarlier",
                   {"2023-12-31 23:00", "2023-03-10 00:00"},
                   "31. December 2023 23:00 (1 street ends earlier, at 10. March 2023 00:00)"},
        StreetEnds{"SeveralEarlierAtDifferentHours",
                   {"2023-12-31 23:00", "2023-03-10 05:00", "2023-03-10 00:00", "2023-03-10 02:00"},
                   "31. December 2023 23:00 (3 streets end earlier, from 10. March 2023 00:00 to "
                   "10. March 2023 05:00)"},
        StreetEnds{"SeveralEarlierAtOneHour",
                   {"2023-03-10 00:00", "2023-03-10 00:00", "2023-12-31 23:00"},
                   "31. December 2023 23:00 (2 streets end earlier, at 10. March 2023 00:00)"}),
    [](const auto &info) { return std::string(info.param.name); });

// The modes of the hourly, running 8-hour and daily percentiles of a view:
// each row gives one of them a value of its own, so that any two of them
// read the wrong way round show.
struct PercentileModes {
    // Each instance sets exactly one of the three modes to 1, so a mode read into another's place
    // changes the array compared below.
    const char *name;
    int hourly, run8, daily;
};

class StreetResultsViewLines : public testing::TestWithParam<PercentileModes> {};

// A view in which every option, percentile definition, heading and limit
// value has a value of its own, the modes those of the row.
ResultsView viewOfOwnValues(const PercentileModes &modes) {
    // The city size name holds quotes and a comma, so it comes back whole only if the written
    // field is quoted and read back as such.
    ResultsView v;
    v.citySizeKnown = true;
    v.citySize = 3;
    v.citySizeName = "Large, \"old\" city";
    v.percMode = modes.hourly;
    v.run8PercMode = modes.run8;
    v.dailyPercMode = modes.daily;
    v.showOnlyIfLV = true;
    v.showLimitValMode = 2;
    v.longNames = {"Nitrogen dioxide", "Particulate matter PM10"};
    v.defOutputUnits = {"microg", "ppb"};
    // The per-pollutant options differ between pollutants, and the four source vectors use 0 to 3
    // in four different pairs, so swapping any two of them shows.
    v.showPol = {false, true};
    v.percSource = {0, 1};
    v.run8Source = {2, 3};
    v.avSource = {1, 0};
    v.dailySource = {3, 2};

    // Two hourly definitions, one of running 8-hour values, three daily.
    const std::vector<std::vector<int>> nth = {{19, 176}, {26}, {8, 36, 4}};
    LimitValueTables &l = v.limits;
    // The families differ in count and in n-th values, so a family read with another's definitions
    // shows; names are "W", the family and n, for instance "W2_36".
    for (std::size_t f = 0; f < 3; ++f) {
        const std::string family = std::to_string(f);
        results::PercentileFamily &defs = v.percentiles[f];
        for (int n : nth[f]) {
            defs.nth.push_back(n);
            defs.names.push_back("W" + family + "_" + std::to_string(n));
        }
        // names picks a column name list by kind and family: row 0 the n-th columns, row 1 the
        // percentage columns. Each list starts with an empty entry for index 0, then one per
        // definition, so the daily percentage list becomes "", "percentage 2 8", "percentage 2
        // 36", "percentage 2 4".
        std::vector<std::string> *names[2][3] = {
            {&l.LimValColNthHourly, &l.LimValColNthRun8, &l.LimValColNthDaily},
            {&l.LimValColPercHourly, &l.LimValColPercRun8, &l.LimValColPercDaily}};
        for (int byPercentage = 0; byPercentage < 2; ++byPercentage) {
            std::vector<std::string> &column = *names[byPercentage][f];
            column.assign(1, std::string());
            for (int n : nth[f]) {
                column.push_back((byPercentage ? "percentage " : "n-th ") + family + " " + std::to_string(n));
            }
        }
    }
    // The ten heading and column texts become "Heading 1" to "Heading 10" in this order.
    int heading = 0;
    for (std::string *text :
         {&l.LimValHeadHourly, &l.LimValColAvHourly, &l.LimValColMaxHourly, &l.LimValColDCHourly,
          &l.LimValHeadRun8, &l.LimValColMaxRun8, &l.LimValColDCRun8, &l.LimValHeadDaily,
          &l.LimValColMaxDaily, &l.LimValColDCDaily}) {
        *text = "Heading " + std::to_string(++heading);
    }

    // NO2 with one limit row, PM10 with two; every limit value its own
    // (table * 100 + pollutant * 10 + row, percentiles from 1000 on).
    l.LimValPollutantCount = 2;
    // Entry 0 of every pollutant list is left empty, as the limit tables are indexed from 1.
    l.LimValPollutants = {"", "NO2", "PM10"};
    l.LimValLongNames = {"", "Nitrogen dioxide", "Particulate matter"};
    l.LimValRowCount = {0, 1, 2};
    l.LimValMaxRows = 2;
    l.LimValTitles = {{}, {"", "NO2 row 1"}, {"", "PM10 row 1", "PM10 row 2"}};
    // Each plain table gets an empty row for index 0, then one row vector per pollutant with -99
    // at index 0; LimValMaxDaily, at index 5, holds 600 + 20 + 2 = 622 for PM10 row 2.
    FloatTable *plain[] = {&l.LimValAvHourly, &l.LimValMaxHourly, &l.LimValDCHourly, &l.LimValMaxRun8,
                           &l.LimValDCRun8,   &l.LimValMaxDaily,  &l.LimValDCDaily};
    FloatTable3 *percentiles[] = {&l.LimValPercHourly, &l.LimValPercRun8, &l.LimValPercDaily};
    for (int t = 0; t < 7; ++t) {
        plain[t]->assign(1, {});
        for (int p = 1; p <= 2; ++p) {
            std::vector<float> rows(
                static_cast<std::size_t>(l.LimValRowCount[static_cast<std::size_t>(p)]) + 1, -99.0f);
            for (std::size_t r = 1; r < rows.size(); ++r) {
                rows[r] = static_cast<float>(100 * (t + 1) + 10 * p + static_cast<int>(r));
            }
            plain[t]->push_back(rows);
        }
    }
    // The percentile tables are indexed by pollutant, definition and row, with definition 0 a row
    // of -99; daily definition 3 of PM10, row 1, is 3000 + 300 + 20 + 1 = 3321.
    for (std::size_t f = 0; f < 3; ++f) {
        percentiles[f]->assign(1, {});
        for (int p = 1; p <= 2; ++p) {
            const auto rowCount = static_cast<std::size_t>(l.LimValRowCount[static_cast<std::size_t>(p)]) + 1;
            std::vector<std::vector<float>> byDefinition(1, std::vector<float>(rowCount, -99.0f));
            for (int k = 1; k <= v.percentiles[f].count(); ++k) {
                std::vector<float> rows(rowCount, -99.0f);
                for (std::size_t r = 1; r < rowCount; ++r) {
                    rows[r] = static_cast<float>(1000 * (static_cast<int>(f) + 1) + 100 * k + 10 * p +
                                                 static_cast<int>(r));
                }
                byDefinition.push_back(rows);
            }
            percentiles[f]->push_back(byDefinition);
        }
    }
    return v;
}

// Every option of the view is read back into its own place: each is given a
// value of its own, so that two fields read the wrong way round show.
TEST_P(StreetResultsViewLines, readBackEveryOptionDefinitionHeadingAndLimitValueInItsPlace) {
    KeyedList<Pollutant> stored;
    // NO2 gets index 0 and PM10 index 1, the list's size before each add.
    for (const char *name : {"NO2", "PM10"}) {
        stored.add(name, Pollutant{name, std::string(name) + " long", static_cast<int>(stored.size())});
    }
    const ResultsView v = viewOfOwnValues(GetParam());

    ResultsView read;
    // viewLines writes the view as text; readViewLine must accept each nonempty line into read,
    // one line at a time, with blank lines skipped.
    for (const std::string &line : splitLines(viewLines(v, stored))) {
        if (!line.empty()) {
            EXPECT_TRUE(readViewLine(line, stored, read)) << line;
        }
    }
    EXPECT_TRUE(read.citySizeKnown);
    EXPECT_EQ(read.citySize, v.citySize);
    EXPECT_EQ(read.citySizeName, v.citySizeName);
    // The three modes are compared together as one array.
    EXPECT_EQ((std::array{read.percMode, read.run8PercMode, read.dailyPercMode}),
              (std::array{v.percMode, v.run8PercMode, v.dailyPercMode}));
    EXPECT_EQ(read.showLimitValMode, 2);
    EXPECT_TRUE(read.showOnlyIfLV);
    EXPECT_EQ(read.longNames, v.longNames);
    EXPECT_EQ(read.defOutputUnits, v.defOutputUnits);
    EXPECT_EQ(read.showPol, v.showPol);
    EXPECT_EQ(read.percSource, v.percSource);
    EXPECT_EQ(read.run8Source, v.run8Source);
    EXPECT_EQ(read.avSource, v.avSource);
    EXPECT_EQ(read.dailySource, v.dailySource);
    for (std::size_t f = 0; f < 3; ++f) {
        EXPECT_EQ(read.percentiles[f].nth, v.percentiles[f].nth) << "family " << f;
        EXPECT_EQ(read.percentiles[f].names, v.percentiles[f].names) << "family " << f;
    }

    // l is the view read back and w the one written.
    const LimitValueTables &l = read.limits, &w = v.limits;
    EXPECT_EQ((std::vector{l.LimValColNthHourly, l.LimValColPercHourly, l.LimValColNthRun8,
                           l.LimValColPercRun8, l.LimValColNthDaily, l.LimValColPercDaily}),
              (std::vector{w.LimValColNthHourly, w.LimValColPercHourly, w.LimValColNthRun8,
                           w.LimValColPercRun8, w.LimValColNthDaily, w.LimValColPercDaily}));
    EXPECT_EQ((std::vector{l.LimValHeadHourly, l.LimValColAvHourly, l.LimValColMaxHourly, l.LimValColDCHourly,
                           l.LimValHeadRun8, l.LimValColMaxRun8, l.LimValColDCRun8, l.LimValHeadDaily,
                           l.LimValColMaxDaily, l.LimValColDCDaily}),
              (std::vector{w.LimValHeadHourly, w.LimValColAvHourly, w.LimValColMaxHourly, w.LimValColDCHourly,
                           w.LimValHeadRun8, w.LimValColMaxRun8, w.LimValColDCRun8, w.LimValHeadDaily,
                           w.LimValColMaxDaily, w.LimValColDCDaily}));
    EXPECT_EQ(l.LimValPollutantCount, 2);
    EXPECT_EQ(l.LimValMaxRows, 2);
    EXPECT_EQ(l.LimValPollutants, w.LimValPollutants);
    EXPECT_EQ(l.LimValLongNames, w.LimValLongNames);
    EXPECT_EQ(l.LimValRowCount, w.LimValRowCount);
    EXPECT_EQ(l.LimValTitles, w.LimValTitles);
    EXPECT_EQ((std::vector{l.LimValAvHourly, l.LimValMaxHourly, l.LimValDCHourly, l.LimValMaxRun8,
                           l.LimValDCRun8, l.LimValMaxDaily, l.LimValDCDaily}),
              (std::vector{w.LimValAvHourly, w.LimValMaxHourly, w.LimValDCHourly, w.LimValMaxRun8,
                           w.LimValDCRun8, w.LimValMaxDaily, w.LimValDCDaily}));
    EXPECT_EQ((std::vector{l.LimValPercHourly, l.LimValPercRun8, l.LimValPercDaily}),
              (std::vector{w.LimValPercHourly, w.LimValPercRun8, w.LimValPercDaily}));
}

// One instance per mode set to 1.
INSTANTIATE_TEST_SUITE_P(OneModeByPercentage, StreetResultsViewLines,
                         testing::Values(PercentileModes{"Hourly", 1, 0, 0}, PercentileModes{"Run8", 0, 1, 0},
                                         PercentileModes{"Daily", 0, 0, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

// A run's output unit of NO2 and the summary it gives a street of annual
// averages 30 and 28 (and one of no values): shown in a named unit the
// statistic stays as it is (the limit converted instead); in a unit given as
// a number it is shown in the default unit, converted by the column's factor.
struct SummaryUnit {
    const char *name;
    const char *runUnit;
    float outputUnitFactor;
    float summary, limit; // of the NO2 average
};

class StreetSummaryUnits : public TwoLimitValues, public testing::WithParamInterface<SummaryUnit> {};

TEST_P(StreetSummaryUnits, aStreetsSummaryValueIsConvertedByItsColumnsFactorInTheRunAndInTheSavedFile) {
    // With a named unit, ppb at factor 0.5, the summary stays 30 and the limit 25 becomes 50; with
    // a unit given as "2.5", the summary 30 becomes 75 and the limit stays 25; with the default
    // unit both stay.
    const auto no2 = static_cast<std::size_t>(index("NO2"));
    // Every pollutant's output unit is microg except NO2, which takes the case's unit and factor.
    s.CalcOutputUnits.assign(s.OutputUnitFactor.size(), "microg");
    s.CalcOutputUnits[no2] = GetParam().runUnit;
    s.OutputUnitFactor[no2] = GetParam().outputUnitFactor;
    StreetResultsStore store;
    std::string error;
    ASSERT_TRUE(store.start(s, &error)) << error;
    ASSERT_TRUE(store.addStreet(street(1, 30, 28), s.StatVarList, &error)) << error;
    // A street with -99 on both sides has no value; the missing mark must not be scaled, for
    // instance to -247.5 by 2.5.
    ASSERT_TRUE(store.addStreet(street(2, -99, -99), s.StatVarList, &error)) << error;
    ASSERT_TRUE(store.finish("2023-12-31 12:00", &error)) << error;
    const std::string saved = (dir.path() / "units.msr").string();
    ASSERT_TRUE(store.saveAs(saved, &error)) << error;
    const auto opened = StreetResultsStore::open(saved, s, &error);
    ASSERT_NE(opened, nullptr) << error;

    // The run's store and the reopened file are checked alike, so the converted summary is kept in
    // the saved file and not converted again on opening.
    for (const StreetResultsStore *shown : {&store, opened.get()}) {
        const char *which = shown == &store ? "the run's" : "the saved file's";
        const auto &cols = shown->columns();
        const auto average = std::find_if(cols.begin(), cols.end(),
                                          [](const SummaryColumn &c) { return c.caption == "NO2 Average"; });
        ASSERT_NE(average, cols.end()) << which;
        const auto c = static_cast<std::size_t>(average - cols.begin());
        EXPECT_FLOAT_EQ(average->limit, GetParam().limit) << which;
        EXPECT_FLOAT_EQ(shown->streets()[0].summary[c], GetParam().summary) << which;
        EXPECT_EQ(shown->streets()[1].summary[c], -99.0f) << which << ": a missing value stays missing";
    }
}

INSTANTIATE_TEST_SUITE_P(Units, StreetSummaryUnits,
                         testing::Values(SummaryUnit{"Default", "microg", 1.0f, 30.0f, 25.0f},
                                         SummaryUnit{"NamedUnit", "ppb", 0.5f, 30.0f, 50.0f},
                                         SummaryUnit{"UnitGivenAsANumber", "2.5", 2.5f, 75.0f, 25.0f}),
                         [](const auto &info) { return std::string(info.param.name); });

// A file of layout 2 (no lines of the view or columns) with the NO2
// statistics held: its summary columns are those of the country's limit
// values (NO2 average, NO2 19th highest hour) whose statistic it holds.
struct HeldStatistics {
    const char *name;
    std::vector<std::string> keys;
    std::vector<std::string> captions;
};

class SecondLayoutColumns : public TwoLimitValues, public testing::WithParamInterface<HeldStatistics> {};

TEST_P(SecondLayoutColumns, keepOnlyTheColumnsWhoseStatisticTheFileHolds) {
    const std::vector<std::string> &keys = GetParam().keys;
    // A layout 2 file is built by hand: the signature with layout 2, a title line, one pollutant
    // with its unit, the statistics keys, one street line ending in the period 8760 and 365
    // followed by two values per key, and the end line.
    std::string text = "\"WinVESK multi-street results\",2\r\n"
                       "\"Streets of layout 2\",2023\r\n"
                       "\"Pollutants\",1,\"NO2\",1,\"microg\"\r\n"
                       "\"Statistics\"," +
                       std::to_string(keys.size());
    std::string values;
    // Each key gets its own pair, 30 and 28 for the first, 130 and 128 for the second, written by
    // std::to_string with six decimals, such as ",30.000000,28.000000".
    float value = 30;
    for (const std::string &key : keys) {
        text += ",\"" + key + "\"";
        values += "," + std::to_string(value) + "," + std::to_string(value - 2);
        value += 100;
    }
    text +=
        "\r\n\"Streets\"\r\n"
        "1,\"Street 1\",#TRUE#,0,0,2,1000,1000,0,\"\",\"2023-01-01 00:00\",\"2023-12-31 23:00\",8760,365" +
        values + "\r\n\"End\",\"2023-12-31 12:00\",1\r\n";
    std::string error;
    const auto opened = StreetResultsStore::open(dir.write("layout2.msr", text).string(), s, &error);
    ASSERT_NE(opened, nullptr) << error;
    std::vector<std::string> captions;
    for (const SummaryColumn &c : opened->columns()) {
        captions.push_back(c.caption);
    }
    // Only columns of limits in the country's list whose statistic the file holds are kept, in the
    // list's order: keys given as 19th highest, then average still give the average caption first;
    // MaxHourly has no limit, so it gives no column.
    EXPECT_EQ(captions, GetParam().captions);
    ASSERT_EQ(opened->streets().size(), 1u);
    EXPECT_EQ(opened->streets()[0].summary.size(), captions.size());
    EXPECT_EQ(std::count(opened->streets()[0].summary.begin(), opened->streets()[0].summary.end(), -99.0f), 0)
        << "each column kept has the street's value";
}

INSTANTIATE_TEST_SUITE_P(
    Held, SecondLayoutColumns,
    testing::Values(
        HeldStatistics{"Average", {"AvNO2_mod", "MaxHourlyNO2_mod"}, {"NO2 Average"}},
        HeldStatistics{"Percentile", {"MaxHourlyNO2_mod", "19thHighestNO2_mod"}, {"NO2 19th highest"}},
        HeldStatistics{"Both", {"19thHighestNO2_mod", "AvNO2_mod"}, {"NO2 Average", "NO2 19th highest"}},
        HeldStatistics{"Neither", {"MaxHourlyNO2_mod"}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Whatever the writer puts into a field, the reader takes back bit for bit:
// floats at the ends of their range (the largest, the smallest normal and
// the denormals), -99, plain values, and values that take nine significant
// digits to come back (eight give the neighbouring float).
class SavedFloat : public testing::TestWithParam<float> {};

TEST_P(SavedFloat, isReadBackAsItWasWritten) {
    std::string text;
    msr::appendFloat(text, GetParam());
    float back = 0;
    // ASSERT_NO_THROW stops the case if the written text is refused, so the bit comparison runs
    // only on a parsed value.
    ASSERT_NO_THROW(back = msr::floatOf(text, "a value")) << text;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(GetParam())) << text;
}

// FLT_MAX, FLT_MIN and denorm_min come with both signs, so a lost sign at either end of the range
// shows.
INSTANTIATE_TEST_SUITE_P(Extremes, SavedFloat,
                         testing::Values(FLT_MAX, -FLT_MAX, std::nextafter(FLT_MAX, 0.0f), FLT_MIN, -FLT_MIN,
                                         std::nextafter(FLT_MIN, 0.0f),
                                         std::numeric_limits<float>::denorm_min(),
                                         -std::numeric_limits<float>::denorm_min(), 1e-40f, -99.0f, 0.0f,
                                         0.1f, 40.0f, 57.096f, -103.217316f, 1.03087054e-13f));

TEST(SavedFloatText, beyondWhatRoundsToTheLargestFloatIsRefused) {
    // FLT_MAX is about 3.40282347e+38 and 2^128 about 3.40282367e+38; "3.4028235e+38" lies below
    // their midpoint, about 3.40282357e+38, and rounds to FLT_MAX, while "3.4028237e+38" and 1e39
    // lie past it and are refused with msr::Refusal.
    EXPECT_EQ(msr::floatOf("3.4028235e+38", "a value"), FLT_MAX);
    EXPECT_EQ(msr::floatOf("-3.4028235e+38", "a value"), -FLT_MAX);
    for (const char *text : {"3.4028237e+38", "-3.4028237e+38", "1e39"}) {
        EXPECT_THROW(msr::floatOf(text, "a value"), msr::Refusal) << text;
    }
}

namespace {

// The sample lists with the extremes the program may hold in them: limits of
// the largest and smallest floats, limit titles and names that look like the
// file's own lines, with quotes, semicolons and commas.
struct ExtremeTexts : test::ResultsFixture {
    ExtremeTexts() {
        // The title looks like an end line; NO2 row 1 is titled "Page 1" and PM10's rows "End" and
        // a text with doubled quotes, commas and a semicolon; limits at FLT_MAX, FLT_MIN, -FLT_MAX
        // and the smallest denormal must survive saving.
        s.StoredStreetName = "\"End\",\"2023-12-31 12:00\",3";
        s.LimValTitles[1][1] = "Page 1";
        s.LimValAvHourly[1][1] = FLT_MAX;
        s.LimValPercHourly[1][1][1] = std::numeric_limits<float>::denorm_min();
        s.LimValTitles[2][1] = "End";
        s.LimValTitles[2][2] = "a \"quoted\", title; with \"\"End\"\", commas";
        s.LimValAvHourly[2][1] = FLT_MIN;
        s.LimValMaxDaily[2][2] = -FLT_MAX;
    }
};

} // namespace

TEST_F(ExtremeTexts, aSavedFileOpensWithEveryTextAndLimitAsItWasWritten) {
    StreetResultsStore store;
    std::string error;
    ASSERT_TRUE(store.start(s, &error)) << error;
    // The names look like an end line, a streets line and a field list, and the last is exactly
    // kMaxFieldText quote characters, the longest text accepted; the traffic file gets the same
    // texts.
    const std::vector<std::string> names = {"End", "\"End\",\"2023\",1", "\"Streets\"", "a,b;c",
                                            std::string(kMaxFieldText, '"')};
    for (std::size_t i = 0; i < names.size(); ++i) {
        StreetEntry e;
        e.number = static_cast<int>(i) + 1;
        e.name = names[i];
        e.trafficFile = names[i];
        e.period = s.CalcPeriod;
        ASSERT_TRUE(store.addStreet(e, s.StatVarList, &error)) << error;
    }
    // The calculation time itself is a quoted "End".
    ASSERT_TRUE(store.finish("\"End\"", &error)) << error;
    const std::string saved = (dir.path() / "extremes.msr").string();
    ASSERT_TRUE(store.saveAs(saved, &error)) << error;
    const auto opened = StreetResultsStore::open(saved, s, &error);
    ASSERT_NE(opened, nullptr) << error;

    EXPECT_EQ(opened->title(), s.StoredStreetName);
    EXPECT_EQ(opened->calcTime(), "\"End\"");
    ASSERT_EQ(opened->streets().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(opened->streets()[i].name, names[i]) << i;
        EXPECT_EQ(opened->streets()[i].trafficFile, names[i]) << i;
    }
    // The limits are read from the opened view and compared bit for bit with the state's, over
    // each pollutant and row from 1.
    const LimitValueTables &l = opened->view().limits;
    ASSERT_EQ(l.LimValPollutantCount, s.LimValPollutantCount);
    for (std::size_t p = 1; p <= static_cast<std::size_t>(s.LimValPollutantCount); ++p) {
        ASSERT_EQ(l.LimValRowCount[p], s.LimValRowCount[p]) << p;
        for (std::size_t r = 1; r <= static_cast<std::size_t>(s.LimValRowCount[p]); ++r) {
            EXPECT_EQ(l.LimValTitles[p][r], s.LimValTitles[p][r]);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(l.LimValAvHourly[p][r]),
                      std::bit_cast<std::uint32_t>(s.LimValAvHourly[p][r]));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(l.LimValMaxDaily[p][r]),
                      std::bit_cast<std::uint32_t>(s.LimValMaxDaily[p][r]));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(l.LimValPercHourly[p][1][r]),
                      std::bit_cast<std::uint32_t>(s.LimValPercHourly[p][1][r]));
        }
    }
    ASSERT_EQ(opened->columns().size(), store.columns().size());
    for (std::size_t c = 0; c < store.columns().size(); ++c) {
        EXPECT_EQ(opened->columns()[c].caption, store.columns()[c].caption);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(opened->columns()[c].limit),
                  std::bit_cast<std::uint32_t>(store.columns()[c].limit))
            << store.columns()[c].caption;
    }
    // The first column is the NO2 average, whose limit FLT_MAX comes from the state's edited
    // table.
    EXPECT_EQ(store.columns().front().limit, FLT_MAX) << "the NO2 average's limit";
}

// The run keeps no list it could not open again: a text longer than the
// reader takes back stops the list with a message (the run goes on).
TEST_F(ExtremeTexts, aNameLongerThanASavedListKeepsStopsTheListWithTheReason) {
    // A name one character over kMaxFieldText makes addStreet fail and leaves the store failed;
    // the message states the limit as 1048576 characters and names the street by its number, 7.
    StreetResultsStore store;
    std::string error;
    ASSERT_TRUE(store.start(s, &error)) << error;
    StreetEntry e;
    e.number = 7;
    e.name = std::string(kMaxFieldText + 1, 'x');
    EXPECT_FALSE(store.addStreet(e, s.StatVarList, &error));
    EXPECT_TRUE(store.failed());
    EXPECT_EQ(error, "The street results cannot be kept: the name of street #7 is longer than the 1048576 "
                     "characters a saved list of streets keeps.");

    // A title over the limit is refused already by start, before any street is added.
    s.StoredStreetName = std::string(kMaxFieldText + 1, 'x');
    StreetResultsStore titled;
    EXPECT_FALSE(titled.start(s, &error));
    EXPECT_EQ(error, "The street results cannot be kept: the project's title is longer than the 1048576 "
                     "characters a saved list of streets keeps.");
}
