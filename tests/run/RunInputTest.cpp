// How the run treats what its input files hold: missing markers, title
// lines, long and short records, dates, day cases, statistics names and
// files it cannot use.

#include "run/RunFixture.h"

#include "core/ListLine.h"
#include "core/Numbers.h"
#include "platform/tables/Tables.h"
#include "run/RunContext.h"

using namespace vesk;
using namespace vesk::test;

namespace {

// Fixture for tests that write input files into the work directory, load a project that names
// them, call run() and then check the report, the output files and the messages the ui collected;
// the helpers below build the usual hour file, reload the project and read results back.
class RunInput : public RunFixture {
protected:
    // 24 hours of 6 March 2023: comma-separated meteorology and traffic, one file.
    static std::string hours(int count = 24, const std::string &extra = "") {
        // Each line has the 14 items hourFile() names, in the same order: 2023-03-06, hour h, then
        // fixed values ending in qNOx 120 and cNOx_b 30; extra is appended after cNOx_b, so ",,"
        // adds two empty items at the line end. Lines end in CR LF.
        std::string out;
        for (int h = 1; h <= count; ++h) {
            out += "2023,3,6," + std::to_string(h) + ",3,200,10,0,1000,100,50,40,120,30" + extra + "\r\n";
        }
        return out;
    }
    // The scaling string goes unchanged to inputFile; "*" leaves every column alone, while a
    // string such as "*,*,*,*,0.5" reaches the fifth column, u_mast.
    static FileRecord hourFile(const std::string &name = "Hours.txt", const std::string &scaling = "*") {
        return inputFile(
            name,
            "year,month,day,hour,u_mast,wind_dir,temperature,globalrad,nlight,nheavy,speed_light,"
            "speed_heavy,qNOx,cNOx_b",
            scaling);
    }
    // Builds the whole project text from the records and loads it as Test.vkp, so every call
    // replaces the project loaded before.
    void loadWith(std::vector<FileRecord> records) { loadProject("Test.vkp", projectText(records)); }
    std::vector<std::string> column(const std::string &file, std::size_t j) {
        std::vector<std::string> out;
        const std::vector<std::string> lines = fileLines(work(file));
        for (std::size_t i = 1; i < lines.size(); ++i) {
            out.push_back(cells(lines[i]).at(j));
        }
        return out;
    }
    // Searches by substring over every message collected so far; messages from earlier runs stay
    // unless a test clears ui.messages, which is why the loops below clear them before each run.
    bool said(const std::string &part) const {
        for (const std::string &m : ui.messages) {
            if (m.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

// Only hours 1 to 8 are written, one per item, with ";" between items; u_mast is scaled by 0.5,
// yet each missing spelling comes out as -99 rather than 0.5 * -99 = -49.5, while 4 gives 2 and
// 4.5 gives 2.25.
TEST_F(RunInput, AMissingItemStaysMissingWhateverTheScalingFactor) {
    std::string text;
    // The first six entries are spellings of a missing item, including an empty item and a single
    // blank; the last two are numbers.
    const char *items[] = {"", " ", "na", "NA", "N/A", "#n/a", "4", "4.5"};
    int h = 1;
    for (const char *item : items) {
        text += "2023;3;6;" + std::to_string(h++) + ";" + item + ";200;10;0;1000;100;50;40;120;30\r\n";
    }
    writeWork("Hours.txt", text);
    ASSERT_NO_FATAL_FAILURE(
        loadWith({hourFile("Hours.txt", "*,*,*,*,0.5"), outputFile("Out.txt", "u_mast", "0,*")}));
    const RunReport report = run();
    ASSERT_EQ(report.outcome, RunOutcome::Completed) << report.error;
    EXPECT_EQ(column("Out.txt", 0),
              (std::vector<std::string>{"-99", "-99", "-99", "-99", "-99", "-99", "2", "2.25"}));
}

// With ";" between items and a decimal comma set, u_mast scaled by 2 gives "4,5" -> 9, "0,25" ->
// 0.5, "12" -> 24 and "n/a" -> -99, while "3.5" -> 7 shows that a point is still read as a decimal
// point.
TEST_F(RunInput, DecimalCommasReadAsPointsWhereTheSystemWritesThem) {
    std::string text;
    const char *items[] = {"4,5", "0,25", "12", "n/a", "3.5"};
    int h = 1;
    for (const char *item : items) {
        text += "2023;3;6;" + std::to_string(h++) + ";" + item + ";200;10;0;1000;100;50;40;120;30\r\n";
    }
    writeWork("Hours.txt", text);
    ASSERT_NO_FATAL_FAILURE(
        loadWith({hourFile("Hours.txt", "*,*,*,*,2"), outputFile("Out.txt", "u_mast", "0,*")}));
    // Set after loading and before the run, so the run itself picks up the separator.
    state.DecimalSeparator = ",";
    const RunReport report = run();
    ASSERT_EQ(report.outcome, RunOutcome::Completed) << report.error;
    EXPECT_EQ(column("Out.txt", 0), (std::vector<std::string>{"9", "0.5", "24", "-99", "7"}));
}

// Each of the first three lines ends in a separator with nothing after it, where cNOx_b would
// stand; the lines use ",", ";" and a tab in turn.
TEST_F(RunInput, AnEmptyItemAtTheEndOfALineIsMissingWhateverSeparatesTheItems) {
    std::string text;
    int h = 1;
    for (const std::string sep : {",", ";", "\t"}) {
        std::string line = "2023,3,6," + std::to_string(h++) + ",3,200,10,0,1000,100,50,40,120,";
        // Every comma is replaced by the one-character separator; searching again from at + 1
        // moves past the character just written.
        for (std::size_t at = line.find(','); at != std::string::npos; at = line.find(',', at + 1)) {
            line.replace(at, 1, sep);
        }
        text += line + "\r\n";
    }
    // The first three lines of hours(4) are exactly hours(3), so the substring leaves only the
    // complete line of hour 4, whose cNOx_b of 30 follows the three -99 values below.
    text += hours(4).substr(hours(3).size());
    writeWork("Hours.txt", text);
    ASSERT_NO_FATAL_FAILURE(loadWith({hourFile(), outputFile("Out.txt", "hour,cNOx_b", "0,*")}));
    const RunReport report = run();
    ASSERT_EQ(report.outcome, RunOutcome::Completed) << report.error;
    EXPECT_EQ(column("Out.txt", 0), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(column("Out.txt", 1), (std::vector<std::string>{"-99", "-99", "-99", "30"}));
}

// A measurement file as a German spreadsheet exports it ("CSV UTF-8": a
// byte-order mark, ";" between the cells, decimal commas, a title line).
TEST_F(RunInput, ASpreadsheetExportWithDecimalCommasGivesItsValuesHourByHour) {
    // Hours.txt provides the other columns for hours 1 to 4; the export fills only the two
    // observed series.
    writeWork("Hours.txt", hours(4));
    writeWork("Export.txt", "\xEF\xBB\xBFTag;Monat;Jahr;Stunde;NO2;NOx\r\n"
                            "6;3;2023;1;14,2;27,6\r\n"
                            "6;3;2023;2;13,8;26\r\n"
                            "6;3;2023;3;;0,5\r\n"
                            "6;3;2023;4;-3,25;1012,75\r\n");
    // The list follows the export's own order of day, month, year; the output shows the title line
    // skipped, "14,2" read as 14.2, the empty NO2 item of hour 3 as -99, and "26" and negative
    // values read too.
    ASSERT_NO_FATAL_FAILURE(
        loadWith({hourFile(), inputFile("Export.txt", "day,month,year,hour,cNO2_obs_1,cNOx_obs_1"),
                  outputFile("Out.txt", "hour,cNO2_obs_1,cNOx_obs_1", "0,*")}));
    const RunReport report = run();
    ASSERT_EQ(report.outcome, RunOutcome::Completed) << report.error;
    EXPECT_EQ(column("Out.txt", 0), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(column("Out.txt", 1), (std::vector<std::string>{"14.2", "13.8", "-99", "-3.25"}));
    EXPECT_EQ(column("Out.txt", 2), (std::vector<std::string>{"27.6", "26", "0.5", "1012.75"}));
}

// Both files start with a byte-order mark. Back.txt has no date columns, so its 24 lines are taken
// in order as the backgrounds 41 to 64 of hours 1 to 24.
TEST_F(RunInput, AByteOrderMarkBeforeTheFirstItemIsPassedOver) {
    writeWork("Hours.txt", "\xEF\xBB\xBF" + hours(24));
    std::string back = "\xEF\xBB\xBF";
    for (int h = 1; h <= 24; ++h) {
        back += std::to_string(40 + h) + "\r\n";
    }
    writeWork("Back.txt", back);
    ASSERT_NO_FATAL_FAILURE(
        loadWith({hourFile(), inputFile("Back.txt", "cNO2_b"), outputFile("Out.txt", "hour,cNO2_b", "0,*")}));
    const RunReport report = run();
    ASSERT_EQ(report.outcome, RunOutcome::Completed) << report.error;
    const std::vector<std::string> hoursRead = column("Out.txt", 0), background = column("Out.txt", 1);
    ASSERT_EQ(hoursRead.size(), 24u);
    EXPECT_EQ(hoursRead.front(), "1");
    EXPECT_EQ(background.front(), "41");
    EXPECT_EQ(background.back(), "64");
    // Also passes when no message was shown; otherwise no message may mention "not numbers", the
    // one expected if the mark had stuck to the first item.
    EXPECT_TRUE(ui.messages.empty() || !said("not numbers")) << "no item was taken for text";
}

// In each case the third line of the file is the ambiguous one: commas between digits on a line
// split by blanks, an item with both a comma and a point, and a trailing semicolon that makes
// commas decimal marks and leaves the whole line as one item.
TEST_F(RunInput, ACommaThatCouldSeparateItemsOrBeADecimalCommaIsRefusedNamingItsLine) {
    struct Case {
        std::string line;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"2023 3 6 3 3,5 200 10 0 1000 100 50 40 120 30",
         ", line 3\r\nseparates its items by blanks and by commas, and a comma stands between two digits"},
        {"2023;3;6;3;3;200;10;0;1,234.5;100;50;40;120;30",
         ", line 3\r\nholds the item \"1,234.5\" in column nlight: it is no number with its comma read as a "
         "decimal comma, but numbers when split at its commas"},
        // A semicolon makes the commas decimal marks.
        {"2023,3,6,3,3,200,10,0,1000,100,50,40,120,30;",
         ", line 3\r\nholds the item \"2023,3,6,3,3,200,10,0,1000,100,50,40,120,30\": it is no number"},
    };
    for (const Case &c : cases) {
        writeWork("Hours.txt", hours(2) + c.line + "\r\n" + hours(2));
        ASSERT_NO_FATAL_FAILURE(loadWith({hourFile(), outputFile("Out.txt", "hour", "0,*")}));
        const RunReport report = run();
        EXPECT_EQ(report.outcome, RunOutcome::Failed) << c.line;
        // find(...) == 0 requires the error to begin with the file name and line, not just to
        // contain them.
        EXPECT_EQ(report.error.find("The input file\r\n" + work("Hours.txt").string() + c.says), 0u)
            << c.line << "\n"
            << report.error;
    }
}

// Both files start with a title line of blank-separated names. Only Traffic.txt carries qNOx, set
// to 100 + h, so reading 101 for hour 1 shows that neither title was taken as a record, which
// would pair hours of the two files one apart.
TEST_F(RunInput, TitleLinesOfSeveralFilesArePassedOverWithoutShiftingTheFiles) {
    std::string met = "year month day hour u_mast wind_dir temperature globalrad\r\n";
    std::string traffic = "year month day hour nlight nheavy speed_light speed_heavy qNOx cNOx_b\r\n";
    for (int h = 1; h <= 24; ++h) {
        met += "2023 3 6 " + std::to_string(h) + " 3 200 10 0\r\n";
        traffic += "2023 3 6 " + std::to_string(h) + " 1000 100 50 40 " + std::to_string(100 + h) + " 30\r\n";
    }
    writeWork("Met.txt", met);
    writeWork("Traffic.txt", traffic);
    ASSERT_NO_FATAL_FAILURE(loadWith(
        {inputFile("Met.txt", "year,month,day,hour,u_mast,wind_dir,temperature,globalrad"),
         inputFile("Traffic.txt", "year,month,day,hour,nlight,nheavy,speed_light,speed_heavy,qNOx,cNOx_b"),
         outputFile("Out.txt", "hour,qNOx", "0,*")}));
    ASSERT_EQ(run().outcome, RunOutcome::Completed);
    const std::vector<std::string> hoursRead = column("Out.txt", 0), emission = column("Out.txt", 1);
    ASSERT_EQ(hoursRead.size(), 24u);
    EXPECT_EQ(hoursRead.front(), "1");
    EXPECT_EQ(emission.front(), "101") << "the first hour of both files is read together";
    EXPECT_EQ(emission.back(), "124");
}

// Hour 5 gets 150000 surplus characters, more than a 65536-byte block; the other hours get 5000 +
// 37h, so 5037 to 5888 characters, and their lines end at varying offsets inside a block.
TEST_F(RunInput, LinesAcrossAndBeyondTheReadBlocksReadLikeShortOnes) {
    // A long item of a column left out ("?") makes the lines long. The file
    // is read in blocks of 64 KiB; one line is longer than a block, the
    // others cross the blocks' ends anywhere; LF and CR LF alternate and the
    // last line has no line end.
    std::string text;
    for (int h = 1; h <= 24; ++h) {
        const std::string surplus(h == 5 ? 150000u : 5000u + 37u * static_cast<unsigned>(h), 'x');
        text += "2023,3,6," + std::to_string(h) + ",3,200,10,0,1000,100,50,40," + std::to_string(100 + h) +
                ",30," + surplus + (h % 2 == 1 ? "\r\n" : "\n");
    }
    // Hour 24 is even and so ends in a lone "\n"; removing it leaves the last line without a line
    // end.
    text.pop_back();
    writeWork("Hours.txt", text);
    FileRecord hours = hourFile();
    // The added "?" is a fifteenth column for the surplus item, which the list passes over.
    hours.lists[0].insert(hours.lists[0].size() - 1, ",?"); // before the closing "]"
    ASSERT_NO_FATAL_FAILURE(loadWith({hours, outputFile("Out.txt", "hour,qNOx", "0,*")}));
    const RunReport report = run();
    ASSERT_EQ(report.outcome, RunOutcome::Completed) << report.error;
    std::vector<std::string> hoursRead, emissions;
    for (int h = 1; h <= 24; ++h) {
        hoursRead.push_back(std::to_string(h));
        emissions.push_back(std::to_string(100 + h));
    }
    EXPECT_EQ(column("Out.txt", 0), hoursRead);
    EXPECT_EQ(column("Out.txt", 1), emissions);
}

// The first run only has to complete: the two trailing empty items of every line add no items, so
// each line still holds 14.
TEST_F(RunInput, ALineOfMoreOrFewerItemsThanTheListIsRefusedNamingItsLine) {
    // Empty items that end a line (separators at its end) are no more items.
    writeWork("Hours.txt", hours(24, ",,"));
    ASSERT_NO_FATAL_FAILURE(loadWith({hourFile(), outputFile("Out.txt", "hour", "0,*")}));
    EXPECT_EQ(run().outcome, RunOutcome::Completed);
    EXPECT_EQ(column("Out.txt", 0).size(), 24u);

    writeWork("Hours.txt", hours(3) + "2023,3,6,4,3\r\n" + hours(2));
    ui.messages.clear();
    // The project is not reloaded; the run reads the rewritten file under the same lists.
    EXPECT_EQ(run().outcome, RunOutcome::Failed);
    EXPECT_TRUE(said("The number of input items in the file Hours.txt\r\nis less than in the Input List\r\n" +
                     work("Hours.txt").string() + ", line 4 holds 5 items, its variable list names 14."));
    // The first run of this test wrote 24 rows; they must still be there after the failed run.
    EXPECT_EQ(column("Out.txt", 0).size(), 24u) << "the failed run leaves the previous run's output";

    // Before the first hour too, and with more items than the list, where nothing says they are
    // left out on purpose.
    writeWork("Hours.txt", hours(3, ",7") + hours(2));
    RunReport report = run();
    EXPECT_EQ(report.outcome, RunOutcome::Failed);
    EXPECT_EQ(report.error.find("The input file\r\n" + work("Hours.txt").string() +
                                ", line 1\r\nholds 15 items, but its variable list names 14: "),
              0u)
        << report.error;

    // A short line after the head of the file is no title line, also before the period begins.
    writeWork("Hours.txt", hours(1) + "station moved\r\n" + hours(6).substr(hours(1).size()));
    ui.messages.clear();
    state.StartAuto = false;
    state.StartDate = {2023, 3, 6};
    state.StartHour = 4;
    report = run();
    EXPECT_EQ(report.outcome, RunOutcome::Failed);
    EXPECT_TRUE(said(work("Hours.txt").string() + ", line 2 holds 2 items, its variable list names 14."))
        << report.error;
}

// Hour 25, month 13, 30 February, a missing month and hour 0; each case is the third line of the
// file.
TEST_F(RunInput, ImpossibleDatesAndHoursAreRefusedNamingTheRecord) {
    struct Case {
        std::string line;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"2023,3,6,25,3,200,10,0,1000,100,50,40,120,30", "the hour must lie between 1 and 24"},
        {"2023,13,6,3,3,200,10,0,1000,100,50,40,120,30", "no such day"},
        {"2023,2,30,3,3,200,10,0,1000,100,50,40,120,30", "no such day"},
        {"2023,na,6,3,3,200,10,0,1000,100,50,40,120,30", "no day or month"},
        {"2023,3,6,0,3,200,10,0,1000,100,50,40,120,30", "The value of hour must not be zero."},
    };
    for (const Case &c : cases) {
        writeWork("Hours.txt", hours(2) + c.line + "\r\n" + hours(2));
        ASSERT_NO_FATAL_FAILURE(loadWith({hourFile(), outputFile("Out.txt", "hour", "0,*")}));
        const RunReport report = run();
        EXPECT_EQ(report.outcome, RunOutcome::Failed) << c.line;
        EXPECT_TRUE(said(c.says)) << c.line << "\n" << report.error;
        if (c.says.rfind("The value", 0) != 0) {
            EXPECT_TRUE(said("Hours.txt, line 3")) << report.error;
        }
    }
}

// nan, -nan and inf are no finite number; 3000000000 and -2500000000 lie beyond the range of a
// 32-bit int, 2147483647 downward to -2147483648, so they cannot stand as a whole date or hour
// value.
TEST_F(RunInput, ADateOrHourItemThatIsNoFiniteNumberIsATypeMismatch) {
    const std::pair<const char *, const char *> cases[] = {
        {"2023,nan,6,3,3,200,10,0,1000,100,50,40,120,30", "month = nan"},
        {"2023,3,-nan,3,3,200,10,0,1000,100,50,40,120,30", "day = -nan"},
        {"2023,3,6,inf,3,200,10,0,1000,100,50,40,120,30", "hour = inf"},
        {"nan,3,6,3,3,200,10,0,1000,100,50,40,120,30", "year = nan"},
        // Plain decimals too large for a whole number of a date column.
        {"2023,3,6,3000000000,3,200,10,0,1000,100,50,40,120,30", "hour = 3000000000"},
        {"2023,-2500000000,6,3,3,200,10,0,1000,100,50,40,120,30", "month = -2500000000"},
    };
    for (const auto &[line, item] : cases) {
        // said() searches every collected message, so a message left from the case before would
        // make the check pass falsely.
        ui.messages.clear();
        writeWork("Hours.txt", hours(2) + line + "\r\n" + hours(2));
        ASSERT_NO_FATAL_FAILURE(loadWith({hourFile(), outputFile("Out.txt", "hour", "0,*")}));
        const RunReport report = run();
        EXPECT_EQ(report.outcome, RunOutcome::Failed) << line;
        EXPECT_TRUE(said("doesn\u00b4t fit the type of the Input List") && said(item)) << line << "\n"
                                                                                       << report.error;
    }
}

// Hours.txt carries a daycase column in place of traffic counts; the third record is a traffic
// file given with two values, and the 7 in hour 3 is not among its 4 day cases.
TEST_F(RunInput, ADayCaseTheTrafficFileDoesNotHaveIsRefused) {
    std::string text;
    for (int h = 1; h <= 4; ++h) {
        // Ten items, matching the ten names of the list below.
        text += "2023,3,6," + std::to_string(h) + ",3,200,10,0," + (h == 3 ? "7" : "2") + ",20\r\n";
    }
    writeWork("Hours.txt", text);
    ASSERT_NO_FATAL_FAILURE(loadWith(
        {inputFile("Hours.txt", "year,month,day,hour,u_mast,wind_dir,temperature,globalrad,daycase,cNOx_b"),
         outputFile("Out.txt", "hour,daycase,ntotal", "0,*"),
         {".\\CityStreet.trf", "traffic", {"20000", "40"}}}));
    const RunReport report = run();
    EXPECT_EQ(report.outcome, RunOutcome::Failed);
    EXPECT_TRUE(said("The day case 7 of the input record of 2023-03-06 is not one of the 4 day cases"))
        << report.error;
    // Out.txt was never written in this test, so its absence shows that the run wrote nothing.
    EXPECT_FALSE(fs::exists(work("Out.txt"))) << "a failed run writes no output";
}

// Stat.txt first holds "previous" from an earlier run. The columns Bogus_1 and Bogus_2 are
// unknown, Average_1 is not.
TEST_F(RunInput, AnUnknownStatisticIsReportedOnceAndItsFileKeptAsideWithTheCellLeftEmpty) {
    writeWork("Hours.txt", hours());
    writeWork("Stat.txt", "previous\r\n");
    ASSERT_NO_FATAL_FAILURE(loadWith({hourFile(), statFile("Stat.txt", "\"Series\",Bogus_1,Average_1,Bogus_2",
                                                           "NOx_mod,NOx_b", "0,0.0")}));
    const RunReport report = run();
    ASSERT_EQ(report.outcome, RunOutcome::Completed);
    EXPECT_TRUE(report.outputIncomplete);
    // Exactly two messages: one naming both unknown columns together, and one about the file kept
    // aside.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0],
              "Invalid variable name in the output list!\r\ncolumn Bogus_1, column Bogus_2\r\n" +
                  work("Stat.txt").string());
    ASSERT_EQ(report.keptFiles.size(), 1u);
    EXPECT_EQ(ui.messages[1],
              "Not every requested output could be written, so the run has replaced none of the "
              "files of the previous run.\r\nWhat it wrote into\r\n" +
                  work("Stat.txt").string() + "\r\nis kept in\r\n" + report.keptFiles[0]);
    // The previous file is left as it was, and what the run wrote goes to a separate file in the
    // work directory.
    EXPECT_EQ(readFile(work("Stat.txt")), "previous\r\n");
    EXPECT_EQ(fs::path(report.keptFiles[0]).parent_path(), workDir);
    const std::vector<std::string> lines = fileLines(report.keptFiles[0]);
    // Header, the NOx_mod row and the NOx_b row; in the NOx_b row the unknown columns stay empty,
    // while Average_1 is 30.0 since every hour has a background of 30.
    ASSERT_EQ(lines.size(), 3u);
    const std::vector<std::string> background = cells(lines[2]);
    EXPECT_EQ(background, (std::vector<std::string>{"NOx_b", "", "30.0", ""}));
}

// The statistics file is a workbook with no data table in it; the window is only asked outside
// batch mode.
TEST_F(RunInput, AStatisticsWorkbookWithoutATableOffersToDefineItOnlyWithAWindow) {
    writeWork("Hours.txt", hours());
    // A window that opens no Change File: the run ends.
    struct Window : RunObserver {
        std::vector<int> asked;
        // Records which entry it was asked about, and declining means that no table gets defined.
        bool defineStatTable(int k) override {
            asked.push_back(k);
            return false;
        }
    };
    for (bool batch : {false, true}) {
        // Reloaded in each pass, so that the second pass starts from the same project.
        ASSERT_NO_FATAL_FAILURE(
            loadWith({hourFile(), statFile("Stat.xls", "\"Series\",Average_1", "NOx_mod")}));
        state.BatchMode = batch;
        ui.messages.clear();
        // One prepared answer for the message the run shows.
        ui.answers = {Answer::Ok};
        Window window;
        const RunReport report = run(&window);
        EXPECT_EQ(report.outcome, RunOutcome::Failed);
        // In batch mode no window is asked; otherwise it is asked once, for entry 1.
        EXPECT_EQ(window.asked, batch ? std::vector<int>{} : std::vector<int>{1})
            << "the first entry of the statistics file list";
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].find("No Data Table is defined for "), 0u);
        EXPECT_EQ(ui.messages[0].find("Define it Now !?") != std::string::npos, !batch) << ui.messages[0];
    }
}

TEST_F(RunInput, ATableWithFewerFieldsThanTheListIsReportedNotFilledIn) {
    std::string error;
    // The table has only year, month and day, with one row of 2023-03-06, while the list below
    // names five columns.
    auto table = createTable(
        work("Hours.xls").string(), "Hours",
        {{"year", ColumnType::Integer}, {"month", ColumnType::Integer}, {"day", ColumnType::Integer}},
        &error);
    ASSERT_TRUE(table) << error;
    ASSERT_TRUE(table->append({2023.0, 3.0, 6.0}, &error)) << error;
    ASSERT_TRUE(table->close(&error)) << error;
    // "Hours.xls;Hours" names the workbook and, after the semicolon, the table inside it.
    ASSERT_NO_FATAL_FAILURE(loadWith(
        {inputFile("Hours.xls;Hours", "year,month,day,hour,u_mast"), outputFile("Out.txt", "hour", "0,*")}));
    EXPECT_EQ(run().outcome, RunOutcome::Failed);
    EXPECT_TRUE(said("is less than in the Input List"));
}

// Each row holds 64 cells: year, month, day and hour, the 50 columns x1 to x50 passed over by "?",
// then the ten named values.
TEST_F(RunInput, ATableReadsTheColumnsOfAListLongerThanFiftyItems) {
    // Fifty columns the list passes over before the values: the values lie
    // beyond the fiftieth cell of a row.
    std::vector<TableColumn> columns = {{"year", ColumnType::Integer},
                                        {"month", ColumnType::Integer},
                                        {"day", ColumnType::Integer},
                                        {"hour", ColumnType::Integer}};
    std::string list = "year,month,day,hour";
    for (int i = 1; i <= 50; ++i) {
        columns.push_back({"x" + std::to_string(i), ColumnType::Float});
        list += ",?";
    }
    const char *names[] = {"u_mast", "wind_dir",    "temperature", "globalrad", "nlight",
                           "nheavy", "speed_light", "speed_heavy", "qNOx",      "cNOx_b"};
    const double values[] = {3, 200, 10, 0, 1000, 100, 50, 40, 120, 30};
    for (const char *name : names) {
        columns.push_back({name, ColumnType::Float});
        list += std::string(",") + name;
    }
    std::string error;
    auto table = createTable(work("Long.xls").string(), "Hours", columns, &error);
    ASSERT_TRUE(table) << error;
    for (int h = 1; h <= 24; ++h) {
        std::vector<double> numbers = {2023, 3, 6, static_cast<double>(h)};
        // Fills the x columns with 1.0 up to 54 cells before the named values are appended.
        numbers.resize(54, 1.0);
        for (const double v : values) {
            // Hour 5 gets each value raised by 1, so reading u_mast 4 and cNOx_b 31 in row 5,
            // against 3 and 30 in row 1, shows each row read in its own place.
            numbers.push_back(v + (h == 5 ? 1 : 0));
        }
        // Converts the doubles into the cell type that append() takes.
        const std::vector<Cell> row(numbers.begin(), numbers.end());
        ASSERT_TRUE(table->append(row, &error)) << error;
    }
    ASSERT_TRUE(table->close(&error)) << error;
    ASSERT_NO_FATAL_FAILURE(
        loadWith({inputFile("Long.xls;Hours", list), outputFile("Out.txt", "hour,u_mast,cNOx_b", "0,*")}));
    const RunReport report = run();
    ASSERT_EQ(report.outcome, RunOutcome::Completed) << report.error;
    const std::vector<std::string> wind = column("Out.txt", 1), background = column("Out.txt", 2);
    ASSERT_EQ(wind.size(), 24u);
    EXPECT_EQ(wind[0], "3");
    EXPECT_EQ(wind[4], "4");
    EXPECT_EQ(background[0], "30");
    EXPECT_EQ(background[4], "31");
}

// Empty.txt is an output file whose first list is "[]", so it names no variable.
TEST_F(RunInput, FilesWithEmptyListsAreLeftOutOnlyWhenTheUserAgrees) {
    writeWork("Hours.txt", hours());
    std::vector<FileRecord> records = {
        hourFile(), outputFile("Out.txt", "hour", "0,*"), {"Empty.txt", "output", {"[]", "[*]", "[*]"}}};
    ASSERT_NO_FATAL_FAILURE(loadWith(records));
    // Declining the question ends the run as Declined, with no output written.
    ui.answers = {Answer::No};
    EXPECT_EQ(run().outcome, RunOutcome::Declined);
    EXPECT_FALSE(fs::exists(work("Out.txt")));

    // Agreeing leaves Empty.txt out: the run completes, writes Out.txt and never creates
    // Empty.txt.
    ui.answers = {Answer::Yes};
    EXPECT_EQ(run().outcome, RunOutcome::Completed);
    EXPECT_EQ(column("Out.txt", 0).size(), 24u);
    EXPECT_FALSE(fs::exists(work("Empty.txt")));
}

// speed_light is 60 in odd hours and missing in even ones; a mean of 60 shows that the missing
// hours enter neither as -99 nor as zero. The daily traffic is (1000 light + 100 heavy) * 24 =
// 26400.
TEST_F(RunInput, TheMeanTravelSpeedTakesOnlyKnownSpeeds) {
    std::string text;
    for (int h = 1; h <= 24; ++h) {
        text += "2023,3,6," + std::to_string(h) + ",3,200,10,0,1000,100," + (h % 2 ? "60" : "na") +
                ",40,120,30\r\n";
    }
    writeWork("Hours.txt", text);
    // No output file is needed, since the checks read the run's state.
    ASSERT_NO_FATAL_FAILURE(loadWith({hourFile()}));
    ASSERT_EQ(run().outcome, RunOutcome::Completed);
    EXPECT_FLOAT_EQ(state.TravelSpeedCalc, 60.0f);
    EXPECT_EQ(state.DailyTrafficCalc, 1100 * 24);
}

// Hours 1 to 12 have no background NOx and hours 13 to 24 have 30. The conditions file holds a
// title, an unrelated section, and a BACKGROUND section of two entries, the second one split over
// two lines.
TEST_F(RunInput, TheConditionsFileFillsMissingBackgroundsAndRefusesUnknownPollutants) {
    std::string text;
    for (int h = 1; h <= 24; ++h) {
        text += "2023,3,6," + std::to_string(h) + ",3,200,10,0,1000,100,50,40,120," +
                (h <= 12 ? "na" : "30") + "\r\n";
    }
    writeWork("Hours.txt", text);
    writeWork(
        "Site.cnd",
        "Conditions of the site\r\n[Other]\r\n1\r\n[BACKGROUND]\r\n2\r\n\"NOx\", 35\r\n\"O3\",\r\n50\r\n");
    ASSERT_NO_FATAL_FAILURE(
        loadWith({hourFile(), outputFile("Out.txt", "hour,cNOx_b", "0,*"), {"Site.cnd", "conditions", {}}}));
    // Loading the conditions record is what sets the state's conditions file.
    ASSERT_EQ(state.ConditionsFile, "Site.cnd");
    ASSERT_EQ(run().outcome, RunOutcome::Completed);
    const std::vector<std::string> background = column("Out.txt", 1);
    EXPECT_EQ(background.front(), "35") << "a missing hour takes the file's value";
    EXPECT_EQ(background.back(), "30") << "an hour's own value is kept";

    // Only the file is rewritten, without a reload: the run reads the conditions file itself. The
    // lowercase section name is still recognised, and Radon is refused.
    writeWork("Site.cnd", "[background]\r\n1\r\n\"Radon\", 3\r\n");
    EXPECT_EQ(run().outcome, RunOutcome::Failed);
    EXPECT_TRUE(said("names a pollutant that is not in the list: Radon"));
}

// Odd hours carry 20 + h, even hours are missing and take 35 from the conditions file. O3 has no
// source at all, so it has to be -99 in every hour.
TEST_F(RunInput, EveryHourStartsFromMissingValuesWhetherOrNotAFileSetsThem) {
    // Background NOx comes from the file in every other hour and from the
    // conditions file otherwise; O3 is in no input file. A value an hour
    // filled in must not last into the next one.
    std::string text;
    for (int h = 1; h <= 24; ++h) {
        text += "2023,3,6," + std::to_string(h) + ",3,200,10,0,1000,100,50,40,120," +
                (h % 2 == 0 ? "na" : std::to_string(20 + h)) + "\r\n";
    }
    writeWork("Hours.txt", text);
    writeWork("Site.cnd", "[BACKGROUND]\r\n1\r\n\"NOx\", 35\r\n");
    ASSERT_NO_FATAL_FAILURE(loadWith(
        {hourFile(), outputFile("Out.txt", "hour,cNOx_b,cO3_b", "0,*"), {"Site.cnd", "conditions", {}}}));
    ASSERT_EQ(run().outcome, RunOutcome::Completed);
    const std::vector<std::string> nox = column("Out.txt", 1);
    const std::vector<std::string> o3 = column("Out.txt", 2);
    ASSERT_EQ(nox.size(), 24u);
    for (std::size_t i = 0; i < nox.size(); ++i) {
        const int h = static_cast<int>(i) + 1;
        EXPECT_EQ(nox[i], h % 2 == 0 ? "35" : std::to_string(20 + h)) << "hour " << h;
        EXPECT_EQ(o3[i], "-99") << "hour " << h;
    }
}

// The only input file has its first list replaced by "[]", so leaving out the files with empty
// lists leaves no input file at all.
TEST_F(RunInput, AProjectWhoseOnlyInputFileHasAnEmptyVariableListSaysThatNoInputFileIsLeft) {
    writeWork("Hours.txt", hours(24));
    FileRecord empty = hourFile();
    empty.lists[0] = "[]";
    ASSERT_NO_FATAL_FAILURE(loadWith({empty, outputFile("Out.txt", "hour", "0,*")}));
    // The answer lets the run pass the first question, and it then fails with the second message.
    ui.answers = {Answer::Yes}; // continue without the files whose lists are empty
    const RunReport report = run();
    EXPECT_EQ(report.outcome, RunOutcome::Failed);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0],
              "One or more files has an empty Variable List.\r\nContinue without these files?");
    EXPECT_EQ(ui.messages[1], "No input file is left: every checked hourly input file has an empty Variable "
                              "List.\r\nFormat the input files before the calculation.");
    EXPECT_FALSE(fs::exists(work("Out.txt")));
}

// Two days of hours; the backgrounds of the second day are 40.
TEST_F(RunInput, ADailyFileHasOneRowPerDayWithItsDate) {
    writeWork(
        "Hours.txt", hours(24) + [] {
            std::string next;
            for (int h = 1; h <= 24; ++h) {
                next += "2023,3,7," + std::to_string(h) + ",3,200,10,0,1000,100,50,40,120,40\r\n";
            }
            return next;
        }());
    // Daily.txt gets one row per day: the date as year-month-day, background NOx with one decimal
    // and modelled NOx.
    ASSERT_NO_FATAL_FAILURE(
        loadWith({hourFile(), statFile("Daily.txt", "\"Day\",NOx_b_1,NOx_mod_1", "dailyav", "0,*,0,0.0")}));
    ASSERT_EQ(run().outcome, RunOutcome::Completed);
    const std::vector<std::string> lines = fileLines(work("Daily.txt"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(cells(lines[1])[0], "2023-03-06");
    EXPECT_EQ(cells(lines[1])[1], "30.0");
    EXPECT_EQ(cells(lines[2])[0], "2023-03-07");
    EXPECT_EQ(cells(lines[2])[1], "40.0");
    // The modelled daily NOx only has to be above the background of 40, not some exact figure.
    EXPECT_GT(Val(cells(lines[2])[2]), 40.0);
}

// Not a fixture test: for every line, both with commas as separators and with commas as decimal
// marks, the run's record splitter must give the same fields as ReadDataLine given the matching
// decimal separator.
TEST(RecordLines, SplitLikeTheListLineReaderForEveryKindOfSeparation) {
    // Covers blanks, commas, semicolons and tabs, mixed and doubled separators, text, a
    // decimal-comma pair, a line of separators only, empty and blank-only lines and a trailing CR.
    const char *lines[] = {"2023 3 6 1 4.5 200",
                           "  2023  3   6 1  ",
                           "2023,3,6,1,,200",
                           "2023, 3 ,6 ,, 1",
                           "2023;3;;6;1",
                           "2023\t3\t\t6 ; 1",
                           "a,;b ;,c",
                           "1,5 2,5",
                           ",,",
                           "x",
                           "",
                           "   ",
                           "2023 3 6 1\r"};
    for (bool commaSeparates : {true, false}) {
        for (const char *line : lines) {
            std::vector<std::string_view> fields;
            run::splitRecordLine(line, run::recordCommasSeparate(line, commaSeparates), fields);
            // Commas that separate items go with "." as decimal separator, and commas that are
            // decimal marks go with ",".
            const std::vector<std::string> expected = ReadDataLine(line, commaSeparates ? "." : ",").fields;
            EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), expected)
                << "\"" << line << "\" commas " << (commaSeparates ? "separate" : "are decimal marks");
        }
    }
}

// Two records an hour, minutes 0 and 30, with nlight 500 in each.
TEST_F(RunInput, HalfHourlyRecordsRunForwardByTheirMinutes) {
    std::string text;
    for (int h = 1; h <= 24; ++h) {
        for (int minute : {0, 30}) {
            text += "2023,3,6," + std::to_string(h) + "," + std::to_string(minute) +
                    ",3,200,10,0,500,50,50,40,60,30\r\n";
        }
    }
    writeWork("Hours.txt", text);
    std::string project = projectText(
        {inputFile("Hours.txt", "year,month,day,hour,minute,u_mast,wind_dir,temperature,globalrad,nlight,"
                                "nheavy,speed_light,speed_heavy,qNOx,cNOx_b"),
         outputFile("Out.txt", "hour,minute,nlight", "0,*")});
    // Replaces the first ",24,0" followed by CR LF in the project text with ",48,0"; the assert
    // below shows that the loaded project then expects 48 records.
    project.replace(project.find(",24,0\r\n"), 7, ",48,0\r\n");
    ASSERT_NO_FATAL_FAILURE(loadProject("Test.vkp", project));
    ASSERT_EQ(state.Nhours, 48);
    const RunReport report = run();
    ASSERT_EQ(report.outcome, RunOutcome::Completed) << report.error;
    const std::vector<std::string> minutes = column("Out.txt", 1), light = column("Out.txt", 2);
    ASSERT_EQ(minutes.size(), 48u);
    EXPECT_EQ(minutes[0], "0");
    EXPECT_EQ(minutes[1], "30");
    // The count of 500 in half an hour becomes 1000 vehicles an hour.
    EXPECT_EQ(light[1], "1000") << "a half-hour's count is doubled to vehicles an hour";

    // first is the record of hour 1, minute 0, including its CR LF.
    const std::string first = text.substr(0, text.find("\r\n") + 2);
    // The length runs from the end of first up to and including the next CR LF, so second is
    // exactly the record of minute 30.
    const std::string second = text.substr(first.size(), text.find("\r\n", first.size()) + 2 - first.size());
    struct Case {
        std::string lines;
        std::string says;
    };
    // The minute-30 record given twice repeats its time, and a minute of 75 lies out of range;
    // each case reruns the loaded project on the rewritten file.
    for (const Case &damaged :
         {Case{first + second + second,
               "the record of 2023-03-06, hour 1, minute 30 repeats the hour before it"},
          Case{first + "2023,3,6,1,75,3,200,10,0,500,50,50,40,60,30\r\n",
               "the minute must lie between 0 and 59"}}) {
        writeWork("Hours.txt", damaged.lines);
        ui.messages.clear();
        EXPECT_EQ(run().outcome, RunOutcome::Failed);
        EXPECT_TRUE(said(damaged.says)) << damaged.says;
    }
}
