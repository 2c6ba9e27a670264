/*
 * Tests reading, checking and writing the vehicle-list, fuel-list and factor-table documents, and
 * checks that emission factors computed by EmissionLibrary are unchanged by a read-write round
 * trip or change exactly as an edit implies. DemoLists copies demo files into a temporary folder,
 * so tests can rewrite them in place. Check functions return problems carrying a part, a row and a
 * message. Writers refuse a document with problems, leave an existing file as it was and create no
 * new one. Parsers refuse any field longer than kMaxFieldText (1048576 characters) and name the
 * file and line.
 */
#include "platform/emission/ListDocuments.h"

#include "core/KeptSizes.h"
#include "core/TextIO.h"

#include "platform/emission/EmissionLibrary.h"
#include "platform/emission/EmissionTestData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

const char *kNOx = "NOx";

// The demo lists of one scenario year copied into a folder of their own,
// with the shared factor table as the national one.
struct DemoLists {
    // The temporary folder owns the copies. vlf, flf and eft hold their full paths for the readers
    // and writers.
    TempDir dir;
    std::string vlf, flf, eft;
    EmissionFolders folders;
    explicit DemoLists(int year = 2020) {
        const fs::path lists = dataDir() / "Lists/National/DL";
        vlf = dir.write("Fleet.vlf", readFile(lists / ("Fleet" + std::to_string(year) + ".vlf"))).string();
        flf = dir.write("Fuels.flf", readFile(lists / ("Fuels" + std::to_string(year) + ".flf"))).string();
        eft =
            dir.write("EmissionFactors.eft", readFile(dataDir() / "Data/Emission/Shared/EmissionFactors.eft"))
                .string();
        // The trailing slash matters if the library joins this folder directly with a file name.
        folders.emissionDir = dir.path().string() + "/";
    }
    // The fleet-average factor of every category and emitted pollutant at a few speeds.
    std::vector<double> factors() const {
        // A fresh library per call, so the values before and after a rewrite come from independent
        // loads of the files.
        EmissionLibrary lib;
        std::string error;
        EXPECT_TRUE(lib.InitialiseEmissions(vlf, flf, demoPollutants(), folders, nullptr, &error)) << error;
        // Values are pushed in a fixed order (category, pollutant index, speed), so two results
        // can be compared as whole vectors with exact equality.
        std::vector<double> out;
        for (const auto &c : lib.VehicleCategories.items) {
            for (int p : {0, 2, 4, 5, 7}) {
                for (double v : {5.0, 33.0, 130.0}) {
                    out.push_back(c.Tarvik(lib.FleetList, lib.FuelList, p, v, 15, 0.1));
                }
            }
        }
        return out;
    }
};

// Reads a document and writes it back to the same path. It uses ASSERT inside a void helper, which
// only leaves the helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test.
template <typename Doc, typename Read, typename Write>
void rewrite(const std::string &path, Read read, Write write) {
    Doc doc;
    std::string error;
    ASSERT_TRUE(read(path, &doc, &error)) << error;
    ASSERT_TRUE(write(path, doc, &error)) << error;
}

// Factors after rewriting all three files must match those before exactly, not approximately. The
// written text must keep CRLF line ends and the fuel unit column.
TEST(ListDocuments, TheDemoListsWrittenAgainGiveTheSameEmissionFactors) {
    DemoLists lists;
    const std::vector<double> before = lists.factors();
    ASSERT_NO_FATAL_FAILURE(
        rewrite<VehicleListDocument>(lists.vlf, readVehicleListDocument, writeVehicleListFile));
    ASSERT_NO_FATAL_FAILURE(rewrite<FuelListDocument>(lists.flf, readFuelListDocument, writeFuelListFile));
    ASSERT_NO_FATAL_FAILURE(
        rewrite<FactorTableDocument>(lists.eft, readFactorTableDocument, writeFactorTableFile));
    EXPECT_EQ(lists.factors(), before);
    EXPECT_NE(readFile(lists.vlf).find("\"DL\",2020\r\n\"Demoland vehicle fleet"), std::string::npos);
    EXPECT_NE(readFile(lists.flf).find("\"Petrol\",\"BNZ\",0.8,\"% by volume\""), std::string::npos)
        << "the unit column is kept for the reader";
}

// Text written from a parsed document, parsed again and written again, must be identical, so
// writing is a fixed point after one pass.
TEST(ListDocuments, AWrittenDocumentReadsBackToTheSameText) {
    DemoLists lists;
    VehicleListDocument v;
    FactorTableDocument f;
    std::string error;
    ASSERT_TRUE(readVehicleListDocument(lists.vlf, &v, &error)) << error;
    ASSERT_TRUE(readFactorTableDocument(lists.eft, &f, &error)) << error;
    VehicleListDocument v2;
    FactorTableDocument f2;
    ASSERT_TRUE(parseVehicleListDocument(vehicleListText(v), "v.vlf", &v2, &error)) << error;
    ASSERT_TRUE(parseFactorTableDocument(factorTableText(f), "f.eft", &f2, &error)) << error;
    EXPECT_EQ(vehicleListText(v2), vehicleListText(v));
    EXPECT_EQ(factorTableText(f2), factorTableText(f));
    EXPECT_EQ(v.year, 2020);
    EXPECT_EQ(v.sharesOf("HGV").size(), 4u);
    EXPECT_DOUBLE_EQ(v.shareSum("pcdiesel"), 100) << "category names ignore letter case";
}

// Both libraries are built from the same in-memory documents, with only the NOx factors of class
// "HGV diesel" doubled between them.
TEST(ListDocuments, DoublingTheHeavyVehicleFactorsDoublesTheHeavyCategoriesFleetAverage) {
    DemoLists lists;
    VehicleListDocument v;
    FuelListDocument fuels;
    FactorTableDocument f;
    std::string error;
    ASSERT_TRUE(readVehicleListDocument(lists.vlf, &v, &error) &&
                readFuelListDocument(lists.flf, &fuels, &error) &&
                readFactorTableDocument(lists.eft, &f, &error))
        << error;
    EmissionLibrary original, edited;
    ASSERT_TRUE(
        original.InitialiseFromDocuments(v, "v", fuels, "f", f, "e", demoPollutants(), nullptr, &error))
        << error;
    for (FactorRow &row : f.rows) {
        if (row.factorClass == "HGV diesel" && row.pollutant == kNOx) {
            for (double &x : row.factors) {
                x *= 2;
            }
        }
    }
    // The edit must leave a table the checker accepts, or the second initialisation would test a
    // damaged document.
    ASSERT_TRUE(checkFactorTable(f).empty());
    ASSERT_TRUE(edited.InitialiseFromDocuments(v, "v", fuels, "f", f, "e", demoPollutants(), nullptr, &error))
        << error;
    auto nox = [](const EmissionLibrary &lib, const char *category) {
        return lib.VehicleCategories.find(category)->Tarvik(lib.FleetList, lib.FuelList, 0, 50, 15, 0);
    };
    // HGV doubles to within 1e-9, and Bus stays exactly the same, so Bus draws on no "HGV diesel"
    // NOx row.
    EXPECT_NEAR(nox(edited, "HGV"), 2 * nox(original, "HGV"), 1e-9);
    EXPECT_DOUBLE_EQ(nox(edited, "Bus"), nox(original, "Bus"));
}

// hotFactor gives 1.0 at speed 5, below the row's first speed, 0.75 at 30 and 0.5 at 200. find
// matches category, technology and pollutant regardless of letter case.
TEST(ListDocuments, TheTableFactorOfARowFollowsItsSpeedsAndShares) {
    FactorTableDocument f;
    std::string error;
    ASSERT_TRUE(parseFactorTableDocument(kSmallFactors, "Small.eft", &f, &error)) << error;
    const FactorRow *old = f.find("car", "OLD", "nox");
    ASSERT_NE(old, nullptr);
    EXPECT_DOUBLE_EQ(f.hotFactor(*old, 5), 1.0) << "constant below the first speed";
    EXPECT_DOUBLE_EQ(f.hotFactor(*old, 30), 0.75);
    EXPECT_DOUBLE_EQ(f.hotFactor(*old, 200), 0.5);
    EXPECT_DOUBLE_EQ(f.hotFactor(*f.find("Car", "old", "NO2"), 30), 0.075);
}

// name becomes the test name through testNameOf, apply damages a valid parsed list, and part, row
// and words are what the first reported problem must show.
struct ListDamage {
    const char *name;
    void (*apply)(VehicleListDocument &);
    int part;
    int row;
    const char *words;
};

class DamagedVehicleLists : public ::testing::TestWithParam<ListDamage> {};

TEST_P(DamagedVehicleLists, AreReportedAtTheirRowAndNeverWritten) {
    const ListDamage &d = GetParam();
    VehicleListDocument doc;
    std::string error;
    ASSERT_TRUE(parseVehicleListDocument(kSmallVehicles, "Small.vlf", &doc, &error)) << error;
    ASSERT_TRUE(checkVehicleList(doc).empty());
    // The list is valid before apply runs, so every problem found comes from the damage.
    d.apply(doc);
    const auto problems = checkVehicleList(doc);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.front().part, d.part) << problems.front().message;
    EXPECT_EQ(problems.front().row, d.row) << problems.front().message;
    EXPECT_NE(problems.front().message.find(d.words), std::string::npos) << problems.front().message;

    // The file on disk holds the valid text. A refused write must name the file and leave that
    // text byte for byte.
    TempDir dir;
    const fs::path path = dir.write("Small.vlf", kSmallVehicles);
    EXPECT_FALSE(writeVehicleListFile(path.string(), doc, &error));
    EXPECT_NE(error.find("Small.vlf"), std::string::npos) << error;
    EXPECT_EQ(readFile(path), kSmallVehicles);
}

// The shares of the first category in kSmallVehicles add up to 100 with fleet[1] at 75. Setting it
// to 70 gives 95 and 75.6 gives 100.6, both refused. A missing factor file is reported against
// part 0 with row -1.
INSTANTIATE_TEST_SUITE_P(
    EditorMistakes, DamagedVehicleLists,
    ::testing::Values(
        ListDamage{"shares adding up to 95 %", [](VehicleListDocument &d) { d.fleet[1].percent = 70; }, 1, 0,
                   "add up to 95 %"},
        ListDamage{"shares within rounding", [](VehicleListDocument &d) { d.fleet[1].percent = 75.6; }, 1, 0,
                   "add up to 100.6 %"},
        ListDamage{"a category without technologies", [](VehicleListDocument &d) { d.fleet.pop_back(); }, 1,
                   2, "\"HGV\" add up to 0 %"},
        ListDamage{"length class 3", [](VehicleListDocument &d) { d.categories[2].lengthClass = 3; }, 1, 2,
                   "length class"},
        ListDamage{"category name with a blank",
                   [](VehicleListDocument &d) { d.categories[0].name = "PC Petrol"; }, 1, 0,
                   "without blanks"},
        ListDamage{"technology listed twice", [](VehicleListDocument &d) { d.fleet[1].technology = "OLD"; },
                   2, 1, "listed twice"},
        ListDamage{"share beyond 100 %", [](VehicleListDocument &d) { d.fleet[2].percent = 101; }, 1, 1,
                   "add up to 101 %"},
        ListDamage{"no factor file", [](VehicleListDocument &d) { d.factorFile.clear(); }, 0, -1,
                   "emission-factor file"}),
    [](const auto &info) { return testNameOf(info.param.name); });

// 75.4 makes the shares add up to 100.4, inside half a percent of 100, so the list passes the
// check and its written text parses again.
TEST(ListDocuments, SharesWithinHalfAPercentOfAHundredAreAccepted) {
    VehicleListDocument doc;
    std::string error;
    ASSERT_TRUE(parseVehicleListDocument(kSmallVehicles, "Small.vlf", &doc, &error)) << error;
    doc.fleet[1].percent = 75.4;
    EXPECT_TRUE(checkVehicleList(doc).empty());
    VehicleListDocument back;
    EXPECT_TRUE(parseVehicleListDocument(vehicleListText(doc), "Small.vlf", &back, &error)) << error;
}

TEST(ListDocuments, FuelListsAndFactorTablesMadeWrongAreReportedAtTheirRow) {
    FuelListDocument fuels;
    FactorTableDocument factors;
    std::string error;
    ASSERT_TRUE(parseFuelListDocument(kSmallFuels, "Small.flf", &fuels, &error)) << error;
    ASSERT_TRUE(parseFactorTableDocument(kSmallFactors, "Small.eft", &factors, &error)) << error;
    // An added fuel content row is reported at row 1.
    fuels.contents.push_back({"Gas", "BNZ", 1, "%"});
    auto fuelProblems = checkFuelList(fuels);
    ASSERT_EQ(fuelProblems.size(), 1u);
    EXPECT_EQ(fuelProblems[0].row, 1);
    // Row 3 loses a factor and row 4 gets share 1.5. The two problems come back in row order.
    factors.rows[3].factors.pop_back();
    factors.rows[4].share = 1.5;
    auto factorProblems = checkFactorTable(factors);
    ASSERT_EQ(factorProblems.size(), 2u);
    EXPECT_EQ(factorProblems[0].row, 3);
    EXPECT_EQ(factorProblems[1].row, 4);
    TempDir dir;
    // A refused write to a new path must not create the file.
    EXPECT_FALSE(writeFactorTableFile((dir.path() / "Bad.eft").string(), factors, &error));
    EXPECT_FALSE(fs::exists(dir.path() / "Bad.eft"));
}

// A list whose text holds a field of twenty million characters is refused
// naming the file and the line, before any of it is taken.
TEST(ListDocuments, AFieldLongerThanTheProgramKeepsIsRefusedNamingFileAndLine) {
    const std::string name(20'000'000, 'N');
    auto replaced = [&](std::string text, const std::string &what) {
        return text.replace(text.find(what), what.size(), name);
    };
    const std::string refusal =
        ": a field holds 20000000 characters; the program takes texts of at most 1048576 characters.";
    std::string error;
    VehicleListDocument vehicles;
    EXPECT_FALSE(parseVehicleListDocument(replaced(kSmallVehicles, "XX"), "Small.vlf", &vehicles, &error));
    EXPECT_EQ(error, "Small.vlf, line 1" + refusal);
    FuelListDocument fuels;
    EXPECT_FALSE(parseFuelListDocument(replaced(kSmallFuels, "XX"), "Small.flf", &fuels, &error));
    EXPECT_EQ(error, "Small.flf, line 1" + refusal);
    FactorTableDocument factors;
    EXPECT_FALSE(parseFactorTableDocument(replaced(kSmallFactors, "Hand-made factors for tests"), "Small.eft",
                                          &factors, &error));
    EXPECT_EQ(error, "Small.eft, line 2" + refusal);
}

// The bound itself: a field of as many characters as the program keeps is
// read; one more is refused, in quotes or bare on a line of its own.
TEST(ListDocuments, AFieldAsLongAsTheProgramKeepsIsReadAndOneCharacterMoreIsRefused) {
    // A field of exactly kMaxFieldText characters parses and is stored whole as the country.
    const std::string longest(kMaxFieldText, 'N');
    std::string text = kSmallVehicles;
    text.replace(text.find("XX"), 2, longest);
    VehicleListDocument vehicles;
    std::string error;
    ASSERT_TRUE(parseVehicleListDocument(text, "Small.vlf", &vehicles, &error)) << error.substr(0, 200);
    EXPECT_EQ(vehicles.country, longest);

    // The extra line is appended after the last line of the valid text, so the error must report
    // line count + 1. It is tested quoted and bare, each one character over the bound.
    const std::size_t lines = splitLines(kSmallVehicles).size();
    for (const std::string &line : {"\"" + longest + "N\"", longest + "N"}) {
        error.clear();
        EXPECT_FALSE(parseVehicleListDocument(std::string(kSmallVehicles) + line + "\r\n", "Small.vlf",
                                              &vehicles, &error));
        EXPECT_EQ(error, "Small.vlf, line " + std::to_string(lines + 1) +
                             ": a field holds 1048577 characters; the program takes texts of at most 1048576 "
                             "characters.");
    }
}

} // namespace
