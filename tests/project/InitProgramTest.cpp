/*
 * Checks how InitProgram fills a ProjectState at start-up from a program folder. It covers the
 * demo country taken without a word, countries added from the settings, the country chooser asked
 * only when no default is marked, a cancelled choice that stops silently, and broken lists that
 * stop the start with a single "Can't start the program" message. Each test builds a ProgramDir,
 * rewrites or removes one of its files, then starts through Start. Start counts chooser calls and
 * keeps messages in a ScriptedInteraction. The batch cases go through runBatch with the same
 * start-up.
 */
#include "project/InitProgram.h"

#include "project/Batch.h"
#include "project/CommandLine.h"

#include "core/CoreTestData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Bundles the state, scripted interaction and in-memory settings that InitProgram reads and
// writes, so each test starts from an empty set of them.
struct Start {
    ProjectState state;
    ScriptedInteraction ui;
    MemorySettings settings;
    int chooserCalls = 0;
    // Optional hook for a test: when left empty, a chooser call changes nothing in the state.
    CountryChooser chooser;
    bool run(const ProgramDir &dir) {
        // Wraps the test's chooser so that every call is counted, even when no chooser is set.
        // Tests read chooserCalls to tell whether the start reached the country choice at all.
        CountryChooser counting = [this](CoreState &s) {
            ++chooserCalls;
            if (chooser) {
                chooser(s);
            }
        };
        // The program folder is passed as dir.path(), while AppDir is expected to equal
        // dir.appDir(). The next test passes appDir() itself to check that a trailing separator is
        // not doubled.
        return InitProgram(state, dir.path(), ui, settings, counting);
    }
};

} // namespace

TEST(InitProgram, StartsOnTheDemoCountryWithoutAnyMessage) {
    ProgramDir dir;
    Start start;
    ASSERT_TRUE(start.run(dir));
    const ProjectState &s = start.state;
    // The streamed message is evaluated only when the check fails, that is when messages is not
    // empty, so front() is never called on an empty vector.
    EXPECT_TRUE(start.ui.messages.empty()) << start.ui.messages.front();
    EXPECT_EQ(start.chooserCalls, 0);
    EXPECT_EQ(s.ErrorCode, 0);
    EXPECT_TRUE(s.ProjectLoaded);
    EXPECT_TRUE(s.ShowFileDialog);
    EXPECT_EQ(s.AppDir, dir.appDir());
    EXPECT_EQ(s.CurrentCountry, "Demoland");
    EXPECT_EQ(s.CountryCode, "DL");
    EXPECT_EQ(s.LoadedCountry, "Demoland");
    EXPECT_EQ(s.StartCountry, "Demoland");
    // The per-country folders are the program folder plus a fixed subpath ending in the country
    // code, here DL, with forward slashes and a trailing separator.
    EXPECT_EQ(s.ListsDir, dir.appDir() + "Lists/National/DL/");
    EXPECT_EQ(s.MetBackDir, dir.appDir() + "Data/MetBack/National/DL/");
    EXPECT_EQ(s.SharedListsDir, dir.appDir() + "Lists/Shared/");
    EXPECT_FALSE(s.MathParsText.empty());
    // The math parameters text read at start is handed to the model environment exactly as read,
    // and so is the country code.
    EXPECT_EQ(s.ModelEnv.MathPars, s.MathParsText);
    EXPECT_EQ(s.ModelEnv.CountryCode, "DL");
    // These counts and names come from the shared and national lists of the demo program folder.
    EXPECT_EQ(s.StVehTypeCount, 5);
    EXPECT_EQ(s.StVehTypeNames[1], "PCPetrol");
    EXPECT_EQ(s.StVehTypeLengthClass[4], 2);
    EXPECT_EQ(s.StFuelCount, 2);
    EXPECT_EQ(s.StFuelNames[2], "Diesel");
    EXPECT_EQ(s.NPol, 7);
}

TEST(InitProgram, AProgramFolderEndingInASeparatorGetsNoSecondOne) {
    ProgramDir dir;
    Start start;
    ProjectState &s = start.state;
    // No chooser is passed: the demo Countries.ini marks a default, so the start never needs one.
    ASSERT_TRUE(InitProgram(s, dir.appDir(), start.ui, start.settings, nullptr));
    EXPECT_EQ(s.AppDir, dir.appDir());
}

TEST(InitProgram, CountriesWithoutDefaultAskAndACancelledChoiceStopsSilently) {
    ProgramDir dir;
    // A header line alone lists no country and marks no default, so the chooser is asked once. The
    // test's empty chooser picks nothing, which ends the start with ErrorCode 100 and no message.
    // MathPars.ini is removed too: with no message about it and empty MathParsText, the start
    // stopped before reading it or the lists.
    dir.write("Countries.ini", "Country Code Default\r\n");
    fs::remove(dir.dir.path() / "MathPars.ini");
    Start start;
    EXPECT_FALSE(start.run(dir));
    EXPECT_EQ(start.chooserCalls, 1);
    EXPECT_EQ(start.state.ErrorCode, 100);
    EXPECT_TRUE(start.state.CountryDialogShown);
    EXPECT_TRUE(start.ui.messages.empty());
    EXPECT_TRUE(start.state.MathParsText.empty());
    EXPECT_EQ(start.state.StVehTypeCount, 0);
}

TEST(InitProgram, AddedCountriesJoinTheListAtFirstStartAndTheChoiceIsUsed) {
    ProgramDir dir;
    dir.write("Countries.ini", "Country Code Default\r\n\"Demoland\",\"DL\",#FALSE#\r\n");
    Start start;
    // Three name/code pairs are added. "DEMOLAND" matches the listed Demoland despite its letter
    // case and its code XX, so it is not added again, leaving a count of 3: Demoland, Utopia and
    // Erewhon.
    start.settings.setValue("NewCountries", "Country Names",
                            R"("Utopia","UT","DEMOLAND","XX","Erewhon","EW")");
    // The chooser is reached because Demoland is marked #FALSE#. It picks Demoland, and the
    // folders that follow are built from the code the chooser set.
    start.chooser = [](CoreState &s) {
        EXPECT_EQ(s.CountryList.count(), 3);
        s.CurrentCountry = "Demoland";
        s.CountryCode = "DL";
    };
    ASSERT_TRUE(start.run(dir));
    const ProjectState &s = start.state;
    EXPECT_TRUE(s.CountryDialogShown);
    // The lookup "utopia" finds "Utopia", so country keys are compared without regard to letter
    // case.
    EXPECT_EQ(s.CountryList.item("utopia").code, "UT");
    EXPECT_EQ(s.CountryList.item("Erewhon").code, "EW");
    EXPECT_EQ(s.CountryList.item("Demoland").code, "DL");
    EXPECT_EQ(s.ListsDir, dir.appDir() + "Lists/National/DL/");
}

TEST(InitProgram, BlankAddedCountriesAddNothing) {
    ProgramDir dir;
    dir.write("Countries.ini", "Country Code Default\r\n\"Demoland\",\"DL\",#FALSE#\r\n");
    Start start;
    // Settings holding only spaces add no country. With no default and an empty chooser, the start
    // fails and the list keeps its single entry.
    start.settings.setValue("NewCountries", "Country Names", "   ");
    EXPECT_FALSE(start.run(dir));
    EXPECT_EQ(start.state.CountryList.count(), 1);
}

TEST(InitProgram, TheLastCountryMarkedDefaultWins) {
    ProgramDir dir;
    // Both countries are marked #TRUE#; the later line, Demoland, becomes the current country.
    dir.write("Countries.ini",
              "Country Code Default\r\n\"Utopia\",\"UT\",#TRUE#\r\n\"Demoland\",\"DL\",#TRUE#\r\n");
    Start start;
    ASSERT_TRUE(start.run(dir));
    EXPECT_EQ(start.state.CurrentCountry, "Demoland");
    EXPECT_EQ(start.state.CountryList.count(), 2);
}

// One cause of a failed start: the file to damage, what to write in it, and the cause the message
// must name.
struct StartFailure {
    const char *file;    // relative to the program folder; nullptr = remove Countries.ini
    const char *content; // nullptr = remove the file
    const char *message; // expected after "Can't start the program\r\n", {dir} = program folder
};

class InitProgramFailure : public ::testing::TestWithParam<StartFailure> {};

TEST_P(InitProgramFailure, StopsWithOneCriticalMessageNamingTheCause) {
    ProgramDir dir;
    const StartFailure &f = GetParam();
    // A null content removes the file instead of writing it.
    if (f.content == nullptr) {
        fs::remove(dir.dir.path() / f.file);
    } else {
        dir.write(f.file, f.content);
    }
    Start start;
    EXPECT_FALSE(start.run(dir));
    EXPECT_EQ(start.state.ErrorCode, 100);
    ASSERT_EQ(start.ui.messages.size(), 1u);
    // {dir} is replaced once by the program folder with its separator. Each expected message holds
    // it at most once.
    std::string expected = std::string("Can't start the program\r\n") + f.message;
    const std::size_t at = expected.find("{dir}");
    if (at != std::string::npos) {
        expected.replace(at, 5, dir.appDir());
    }
    // Only the leading part of the message as long as the expected text is compared, so details
    // the start adds after the cause do not matter.
    EXPECT_EQ(start.ui.messages[0].substr(0, expected.size()), expected);
    EXPECT_FALSE(start.state.ProjectLoaded);
}

// Five cases: Countries.ini missing, two country names differing only in letter case, a vehicle
// type row with one item too few, the national pollutant list missing, and a text where
// PercDef.lst expects the number nMax.
INSTANTIATE_TEST_SUITE_P(
    Causes, InitProgramFailure,
    ::testing::Values(
        StartFailure{"Countries.ini", nullptr, "The file {dir}Countries.ini is missing!"},
        StartFailure{"Countries.ini",
                     "Country Code Default\r\n\"Demoland\",\"DL\",#TRUE#\r\n\"demoland\",\"D2\",#FALSE#\r\n",
                     "This key is already associated with an element of this collection"},
        StartFailure{"Lists/Shared/StVehTypes.lst", "\"Car\",\"Cars\",1\r\n\"Bus\",\"Buses\"\r\n",
                     "Unexpected End of File in {dir}Lists/Shared/StVehTypes.lst"},
        StartFailure{"Lists/National/DL/Pollutants.lst", nullptr,
                     "The file {dir}Lists/National/DL/Pollutants.lst is missing!"},
        StartFailure{"Lists/National/DL/PercDef.lst",
                     "Name, Fraction, nMax, Type\r\n\"98_Perc\",0.02,x,0\r\n", "Type mismatch"}));

TEST(InitProgram, EmptySharedListsLeaveTheirCountsAtZero) {
    ProgramDir dir;
    // An empty file and a file holding only a line end are both read as lists without rows, and
    // neither stops the start.
    dir.write("Lists/Shared/StFuels.lst", "");
    dir.write("Lists/Shared/StVehTypes.lst", "\r\n");
    Start start;
    ASSERT_TRUE(start.run(dir));
    EXPECT_EQ(start.state.StFuelCount, 0);
    // A zero count still leaves one slot in the names vector. Names are indexed from 1
    // (StFuelNames[2] is Diesel in the first test), so slot 0 stays unused.
    EXPECT_EQ(start.state.StFuelNames.size(), 1u);
    EXPECT_EQ(start.state.StVehTypeCount, 0);
}

TEST(InitProgram, APercentileFractionOutsideZeroToOneStopsTheStartNamingFileAndLine) {
    ProgramDir dir;
    dir.write("Lists/National/DL/PercDef.lst",
              "Name, Fraction, nMax, Type\r\n\"98_Perc\",0.02,176,0\r\n\"99.8_Perc\",2,19,0\r\n");
    Start start;
    EXPECT_FALSE(start.run(dir));
    ASSERT_EQ(start.ui.messages.size(), 1u);
    EXPECT_EQ(start.ui.messages[0],
              "Can't start the program\r\n" + dir.appDir() +
                  "Lists/National/DL/PercDef.lst, line 3: the fraction 2 of 99.8_Perc lies "
                  "outside 0 to 1.");
}

TEST(InitProgram, APercentileListWithTwoRowsOfOneStatisticNamesThemAndTheCopiesThatCanTakeItsPlace) {
    ProgramDir dir;
    const std::string lists = dir.lists();
    // A good copy of the demo list is placed beside it as PercDef.ls0, so the message can offer it
    // as a replacement.
    fs::copy_file(lists + "PercDef.lst", lists + "PercDef.ls0");
    // Two running 8-hour rows share the nth Highest value 26, which the start refuses, naming both
    // lines.
    dir.write("Lists/National/DL/PercDef.lst",
              "Name, Fraction, nMax, Type\r\n\"93.2_PercRun8\",0.068,26,1\r\n"
              "\"92.88_PercRun8\",0.0712,26,1\r\n");
    Start start;
    EXPECT_FALSE(start.run(dir));
    ASSERT_EQ(start.ui.messages.size(), 1u);
    EXPECT_EQ(
        start.ui.messages[0],
        "Can't start the program\r\n" + lists +
            "PercDef.lst, line 3: the running 8-hour percentiles 93.2_PercRun8 (line 2) and 92.88_PercRun8 "
            "(line 3) have the same nth Highest value, 26. Each percentile of a family needs an nth Highest "
            "value of its own: remove one of the two rows or give it another value.\r\n\r\n"
            "Mend the list, or put in its place one of its copies in the same folder: PercDef.ls0 (the list "
            "before its last save).");

    // Copying PercDef.ls0 back over the list lets the next start succeed, so the copy the message
    // names really can take its place.
    fs::copy_file(lists + "PercDef.ls0", lists + "PercDef.lst", fs::copy_options::overwrite_existing);
    Start again;
    EXPECT_TRUE(again.run(dir)) << "the copy named takes its place";
}

TEST(InitProgram, ABatchStartWithoutADefaultCountrySaysWhatIsWrongWithWhichFile) {
    struct Case {
        const char *countries;
        const char *says;
    };
    // Two batch cases: a Countries.ini with no country at all, and one whose only country is not
    // marked as the default.
    for (const Case &k :
         {Case{"Country Code Default\r\n", "lists no country."},
          Case{"Country Code Default\r\n\"Demoland\",\"DL\",#FALSE#\r\n",
               "marks no country as the default (#TRUE# in its third column), and in batch no "
               "window can ask for one."}}) {
        SCOPED_TRACE(k.countries);
        ProgramDir dir;
        dir.write("Countries.ini", k.countries);
        Start start;
        CommandLine line;
        line.projectFile = dir.appDir() + "Project.vkp";
        line.batch = true;
        // The chooser does nothing here. In batch the message must say that no window can ask for
        // a country, not stop silently as the window start does.
        auto startUp = [&](ProjectState &s, Interaction &ui) {
            return InitProgram(s, dir.path(), ui, start.settings, [](CoreState &) {});
        };
        // runBatch must end with the failure exit code and exactly one message naming
        // Countries.ini and what is wrong with it.
        EXPECT_EQ(runBatch(start.state, start.ui, line, startUp, nullptr), kExitFailed);
        ASSERT_EQ(start.ui.messages.size(), 1u);
        EXPECT_EQ(start.ui.messages[0],
                  "Can't start the program\r\nThe file " + dir.appDir() + "Countries.ini " + k.says);
    }
}

TEST(InitProgram, AListThatIsAFolderOrAPipeIsSaidToBeNoRegularFileNotMissing) {
    struct Case {
        const char *file;
        bool pipe; // else a folder
        const char *kind;
    };
    // A folder where a national list is expected, and named pipes in place of a shared list and of
    // Countries.ini.
    for (const Case &c : {Case{"Lists/National/DL/Pollutants.lst", false, "it is a folder"},
                          Case{"Lists/Shared/StFuels.lst", true, "it is a device, a pipe or a socket"},
                          Case{"Countries.ini", true, "it is a device, a pipe or a socket"}}) {
        SCOPED_TRACE(c.file);
        ProgramDir dir;
        const fs::path path = dir.dir.path() / c.file;
        fs::remove(path);
        // mkfifo creates a named pipe with no writer. The start must report it as no regular file,
        // not block on opening it or read it as empty.
        if (c.pipe) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else {
            fs::create_directory(path);
        }
        Start start;
        EXPECT_FALSE(start.run(dir)) << "the start neither waits for a writer of the pipe nor goes on";
        ASSERT_EQ(start.ui.messages.size(), 1u);
        EXPECT_EQ(start.ui.messages[0], "Can't start the program\r\nThe file " + path.string() +
                                            " is not a regular file: " + c.kind +
                                            ", which cannot be read as a list.");
    }
}
