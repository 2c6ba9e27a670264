// Inputs the sample projects do not use, run through the whole chain: a
// half-hourly traffic file, a route whose input gives an emission of its
// own, NO among the outputs in mass and in volume units, and streets of a
// streets file with a receptor on one side only.

#include "run/RunFixture.h"

#include "core/Numbers.h"
#include "core/RecordIO.h"

#include <algorithm>
#include <map>
#include <tuple>

using namespace vesk;
using namespace vesk::test;

namespace {

using InputKinds = RunFixture;

// Meteorology columns u_mast, wind_dir, temperature and globalrad for hour h. The wind speed
// cycles through 2 to 5 and the direction steps 11 degrees mod 360. The temperature stays 10, and
// the radiation is 300 when h % 24 is 8 through 16 and 0 otherwise. For h = 3 this gives "5 183 10
// 0", so night hours and sunlit hours both appear in every day.
std::string metLine(int h) {
    return std::to_string(2 + h % 4) + " " + std::to_string((150 + h * 11) % 360) + " 10 " +
           (h % 24 >= 8 && h % 24 <= 16 ? "300" : "0");
}

} // namespace

// The fields of a period line are cars, vans, HGV, buses, light speed, heavy speed and cold
// starts, as the hourly tests below read them. So odd periods have light 100 + 10 = 110 and heavy
// 4 + 1 = 5, and even periods three times as many at 30/25 km/h.
TEST_F(InputKinds, AHalfHourlyTrafficFileGivesEachHalfHourItsOwnPeriod) {
    // Period 2h - 1 is the first half of hour h, 2h the second: the second
    // halves have three times the traffic at a lower speed.
    writeWork("Half.trf", trafficFileText(48, [](int period) {
                  return period % 2 == 1 ? std::string("100,10,4,1,50,45,5")
                                         : std::string("300,30,12,3,30,25,20");
              }));
    // Each hour h is written twice, at minute 0 and at minute 30. Both records share the
    // meteorology of metLine(h) and the backgrounds 30 20 40 of cNOx_b, cNO2_b and cO3_b.
    std::string lines;
    for (int h = 1; h <= 24; ++h) {
        for (int minute : {0, 30}) {
            lines += "2023 3 6 " + std::to_string(h) + " " + std::to_string(minute) + " " + metLine(h) +
                     " 30 20 40\r\n";
        }
    }
    writeWork("Met.txt", lines);
    std::string project = projectText(
        {inputFile("Met.txt",
                   "year,month,day,hour,minute,u_mast,wind_dir,temperature,globalrad,cNOx_b,cNO2_b,"
                   "cO3_b"),
         outputFile("Out.txt", "hour,minute,nlight,nheavy,speed_light,speed_heavy,qNOx", "0,*"),
         {"Half.trf", "traffic", {"0", "0"}}});
    // The project text's ",24,0" field becomes ",48,0", so the run takes 48 records a day, one per
    // half hour. The hourly project of a later test keeps 24 in state.Nhours.
    project.replace(project.find(",24,0\r\n"), 7, ",48,0\r\n");
    ASSERT_NO_FATAL_FAILURE(loadProject("Test.vkp", project));
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();

    // column gives a named output column as strings, so the checks below compare the written text
    // exactly, not parsed numbers.
    const std::vector<std::string> minute = column("Out.txt", "minute"), light = column("Out.txt", "nlight"),
                                   heavy = column("Out.txt", "nheavy"),
                                   vLight = column("Out.txt", "speed_light"),
                                   vHeavy = column("Out.txt", "speed_heavy"), q = column("Out.txt", "qNOx");
    ASSERT_EQ(minute.size(), 48u);
    for (std::size_t i = 0; i < minute.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i + 1) + ", minute " + minute[i]);
        const bool first = i % 2 == 0;
        EXPECT_EQ(minute[i], first ? "0" : "30");
        // Vehicles a half hour, doubled to vehicles an hour.
        EXPECT_EQ(light[i], first ? "220" : "660");
        EXPECT_EQ(heavy[i], first ? "10" : "30");
        // Speeds are taken as they stand from each half-hour period: they are rates, not counts,
        // so nothing doubles them.
        EXPECT_EQ(vLight[i], first ? "50" : "30");
        EXPECT_EQ(vHeavy[i], first ? "45" : "25");
        if (!first) {
            // Three times the vehicles alone would give a ratio of 3. The bound of 2.5 still fails
            // if the second half reused the first half's emission, whatever the exact speed
            // effect.
            EXPECT_GT(Val(q[i]), 2.5 * Val(q[i - 1])) << "three times the vehicles, each emitting more";
        }
    }
}

namespace {

// A traffic file whose first half of each hour has a third of the second's
// traffic at higher speeds, and the project text for a traffic file with the
// output columns of its traffic and emissions.
std::string halfProfile(bool emptyFirstHour = false) {
    // With emptyFirstHour, the periods of hour 1 (periods 1 and 2) get counts of 0 but keep their
    // speeds and cold starts. That hour then has speeds without any vehicles.
    return trafficFileText(48, [emptyFirstHour](int period) {
        if (emptyFirstHour && period <= 2) {
            return period == 1 ? std::string("0,0,0,0,50,45,5") : std::string("0,0,0,0,30,25,20");
        }
        return period % 2 == 1 ? std::string("100,10,4,1,50,45,5") : std::string("300,30,12,3,30,25,20");
    });
}
// These output columns are shared by the half-hour tests: every category count, both speeds, the
// total NOx emission and the HGV share of it.
const char *const kHalfOutput = "hour,minute,nlight,nheavy,nPCPetrol,nPCDiesel,nVan,nHGV,nBus,speed_light,"
                                "speed_heavy,qNOx,qNOxHGV";

// Builds a project from one input, one output and one traffic file, with extra records appended
// after the traffic file. Only a half-hourly project gets the minute column, the output name
// Halves.txt and 48 records a day.
std::string halfProject(const std::string &trafficFile, const std::string &input, bool halfHourly,
                        const std::vector<FileRecord> &more = {}) {
    std::vector<FileRecord> records = {
        inputFile(input, std::string("year,month,day,hour,") + (halfHourly ? "minute," : "") +
                             "u_mast,wind_dir,temperature,globalrad,cNOx_b,cNO2_b,cO3_b"),
        outputFile(halfHourly ? "Halves.txt" : "Hours.txt", kHalfOutput, "0,*"),
        {trafficFile, "traffic", {"0", "0"}}};
    records.insert(records.end(), more.begin(), more.end());
    std::string project = projectText(records);
    if (halfHourly) {
        project.replace(project.find(",24,0\r\n"), 7, ",48,0\r\n");
    }
    return project;
}

// The half-hourly text has minute 0 and minute 30 records with a minute field. The hourly text
// keeps only the minute 0 records and writes no minute field at all.
std::string metLines(bool halfHourly) {
    std::string lines;
    for (int h = 1; h <= 24; ++h) {
        for (int minute : {0, 30}) {
            if (halfHourly || minute == 0) {
                lines += "2023 3 6 " + std::to_string(h) + (halfHourly ? " " + std::to_string(minute) : "") +
                         " " + metLine(h) + " 30 20 40\r\n";
            }
        }
    }
    return lines;
}

} // namespace

// The same half-hourly traffic file feeds a half-hourly run and an hourly run. The half-hourly
// output is the reference for the hourly one.
TEST_F(InputKinds, AnHourlyRunTakesBothHalvesOfEachHourOfAHalfHourlyTrafficFile) {
    writeWork("Half.trf", halfProfile());
    writeWork("Halves.in", metLines(true));
    writeWork("Hours.in", metLines(false));
    ASSERT_NO_FATAL_FAILURE(loadProject("Halves.vkp", halfProject("Half.trf", "Halves.in", true)));
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();
    ASSERT_NO_FATAL_FAILURE(loadProject("Hours.vkp", halfProject("Half.trf", "Hours.in", false)));
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();
    // The hourly run notes that the traffic file's averaging time differs from its own, yet still
    // completes.
    EXPECT_NE(said().find("The averaging time for the Traffic File is different"), std::string::npos);
    EXPECT_EQ(state.Nhours, 24) << "the project keeps its own hours a day";

    const std::vector<std::string> halfNOx = column("Halves.txt", "qNOx"),
                                   halfHGV = column("Halves.txt", "qNOxHGV");
    ASSERT_EQ(halfNOx.size(), 48u);
    // Each hour: the vehicles of both halves, at speeds weighted by the halves' light and heavy vehicles.
    const std::vector<std::pair<const char *, const char *>> hour = {
        {"nlight", "440"}, {"nheavy", "20"}, {"nPCPetrol", "240"},  {"nPCDiesel", "160"}, {"nVan", "40"},
        {"nHGV", "16"},    {"nBus", "4"},    {"speed_light", "35"}, {"speed_heavy", "30"}};
    for (const auto &[name, value] : hour) {
        EXPECT_EQ(column("Hours.txt", name), std::vector<std::string>(24, value)) << name;
    }
    const std::vector<std::string> nox = column("Hours.txt", "qNOx"), hgv = column("Hours.txt", "qNOxHGV");
    ASSERT_EQ(nox.size(), 24u);
    for (std::size_t i = 0; i < nox.size(); ++i) {
        SCOPED_TRACE("hour " + std::to_string(i + 1));
        // The hour's emission rate is the mean of its halves' rates (each written to 7 digits).
        const double both = (Val(halfNOx[2 * i]) + Val(halfNOx[2 * i + 1])) / 2;
        EXPECT_NEAR(Val(nox[i]), both, 1e-6 * both);
        const double bothHGV = (Val(halfHGV[2 * i]) + Val(halfHGV[2 * i + 1])) / 2;
        EXPECT_NEAR(Val(hgv[i]), bothHGV, 1e-6 * bothHGV);
        // The second half carries most of the emission, so an hour that took only its first half
        // would fall below this bound.
        EXPECT_GT(Val(nox[i]), 1.2 * Val(halfNOx[2 * i])) << "not the first half's rate";
    }
}

// Hour 1 of the traffic file has no vehicles. The input gives 10 vans for that hour only and "na"
// for every other hour, so the speeds and cold starts must come from the empty halves.
TEST_F(InputKinds, AnHourWhoseHalvesHaveNoVehiclesTakesTheMeanOfTheirSpeedsAndColdStartsForItsOwnCounts) {
    writeWork("Half.trf", halfProfile(true));
    writeWork("Hours.in", metLines(false));
    writeWork("Vans.in", hourlyLines(2023, 3, 6, 24, [](int h) { return h == 0 ? "10" : "na"; }));
    ASSERT_NO_FATAL_FAILURE(
        loadProject("Hours.vkp", halfProject("Half.trf", "Hours.in", false,
                                             {inputFile("Vans.in", "year,month,day,hour,nVan")})));
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();
    const std::vector<std::string> vans = column("Hours.txt", "nVan"),
                                   cars = column("Hours.txt", "nPCPetrol"),
                                   light = column("Hours.txt", "speed_light"),
                                   heavy = column("Hours.txt", "speed_heavy"),
                                   nox = column("Hours.txt", "qNOx");
    ASSERT_EQ(nox.size(), 24u);
    EXPECT_EQ(vans[0], "10");
    EXPECT_EQ(cars[0], "0");
    // With no vehicles to weight them, the halves' speeds are averaged plainly: (50 + 30) / 2 = 40
    // light and (45 + 25) / 2 = 35 heavy. The cold starts become (5 + 20) / 2 = 12.5 %.
    EXPECT_EQ(light[0], "40");
    EXPECT_EQ(heavy[0], "35");
    // 10 vans at 40 km/h with 12.5 % cold starts: 10 x 0.8978 g/km / 3.6 (the demo fleet's factor).
    EXPECT_NEAR(Val(nox[0]), 2.493798, 1e-5);
    // Hour 2 gives no vans of its own, so it takes 10 + 30 = 40 from its two file halves.
    EXPECT_EQ(vans[1], "40") << "the next hour takes the traffic file's";
}

TEST_F(InputKinds, AHalfHourlyRunTakesHalfOfEachHourOfAnHourlyTrafficFile) {
    // Every hourly period has 400 cars, 40 vans, 16 HGV and 4 buses at 35/30 km/h, with 10 % cold
    // starts.
    writeWork("Hourly.trf", trafficFileText(24, [](int) { return std::string("400,40,16,4,35,30,10"); }));
    writeWork("Halves.in", metLines(true));
    writeWork("Hours.in", metLines(false));
    ASSERT_NO_FATAL_FAILURE(loadProject("Hours.vkp", halfProject("Hourly.trf", "Hours.in", false)));
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();
    ASSERT_NO_FATAL_FAILURE(loadProject("Halves.vkp", halfProject("Hourly.trf", "Halves.in", true)));
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();
    // Vehicles a half hour, the light and heavy ones counted an hour; the same emission rate.
    EXPECT_EQ(column("Halves.txt", "nPCPetrol"), std::vector<std::string>(48, "120"));
    EXPECT_EQ(column("Halves.txt", "nHGV"), std::vector<std::string>(48, "8"));
    // The light count stays per hour, 400 + 40 = 440, while the category counts are halved: petrol
    // 60 % of 400 / 2 = 120 and HGV 16 / 2 = 8.
    EXPECT_EQ(column("Halves.txt", "nlight"), std::vector<std::string>(48, "440"));
    const std::vector<std::string> hours = column("Hours.txt", "qNOx"), halves = column("Halves.txt", "qNOx");
    ASSERT_EQ(hours.size(), 24u);
    ASSERT_EQ(halves.size(), 48u);
    for (std::size_t i = 0; i < halves.size(); ++i) {
        // Record i of the half-hourly output lies in hour i / 2. Its emission rate must equal that
        // hour's rate exactly.
        EXPECT_EQ(halves[i], hours[i / 2]) << "record " << i + 1;
    }
}

namespace {

// Counts of every vehicle category with speeds and cold starts in hours 1 to
// 12 of 6 March 2023, none in hours 13 to 24.
constexpr const char *kCountedVariables = "year,month,day,hour,u_mast,wind_dir,temperature,globalrad,cNOx_b,"
                                          "cNO2_b,cO3_b,nPCPetrol,nPCDiesel,nVan,nHGV,nBus,speed_light,"
                                          "speed_heavy,coldstart";
// Hours 1 to 12 give every count: petrol 300 + 20h, diesel 150, vans 40, HGV 10 + h, buses 3,
// speeds 30 + h and 38, and cold starts 12. Hours 13 to 24 give "na" for all eight columns. For h
// = 0 the counts read "300 150 40 10 3 30 38 12".
std::string countedHours() {
    return hourlyLines(2023, 3, 6, 24, [](int h) {
        const std::string counts = h < 12
                                       ? std::to_string(300 + 20 * h) + " 150 40 " + std::to_string(10 + h) +
                                             " 3 " + std::to_string(30 + h) + " 38 12"
                                       : std::string("na na na na na na na na");
        return metLine(h) + " 30 20 40 " + counts;
    });
}

} // namespace

TEST_F(InputKinds, AnHourThatGivesItsCountsFormsItsEmissionsFromThemOnEveryStreetWhateverItsTrafficFile) {
    writeWork("Counts.txt", countedHours());
    // The streets show no category's emission: theirs is formed for the street's emission alone.
    const std::string streetsOut = "hour,nlight,nheavy,nPCPetrol,nHGV,speed_light,qNOx";
    // qNOxHGV is written only by the two single-street projects. The streets project's output
    // leaves it out.
    const std::string out = streetsOut + ",qNOxHGV";
    // The counts alone: each category's emission is its count times its factor.
    ASSERT_NO_FATAL_FAILURE(loadProject("Alone.vkp", projectText({inputFile("Counts.txt", kCountedVariables),
                                                                  outputFile("Alone.txt", out, "0,*")})));
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();
    ASSERT_NO_FATAL_FAILURE(
        loadProject("Beside.vkp", projectText({inputFile("Counts.txt", kCountedVariables),
                                               outputFile("Beside.txt", out, "0,*"),
                                               {".\\CityStreet.trf", "traffic", {"20000", "40"}}})));
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();
    // Two streets of four times the traffic of one another, computed side by side.
    const std::string street = "\",100,200,\".\\CityStreet.trf\",";
    writeWork("Streets.txt", "#TRUE#,\"Busy" + street + "20000,40,20,18,100,100,0,0,2,0\r\n#TRUE#,\"Quiet" +
                                 street + "5000,40,20,18,100,100,0,0,2,0\r\n");
    ASSERT_NO_FATAL_FAILURE(
        loadProject("Streets.vkm", projectText({inputFile("Counts.txt", kCountedVariables),
                                                outputFile("StreetsOut.txt", streetsOut, "0,*"),
                                                {"Streets.txt", "streets", {}}},
                                               "Streets")));
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();

    for (const char *name : {"nlight", "nheavy", "nPCPetrol", "nHGV", "speed_light", "qNOx", "qNOxHGV"}) {
        SCOPED_TRACE(name);
        // For qNOxHGV, the 48 "(none)" placeholders keep the size checks uniform without reading a
        // column the streets output lacks.
        const bool shown = std::string(name) != "qNOxHGV";
        const std::vector<std::string> alone = column("Alone.txt", name), beside = column("Beside.txt", name),
                                       streets = shown ? column("StreetsOut.txt", name)
                                                       : std::vector<std::string>(48, "(none)");
        ASSERT_EQ(alone.size(), 24u);
        ASSERT_EQ(beside.size(), 24u);
        ASSERT_EQ(streets.size(), 48u);
        // In the first 12 hours the input's counts decide. The project without a traffic file, the
        // one with it, and both streets must all match.
        for (std::size_t h = 0; h < 12; ++h) {
            EXPECT_EQ(beside[h], alone[h]) << "hour " << h + 1;
            if (shown) {
                EXPECT_EQ(streets[h], alone[h]) << "hour " << h + 1 << " of the busy street";
                EXPECT_EQ(streets[24 + h], alone[h]) << "hour " << h + 1 << " of the quiet street";
            }
        }
        // In the counted-free hours, the single street with the traffic file matches the busy
        // street. The busy street's rows come first in the streets output, and both use
        // CityStreet.trf with 20000.
        for (std::size_t h = 12; h < 24 && shown; ++h) {
            EXPECT_EQ(beside[h], streets[h]) << "hour " << h + 1 << ": the traffic file's profile";
        }
    }
    const std::vector<std::string> nox = column("StreetsOut.txt", "qNOx");
    for (std::size_t h = 12; h < 24; ++h) {
        // The quiet street's rows begin at 24. 20000 / 5000 = 4, so its emission is a quarter of
        // the busy street's.
        EXPECT_NEAR(Val(nox[h]), 4 * Val(nox[24 + h]), 1e-5 * Val(nox[h])) << "hour " << h + 1;
    }
}

TEST_F(InputKinds, ARouteKeepsTheEmissionItsInputGivesAndFormsOnlyTheMissingOnes) {
    // The input gives the NOx emission of every hour and the PM10 emission of
    // none: PM10 comes from the route's traffic file, NOx stays as given.
    writeWork("Met.txt", hourlyLines(2023, 3, 6, 24, [](int h) { return metLine(h) + " 30 20 40 20"; }));
    // qNOx is 150 + h for each input hour, and qPM10 is "na" in every hour, so the route must form
    // PM10 but never NOx.
    writeWork("Emission.txt",
              hourlyLines(2023, 3, 6, 24, [](int h) { return std::to_string(150 + h) + " na"; }));
    // This street tail is shared by both segments, A1 and A2.
    const std::string street = ",\".\\CityStreet.trf\",20000,40,20,18,100,100,0,1,2,0\r\n";
    writeWork("Route.txt",
              "\"A1\",\"A\",1,1,0,1,5,2000,\"2023-03-06 07:00\",\"2023-03-06 09:00\",7200" + street +
                  "\"A2\",\"A\",2,0,1,0,0,0,\"2023-03-06 09:00\",\"2023-03-06 11:00\",7200" + street);
    ASSERT_NO_FATAL_FAILURE(loadProject(
        "Route.vkp",
        projectText({inputFile("Met.txt", "year,month,day,hour,u_mast,wind_dir,temperature,globalrad,"
                                          "cNOx_b,cNO2_b,cO3_b,cPM10_b"),
                     inputFile("Emission.txt", "year,month,day,hour,qNOx,qPM10"),
                     outputFile("Out.txt", "segmentid,hour,qNOx,qPM10,cNOx_mod_1", "0,*"),
                     {"Route.txt", "route", {}}},
                    "Route")));
    // The "Route" kind of project text must put the run into route mode before the outputs mean
    // anything.
    ASSERT_TRUE(state.RouteMode);
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();
    const std::vector<std::string> hour = column("Out.txt", "hour"), nox = column("Out.txt", "qNOx"),
                                   pm10 = column("Out.txt", "qPM10");
    // Each segment covers two hours between its start and end times, so two segments give at least
    // four rows.
    ASSERT_GE(hour.size(), 4u) << "two hours of each segment";
    for (std::size_t i = 0; i < hour.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        // The input's lambda counts hours from 0, while the output hour counts from 1. So output
        // hour 8 must carry 150 + 7 = 157.
        EXPECT_EQ(nox[i], std::to_string(150 + std::stoi(hour[i]) - 1)) << "the input's own emission";
        EXPECT_GT(Val(pm10[i]), 0.0) << "formed from the traffic file";
    }
}

// NO, NO2, O3 and NOx of both sides, in µg/m³ (NOx as NO2) and in ppb: NO
// and NO2 share out the NOx the chemistry was given, so in volume units they
// add up to NOx, and NO2 and O3 add up to the background's NO2 and O3 and
// the direct NO2 share (5 %) of the street's NOx; in mass units each
// converts with its own factor.
class NitrogenOxides : public InputKinds, public ::testing::WithParamInterface<bool> {};

TEST_P(NitrogenOxides, NOAndNO2AddUpToNOxAndNO2AndO3KeepTheirSumInEveryUnit) {
    // The parameter chooses mass or volume units for the output.
    const bool ppb = GetParam();
    writeWork("Hours.txt", hourlyLines(2023, 3, 6, 24, [](int h) {
                  // Each hour has nlight 1000, nheavy 100, speeds 50 and 40, a NOx emission of 100
                  // + 5h, and backgrounds NOx 40, NO2 25 and O3 50.
                  return metLine(h) + " 1000 100 50 40 " + std::to_string(100 + 5 * h) + " 40 25 50";
              }));
    std::string project = projectText(
        {inputFile("Hours.txt", "year,month,day,hour,u_mast,wind_dir,temperature,globalrad,nlight,nheavy,"
                                "speed_light,speed_heavy,qNOx,cNOx_b,cNO2_b,cO3_b"),
         outputFile(
             "Out.txt",
             "hour,cNOx_mod_1,cNO_mod_1,cNO2_mod_1,cO3_mod_1,cNOx_mod_2,cNO_mod_2,cNO2_mod_2,cO3_mod_2",
             "0,*")});
    if (ppb) {
        const std::string units =
            "microg   microg    microg    microg    microg    microg    microg    microg\r\n";
        // rfind takes the last matching units line in the text. Its first four entries become ppb.
        const std::size_t output = project.rfind(units);
        ASSERT_NE(output, std::string::npos);
        project.replace(output, units.size(),
                        "ppb      ppb       ppb       ppb       microg    microg    microg    microg\r\n");
    }
    ASSERT_NO_FATAL_FAILURE(loadProject("Test.vkp", project));
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();
    // µg/m³ to ppb of NOx (as NO2), NO, NO2 and O3 (the demo country's factors).
    const double toPpbNOx = ppb ? 1.0 : 0.5229, toPpbNO = ppb ? 1.0 : 0.8017, toPpbNO2 = ppb ? 1.0 : 0.5229,
                 toPpbO3 = ppb ? 1.0 : 0.5012;
    // The background, in µg/m³ (the input unit), in ppb: NOx 40, NO2 25, O3 50.
    const double noxB = 40 * 0.5229, no2B = 25 * 0.5229, o3B = 50 * 0.5012;
    for (const char *side : {"_1", "_2"}) {
        const std::vector<std::string> nox = column("Out.txt", std::string("cNOx_mod") + side),
                                       no = column("Out.txt", std::string("cNO_mod") + side),
                                       no2 = column("Out.txt", std::string("cNO2_mod") + side),
                                       o3 = column("Out.txt", std::string("cO3_mod") + side);
        ASSERT_EQ(nox.size(), 24u);
        for (std::size_t i = 0; i < nox.size(); ++i) {
            SCOPED_TRACE(std::string("side ") + side + ", hour " + std::to_string(i + 1));
            // total is the side's modelled NOx in ppb. The sums below are checked against it.
            const double total = Val(nox[i]) * toPpbNOx;
            EXPECT_GT(Val(no[i]), 0.0);
            EXPECT_GT(Val(no2[i]), 0.0);
            EXPECT_GT(Val(o3[i]), 0.0);
            EXPECT_NEAR(Val(no[i]) * toPpbNO + Val(no2[i]) * toPpbNO2, total, 1e-4 * total);
            // The NO2 that can form is capped at the total NOx. For total = 60, 13.0725 + 0.05 ·
            // 39.084 = 15.027, plus 25.06 gives an NO2 + O3 of 40.087 ppb.
            const double ox = std::min(no2B + 0.05 * (total - noxB), total) + o3B;
            EXPECT_NEAR(Val(no2[i]) * toPpbNO2 + Val(o3[i]) * toPpbO3, ox, 1e-4 * ox);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Units, NitrogenOxides, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "ppb" : "microg"); });

// The three streets share every field but their name, position and side code. Any difference
// between them comes from that code.
TEST_F(InputKinds, AStreetWithAReceptorOnOneSideHasModelledValuesOnThatSideOnly) {
    writeWork("Met.txt", hourlyLines(2023, 3, 6, 24, [](int h) { return metLine(h) + " 30 20 40"; }));
    // Side codes: 0 both sides, 1 side 1 only, 2 side 2 only.
    writeWork("Streets.txt",
              "#TRUE#,\"Both\",100,200,\".\\CityStreet.trf\",20000,40,20,18,100,100,0,0,2,0\r\n"
              "#TRUE#,\"West\",300,400,\".\\CityStreet.trf\",20000,40,20,18,100,100,0,1,2,0\r\n"
              "#TRUE#,\"East\",500,600,\".\\CityStreet.trf\",20000,40,20,18,100,100,0,2,2,0\r\n");
    ASSERT_NO_FATAL_FAILURE(loadProject(
        "Streets.vkm",
        projectText(
            {inputFile("Met.txt", "year,month,day,hour,u_mast,wind_dir,temperature,globalrad,"
                                  "cNOx_b,cNO2_b,cO3_b"),
             outputFile("Out.txt", "streetside,hour,cNOx_mod_1,cNOx_mod_2", "0,*"),
             statFile("Streets.sum", "\"Street\",AvNOx_mod_1,AvNOx_mod_2,nHoursNOx_mod_2", "streets", "0,*"),
             {"Streets.txt", "streets", {}}},
            "Streets")));
    ASSERT_TRUE(state.MultiStreetMode);
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();

    const std::vector<std::string> side = column("Out.txt", "streetside"),
                                   side1 = column("Out.txt", "cNOx_mod_1"),
                                   side2 = column("Out.txt", "cNOx_mod_2");
    ASSERT_EQ(side.size(), 3u * 24u);
    const std::string names[] = {"Both", "West", "East"};
    for (std::size_t i = 0; i < side.size(); ++i) {
        const std::string name = names[i / 24];
        SCOPED_TRACE(name + ", row " + std::to_string(i + 1));
        // streetside is the first side with a receptor: 1 for Both and West, 2 for East.
        EXPECT_EQ(side[i], name == "East" ? "2" : "1") << "the first side with a receptor";
        EXPECT_EQ(side1[i] == "-99", name == "East");
        EXPECT_EQ(side2[i] == "-99", name == "West");
        // The same street on the sides it has: the same values as the street with both.
        const std::size_t both = i % 24;
        if (name != "East") {
            EXPECT_EQ(side1[i], side1[both]);
        }
        if (name != "West") {
            EXPECT_EQ(side2[i], side2[both]);
        }
    }
    // Streets.sum holds a header and then one line each for Both, West and East, in the streets
    // file's order.
    const std::vector<std::string> lines = fileLines(work("Streets.sum"));
    ASSERT_EQ(lines.size(), 4u);
    // East has no receptor on side 1, so its side 1 average is -99. Its side 2 average and hour
    // count equal those of Both.
    EXPECT_EQ(cells(lines[3])[1], "-99") << lines[3];
    EXPECT_EQ(cells(lines[3])[2], cells(lines[1])[2]) << "East: side 2 as the street with both sides";
    EXPECT_EQ(cells(lines[3])[3], "24");
    // West has no side 2, so the average there is -99 and its hour count is 0.
    EXPECT_EQ(cells(lines[2])[2], "-99") << lines[2];
    EXPECT_EQ(cells(lines[2])[3], "0") << "West: no hour of side 2";
}

// An hour giving the count of one vehicle category itself keeps it; the
// other categories come from the traffic file, and the light and heavy sums
// add them up. The first and the last category of the vehicle list.
struct OwnCount {
    const char *category;
    bool heavy;
};

class OwnCategoryCount : public InputKinds, public ::testing::WithParamInterface<OwnCount> {};

TEST_P(OwnCategoryCount, IsKeptAndTheOthersComeFromTheTrafficFile) {
    const std::string category = GetParam().category;
    // Each hour has 500 cars, 50 vans, 20 HGV and 5 buses, at 50/40 km/h with 10 % cold starts.
    // Every hour of the input gives 7 for the one category column.
    writeWork("Counted.trf", trafficFileText(24, [](int) { return std::string("500,50,20,5,50,40,10"); }));
    writeWork("Hours.txt", hourlyLines(2023, 3, 6, 24, [](int h) { return metLine(h) + " 30 20 40 7"; }));
    ASSERT_NO_FATAL_FAILURE(loadProject(
        "Test.vkp",
        projectText({inputFile("Hours.txt", "year,month,day,hour,u_mast,wind_dir,temperature,"
                                            "globalrad,cNOx_b,cNO2_b,cO3_b,n" +
                                                category),
                     outputFile("Out.txt", "hour,nPCPetrol,nPCDiesel,nVan,nHGV,nBus,nlight,nheavy", "0,*"),
                     {"Counted.trf", "traffic", {"0", "0"}}})));
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();
    // Cars 500 (60 % petrol, 40 % diesel), vans 50, HGV 20, buses 5; the input's own 7.
    std::map<std::string, std::string> expected = {
        {"nPCPetrol", "300"}, {"nPCDiesel", "200"}, {"nVan", "50"}, {"nHGV", "20"}, {"nBus", "5"}};
    expected["n" + category] = "7";
    // With petrol at 7, nlight is 7 + 200 + 50 = 257 and nheavy 20 + 5 = 25. With buses at 7,
    // nlight is 300 + 200 + 50 = 550 and nheavy 20 + 7 = 27.
    expected["nlight"] = GetParam().heavy ? "550" : "257";
    expected["nheavy"] = GetParam().heavy ? "27" : "25";
    for (const auto &[name, value] : expected) {
        const std::vector<std::string> values = column("Out.txt", name);
        ASSERT_EQ(values.size(), 24u) << name;
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i], value) << name << ", hour " << i + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FirstAndLast, OwnCategoryCount,
                         ::testing::Values(OwnCount{"PCPetrol", false}, OwnCount{"Bus", true}),
                         [](const auto &info) { return std::string(info.param.category); });

TEST_F(InputKinds, AWeekdayGivenByTheInputChoosesTheDayCaseAndOneOutsideOneToSevenEndsTheRun) {
    // The file has two day cases chosen by DayNow. The period lambda's d is the day case, 1 or 2,
    // giving 100 or 200 cars.
    writeWork("Days.trf",
              trafficFileText(24, {{"Working day", "DayNow <= 5", ""}, {"Weekend", "DayNow >= 6", ""}},
                              [](int, int d) { return std::to_string(100 * d) + ",10,5,1,50,40,10"; }));
    // Monday 3 April; Tuesday 4 April given as a Sunday (a holiday); then
    // Tuesday 5 March 2024 given as weekday 9.
    auto day = [](const std::string &date, const char *weekday) {
        std::string out;
        for (int h = 1; h <= 24; ++h) {
            out += date + " " + std::to_string(h) + " " + weekday + " " + metLine(h) + " 30 20 40\r\n";
        }
        return out;
    };
    // "na" makes the run use the date's own weekday, so 3 April 2023 is 1. The second day is given
    // as 7 although it is a Tuesday, so it falls into the weekend case.
    const std::string lines = day("2023 4 3", "na") + day("2023 4 4", "7");
    writeWork("Hours.txt", lines);
    ASSERT_NO_FATAL_FAILURE(loadProject(
        "Test.vkp",
        projectText({inputFile("Hours.txt", "year,month,day,hour,dayofweek,u_mast,wind_dir,temperature,"
                                            "globalrad,cNOx_b,cNO2_b,cO3_b"),
                     outputFile("Out.txt", "day,dayofweek,daycase,nPCPetrol", "0,*"),
                     {"Days.trf", "traffic", {"0", "0"}}})));
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();
    const std::vector<std::string> weekday = column("Out.txt", "dayofweek"),
                                   dayCase = column("Out.txt", "daycase"),
                                   petrol = column("Out.txt", "nPCPetrol");
    ASSERT_EQ(weekday.size(), 48u);
    for (std::size_t i = 0; i < weekday.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(weekday[i], i < 24 ? "1" : "7");
        EXPECT_EQ(dayCase[i], i < 24 ? "1" : "2");
        // Petrol is 60 % of the cars: 100 gives 60 and 200 gives 120.
        EXPECT_EQ(petrol[i], i < 24 ? "60" : "120");
    }

    // The days before have had their day cases: weekday 9 has none.
    writeWork("Hours.txt", lines + day("2024 3 5", "9"));
    ui.messages.clear();
    EXPECT_EQ(run().outcome, RunOutcome::Failed);
    EXPECT_NE(
        said().find("There are no traffic data corresponding to the following conditions:\r\nWeekday: 9\r\n"
                    "Month: March"),
        std::string::npos)
        << said();
}

TEST_F(InputKinds, AStreetWithOneReceptorIsCorrectedOnThatSideOnly) {
    // NOx measured on side 1, the only side with a receptor: its corrected
    // NO and NO2 share out the measured NOx, and O3 comes with them; side 2
    // has nothing to correct. (The keywords of corrected NO and O3 hold
    // "co", the name of another pollutant.)
    writeWork("Hours.txt", hourlyLines(2023, 3, 6, 24, [](int h) {
                  return metLine(h) + " 1000 100 50 40 150 40 25 50 " + std::to_string(90 + h);
              }));
    std::string project = projectText(
        {inputFile("Hours.txt", "year,month,day,hour,u_mast,wind_dir,temperature,globalrad,nlight,nheavy,"
                                "speed_light,speed_heavy,qNOx,cNOx_b,cNO2_b,cO3_b,cNOx_obs_1"),
         outputFile(
             "Out.txt",
             "hour,cNO2_mod_1,cNO_cor_1,cNO2_cor_1,cO3_cor_1,flagNO2_1,cNOx_cor_2,cNO_cor_2,cNO2_cor_2,"
             "cO3_cor_2,flagNO2_2",
             "0,*")});
    // This receptor line is that of both sides in use. Setting its middle 1 to 0 leaves side 2
    // without a receptor, as the assertion on state.Receptor2 confirms.
    const std::string receptors = "          1             1             2 \r\n";
    ASSERT_NE(project.find(receptors), std::string::npos);
    project.replace(project.find(receptors), receptors.size(),
                    "          1             0             2 \r\n");
    ASSERT_NO_FATAL_FAILURE(loadProject("Test.vkp", project));
    ASSERT_EQ(state.Receptor2, 0);
    state.TrailingValue = 0.5; // the correction threshold of the command line
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();
    const std::vector<std::string> modelled = column("Out.txt", "cNO2_mod_1"),
                                   no = column("Out.txt", "cNO_cor_1"), no2 = column("Out.txt", "cNO2_cor_1"),
                                   o3 = column("Out.txt", "cO3_cor_1"), flag = column("Out.txt", "flagNO2_1");
    ASSERT_EQ(modelled.size(), 24u);
    for (std::size_t i = 0; i < modelled.size(); ++i) {
        SCOPED_TRACE("hour " + std::to_string(i + 1));
        EXPECT_NE(no2[i], modelled[i]) << "from the measured NOx";
        EXPECT_GT(Val(no2[i]), 0.0);
        EXPECT_GT(Val(o3[i]), 0.0);
        // The measured NOx is given in µg/m³ as NO2. Times 0.5229 gives ppb, which the corrected
        // NO and NO2 must share out between them.
        const double measured = (90.0 + static_cast<double>(i)) * 0.5229; // ppb
        EXPECT_NEAR(Val(no[i]) * 0.8017 + Val(no2[i]) * 0.5229, measured, 1e-4 * measured);
        EXPECT_EQ(flag[i], "1");
        for (const char *name : {"cNOx_cor_2", "cNO_cor_2", "cNO2_cor_2", "cO3_cor_2"}) {
            EXPECT_EQ(column("Out.txt", name)[i], "-99") << name;
        }
        // Side 2 has no receptor, so its flag stays 0 and its corrected values stay -99.
        EXPECT_EQ(column("Out.txt", "flagNO2_2")[i], "0");
    }
}

TEST_F(InputKinds, AnHourWithoutWindHasNoModelledValuesWhateverTheHourBefore) {
    // Hours 5 and 6 have no wind speed: nothing is modelled on either side.
    writeWork("Hours.txt", hourlyLines(2023, 3, 6, 24, [](int h) {
                  const std::string met = metLine(h);
                  // For inputs 4 and 5 (hours 5 and 6), the leading wind speed token is replaced
                  // by "na" and the rest of the meteorology is kept.
                  return (h == 4 || h == 5 ? "na" + met.substr(met.find(' ')) : met) +
                         " 1000 100 50 40 150 40 25 50";
              }));
    ASSERT_NO_FATAL_FAILURE(loadProject(
        "Test.vkp",
        projectText({inputFile("Hours.txt", "year,month,day,hour,u_mast,wind_dir,temperature,globalrad,"
                                            "nlight,nheavy,speed_light,speed_heavy,qNOx,cNOx_b,cNO2_b,cO3_b"),
                     outputFile("Out.txt",
                                "hour,cNOx_str_mod_1,cNOx_mod_1,cNOx_str_mod_2,cNOx_mod_2,cNO2_mod_1,"
                                "cNO2_mod_2,cNOx_b",
                                "0,*")})));
    ASSERT_EQ(run().outcome, RunOutcome::Completed) << said();
    const std::vector<std::string> hour = column("Out.txt", "hour");
    ASSERT_EQ(hour.size(), 24u);
    for (const char *name :
         {"cNOx_str_mod_1", "cNOx_mod_1", "cNOx_str_mod_2", "cNOx_mod_2", "cNO2_mod_1", "cNO2_mod_2"}) {
        const std::vector<std::string> values = column("Out.txt", name);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Hour 6 follows another windless hour and hour 5 follows a modelled one. Both must
            // give -99 on every modelled column.
            if (hour[i] == "5" || hour[i] == "6") {
                EXPECT_EQ(values[i], "-99") << name << ", hour " << hour[i];
            } else {
                EXPECT_GT(Val(values[i]), 0.0) << name << ", hour " << hour[i];
            }
        }
    }
    // Row 4 is hour 5: the background is read even though nothing could be modelled there.
    EXPECT_EQ(column("Out.txt", "cNOx_b")[4], "40") << "the background is still given";
}

TEST_F(InputKinds, EveryOneOfTwelveWindSectorsCountsWhereverItIsListed) {
    // Twelve sectors of 30 degrees: closed rows as high as the street, but a
    // gap from 330 to 360 degrees; listed in order, with the gap first, and
    // without the gap.
    writeWork("Hours.txt", hourlyLines(2023, 3, 6, 48, [](int h) {
                  // Directions step 7.5 degrees from 0 to 352.5 over 48 hours, so each 30-degree
                  // sector receives four hours. The wind is 1.5 and the radiation 200 in every
                  // hour.
                  return "1.5 " + std::to_string((h * 7.5 < 360 ? h * 7.5 : h * 7.5 - 360)) +
                         " 10 200 1000 100 50 40 " + "150 40 25 50";
              }));
    // Builds the sector block: the count 12, the heading, then the start, end and value rows in
    // the given order. Sector 11, from 330 to 360 degrees, takes gap, and every other sector takes
    // 20.
    auto sectors = [](const std::vector<int> &order, double gap) {
        std::string start, end, value;
        for (int k : order) {
            start += " " + std::to_string(30 * k);
            end += " " + std::to_string(30 * k + 30);
            value += " " + formatNumber(k == 11 ? gap : 20.0);
        }
        return " 12 \r\nSector start (degrees) / sector end (degrees) / sector value; one column per "
               "sector\r\n" +
               start + " \r\n" + end + " \r\n" + value + " \r\n";
    };
    // gapFirst lists sector 11 before sectors 0 to 10. inOrder lists 0 to 11.
    std::vector<int> inOrder, gapFirst = {11};
    for (int k = 0; k < 12; ++k) {
        inOrder.push_back(k);
        if (k < 11) {
            gapFirst.push_back(k);
        }
    }
    std::map<std::string, std::string> outputs;
    for (const auto &[name, block] : std::map<std::string, std::string>{{"in order", sectors(inOrder, 0)},
                                                                        {"gap first", sectors(gapFirst, 0)},
                                                                        {"no gap", sectors(inOrder, 20)}}) {
        std::string project = projectText(
            {inputFile("Hours.txt", "year,month,day,hour,u_mast,wind_dir,temperature,globalrad,nlight,nheavy,"
                                    "speed_light,speed_heavy,qNOx,cNOx_b,cNO2_b,cO3_b"),
             outputFile("Out.txt", "hour,wind_dir,cNOx_mod_1,cNOx_mod_2", "0,*")});
        // The project text's default block has no sectors and empty rows. Each variant replaces it
        // whole.
        const std::string none = " 0 \r\nSector start (degrees) / sector end (degrees) / sector value; one "
                                 "column per sector\r\n\r\n\r\n\r\n";
        ASSERT_NE(project.find(none), std::string::npos);
        project.replace(project.find(none), none.size(), block);
        ASSERT_NO_FATAL_FAILURE(loadProject("Test.vkp", project));
        ASSERT_EQ(state.NumWindSectors, 12) << name;
        ASSERT_EQ(run().outcome, RunOutcome::Completed) << name << ": " << said();
        outputs[name] = readFile(work("Out.txt"));
    }
    // The order in which sectors are listed must not change any output. Only a sector's value may
    // change it.
    EXPECT_EQ(outputs["in order"], outputs["gap first"]);
    EXPECT_NE(outputs["in order"], outputs["no gap"]) << "the gap in the twelfth sector";
}
