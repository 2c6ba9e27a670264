/*
 * Checks that projects survive a save and a reload, and how saving behaves. Single-street,
 * multi-street and route projects are filled by the fixtures, formatted with savedBytes, written
 * to a ProjectFolder and read back with loadFile. The reload must ask nothing and must format to
 * the same bytes again. saveProject and saveProjectAs are driven through a ScriptedInteraction:
 * its answers reply to the questions asked, and its messages show what was said. The checks cover
 * refusals and failures that keep the old file, and the rewriting of relative file names when a
 * project is saved into another folder.
 */
#include "project/OptionFile.h"
#include "project/ProjectFixtures.h"
#include "project/ProjectState.h"
#include "project/ProjectWriter.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// True when part occurs anywhere in text, including when part is empty.
bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// Writes s, loads it into a fresh state, and checks that the load asked
// nothing and that saving the loaded state gives the same bytes.
ProjectState roundTrip(const ProjectFolder &folder, const ProjectState &s, const std::string &name) {
    const std::string bytes = savedBytes(s);
    ProjectState loaded = folder.fresh();
    // -1 means no value came from the command line, so the loaded state takes the trailing value
    // from the file. ShortTrafficRecordAndTrailingValue shows a value other than -1 is kept
    // whatever the file says.
    loaded.TrailingValue = -1;
    ScriptedInteraction ui;
    EXPECT_EQ(loadFile(loaded, folder.write(name, bytes), ui).outcome, LoadOutcome::Loaded) << name;
    EXPECT_TRUE(ui.messages.empty()) << name;
    // Byte equality after the reload is the main check: any field the reader drops or reads
    // differently changes the rewritten bytes.
    EXPECT_EQ(savedBytes(loaded), bytes) << name;
    return loaded;
}

} // namespace

TEST(ProjectRoundTrip, SingleStreetProjectReloadsToTheSameStateAndTheSameBytes) {
    ProjectFolder folder;
    ProjectState original = folder.fresh();
    fillSingleStreetProject(original);
    original.WorkDir = folder.workDir;
    original.ConditionsFile = folder.workDir + "Winter.cnd";
    original.MapFile = "Map.bmp";
    // Left, top, right and bottom of the map, each different from the others.
    original.MapCoord1 = 512345.25;
    original.MapCoord2 = 6190000.5;
    original.MapCoord3 = 514000.75;
    // A negative bottom coordinate checks that the sign survives the fixed-width format.
    original.MapCoord4 = -2;

    ProjectState loaded = roundTrip(folder, original, "Demo.vkp");
    EXPECT_EQ(loaded.WorkDir, folder.workDir);
    EXPECT_EQ(loaded.StreetName, "Demo Street");
    EXPECT_DOUBLE_EQ(loaded.StreetWidth, 24.5);
    EXPECT_EQ(loaded.SectorColumns, 2);
    EXPECT_DOUBLE_EQ(loaded.SectorStart[2], 255.5);
    EXPECT_TRUE(loaded.SectorUsed[2]);
    EXPECT_FALSE(loaded.SectorUsed[3]);
    EXPECT_EQ(loaded.InputVarLists[3],
              "year, month, day, hour, cNOx_obs_1, cNOx_obs_2, cNO2_obs_1, cNO2_obs_2");
    EXPECT_EQ(loaded.StatRowLists[1], "NOx_mod, NO2_mod, PM10_mod");
    EXPECT_DOUBLE_EQ(loaded.AnnualDiurnalTraffic, 18000);
    EXPECT_EQ(loaded.VehicleListFile, ".\\Fleet2020.vlf");
    EXPECT_EQ(loaded.ConditionsFile, "Winter.cnd");
    EXPECT_EQ(loaded.MapFile, "Map.bmp");
    EXPECT_DOUBLE_EQ(loaded.MapCoord1, 512345.25);
    EXPECT_DOUBLE_EQ(loaded.MapCoord2, 6190000.5);
    EXPECT_DOUBLE_EQ(loaded.MapCoord3, 514000.75);
    EXPECT_DOUBLE_EQ(loaded.MapCoord4, -2);
    EXPECT_EQ(loaded.OutputUnit[4], "milig");
    EXPECT_EQ(loaded.NumFileRecords, 10);
    EXPECT_TRUE(loaded.NoLocalOptionFile);
    EXPECT_DOUBLE_EQ(loaded.WindSpeeds[5], 8);
    // The option file formatted from the loaded state must match Run.opt of the test data, so
    // loading also restores the option settings.
    EXPECT_EQ(formatOptionFile(loaded), readFile(dataDir() / "Run.opt"));
    // A second round trip from the loaded state, under another name, checks that the reload is
    // stable.
    roundTrip(folder, loaded, "Again.vkp");
}

TEST(ProjectRoundTrip, MultiStreetProjectWritesZeroGeometryAndReloadsUnchanged) {
    ProjectFolder folder;
    ProjectState original = folder.fresh();
    fillMultiStreetProject(original);
    const std::string bytes = savedBytes(original);
    // A multi-street project writes its street geometry as zeros in fixed-width columns. These
    // three lines check that layout in the raw bytes.
    EXPECT_TRUE(contains(bytes, "\r\n 0             0             0             0             0 \r\n"));
    EXPECT_TRUE(contains(bytes, "\r\n 0 \r\n"));
    EXPECT_TRUE(contains(bytes, "\r\n          0             0             0 \r\n"));

    ProjectState loaded = roundTrip(folder, original, "Demo.vkm");
    EXPECT_TRUE(loaded.MultiStreetMode);
    EXPECT_EQ(loaded.StreetsFile, "Streets.txt");
    EXPECT_EQ(loaded.NumWindSectors, 0);
    EXPECT_DOUBLE_EQ(loaded.StreetHeight, 0);
}

TEST(ProjectRoundTrip, RouteProjectWithTwoPollutantsReloadsUnchanged) {
    ProjectFolder folder;
    // Both the original and the state loaded later are built from the same two-pollutant setup, so
    // the file is read against the pollutant lists it was written from.
    auto twoPollutants = [&] {
        ProjectState s = folder.fresh();
        s.PollutantNames = {"NOx", "NO2"};
        s.StdInputUnits = {"microg", "ppb"};
        s.DefOutputUnits = {"microg", "microg"};
        s.NPol = 1;
        s.PollutantCount = 2;
        return s;
    };
    ProjectState original = twoPollutants();
    fillSingleStreetProject(original);
    original.RouteFile = "Route.txt";
    original.RouteMode = true;
    original.InputUnit = {"ppb", "microg"};
    original.WorkDir = folder.workDir;
    std::string error;
    // The option file must save before the project bytes are built; its error text is shown when
    // it does not.
    ASSERT_TRUE(SaveOptionFile(original, folder.workDir + "Run.opt", &error)) << error;
    const std::string bytes = savedBytes(original);
    // Input units follow the pollutant names in the same column order: NOx in ppb, NO2 in microg.
    EXPECT_TRUE(contains(bytes, "\r\nNOx      NO2\r\nppb      microg\r\n"));
    EXPECT_TRUE(contains(bytes, "\r\n\"Route.txt\",#TRUE#,\"route\"\r\n"));

    ProjectState loaded = twoPollutants();
    ScriptedInteraction ui;
    // The load uses loadFile directly, not roundTrip, because the loaded state must start from
    // twoPollutants() rather than folder.fresh().
    ASSERT_EQ(loadFile(loaded, folder.write("Route.vkp", bytes), ui).outcome, LoadOutcome::Loaded);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(savedBytes(loaded), bytes);
    EXPECT_TRUE(loaded.RouteMode);
    EXPECT_EQ(loaded.InputUnit, (std::vector<std::string>{"ppb", "microg"}));
    EXPECT_EQ(loaded.Receptor1, 0);
}

TEST(ProjectRoundTrip, ShortTrafficRecordAndTrailingValue) {
    ProjectFolder folder;
    // An annual traffic of 0 or below writes a short traffic record whose last two items are
    // empty. Both the traffic and the speed of 33 then read back as 0.
    for (double adt : {0.0, -5.0}) {
        ProjectState s = folder.fresh();
        fillSingleStreetProject(s);
        s.AnnualDiurnalTraffic = adt;
        s.AverageTrafficSpeed = 33;
        EXPECT_TRUE(contains(savedBytes(s), "\r\n\"DemoStreet.trf\",#TRUE#,\"traffic\",,\"\"\r\n"));
        ProjectState loaded = roundTrip(folder, s, "Short.vkp");
        EXPECT_DOUBLE_EQ(loaded.AnnualDiurnalTraffic, 0);
        EXPECT_DOUBLE_EQ(loaded.AverageTrafficSpeed, 0);
    }
    // A trailing value is written as a last line only when it is above 0. 0.5 is written and read
    // back as 0.5; -1 and 0 write no line and read back as -1.
    for (double value : {0.5, -1.0, 0.0}) {
        ProjectState s = folder.fresh();
        fillSingleStreetProject(s);
        s.TrailingValue = value;
        EXPECT_EQ(savedBytes(s).ends_with("\"fuel\"\r\n0.5\r\n"), value > 0) << value;
        EXPECT_DOUBLE_EQ(roundTrip(folder, s, "T.vkp").TrailingValue, value > 0 ? 0.5 : -1);
    }
    // A value given on the command line is kept whatever the file says.
    ProjectState s = folder.fresh();
    fillSingleStreetProject(s);
    s.TrailingValue = 0.5;
    ProjectState loaded = folder.fresh();
    loaded.TrailingValue = 2;
    ScriptedInteraction ui;
    loadFile(loaded, folder.write("T.vkp", savedBytes(s)), ui);
    EXPECT_DOUBLE_EQ(loaded.TrailingValue, 2);
}

TEST(ProjectRoundTrip, SampleProjectsAndTemplateLoadWithoutAMessage) {
    ProjectFolder folder;
    // The sample projects of the test data must load without a message and rewrite byte for byte.
    for (const char *name : {"DemoStreet.vkp", "DemoStreets.vkm"}) {
        const std::string bytes = readFile(dataDir() / "Working" / name);
        ProjectState s = folder.fresh();
        ScriptedInteraction ui;
        ASSERT_EQ(loadFile(s, folder.write(name, bytes), ui).outcome, LoadOutcome::Loaded) << name;
        EXPECT_TRUE(ui.messages.empty()) << name;
        EXPECT_EQ(savedBytes(s), bytes) << name;
    }
    // The template Standard.___ is loaded into an untitled project: the work folder set before the
    // load is kept.
    ProjectState t = folder.fresh();
    t.UntitledProject = true;
    t.WorkDir = folder.workDir;
    ScriptedInteraction ui;
    ASSERT_EQ(loadFile(t, folder.appDir + "Standard.___", ui).outcome, LoadOutcome::Loaded);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(t.WorkDir, folder.workDir);
    EXPECT_EQ(t.OutputUnit[4], "milig");
    EXPECT_EQ(t.ProjectHeaders[23], "Files: number of file records / hours per day / city size");
}

TEST(ProjectReader, CommaDecimalsAndOtherLetterCaseInTheProjectPathAreAccepted) {
    ProjectFolder folder;
    ProjectState s = folder.fresh();
    fillSingleStreetProject(s);
    folder.write("Demo.vkp", withLine(savedBytes(s), 4, " 18            24,5          120           95 35 "));
    ProjectState loaded = folder.fresh();
    ScriptedInteraction ui;
    EXPECT_EQ(loadFile(loaded, folder.appDir + "working/DEMO.VKP", ui).outcome, LoadOutcome::Loaded);
    EXPECT_EQ(loaded.WorkDir, folder.workDir);
    EXPECT_DOUBLE_EQ(loaded.StreetWidth, 24.5);
}

TEST(ProjectWriter, BracketListsPutOneItemOnEachLine) {
    // An empty list gives just the brackets. Items are split at commas, the spaces after them are
    // dropped, and each item ends its own line, the last followed by the closing bracket.
    EXPECT_EQ(formatBracketList(""), "[]\r\n");
    EXPECT_EQ(formatBracketList("T"), "[T]\r\n");
    EXPECT_EQ(formatBracketList("T, WS,  WD"), "[T,\r\nWS,\r\nWD]\r\n");
}

TEST(ProjectWriter, SaveAsksAboutInMemoryFleetDataAndTheCountry) {
    ProjectFolder folder;
    ProjectState s = folder.fresh();
    fillSingleStreetProject(s);
    s.ProjectFile = folder.workDir + "Fleet.vkp";
    s.WorkDir = folder.workDir;
    // A bracketed vehicle list is fleet data held in memory only. The project country differs from
    // the current country, so saving asks about both.
    s.VehicleListFile = "[2023]";
    s.ProjectCountry = "Otherland";
    s.ProjectChanged = true;
    ScriptedInteraction ui;
    // No to the question about the in-memory fleet data cancels the save: nothing is written and
    // the project stays changed.
    ui.answers = {Answer::No};
    EXPECT_EQ(saveProject(s, ui), SaveResult::Cancelled);
    EXPECT_FALSE(fs::exists(s.ProjectFile));
    EXPECT_TRUE(s.ProjectChanged);

    // Yes saves without the fleet data and No keeps the project's own country in the file.
    // Messages accumulate: one from the cancelled save and two from this one, so messages[2] is
    // the country question.
    ui.answers = {Answer::Yes, Answer::No};
    EXPECT_EQ(saveProject(s, ui), SaveResult::Saved);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_TRUE(ui.messages[2].starts_with("The Country setting for this project is different"));
    const std::string bytes = readFile(s.ProjectFile);
    EXPECT_TRUE(bytes.starts_with("\"Demo Street\",2020,\"Otherland\"\r\n"));
    // The fleet record is left out because the fleet exists in memory only, while the fuel list,
    // which is a file, keeps its record.
    EXPECT_FALSE(contains(bytes, "\"fleet\"")) << "the fleet data exist in memory alone";
    EXPECT_TRUE(contains(bytes, "\".\\Fuels2020.flf\",#TRUE#,\"fuel\"\r\n")) << "the fuel list is a file";
    EXPECT_TRUE(contains(bytes, "\r\n7,24,2\r\n"));
    EXPECT_FALSE(s.ProjectChanged);
    // A successful save clears the changed flag and puts the file first in the recent-files list.
    EXPECT_EQ(s.MRUFiles.front(), s.ProjectFile);

    s.VehicleListFile = "Fleet.vlf";
    ui.answers = {Answer::Yes};
    EXPECT_EQ(saveProject(s, ui), SaveResult::Saved);
    EXPECT_TRUE(readFile(s.ProjectFile).starts_with("\"Demo Street\",2020,\"Demoland\"\r\n"));
}

TEST(ProjectWriter, FailedOrRefusedSavesKeepTheOldFileAndTheChangedFlag) {
    ProjectFolder folder;
    ProjectState s = folder.fresh();
    fillSingleStreetProject(s);
    // The folder of the project file does not exist: the save fails with one message, stays
    // changed, and adds nothing to the recent files.
    s.ProjectFile = folder.workDir + "missing-folder/P.vkp";
    s.ProjectChanged = true;
    ScriptedInteraction ui;
    EXPECT_EQ(saveProject(s, ui), SaveResult::Failed);
    EXPECT_TRUE(s.ProjectChanged);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].starts_with("The project could not be saved"));
    EXPECT_TRUE(s.MRUFiles.empty());

    // A double quote cannot be stored in a record: refused, not written.
    s.ProjectFile = folder.write("Q.vkp", "old contents");
    s.StreetName = "The \"Long\" Street";
    EXPECT_EQ(saveProject(s, ui), SaveResult::Failed);
    EXPECT_TRUE(contains(ui.messages.back(), "street name must not contain a double quote"));
    s.StreetName = "Street";
    // A double quote in an output file name is refused as well. After both refusals the old file
    // still holds its contents.
    s.OutputFiles[1] = "Out\"put.txt";
    EXPECT_EQ(saveProject(s, ui), SaveResult::Failed);
    EXPECT_EQ(readFile(s.ProjectFile), "old contents");
    EXPECT_TRUE(s.ProjectChanged);
}

TEST(ProjectWriter, SaveAsIntoAnotherFolderStoresEveryNameSoThatItNamesTheFileItNamed) {
    ProjectFolder folder;
    ProjectState s = folder.fresh();
    fillSingleStreetProject(s);
    // Names beginning with ".\\" refer to the national folder, which stays where it was when the
    // project moves.
    s.MetBackDir = folder.appDir + "Data/MetBack/National/DL/";
    const std::string old = folder.workDir, copy = folder.appDir + "Copy/";
    std::filesystem::create_directories(copy);
    folder.dir.write("data/Met.txt",
                     "hourly data\r\n"); // the program folder's, read where Working has no data/
    s.WorkDir = old;
    s.ProjectFile = old + "P.vkp";
    s.NumInputFiles = 5;
    s.NumOutputFiles = 2;
    s.NumStatFiles = 2;
    // A name field, the value stored in it before the Save As, and the value expected in the state
    // and in the saved file afterwards.
    struct Case {
        std::string *field;
        std::string stored, saved;
    };
    // The old folder is the work folder and the new one is Copy/. A bare or subfolder name becomes
    // an absolute name in the old folder with forward slashes, while a name inside the new folder
    // becomes relative with backslashes. An input name found only in the program folder becomes
    // absolute there. A drive path and ".\\" names of inputs and fuel list stay as they are, and
    // an output's ".\\" name becomes absolute in the old folder.
    const Case cases[] = {
        {&s.InputFiles[1], "Met.txt", old + "Met.txt"},
        {&s.InputFiles[2], "met\\Met.txt", old + "met/Met.txt"},
        {&s.InputFiles[3], ".\\Back.txt", ".\\Back.txt"}, // the national folder stays where it was
        {&s.InputFiles[4], copy + "met/Met.txt", "met\\Met.txt"},
        {&s.InputFiles[5], "data\\Met.txt", folder.appDir + "data/Met.txt"},
        {&s.OutputFiles[1], "res\\Out.txt", old + "res/Out.txt"},
        {&s.OutputFiles[2], ".\\Out.txt", old + "Out.txt"}, // outputs have no national folder
        {&s.StatFiles[1], "Stat.xls;Tab\\1", old + "Stat.xls;Tab\\1"},
        {&s.StatFiles[2], "C:\\res\\Stat.txt", "C:\\res\\Stat.txt"}, // no file here: refused by the run
        {&s.TrafficFile, "trf\\Own.trf", old + "trf/Own.trf"},
        {&s.StreetsFile, "Streets.txt", old + "Streets.txt"},
        {&s.RouteFile, "Route.txt", old + "Route.txt"},
        {&s.MapFile, "maps\\City.png", old + "maps/City.png"},
        {&s.ConditionsFile, "Cond.txt", old + "Cond.txt"},
        {&s.VehicleListFile, "lists\\Fleet2020.vlf", old + "lists/Fleet2020.vlf"},
        {&s.FuelListFile, ".\\Fuels2020.flf", ".\\Fuels2020.flf"},
    };
    for (const Case &c : cases) {
        *c.field = c.stored;
    }
    // The traffic list holds the traffic file's own name, so it must be rewritten along with it.
    s.TrafficListItems = {s.TrafficFile, ".\\CityStreet.trf"};
    const std::string before = savedBytes(s);
    ScriptedInteraction ui;
    // The first Save As aims at a folder that does not exist. On failure the work folder and every
    // name must stay as before, which savedBytes compares in one step.
    ui.files = {copy + "missing/P.vkp"};
    EXPECT_EQ(saveProjectAs(s, ui), SaveResult::Failed);
    EXPECT_EQ(s.WorkDir, old);
    EXPECT_EQ(savedBytes(s), before) << "a failed Save As keeps the names as they were";

    ui.files = {copy + "P.vkp"};
    ASSERT_EQ(saveProjectAs(s, ui), SaveResult::Saved);
    EXPECT_EQ(s.WorkDir, copy);
    const std::string saved = readFile(copy + "P.vkp");
    // Each rewritten name must be in the state and, quoted, in the saved file.
    for (const Case &c : cases) {
        EXPECT_EQ(*c.field, c.saved) << c.stored;
        EXPECT_TRUE(contains(saved, "\"" + c.saved + "\"")) << c.stored;
    }
    EXPECT_EQ(s.TrafficListItems, (std::vector<std::string>{old + "trf/Own.trf", ".\\CityStreet.trf"}));
    // Into the same folder, the names are written as they stand.
    ui.files = {copy + "Q.vkp"};
    ASSERT_EQ(saveProjectAs(s, ui), SaveResult::Saved);
    // Saved from the new folder into itself, the file is byte-identical to the one just written
    // there.
    EXPECT_EQ(readFile(copy + "Q.vkp"), saved);
}

TEST(ProjectWriter, WidePollutantNamesStayOnTheirLineAndReadBack) {
    ProjectFolder folder;
    ProjectState s = folder.fresh();
    // The first two names are wider than their columns. The line keeps them on it, separated by
    // one space, and the later names stay in place.
    s.PollutantNames[0] = "NitrogenOxides";
    s.PollutantNames[1] = "NitrogenMonoxide";
    fillSingleStreetProject(s);
    s.InputUnit[0] = "microgram/m3";
    EXPECT_TRUE(contains(savedBytes(s), "\r\nNitrogenOxides NitrogenMonoxide NO2 O3 CO        PM10"));

    ProjectState loaded = folder.fresh();
    // The loaded state gets the same wide names. Messages may still point to the option file's
    // pollutant names, but none may name the project file.
    loaded.PollutantNames = s.PollutantNames;
    ScriptedInteraction ui;
    ASSERT_EQ(loadFile(loaded, folder.write("Wide.vkp", savedBytes(s)), ui).outcome, LoadOutcome::Loaded);
    for (auto &m : ui.messages) {
        EXPECT_FALSE(contains(m, "VESK Project File")) << m; // only the option file's names differ
    }
    EXPECT_EQ(loaded.InputUnit[0], "microgram/m3");
    EXPECT_EQ(loaded.OutputUnit[4], "milig");
}
