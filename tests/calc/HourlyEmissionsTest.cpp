/*
 * Checks how CalcHourlyEmissions turns the flows of traffic categories into emissions for one
 * pollutant and hour. Each test builds a fixture state, loads the emission factors through
 * InitEmissions (the small factor file, or an edited copy written in its place), adds categories
 * with their current flows, sizes the per-slot table, calls the calculation and reads back two
 * things: the per-slot values in CategoryEmission and each category's total in QPOL. The tests
 * treat the second and third arguments as the speeds of the light and heavy length classes and the
 * fourth as the default speed. In the results, -1 marks a slot that was never written and -99
 * marks a pollutant without a factor.
 */
#include "calc/HourlyEmissions.h"

#include "calc/DayCases.h"
#include "calc/EmissionFixture.h"
#include "calc/EmissionSetup.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Singles carry about seven significant digits.
constexpr double kTol = 1e-5;
// g/km per hour to µg/(m·s): 1e6 µg / (1000 m x 3600 s).
constexpr double kGramPerKmHourToMicrogramPerMetreSecond = 1.0 / 3.6;

// The small lists' factors (g/km) at 50 km/h for NOx (pollutant 0).
constexpr double kPetrolNOx50 = 0.25 * 0.5 + 0.75 * 0.2;
// Diesel cars' NOx factor in the small list, used at every speed the tests ask for.
constexpr double kDieselNOx = 0.2;

// A state that InitEmissions has already made ready. The categories and table sizes are added
// afterwards by each test.
struct Ready : EmissionFixture {
    Ready() { setUp(); }
    // With a factor file of its own in place of the small one.
    explicit Ready(const std::string &factors) {
        // The file must be written before setUp, so that InitEmissions reads this text and not the
        // small list.
        dir.write("emission/Small.eft", factors);
        setUp();
    }
    void setUp() {
        InitEmissions(state, ui);
        // EXPECT rather than ASSERT because this runs in a constructor. The first UI message, if
        // there is one, explains why the state is not ready.
        EXPECT_TRUE(state.EmissionReady) << (ui.messages.empty() ? "" : ui.messages.front());
    }
    // The traffic categories of the state and the component, with flows now.
    void traffic(const std::string &name, float flow, std::vector<std::pair<std::string, float>> subs = {}) {
        TrafficCategory c;
        c.name = name;
        c.FlowNow = flow;
        for (auto &[sub, fraction] : subs) {
            c.subNames.push_back(sub);
            c.subFractions.push_back(fraction);
        }
        // Only a category given sub-categories counts as composed; its flow is then split by the
        // fractions.
        c.Composed = !subs.empty();
        state.EmissionComponent.TrafficList.items.push_back(c);
        state.VehCatNames.push_back(name);
        // Keeps the state's category count in step with the name list after every addition.
        state.VehCategories = static_cast<int>(state.VehCatNames.size()) - 1;
    }
    void sizeTables(int slots) {
        // Gives NPol + 1 rows and slots + 1 columns, and the tests read only slots 1 and up. Each
        // plain category and each sub-category of a composed one takes one slot, in the order
        // added. Cars made of two subs plus HGV therefore need 3 slots. The -1 fill shows which
        // slots were never touched.
        state.CategoryEmission.assign(state.NPol + 1, std::vector<float>(slots + 1, -1.0f));
    }
    float qpol(const std::string &name, int p) {
        // The category must have been added through traffic, because the find result is
        // dereferenced directly.
        return state.EmissionComponent.EmissionList.find(name)->QPOL[p];
    }
};

TEST(HourlyEmissions, ComposedCategoriesShareTheirFlowBetweenSubCategories) {
    Ready r;
    r.traffic("Cars", 200, {{"PCPetrol", 0.25f}, {"PCDiesel", 0.75f}});
    r.traffic("HGV", 10);
    r.sizeTables(3);
    // Worked numbers: petrol gets 200 x 0.25 = 50 vehicles x 0.275 = 13.75, diesel 150 x 0.2 = 30
    // and HGV 10 x 2.0 = 20. The Cars total is 43.75.
    ASSERT_TRUE(CalcHourlyEmissions(r.state, 0, 50, 50, 15, 0));
    const auto &slots = r.state.CategoryEmission[0];
    EXPECT_NEAR(slots[1], 200 * 0.25 * kPetrolNOx50, kTol);
    EXPECT_NEAR(slots[2], 200 * 0.75 * kDieselNOx, kTol);
    EXPECT_NEAR(slots[3], 10 * 2.0, kTol);
    EXPECT_NEAR(r.qpol("Cars", 0), 200 * (0.25 * kPetrolNOx50 + 0.75 * kDieselNOx), kTol);
    EXPECT_NEAR(r.qpol("HGV", 0), 20.0, kTol);
}

TEST(HourlyEmissions, SpeedsBelowTheFloorTakeTheFactorAtTenKilometresAnHour) {
    Ready r;
    r.traffic("PCPetrol", 100);
    r.traffic("HGV", 100);
    r.sizeTables(2);
    // The light class at 5 km/h is raised to 10 km/h. The "old" factor there is 1.0, so petrol
    // gives 100 x (0.25 + 0.15) = 40.
    ASSERT_TRUE(CalcHourlyEmissions(r.state, 0, 5, 10, 15, 0));
    const auto &cat = *r.state.EmissionComponent.VehicleCategories.find("PCPetrol");
    const auto &lib = r.state.EmissionComponent;
    EXPECT_NEAR(r.qpol("PCPetrol", 0), 100 * cat.Tarvik(lib.FleetList, lib.FuelList, 0, 10, 15, 0), kTol);
    EXPECT_NEAR(r.qpol("PCPetrol", 0), 100 * (0.25 * 1.0 + 0.75 * 0.2), kTol);
    // 10 km/h itself stays; the heavy class takes its own speed.
    EXPECT_NEAR(r.qpol("HGV", 0), 100 * 4.0, kTol);
}

TEST(HourlyEmissions, ASpeedOfZeroOrNoneTakesTheDefaultSpeedNotTheFloor) {
    Ready r;
    r.traffic("PCPetrol", 100);
    r.traffic("HGV", 100);
    r.sizeTables(2);
    // Both zero and -99 count as no speed, so both classes fall back to the default of 15 km/h.
    ASSERT_TRUE(CalcHourlyEmissions(r.state, 0, 0, -99, 15, 0));
    // At 15 km/h, an eighth of the way from 10 to 50: "old" 0.9375, "new" 0.2; the lorry 3.75.
    EXPECT_NEAR(r.qpol("PCPetrol", 0), 100 * (0.25 * 0.9375 + 0.75 * 0.2), kTol);
    EXPECT_NEAR(r.qpol("HGV", 0), 100 * 3.75, kTol);
}

TEST(HourlyEmissions, EachCategoryDrivesAtTheSpeedOfItsLengthClass) {
    Ready r;
    r.traffic("PCPetrol", 1);
    r.traffic("HGV", 1);
    r.sizeTables(2);
    ASSERT_TRUE(CalcHourlyEmissions(r.state, 0, 50, 30, 15, 0));
    EXPECT_NEAR(r.qpol("PCPetrol", 0), kPetrolNOx50, kTol);
    // At 30 km/h, halfway between the factors at 10 and 50, linear interpolation gives 3.0.
    EXPECT_NEAR(r.qpol("HGV", 0), 3.0, kTol); // 4.0 at 10, 2.0 at 50
}

// Runs the whole chain through street traffic setup: 1000 vehicles an hour at 0.5 g/km give 500
// g/(km h), and dividing by 3.6 gives about 138.9 µg/(m s).
TEST(HourlyEmissions, ThousandVehiclesAtHalfAGramPerKilometreGive138point9MicrogramsPerMetreSecond) {
    // A category whose factor is 0.5 g/km at every speed.
    EmissionFixture f;
    f.dir.write(
        "emission/Small.eft",
        "\"Flat\"\n[Speeds]\n\"Speed (km/h)\"\n10 130\n[Factors]\n\"Class\"\n"
        "\"Car\",\"old\",\"NOx\",1,0,0.5,0.5\n\"Car\",\"old\",\"NO2\",\"share of\",\"NOx\",0.1\n"
        "\"Car\",\"new\",\"NOx\",1,0,0.5,0.5\n\"Car\",\"new\",\"NO2\",\"share of\",\"NOx\",0.1\n"
        "\"Lorry\",\"any\",\"NOx\",1,0,0.5,0.5\n\"Lorry\",\"any\",\"NO2\",\"share of\",\"NOx\",0.1\n");
    InitEmissions(f.state, f.ui);
    ASSERT_TRUE(f.state.EmissionReady) << f.ui.messages.front();
    f.writeTraffic("Flat.trf", 24, 1000, 0);
    ASSERT_EQ(SetUpStreetTraffic(f.state, f.ui).outcome, TrafficSetupOutcome::Ready) << f.ui.messages.front();
    float total = f.state.EmissionComponent.EmissionTable.find("NOx")->Value.get(8, 1);
    EXPECT_NEAR(total, 500.0, kTol);
    EXPECT_NEAR(total * kGramPerKmHourToMicrogramPerMetreSecond, 138.9, 0.05);
}

TEST(HourlyEmissions, ACategoryWithoutFactorsHasNoEmissionWhateverItsFlow) {
    Ready r;
    r.traffic("PCPetrol", 100);
    r.sizeTables(1);
    // Pollutant 1 has no factor for the category, so both its total and its slot are -99 and not
    // 0.
    ASSERT_TRUE(CalcHourlyEmissions(r.state, 1, 50, 50, 15, 0)); // NO is not emitted
    EXPECT_FLOAT_EQ(r.qpol("PCPetrol", 1), -99.0f);
    EXPECT_FLOAT_EQ(r.state.CategoryEmission[1][1], -99.0f);
}

TEST(HourlyEmissions, AComposedCategoryWithASubCategoryWithoutFactorHasNoEmission) {
    // Lorries without a benzene factor (benzene is not emitted here, so the set-up accepts it);
    // diesel cars keep theirs.
    std::string factors = kSmallFactors;
    const std::string lorryBenzene = "\"Lorry\",\"any\",\"BNZ\",1,0,0.001,0.001,0.001\n";
    ASSERT_NE(factors.find(lorryBenzene), std::string::npos);
    // Removing the line, rather than zeroing it, leaves the lorries with no benzene factor at all.
    factors.erase(factors.find(lorryBenzene), lorryBenzene.size());
    Ready r(factors);
    constexpr int kBenzene = 4;
    r.traffic("Mixed", 100, {{"PCDiesel", 0.5f}, {"HGV", 0.5f}});
    r.sizeTables(2);
    ASSERT_TRUE(CalcHourlyEmissions(r.state, kBenzene, 50, 50, 15, 0));
    // A single sub-category without a factor makes the whole composed category -99, even though
    // diesel cars alone would give 100 x 0.5 x 0.002 = 0.1.
    EXPECT_FLOAT_EQ(r.qpol("Mixed", kBenzene), -99.0f);
    EXPECT_NEAR(r.state.CategoryEmission[kBenzene][1], 100 * 0.5 * 0.002, kTol) << "diesel cars have one";
    EXPECT_FLOAT_EQ(r.state.CategoryEmission[kBenzene][2], -99.0f) << "lorries have none";
    // NOx, which both have, is the sum of the two.
    ASSERT_TRUE(CalcHourlyEmissions(r.state, 0, 50, 50, 15, 0));
    EXPECT_NEAR(r.qpol("Mixed", 0), 100 * (0.5 * kDieselNOx + 0.5 * 2.0), kTol);

    // The sub-category without a factor first, and a mere 0.001 of the flow
    // beside diesel cars of 0.2 g/km: still none.
    const std::string newCarBenzene = "\"Car\",\"new\",\"BNZ\",1,1.0,0.002,0.002,0.002\n";
    ASSERT_NE(factors.find(newCarBenzene), std::string::npos);
    // Raising the new cars' benzene to 0.2 makes the diesel part large, so its value could not
    // hide a missing total.
    factors.replace(factors.find(newCarBenzene), newCarBenzene.size(),
                    "\"Car\",\"new\",\"BNZ\",1,1.0,0.2,0.2,0.2\n");
    Ready few(factors);
    few.traffic("Mixed", 100, {{"HGV", 0.001f}, {"PCDiesel", 0.999f}});
    few.sizeTables(2);
    ASSERT_TRUE(CalcHourlyEmissions(few.state, kBenzene, 50, 50, 15, 0));
    EXPECT_FLOAT_EQ(few.qpol("Mixed", kBenzene), -99.0f);
    // The slots follow the order of the sub-categories: HGV is listed first here, so it takes slot
    // 1.
    EXPECT_FLOAT_EQ(few.state.CategoryEmission[kBenzene][1], -99.0f) << "lorries have none";
    EXPECT_NEAR(few.state.CategoryEmission[kBenzene][2], 100 * 0.999 * 0.2, kTol);
}

TEST(HourlyEmissions, AFactorOfZeroIsAnEmissionOfZeroAlsoInAComposedCategory) {
    // Lorries emit no benzene: a factor of 0 at every speed.
    std::string factors = kSmallFactors;
    const std::string lorryBenzene = "\"Lorry\",\"any\",\"BNZ\",1,0,0.001,0.001,0.001\n";
    ASSERT_NE(factors.find(lorryBenzene), std::string::npos);
    // A factor of zero is kept as a real factor, unlike the removed line in the test before.
    factors.replace(factors.find(lorryBenzene), lorryBenzene.size(), "\"Lorry\",\"any\",\"BNZ\",1,0,0,0,0\n");
    Ready r(factors);
    constexpr int kBenzene = 4;
    r.traffic("Mixed", 100, {{"PCDiesel", 0.5f}, {"HGV", 0.5f}});
    r.traffic("HGV", 10);
    r.sizeTables(3);
    ASSERT_TRUE(CalcHourlyEmissions(r.state, kBenzene, 50, 50, 15, 0));
    EXPECT_NEAR(r.qpol("Mixed", kBenzene), 100 * 0.5 * 0.002, kTol) << "the diesel cars' benzene alone";
    EXPECT_FLOAT_EQ(r.state.CategoryEmission[kBenzene][2], 0.0f) << "the lorries of the mixed category";
    EXPECT_FLOAT_EQ(r.qpol("HGV", kBenzene), 0.0f);
    EXPECT_FLOAT_EQ(r.state.CategoryEmission[kBenzene][3], 0.0f);
}

// With no categories the call still succeeds, and every slot keeps its -1.
TEST(HourlyEmissions, WithoutCategoriesNothingIsWritten) {
    Ready r;
    r.sizeTables(3);
    ASSERT_TRUE(CalcHourlyEmissions(r.state, 0, 50, 50, 15, 0));
    for (float v : r.state.CategoryEmission[0]) {
        EXPECT_FLOAT_EQ(v, -1.0f);
    }
}

TEST(HourlyEmissions, UnknownCategoriesAndTooFewSlotsAreReportedNotCrashed) {
    Ready r;
    r.traffic("Tram", 5);
    r.sizeTables(3);
    std::string error;
    // An unknown category makes the call return false, and the error text names the category in
    // quotes.
    EXPECT_FALSE(CalcHourlyEmissions(r.state, 0, 50, 50, 15, 0, &error));
    EXPECT_NE(error.find("\"Tram\""), std::string::npos);

    Ready few;
    few.traffic("PCPetrol", 5);
    few.traffic("HGV", 5);
    // Two categories with only one slot is refused rather than written past the table.
    few.sizeTables(1);
    EXPECT_FALSE(CalcHourlyEmissions(few.state, 0, 50, 50, 15, 0, &error));
    EXPECT_NE(error.find("More vehicle categories"), std::string::npos);
}

} // namespace
