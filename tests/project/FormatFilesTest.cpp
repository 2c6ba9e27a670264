// Format files (the lists of a data file kept outside the project), the
// demo country's standard file lists and layout, the lists the format dialog
// offers from the project, and safe saving.

#include "project/FormatFiles.h"
#include "core/Interaction.h"
#include "core/TextIO.h"
#include "project/DataFileHeader.h"
#include "project/FileLists.h"
#include "project/ProjectState.h"
#include "project/SafeSave.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace vesk;
using test::TempDir;
namespace fs = std::filesystem;

namespace {

// The four lists in the order varList, formatList, scalingList, rowList; a quoted name may hold a
// comma.
const FileFormatLists kStatLists{"\"Series\", Average_1", "-14, *", "*", "NO2_mod, \"a, b\""};

// Fails the calling test if the read fails; lines come back without their line ends.
std::vector<std::string> readLines(const std::string &path) {
    std::vector<std::string> lines;
    std::string error;
    EXPECT_TRUE(readFormatFile(path, &lines, &error)) << error;
    return lines;
}

} // namespace

TEST(FormatFiles, HourlyFilesGetThreeLinesAndStatisticsFilesFourEachEndedByCrLf) {
    TempDir dir;
    const std::string hourly = (dir.path() / "hourly.fmt").string();
    const std::string stat = (dir.path() / "stat.fmt").string();
    // The last argument marks a statistics file: false writes the first three lists, true all
    // four.
    ASSERT_TRUE(writeFormatFile(hourly, kStatLists, false).ok());
    ASSERT_TRUE(writeFormatFile(stat, kStatLists, true).ok());
    EXPECT_EQ(test::readFile(hourly), "\"Series\", Average_1\r\n-14, *\r\n*\r\n");
    EXPECT_EQ(test::readFile(stat), "\"Series\", Average_1\r\n-14, *\r\n*\r\nNO2_mod, \"a, b\"\r\n");
}

TEST(FormatFiles, AQuotedNameWithACommaAndEmptyListsComeBackInTheirPlaces) {
    TempDir dir;
    const std::string path = (dir.path() / "x.fmt").string();
    const FileFormatLists lists{"year, \"a, b\", hour", "", "*", "rows"};
    ASSERT_TRUE(writeFormatFile(path, lists, true).ok());
    const auto lines = readLines(path);
    ASSERT_EQ(lines.size(), 4u);
    // With kind 4 all four lines apply; the empty second line gives an empty format list instead
    // of shifting later lines up.
    const FileFormatLists back = applyFormatFileLines({}, lines, 4);
    EXPECT_EQ(back.varList, lists.varList);
    EXPECT_EQ(back.formatList, "");
    EXPECT_EQ(back.scalingList, "*");
    EXPECT_EQ(back.rowList, "rows");
}

TEST(FormatFiles, LoadingFillsOnlyTheBoxesItHasLinesForAndRowsOnlyForStatisticsFiles) {
    const FileFormatLists before{"v", "f", "s", "r"};
    const auto four = std::vector<std::string>{"V", "F", "S", "R"};
    // For kind 2 the lines fill variables, format and scaling while the row list keeps its value.
    // Kind 4 with three lines also keeps the rows, and kind 1 with one line changes only the
    // variables.
    const FileFormatLists output = applyFormatFileLines(before, four, 2);
    EXPECT_EQ(output.varList, "V");
    EXPECT_EQ(output.scalingList, "S");
    EXPECT_EQ(output.rowList, "r") << "a fourth line is ignored for an hourly output file";
    EXPECT_EQ(applyFormatFileLines(before, {"V", "F", "S"}, 4).rowList, "r");
    const FileFormatLists one = applyFormatFileLines(before, {"V"}, 1);
    EXPECT_EQ(one.varList, "V");
    EXPECT_EQ(one.formatList, "f");
    EXPECT_EQ(one.scalingList, "s");
}

TEST(FormatFiles, ReadingTakesWholeLinesAtMostFourAndAnEmptyFileHasNone) {
    TempDir dir;
    // Lines may end at LF alone, keep their commas and semicolons, and only the first four of five
    // are read.
    const auto path = dir.write("a.fmt", "a, b ;c\n2\n3\n4\n5\n").string();
    const auto lines = readLines(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "a, b ;c");
    EXPECT_TRUE(readLines(dir.write("empty.fmt", "").string()).empty());
    std::vector<std::string> none;
    std::string error;
    // A missing file fails with its name in the error.
    EXPECT_FALSE(readFormatFile((dir.path() / "missing.fmt").string(), &none, &error));
    EXPECT_NE(error.find("missing.fmt"), std::string::npos);
}

TEST(FormatFiles, MetBackFormatNeedsItsThreeLines) {
    TempDir dir;
    dir.write("MetBack.fmt", "year, hour\r\n*\r\n");
    FileFormatLists lists;
    std::string error;
    // The folder is passed with a trailing slash; a MetBack.fmt of only two lines is refused.
    EXPECT_FALSE(readMetBackFormat(dir.path().string() + "/", &lists, &error));
    EXPECT_NE(error.find("three lines"), std::string::npos);
}

// ---- Saving ------------------------------------------------------------------------------------

TEST(FormatFiles, ColumnsOfVariablesGoneBecomeUnnamedInTheirPlaces) {
    // Names in before but not in after count as gone and are matched without letter case.
    const std::vector<std::string> before = {"year", "cNO2_r", "cPM2.5_r", "cBNZ_r", "qBNZ"};
    const std::vector<std::string> after = {"year", "cNO2_r"};
    std::vector<std::string> unnamed;
    // The result is rejoined with comma and space. CPM2.5_R and the unquoted last cBNZ_r become ?,
    // and unnamed receives them as written.
    EXPECT_EQ(unnameVariables("year,cNO2_r , CPM2.5_R,\"cBNZ_r\", ?, temp,cBNZ_r", before, after, &unnamed),
              "year, cNO2_r, ?, \"cBNZ_r\", ?, temp, ?")
        << "a quoted text, an unnamed column and a name of neither catalogue stay";
    EXPECT_EQ(unnamed, (std::vector<std::string>{"CPM2.5_R", "cBNZ_r"}));
    const char *kept = "year,  cNO2_r,temp";
    // With nothing gone the text comes back byte for byte, double space included, and unnamed is
    // emptied.
    EXPECT_EQ(unnameVariables(kept, before, after, &unnamed), kept) << "nothing gone: the text as it stands";
    EXPECT_TRUE(unnamed.empty());
}

TEST(SafeSave, AMissingFolderAndAFolderInThePlaceOfTheFileAreToldApartAndNothingIsWritten) {
    TempDir dir;
    // A missing folder gives NoFolder; a path naming an existing folder gives Other with the name
    // in the message, and the folder is left in place.
    const FileSaveResult noFolder = saveFileChecked((dir.path() / "nope" / "x.fmt").string(), "x");
    EXPECT_EQ(noFolder.failure, SaveFailure::NoFolder);
    fs::create_directory(dir.path() / "taken");
    const FileSaveResult folder = saveFileChecked((dir.path() / "taken").string(), "x");
    EXPECT_EQ(folder.failure, SaveFailure::Other);
    EXPECT_NE(folder.message.find("taken"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir.path() / "taken"));
}

// Whoever saves it, the superuser among them.
TEST(SafeSave, AReadOnlyFileIsRefusedAndKeptWhole) {
    TempDir dir;
    const auto path = dir.write("old.fmt", "old\r\n");
    // Only the owner may read, so the save is refused and the old content stays.
    fs::permissions(path, fs::perms::owner_read);
    const FileSaveResult r = saveFileChecked(path.string(), "new");
    EXPECT_EQ(r.failure, SaveFailure::PermissionDenied);
    EXPECT_EQ(test::readFile(path), "old\r\n");
}

TEST(SafeSave, ReplacingAFileKeepsItsPermissions) {
    TempDir dir;
    const auto path = dir.write("script.txt", "old");
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read);
    ASSERT_TRUE(saveFileChecked(path.string(), "new").ok());
    EXPECT_EQ(test::readFile(path), "new");
    // The new file keeps the permissions of the one it replaced.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_all | fs::perms::group_read);
}

// ---- The demo country's standard files ------------------------------------------------------

TEST(DemoStandardFiles, EveryListedMeteorologyFileExistsAndHasTheColumnsOfTheCommonLayout) {
    const std::string lists = (test::dataDir() / "Lists/National/DL").string() + "/";
    const std::string metBack = (test::dataDir() / "Data/MetBack/National/DL").string() + "/";
    std::vector<StandardFile> files;
    std::string error;
    ASSERT_TRUE(readStandardFileList(lists + "MetBack.lst", &files, &error)) << error;
    ASSERT_FALSE(files.empty());
    FileFormatLists layout;
    ASSERT_TRUE(readMetBackFormat(lists, &layout, &error)) << error;
    for (const StandardFile &f : files) {
        EXPECT_FALSE(f.name.empty());
        EXPECT_FALSE(f.helpText.empty());
        // The working folder /nowhere/ does not exist, so each listed name must resolve into the
        // MetBack folder to be found.
        const std::string path = dataFilePath(f.fileName, "/nowhere/", metBack);
        ASSERT_TRUE(fs::exists(path)) << path;
        const FileHeader header = readDataFileHeader(path, ".");
        ASSERT_TRUE(header.ok()) << header.detail;
        std::string names;
        for (const std::string &n : header.names) {
            names += (names.empty() ? "" : ", ") + n;
        }
        // The header names joined with comma and space must equal the layout's variable list
        // exactly.
        EXPECT_EQ(names, layout.varList) << "the layout lists the file's own columns in order";
    }
}

TEST(DemoStandardFiles, EveryStandardTrafficFileLiesInTheNationalTrafficFolder) {
    std::vector<StandardFile> files;
    std::string error;
    ASSERT_TRUE(
        readStandardFileList((test::dataDir() / "Lists/National/DL/StrTrf.lst").string(), &files, &error))
        << error;
    ASSERT_FALSE(files.empty());
    for (const StandardFile &f : files) {
        EXPECT_TRUE(fs::exists(test::dataDir() / "Data/Traffic/National/DL" / f.fileName)) << f.fileName;
    }
}

TEST(StandardFileLists, AHeaderOnlyListHasNoFileAndAnIncompleteRecordOrALineBreakInATextIsAnError) {
    TempDir dir;
    // The vector starts with one entry so that emptying it by a header-only list shows.
    std::vector<StandardFile> files{{"x", "y", "z"}};
    std::string error;
    ASSERT_TRUE(
        readStandardFileList(dir.write("a.lst", "Name, FileName, HelpText\r\n").string(), &files, &error));
    EXPECT_TRUE(files.empty());
    // A record of two fields is refused even under a one-column header, and the error names the
    // file.
    EXPECT_FALSE(
        readStandardFileList(dir.write("b.lst", "Name\r\n\"One\",\"one.txt\"\r\n").string(), &files, &error));
    EXPECT_NE(error.find("b.lst"), std::string::npos);
    // A line break inside a text would end the line of the results it goes into.
    EXPECT_FALSE(readStandardFileList(dir.write("c.lst", "Name\r\n\"One\",\"one\r\n.trf\",\"\"\r\n").string(),
                                      &files, &error));
    EXPECT_NE(error.find("c.lst, line 2: a text in double quotes holds a line break"), std::string::npos)
        << error;
}

// ---- The lists "Load from Project" offers ---------------------------------------------------

TEST(FormatDialogProjectLists, HourlyFilesSeeInputThenOutputListsAndStatisticsFilesColumnsThenRows) {
    ProjectState s;
    // Lists are indexed from 1 up to their counts.
    s.NumInputFiles = 2;
    s.InputVarLists[1] = "year, hour";
    s.InputVarLists[2] = "";
    s.NumOutputFiles = 1;
    s.OutputVarLists[1] = "cNO2_mod_1";
    s.NumStatFiles = 2;
    s.StatVarLists[1] = "\"Series\", Average_1";
    s.StatRowLists[1] = "NO2_mod";
    s.StatVarLists[2] = "\"Series\", Average_1";
    s.StatRowLists[2] = "";
    // Kind 1 gives the non-empty input lists, then the output lists; the empty second input list
    // is left out, and kind 2 gives the same.
    EXPECT_EQ(formatDialogProjectLists(s, 1), (std::vector<std::string>{"year, hour", "cNO2_mod_1"}));
    EXPECT_EQ(formatDialogProjectLists(s, 2), formatDialogProjectLists(s, 1));
    // Kind 4 gives each statistics file's column list, then its row list when not empty; repeated
    // lists stay repeated.
    EXPECT_EQ(formatDialogProjectLists(s, 4),
              (std::vector<std::string>{"\"Series\", Average_1", "NO2_mod", "\"Series\", Average_1"}));
}
