// The Special Mode sweep and its result files.

#include "run/SpecialMode.h"
#include "core/StagedFile.h"

#include "platform/streetmodel/StreetModel.h"
#include "run/SpecialModeSweep.h"
#include "run/StreetChain.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>

namespace vesk {
namespace {

using test::ScriptedInteraction;
using test::TempDir;
namespace fs = std::filesystem;

// Splits text into lines at each CR LF and drops the line ends, so "a\r\nb\r\n" gives {"a", "b"}
// and an empty text gives no lines. A last part without CR LF adds a failure and is left out, so
// "a\r\nb" gives {"a"}.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        // A non-fatal check lets the caller go on with the lines found so far. The break below is
        // still needed: with end at npos, pos = end + 2 would wrap around to 1 and the loop would
        // start over.
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) {
            break;
        }
        out.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

// The number printed at 1-based column `column`: a blank or the sign, digits, a blank.
double numberAt(const std::string &line, int column) {
    // Column 14 skips 13 characters. The first character kept must be the blank or minus that
    // opens a print zone, so a column off by one shows up as a failure instead of a misread
    // number. The stream then skips the blank and reads the sign and digits.
    const std::string rest = line.substr(static_cast<std::size_t>(column - 1));
    EXPECT_TRUE(rest[0] == ' ' || rest[0] == '-') << line;
    std::istringstream in(rest);
    double v = NAN;
    in >> v;
    return v;
}

// Each test gets a fresh temporary folder, a State prepared for a small sweep there, a scripted
// interaction and its own RunControl. Tests change state between SetUp and run(), and run() reads
// the state as it stands then.
struct SpecialModeRun : ::testing::Test {
    TempDir dir;
    State state;
    ScriptedInteraction ui;
    RunControl control;

    void SetUp() override {
        // Speeds are indexed from 1 up to WindSpeedCount. The two set below replace whatever
        // speeds the helper put there, and every row count and column check in these tests assumes
        // this order.
        test::setSmallSweep(state, dir.path());
        // Two wind speeds: a calm and 3 m/s.
        state.WindSpeedCount = 2;
        state.WindSpeeds[1] = 0;
        state.WindSpeeds[2] = 3;
    }

    // Remembers what the run said when it was stopped.
    struct Stops : RunObserver {
        // Holds the text passed with each stop, in order. The stop tests compare it with the whole
        // expected list, so a second stop report would also fail them.
        std::vector<std::string> said;
        void runStopped(const std::string &lastDone) override { said.push_back(lastDone); }
    } stops;
    // The fixture's own stops observer is passed here; tests that need another observer call
    // RunSpecialMode directly.
    SpecialModeOutcome run() { return RunSpecialMode(state, ui, control, &stops); }
    std::string file(const std::string &name) { return test::readFile(dir.path() / name); }
    bool exists(const std::string &name) { return std::filesystem::exists(dir.path() / name); }
};

TEST(SpecialMode, emissionTermOfTenGramsTimesHundredAndOneGramTimesThousandIs294point44) {
    EXPECT_NEAR(specialModeEmissionTerm(1, 1000, 10, 100), 294.44, 0.005);
}

// With start 300 and end 60 the sweep goes past north: 60 is taken as 420, and 420 itself is left
// out. shownDirection folds 390 to 30 but keeps 360 as 360. When start equals end there is one
// direction whatever the step, even 0. When start is below end, a step of 0 or less gives nothing,
// and the end is never included: 0 to 90 by 45 gives {0, 45}.
TEST(SpecialMode, directionsWrapPastNorthAndStopBeforeTheEnd) {
    const std::vector<double> d = specialModeDirections(300, 60, 30);
    ASSERT_EQ(d, (std::vector<double>{300, 330, 360, 390}));
    std::vector<double> shown;
    for (double x : d) {
        shown.push_back(shownDirection(x));
    }
    EXPECT_EQ(shown, (std::vector<double>{300, 330, 360, 30}));
    EXPECT_EQ(specialModeDirections(90, 90, 10), std::vector<double>{90}) << "one direction, any step";
    EXPECT_EQ(specialModeDirections(90, 90, 0), std::vector<double>{90});
    EXPECT_TRUE(specialModeDirections(0, 90, 0).empty());
    EXPECT_TRUE(specialModeDirections(0, 90, -5).empty());
    EXPECT_EQ(specialModeDirections(0, 90, 45), (std::vector<double>{0, 45}));
    // 360 / 0.1 is 3600 directions, the cap. 360 / 1e-5 would be 36,000,000, so an empty list is
    // returned and nothing is built.
    EXPECT_EQ(specialModeDirections(0, 360, 0.1).size(), 3600u) << "the most a sweep computes";
    EXPECT_TRUE(specialModeDirections(0, 360, 1e-5).empty()) << "beyond the bound nothing is allocated";
    EXPECT_EQ(specialModeDirectionCount(-1e308, 1e308, 1), INFINITY);
}

// Uses the fixture's speeds 0 and 3 and the helper's directions, which are 80 and 90 going by the
// rows checked below. Items sit in 14-character print zones: header k starts at offset 14k, and
// number k starts at column 1 + 14k.
TEST_F(SpecialModeRun, resultFilesHoldPrintZonesAndTabColumns) {
    ASSERT_EQ(run(), SpecialModeOutcome::Completed);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_NEAR(state.EmissionTermSM, 294.44, 0.005);

    const auto v = lines(file("veskout.dat"));
    ASSERT_EQ(v.size(), 1u + 2 * 2); // header, two directions of two speeds
    const char *heads[] = {"WindDir", "WindSpeed", "NOX_1", "NOX_2", "NO2_1", "NO2_2", "O3_1", "O3_2"};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(v[0].substr(14 * k, std::string(heads[k]).size()), heads[k]) << k;
    }
    // Rows: direction-major, speeds in entry order; items at columns 1, 15, 29, ...
    const double expectedDir[] = {80, 80, 90, 90};
    const double expectedSpeed[] = {0, 3, 0, 3};
    // Each row has the direction at column 1 and the speed at column 15, then NOX_1, NOX_2, NO2_1,
    // NO2_2, O3_1 and O3_2 at columns 29, 43, 57, 71, 85 and 99. A missing value is printed as
    // -99, so a value of 0 or more means the case was computed.
    for (int row = 0; row < 4; ++row) {
        const std::string &line = v[1 + row];
        EXPECT_EQ(numberAt(line, 1), expectedDir[row]);
        EXPECT_EQ(numberAt(line, 15), expectedSpeed[row]);
        for (int k = 2; k < 8; ++k) {
            const double x = numberAt(line, 1 + 14 * k);
            EXPECT_TRUE(x >= 0) << line; // turbulence on: every case computed
        }
        // NO2 <= NOx on each side, NOx above background.
        EXPECT_LE(numberAt(line, 1 + 14 * 4), numberAt(line, 1 + 14 * 2));
        EXPECT_GT(numberAt(line, 1 + 14 * 2), 20);
    }

    // Tables: one line per direction, D then entry j at column 14 j, same values as veskout.
    const auto n1 = lines(file("NOX_1.dat"));
    const auto n2 = lines(file("NOX_2.dat"));
    const auto o1 = lines(file("NO2_1.dat"));
    const auto o2 = lines(file("NO2_2.dat"));
    ASSERT_EQ(n1.size(), 2u);
    ASSERT_EQ(o2.size(), 2u);
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(numberAt(n1[d], 1), expectedDir[2 * d]);
        for (int j = 1; j <= 2; ++j) {
            // For example, d = 1 and j = 2 give v[4], the row for direction 90 at 3 m/s.
            const std::string &row = v[static_cast<std::size_t>(1 + 2 * d + j - 1)];
            EXPECT_DOUBLE_EQ(numberAt(n1[d], 14 * j), numberAt(row, 29));
            EXPECT_DOUBLE_EQ(numberAt(n2[d], 14 * j), numberAt(row, 43));
            EXPECT_DOUBLE_EQ(numberAt(o1[d], 14 * j), numberAt(row, 57));
            EXPECT_DOUBLE_EQ(numberAt(o2[d], 14 * j), numberAt(row, 71));
        }
        // Requires exactly one blank after the last entry: for a line of length 40, the last
        // non-blank character must sit at index 38.
        EXPECT_EQ(n1[d].find_last_not_of(' ') + 2, n1[d].size()) << "the line ends after the last entry";
    }
}

// One speed and directions 90 to 91 leave one case, since the end is left out: the header and one
// row. The values are then rebuilt by calling the model step by step. The literal street and
// traffic arguments must agree with what the sweep uses for this state, or the comparison fails.
TEST_F(SpecialModeRun, caseValuesAreTheModelsOwnNumbers) {
    state.WindSpeedCount = 1;
    state.WindSpeeds[1] = 4;
    state.WindDirStart = 90;
    state.WindDirEnd = 91;
    ASSERT_EQ(run(), SpecialModeOutcome::Completed);
    const auto v = lines(file("veskout.dat"));
    ASSERT_EQ(v.size(), 2u);

    // Second route: the model called directly.
    float uRoof = 0, F = 0, deltaFi = 0, sWTpt = 0, sWRoof = 0, c1 = 0, c2 = 0, no2 = 0, o3 = 0;
    CarTurb(50, 40, 1000, 100, state.StreetParams[5], state.StreetParams[6], 20, sWTpt);
    Flow_par(4, uRoof, F);
    Calc_Delta_Fi(uRoof, deltaFi);
    modelConcentrations(state, uRoof, 90, deltaFi, sWTpt, 3.0f - 4.0f / 9.0f, F, sWRoof, c1, c2);
    // Side-2 NOx is the emission term times c2 plus the background of 20. NO2NOX then turns it
    // into NO2 and O3 for side 2.
    const float nox2 = static_cast<float>(state.EmissionTermSM) * c2 + 20;
    NO2NOX(20, 40, 12, nox2, no2, o3, 0.05f, 300, 288, 20 / sWRoof);
    // The relative tolerance of 1e-4 allows for the rounding of the printed numbers. Columns 43,
    // 71 and 99 are NOX_2, NO2_2 and O3_2.
    EXPECT_NEAR(numberAt(v[1], 43), nox2, 1e-4 * nox2);
    EXPECT_NEAR(numberAt(v[1], 71), no2, 1e-4 * no2);
    EXPECT_NEAR(numberAt(v[1], 99), o3, 1e-4 * o3);
    EXPECT_GT(numberAt(v[1], 43), numberAt(v[1], 29)) << "side 2 is leeward for wind from 90";
}

// A range from 90 to 90 gives one direction, so veskout has one row per speed and each table has
// one line.
TEST_F(SpecialModeRun, aSweepFromADirectionToItselfComputesThatDirection) {
    state.WindDirStart = state.WindDirEnd = 90;
    ASSERT_EQ(run(), SpecialModeOutcome::Completed);
    const auto v = lines(file("veskout.dat"));
    ASSERT_EQ(v.size(), 1u + 2) << "the header, then direction 90 at both speeds";
    EXPECT_EQ(numberAt(v[1], 1), 90);
    EXPECT_EQ(numberAt(v[2], 1), 90);
    EXPECT_GT(numberAt(v[2], 29), 20) << "computed: NOx above the background";
    const auto n1 = lines(file("NOX_1.dat"));
    ASSERT_EQ(n1.size(), 1u);
    EXPECT_EQ(numberAt(n1[0], 1), 90);
    EXPECT_EQ(lines(file("NO2_2.dat")).size(), 1u);
}

// With NO2 off, items 4 to 7 are NO2_1, NO2_2, O3_1 and O3_2, and all of them must be -99 in every
// data row.
TEST_F(SpecialModeRun, withoutNO2TheNO2FilesAreNotWrittenAndNO2StaysMissing) {
    state.CalcNO2 = 0;
    ASSERT_EQ(run(), SpecialModeOutcome::Completed);
    EXPECT_FALSE(exists("NO2_1.dat"));
    EXPECT_FALSE(exists("NO2_2.dat"));
    for (const std::string &line : lines(file("veskout.dat"))) {
        // rfind with position 0 only matches at the start, so this skips the header line.
        if (line.rfind("WindDir", 0) == 0) {
            continue;
        }
        for (int k = 4; k < 8; ++k) {
            EXPECT_EQ(numberAt(line, 1 + 14 * k), -99);
        }
    }
}

// With turbulence off, the one note is shown and the run goes on once it is answered. v[1] is
// direction 80 at speed 0, which is bypassed; v[2] is the same direction at 3 m/s.
TEST_F(SpecialModeRun, zeroWindWithoutTurbulenceIsBypassedAfterTheNote) {
    state.TrafficTurbulence = false;
    state.Normalise = true;
    ASSERT_EQ(run(), SpecialModeOutcome::Completed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "Traffic Produced Turbulence is Off\r\nCases with wind speed=0 will be bypassed.");
    const auto v = lines(file("veskout.dat"));
    for (int k = 2; k < 8; ++k) {
        EXPECT_EQ(numberAt(v[1], 1 + 14 * k), -99); // speed 0
        EXPECT_GE(numberAt(v[2], 1 + 14 * k), 0);   // speed 3
    }
    // A bypassed case's normalised value is missing, not a neighbour's.
    const auto n1 = lines(file("NOX_1.dat"));
    // n1[1] is direction 90. Column 14 is its speed-0 entry and column 28 its 3 m/s entry.
    EXPECT_EQ(numberAt(n1[1], 14), -99);
    EXPECT_GT(numberAt(n1[1], 28), 0);
}

// Answering Cancel to the note must end the run as Stopped and set the stop request on control.
// The old veskout written just before the run shows that no result file was touched.
TEST_F(SpecialModeRun, cancelAtTheTurbulenceNoteStopsWithoutTouchingFiles) {
    state.TrafficTurbulence = false;
    ui.answers.push_back(Answer::Cancel);
    dir.write("veskout.dat", "old results\r\n");
    EXPECT_EQ(run(), SpecialModeOutcome::Stopped);
    EXPECT_TRUE(control.StopRequested());
    EXPECT_EQ(file("veskout.dat"), "old results\r\n");
}

// The normalised table holds c1 times the length scale times the wind scale, with no emission term
// and no background. Here that is c1 × 20 × 5, and the tolerance is relative to c1 × 100.
// Receptor2 set to 0 turns side 2 off.
TEST_F(SpecialModeRun, normalisedNOxIsCstTimesLengthAndWindScales) {
    state.Normalise = true;
    state.NormLengthScale = 2; // street height
    state.NormWindScale = 2;   // mast wind
    state.WindSpeedCount = 1;
    state.WindSpeeds[1] = 5;
    state.WindDirStart = 270;
    state.WindDirEnd = 271;
    state.Receptor2 = 0;
    ASSERT_EQ(run(), SpecialModeOutcome::Completed);
    float uRoof = 0, F = 0, deltaFi = 0, sWTpt = 0, sWRoof = 0, c1 = 0, c2 = 0;
    CarTurb(50, 40, 1000, 100, state.StreetParams[5], state.StreetParams[6], 20, sWTpt);
    Flow_par(5, uRoof, F);
    Calc_Delta_Fi(uRoof, deltaFi);
    modelConcentrations(state, uRoof, 270, deltaFi, sWTpt, 2.5f, F, sWRoof, c1, c2);
    const auto n1 = lines(file("NOX_1.dat"));
    // With these numbers alone, width and height, or roof wind and mast wind, could give the same
    // value. The parameterised cases below tell them apart.
    EXPECT_NEAR(numberAt(n1[0], 14), c1 * 20 * 5, 1e-4 * c1 * 100);
    // Side 2 not in use: missing everywhere, normalised or not.
    EXPECT_EQ(numberAt(lines(file("NOX_2.dat"))[0], 14), -99);
    const auto v = lines(file("veskout.dat"));
    EXPECT_EQ(numberAt(v[1], 43), -99);
    EXPECT_EQ(numberAt(v[1], 71), -99);
    EXPECT_EQ(numberAt(v[1], 99), -99);
    EXPECT_GT(numberAt(v[1], 29), 20) << "veskout is never normalised";
}

// Each length scale with each wind scale, in a street wider than it is high,
// so that width and height, roof wind and mast wind cannot stand in for each other.
struct NormalisationCase {
    const char *name;
    int lengthScale, windScale;
};

// Gives failing parameters their name in test output instead of their bytes.
void PrintTo(const NormalisationCase &c, std::ostream *out) {
    *out << c.name;
}

// Inheriting the fixture gives each case SetUp and run(); the interface adds GetParam.
class NormalisedSpecialMode : public SpecialModeRun,
                              public ::testing::WithParamInterface<NormalisationCase> {};

// A 30-by-12 street makes width and height differ, and the ASSERT_NE below makes sure roof wind
// and mast wind differ too. For example, height_and_mast_wind expects c1 × 12 × 5. CarTurb takes
// the width, 30 here.
TEST_P(NormalisedSpecialMode, multipliesByTheLengthAndWindScalesNamed) {
    const NormalisationCase &c = GetParam();
    state.StreetWidth = 30;
    state.StreetHeight = 12;
    state.Normalise = true;
    state.NormLengthScale = c.lengthScale;
    state.NormWindScale = c.windScale;
    state.WindSpeedCount = 1;
    state.WindSpeeds[1] = 5;
    state.WindDirStart = 270;
    state.WindDirEnd = 271;
    ASSERT_EQ(run(), SpecialModeOutcome::Completed);
    float uRoof = 0, F = 0, deltaFi = 0, sWTpt = 0, sWRoof = 0, c1 = 0, c2 = 0;
    CarTurb(50, 40, 1000, 100, state.StreetParams[5], state.StreetParams[6], 30, sWTpt);
    Flow_par(5, uRoof, F);
    Calc_Delta_Fi(uRoof, deltaFi);
    modelConcentrations(state, uRoof, 270, deltaFi, sWTpt, 2.5f, F, sWRoof, c1, c2);
    ASSERT_NE(uRoof, 5.0f);
    const double length = c.lengthScale == 1 ? 30 : c.lengthScale == 2 ? 12 : 1;
    const double wind = c.windScale == 1 ? uRoof : c.windScale == 2 ? 5 : 1;
    EXPECT_NEAR(numberAt(lines(file("NOX_1.dat"))[0], 14), c1 * length * wind, 1e-4 * c1 * length * wind);
    EXPECT_NEAR(numberAt(lines(file("NOX_2.dat"))[0], 14), c2 * length * wind, 1e-4 * c2 * length * wind);
}

// Six of the combinations are covered, including a 0 for each scale, which must give a factor of
// 1.
INSTANTIATE_TEST_SUITE_P(Scales, NormalisedSpecialMode,
                         ::testing::Values(NormalisationCase{"width_and_roof_wind", 1, 1},
                                           NormalisationCase{"width_and_mast_wind", 1, 2},
                                           NormalisationCase{"height_and_roof_wind", 2, 1},
                                           NormalisationCase{"height_and_mast_wind", 2, 2},
                                           NormalisationCase{"no_length_and_mast_wind", 0, 2},
                                           NormalisationCase{"width_and_no_wind", 1, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// what becomes the test name and apply changes the fixture's state. message is the exact text
// expected; an empty message means only the 3600 cap phrase is checked.
struct BadSpecialModeInput {
    const char *what;
    void (*apply)(State &);
    const char *message;
};

class SpecialModeRefusal : public SpecialModeRun,
                           public ::testing::WithParamInterface<BadSpecialModeInput> {};

// The old veskout written first, and the missing NOX_1.dat afterwards, show that the refusal comes
// before any result file is opened or created.
TEST_P(SpecialModeRefusal, badInputIsRefusedWithItsOwnMessageAndLosesNothing) {
    dir.write("veskout.dat", "old results\r\n");
    GetParam().apply(state);
    EXPECT_EQ(run(), SpecialModeOutcome::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    // Only the range-of-largest-numbers case has an empty message. Its direction count is
    // infinite, so only the cap phrase is pinned and not the full text.
    if (*GetParam().message != '\0') {
        EXPECT_EQ(ui.messages[0], GetParam().message);
    } else {
        EXPECT_NE(ui.messages[0].find("Special Mode computes at most 3600"), std::string::npos)
            << ui.messages[0];
    }
    EXPECT_EQ(file("veskout.dat"), "old results\r\n");
    EXPECT_FALSE(exists("NOX_1.dat"));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SpecialModeRefusal,
    ::testing::Values(
        BadSpecialModeInput{"negative speed", [](State &s) { s.WindSpeeds[2] = -1; },
                            "The value of wind speed is not defined or negative"},
        BadSpecialModeInput{"zero step", [](State &s) { s.WindDirStep = 0; },
                            "The wind direction step must be greater than 0"},
        BadSpecialModeInput{"negative step across north",
                            [](State &s) {
                                // A negative step from 300 to 60 is not read as a backward sweep;
                                // it gets the same message as a step of zero.
                                s.WindDirStart = 300;
                                s.WindDirEnd = 60;
                                s.WindDirStep = -30;
                            },
                            "The wind direction step must be greater than 0"},
        BadSpecialModeInput{"undefined direction", [](State &s) { s.WindDirEnd = NAN; },
                            "The wind directions of Special Mode are not defined"},
        BadSpecialModeInput{"a step of a billionth of a degree",
                            [](State &s) {
                                s.WindDirStart = 0;
                                s.WindDirEnd = 360;
                                // 360 / 1e-9 is 360,000,000,000 directions, the count the message
                                // spells out, far above 3600.
                                s.WindDirStep = 1e-9;
                            },
                            "The wind directions from 0 to 360 by 0.000000001 are 360000000000 "
                            "directions; Special Mode computes at most 3600 (a step of 0.1 "
                            "degree around the circle). Choose a larger step or a smaller range."},
        BadSpecialModeInput{"a range of the largest numbers",
                            [](State &s) {
                                s.WindDirStart = -1e308;
                                s.WindDirEnd = 1e308;
                                s.WindDirStep = 1;
                            },
                            ""},
        BadSpecialModeInput{"no wind speed ticked", [](State &s) { s.WindSpeedCount = 0; },
                            "No wind speed is ticked: the Special Mode run has no case to "
                            "compute, and the tables of the last run are kept.\r\nTick at "
                            "least one wind speed (Edit) and run again."},
        BadSpecialModeInput{"every case bypassed",
                            [](State &s) {
                                // A count of 1 leaves only WindSpeeds[1], which SetUp sets to 0,
                                // so with turbulence off every case would be bypassed.
                                s.WindSpeedCount = 1;
                                s.TrafficTurbulence = false;
                            },
                            "Every wind speed ticked is 0 and Traffic Produced Turbulence is "
                            "Off: the Special Mode run has no case to compute, and the tables "
                            "of the last run are kept.\r\nTick a wind speed above 0, or untick "
                            "No Traffic Induced Turbulence (Project > Options), and run again."},
        BadSpecialModeInput{"route project", [](State &s) { s.RouteMode = true; },
                            "Special Mode cannot be run for a route project.\r\nIt computes "
                            "one street: open or create a single-street project for it."},
        BadSpecialModeInput{"multi street project", [](State &s) { s.MultiStreetMode = true; },
                            "Special Mode cannot be run for a multi-street project.\r\nIt "
                            "computes one street: open or create a single-street project for "
                            "it."}),
    [](const auto &info) {
        // Test names accept only letters, digits and underscores, so blanks become underscores:
        // "negative speed" becomes negative_speed.
        std::string name = info.param.what;
        for (char &c : name) {
            if (c == ' ') {
                c = '_';
            }
        }
        return name;
    });

// A stop already requested before the run lets the sweep finish its first direction, 80, at both
// speeds. It then ends with the header and two veskout rows, one table line, and one stop report
// naming that direction.
TEST_F(SpecialModeRun, stopEndsAfterTheDirectionAndKeepsWhatWasComputed) {
    control.requestStop();
    EXPECT_EQ(run(), SpecialModeOutcome::Stopped);
    EXPECT_EQ(lines(file("veskout.dat")).size(), 1u + 2); // header and the first direction
    EXPECT_EQ(lines(file("NOX_1.dat")).size(), 1u);
    EXPECT_EQ(stops.said, std::vector<std::string>{"the wind direction 80 at every wind speed"});
}

// With a pause also requested, the first case waits. The stop then ends the run before any case
// completes, so no file is replaced or created and the stop text is empty.
TEST_F(SpecialModeRun, stopWhilePausedEndsAtTheNextCaseAndKeepsThePreviousFiles) {
    dir.write("veskout.dat", "old results\r\n");
    control.requestPause();
    control.requestStop();
    EXPECT_EQ(run(), SpecialModeOutcome::Stopped);
    // Speed 0 is computed with turbulence on, so the first case already waits.
    EXPECT_EQ(file("veskout.dat"), "old results\r\n");
    EXPECT_FALSE(exists("NOX_1.dat"));
    EXPECT_EQ(stops.said, std::vector<std::string>{""}) << "stopped, with nothing kept";
}

// Result files that cannot be written are refused before the first case, as
// a time-series run refuses its outputs before its first hour: nothing is
// computed, created or replaced.
TEST_F(SpecialModeRun, aMissingFolderIsRefusedBeforeTheFirstCase) {
    // The trailing slash matters because the message joins WorkDir and the file name directly. The
    // refusal must not create the folder.
    state.WorkDir = (dir.path() / "missing" / "folder").string() + "/";
    EXPECT_EQ(run(), SpecialModeOutcome::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Path not found when opening the file:\r\n" + state.WorkDir + "veskout.dat");
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

// make turns the target path into something that cannot be replaced; says is the start of the
// message, which is followed by CR LF and the path.
struct UnfitResultFile {
    const char *name;
    const char *file; // the result file that cannot be replaced
    std::function<void(const fs::path &file)> make;
    const char *says; // the start of the message, before the file's path
};

void PrintTo(const UnfitResultFile &u, std::ostream *os) {
    *os << u.name;
}

class UnfitSpecialModeFile : public SpecialModeRun, public ::testing::WithParamInterface<UnfitResultFile> {};

// An old result file that its owner may only read (mode 444).
void readOnlyFile(const fs::path &f) {
    // Writes the same "old <name>" content the test writes for the other files, so the content
    // check after the refusal covers this file too.
    std::ofstream(f, std::ios::binary) << "old " << f.filename().string() << "\r\n";
    fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// The other four files get old contents first. The observer counts progress calls and run starts,
// and both must stay at 0. Only regular files are compared, because in the folder case the target
// is a directory. The count of 5 entries is the four files plus the target, so any temporary file
// left behind fails the test.
TEST_P(UnfitSpecialModeFile, IsRefusedBeforeTheFirstCaseAndNothingIsComputedOrReplaced) {
    const UnfitResultFile &u = GetParam();
    const std::vector<std::string> names = {"veskout.dat", "NOX_1.dat", "NOX_2.dat", "NO2_1.dat",
                                            "NO2_2.dat"};
    for (const std::string &name : names) {
        if (name != u.file) {
            dir.write(name, "old " + name + "\r\n");
        }
    }
    const fs::path target = dir.path() / u.file;
    u.make(target);
    struct Progress : RunObserver {
        int cases = 0, started = 0;
        void progress(double, const std::string &) override { ++cases; }
        void runStateChanged(bool running) override { started += running ? 1 : 0; }
    } progress;

    EXPECT_EQ(RunSpecialMode(state, ui, control, &progress), SpecialModeOutcome::Refused);
    EXPECT_EQ(progress.cases, 0) << "no case is computed";
    EXPECT_EQ(progress.started, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind with position 0 tests that the message starts with says, CR LF and the path; more text
    // may follow.
    EXPECT_EQ(ui.messages[0].rfind(u.says + std::string("\r\n") + target.string(), 0), 0u) << ui.messages[0];
    for (const std::string &name : names) {
        if (fs::is_regular_file(dir.path() / name)) {
            EXPECT_EQ(file(name), "old " + name + "\r\n") << name;
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 5)
        << "no temporary file is left behind";
}

// The first two cases use a read-only file; the last puts a folder where NOX_2.dat belongs and
// expects its own message.
INSTANTIATE_TEST_SUITE_P(
    Files, UnfitSpecialModeFile,
    ::testing::Values(UnfitResultFile{"a read-only veskout.dat", "veskout.dat", readOnlyFile,
                                      "Permission denied to write to "},
                      UnfitResultFile{"a read-only NO2 table", "NO2_2.dat", readOnlyFile,
                                      "Permission denied to write to "},
                      UnfitResultFile{"a folder named as a table", "NOX_2.dat",
                                      [](const fs::path &f) { fs::create_directory(f); }, "Can't write to "}),
    [](const ::testing::TestParamInfo<UnfitResultFile> &info) { return test::testNameOf(info.param.name); });

// A full disk shows when the last file is written out: by then none is in place.
TEST_F(SpecialModeRun, aDiskThatFillsUpAtTheLastFileReplacesNoneOfTheOthers) {
    // The hook makes the write of NO2_2.dat fail. The run must end as Failed, and all five old
    // files must keep their contents, including the four whose new contents were produced before
    // the failure.
    const std::vector<std::string> names = {"veskout.dat", "NOX_1.dat", "NOX_2.dat", "NO2_1.dat",
                                            "NO2_2.dat"};
    for (const std::string &name : names) {
        dir.write(name, "old " + name + "\r\n");
    }
    failWritingOutForTesting(
        [](const std::string &target) { return fs::path(target).filename() == "NO2_2.dat"; });
    const SpecialModeOutcome outcome = run();
    // The hook is cleared right after the run and before the ASSERT_EQ below, so a failing
    // assertion cannot leave it set for later tests.
    failWritingOutForTesting(nullptr);
    EXPECT_EQ(outcome, SpecialModeOutcome::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("NO2_2.dat could not be written.\r\nCannot write the file " +
                                  (dir.path() / "NO2_2.dat").string() + ": the disk may be full."),
              std::string::npos)
        << ui.messages[0];
    for (const std::string &name : names) {
        EXPECT_EQ(file(name), "old " + name + "\r\n");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 5)
        << "no temporary file is left behind";
}

} // namespace
} // namespace vesk
