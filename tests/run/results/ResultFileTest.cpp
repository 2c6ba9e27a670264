// Result files: writing, reading (also files of older installations) and the
// display of a stored page.

#include "run/results/ResultFile.h"

#include "run/results/ResultsFixture.h"
#include "run/results/ResultsKeyInfo.h"

#include "core/TextIO.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vesk;
using namespace vesk::results;
using vesk::test::TempDir;

namespace {

// Builds contents with the file's tricky texts: key information holding quotes, comments whose
// lines begin with the end marker, page names holding "; " and three pages of five rows. Test 66
// expects every field back unchanged, so each of these needs a way through the writer and the
// parser.
ResultFileContents sampleContents() {
    ResultFileContents c;
    c.keyInfo = {"Street: Main \"A\" Road   Calculated on: 2024-03-05 14:07:09",
                 "Average Daily Traffic: 1200 (Calculated) ; User provided", "Emission Scenario Year: 2020",
                 "Period Covered (User provided Meteorological Data): 01. January 2023 00:00  -  ",
                 "Urban Background:  User provided"};
    // Lines end in CRLF. The two lines beginning "[%]" are written as "[%][%]...", so only the
    // writer's own closing "[%]End" ends the comments block.
    c.comments = "First line with \"quotes\"\r\n[%]End of the test\r\n[%]End\r\n";
    c.pageNames = {"Max; All Receptors", "Receptor 1; z = 2 m", "Receptor 2; z = 2 m"};
    // Each page is a page line whose first cell is "Page p", then the "Component" column names, a
    // pollutant heading with empty cells, a series row indented by seven blanks and a limit row.
    // All rows are three cells wide, as the column names are.
    for (int p = 0; p < 3; ++p) {
        c.pages.push_back({{"Page " + std::to_string(p), "Hourly values", "Hourly values"},
                           {"Component", "Average", "19th highest"},
                           {"Nitrogen dioxide (µg/m³)", "", ""},
                           {"       Street Modelled", "18.46", "--"},
                           {"EU limit value", "40", "200"}});
    }
    return c;
}

// The lines of a file written by an older installation, as bytes.
std::string legacyFile(const std::string &unitText) {
    // Compared with a current file, this one has page names joined by "/" and decimal commas. Its
    // third column is named "Data capture", and pages 1 and 2 hold only their page line and column
    // names. The unit is spliced in so a caller can pass it as UTF-8 or as single-byte text.
    return "\"Street: Old Road      Calculated on: 05.03.2004 14:07:09\"\r\n"
           "\"Average Daily Traffic: 1200 (Calculated) ; User provided\"\r\n"
           "\"Emission Scenario Year: 2004\"\r\n"
           "\"Period Covered (User provided Meteorological Data): 01. January 2003 01:00  -  \"\r\n"
           "\"Urban Background:  User provided\"\r\n"
           "\r\n"
           "\"Max/All Receptors\"\r\n"
           "\"Receptor 1/z = 2 m\"\r\n"
           "\"Receptor 2/z = 2 m\"\r\n"
           "Page 0;Hourly values;Hourly values\r\n"
           "Component;Average;Data capture\r\n"
           "Nitrogen dioxide (" +
           unitText +
           ");;\r\n"
           "       Street Modelled;18,46;99,9\r\n"
           "Page 1;Hourly values;Hourly values\r\n"
           "Component;Average;Data capture\r\n"
           "Page 2;Hourly values;Hourly values\r\n"
           "Component;Average;Data capture\r\n";
}

} // namespace

// A write followed by a read must give back all four fields exactly, including the quotes, the
// end-marker lookalikes and the "; " in page names.
TEST(ResultFile, writtenContentsAreReadBackUnchanged) {
    TempDir dir;
    const std::string path = (dir.path() / "run.res").string();
    std::string error;
    ASSERT_TRUE(writeResultFile(path, sampleContents(), &error)) << error;
    ResultFileContents back;
    ASSERT_TRUE(readResultFile(path, &back, &error)) << error;
    const ResultFileContents original = sampleContents();
    EXPECT_EQ(back.keyInfo, original.keyInfo);
    EXPECT_EQ(back.comments, original.comments);
    EXPECT_EQ(back.pageNames, original.pageNames);
    EXPECT_EQ(back.pages, original.pages);
}

// Checks the written layout. Quoted lines have their inner quotes doubled, and comment lines
// starting "[%]" gain a second "[%]" before the real "[%]End". "; " in a page name is written as
// "/", and table rows are unquoted with cells joined by ";".
TEST(ResultFile, quotesAreDoubledAndACommentLikeTheEndMarkerIsEscaped) {
    const std::string text = resultFileText(sampleContents());
    EXPECT_NE(text.find("\"Street: Main \"\"A\"\" Road"), std::string::npos);
    EXPECT_NE(text.find("\"[%][%]End of the test\"\r\n\"[%][%]End\"\r\n\"[%]End\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"Max/All Receptors\""), std::string::npos);
    EXPECT_NE(text.find("Page 1;Hourly values;Hourly values\r\nComponent;Average;19th highest\r\n"),
              std::string::npos);
}

// Blank-only comments are written as one empty line between the key information and the page
// names. On reading, that line counts neither as comments nor as a page name, so all three names
// survive.
TEST(ResultFile, commentsOfBlanksOnlyAreSavedAsOneEmptyLineAndReadBackAsNone) {
    ResultFileContents c = sampleContents();
    c.comments = "   \r\n  ";
    const std::string text = resultFileText(c);
    EXPECT_NE(text.find("provided\"\r\n\r\n\"Max/All"), std::string::npos);
    ResultFileContents back;
    ASSERT_TRUE(parseResultFile(text, &back, nullptr));
    EXPECT_EQ(back.comments, "");
    EXPECT_EQ(back.pageNames.size(), 3u);
}

// A ";" in a cell would split it into two columns, so the writer turns it into ",". The comma is
// not turned back on reading, which is why the title returns changed while "40" and "200" keep
// their columns.
TEST(ResultFile, aSemicolonInsideACellIsWrittenAsACommaSoTheColumnsStayInPlace) {
    ResultFileContents c = sampleContents();
    c.pages[0][4][0] = "EU limit; annual";
    ResultFileContents back;
    ASSERT_TRUE(parseResultFile(resultFileText(c), &back, nullptr));
    EXPECT_EQ(back.pages[0][4], (std::vector<std::string>{"EU limit, annual", "40", "200"}));
}

// toUtf8 converts the single-byte unit before parsing. The "/" of the old page name reads back as
// "; ".
TEST(ResultFile, aWindows1252FileOfAnOlderInstallationIsReadWithItsUnitSigns) {
    ResultFileContents c;
    std::string error;
    ASSERT_TRUE(parseResultFile(toUtf8(legacyFile("\xB5g/m\xB3")), &c, &error)) << error;
    EXPECT_EQ(c.pages[0][2][0], "Nitrogen dioxide (µg/m³)");
    EXPECT_EQ(c.pageNames[0], "Max; All Receptors");
    // With format "0.0", the stored "18,46" is read as 18.46 and shown as "18.5". The third
    // argument names the data-capture columns, which are drawn in italics.
    const ResultsPage page = storedResultsPage(c.pages[0], "0.0", {"Data capture"});
    EXPECT_EQ(page.rows[2].kind, RowKind::Component) << "the first row of a page";
    EXPECT_EQ(page.cell(3, 1).text, "18.5") << "a decimal comma is read";
    EXPECT_TRUE(page.cell(3, 2).italic);
}

// The older layout did not double inner quotes. The parser must still take the whole line as one
// text instead of ending it at the first inner quote.
TEST(ResultFile, aLegacyQuoteInsideALineKeepsTheWholeLine) {
    ResultFileContents c;
    std::string text = legacyFile("µg/m³");
    // 8 is the length of "Old Road".
    text.replace(text.find("Old Road"), 8, "Old \"Mill\" Road");
    ASSERT_TRUE(parseResultFile(text, &c, nullptr));
    // rfind with position 0 only matches at the start, so this checks that the line begins with
    // the street text.
    EXPECT_EQ(c.keyInfo[0].rfind("Street: Old \"Mill\" Road", 0), 0u);
}

// Puts "page" and a number into a limit title, into a value cell and, on page 1, a title "Zone 2".
// None of these may start a page. If one did, the count would exceed three, or page 2 would lose
// rows.
TEST(ResultFile, onlyAFirstCellReadingPageStartsAPage) {
    ResultFileContents c = sampleContents();
    for (PageTexts &page : c.pages) {
        page[4][0] = "Limit for page 3 of the directive";
        page[3][1] = "Page 7";
    }
    c.pages[1][4][0] = "Zone 2";
    ResultFileContents back;
    std::string error;
    ASSERT_TRUE(parseResultFile(resultFileText(c), &back, &error)) << error;
    ASSERT_EQ(back.pages.size(), 3u);
    // Page 2 still has its five rows, so no row of it was split off as a new page.
    EXPECT_EQ(back.pages[2].size(), 5u);
}

// The sample's file with its first occurrence of from replaced by to.
std::string sampleWith(const std::string &from, const std::string &to) {
    std::string text = resultFileText(sampleContents());
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The sample's file with page 0 moved after the last page.
std::string sampleWithPageZeroLast() {
    const std::string text = resultFileText(sampleContents());
    const std::size_t first = text.find("Page 0;"), second = text.find("Page 1;");
    return text.substr(0, first) + text.substr(second) + text.substr(first, second - first);
}

// The sample's file cut inside its last cell, "200" of the limit row.
std::string sampleCutShort() {
    const std::string text = resultFileText(sampleContents());
    return text.substr(0, text.size() - 3);
}

// A file of one page whose every row has columns cells.
std::string oneWidePage(std::size_t columns) {
    ResultFileContents c = sampleContents();
    c.pageNames.resize(1);
    c.pages.resize(1);
    for (std::vector<std::string> &row : c.pages[0]) {
        row.resize(columns, "");
    }
    return resultFileText(c);
}

// Key information as a run writes it, without comments.
const std::string kKeyInfo =
    "\"Street: A   Calculated on: 2024-03-05\"\r\n\"Average Daily Traffic: 2\"\r\n"
    "\"Emission Scenario Year: 3\"\r\n\"Period Covered: 4\"\r\n\"Urban Background: 5\"\r\n";
// Key information, no comments and one page name, as a file would begin.
const std::string kHead = kKeyInfo;

// One page of two pollutants, each with its heading, series and limit rows;
// rows names the lines after the column names.
std::string twoPollutants(const std::vector<std::string> &rows) {
    // Five key lines, a blank line, the page name, the page line and the column names come first.
    // The first row passed is therefore the file's 10th line, which is the numbering the error
    // messages of the cases below use.
    std::string text = kHead + "\r\n\"Max/All\"\r\nPage 0;a;a\r\nComponent;Average;Maximum\r\n";
    for (const std::string &row : rows) {
        text += row + "\r\n";
    }
    return text;
}

// Headings carry empty value cells and series rows are indented by seven blanks. Every row has
// three cells, matching "Component;Average;Maximum".
const std::string kNo2 = "Nitrogen dioxide (µg/m³);;", kPm10 = "PM10 (µg/m³);;";
const std::string kModelled = "       Street Modelled;18.5;55.9", kBackground = "       Background;9.1;30.2";
const std::string kLimit = "EU limit value;40;200";

// The name is both the parameterized test's suffix, through the lambda closing the instantiation,
// and what PrintTo shows.
struct BrokenFileCase {
    std::string name;
    std::string text;
    std::string reason; // a part of the message that says what is wrong
};

// With this overload, a failing case is printed by its name instead of by its whole file text,
// which can be long.
void PrintTo(const BrokenFileCase &c, std::ostream *os) {
    *os << c.name;
}

class BrokenResultFile : public ::testing::TestWithParam<BrokenFileCase> {};

// The output is filled beforehand so the test can check that a refused parse leaves it untouched,
// with no partly read fields.
TEST_P(BrokenResultFile, isRefusedWithAReason) {
    ResultFileContents c;
    c.keyInfo = {"kept"};
    std::string error;
    EXPECT_FALSE(parseResultFile(GetParam().text, &c, &error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_EQ(c.keyInfo, std::vector<std::string>{"kept"}) << "a refused file changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenResultFile,
    ::testing::Values(
        BrokenFileCase{"FewerThanFiveLines", "\"a\"\r\n\"b\"\r\n", "fewer than five lines"},
        BrokenFileCase{"CommentsWithoutEnd", kHead + "\"[%]Comments\"\r\n\"x\"\r\n",
                       "comments of the file have no end"},
        BrokenFileCase{"NoTable", kHead + "\r\n\"Max/All\"\r\n", "no results table"},
        BrokenFileCase{"RowBeforeTheFirstPage", kHead + "\r\n\"Max/All\"\r\nComponent;Average\r\n",
                       "before the first page"},
        BrokenFileCase{"MorePagesThanNames",
                       kHead + "\r\n\"Max/All\"\r\nPage 0;a\r\nComponent;b\r\nPage 1;a\r\nComponent;b\r\n",
                       "2 results tables for 1 page names"},
        // The caption would name the street by the traffic line.
        BrokenFileCase{
            "FirstKeyLineDeleted",
            sampleWith("\"Street: Main \"\"A\"\" Road   Calculated on: 2024-03-05 14:07:09\"\r\n", ""),
            "\"Average Daily Traffic: 1200 (Calculated)...\", does not begin with \"Street:\""},
        // A file of another kind: its bytes are quoted visible.
        BrokenFileCase{"FirstLineOfAnotherKindOfFile",
                       std::string("\x7F"
                                   "ELF\x02\x01\0\0\x1B[0m\r\n\"2\"\r\n\"3\"\r\n\"4\"\r\n\"5\"\r\n",
                                   34),
                       "\"^?ELF^B^A^@^@^[[0m\", does not begin with \"Street:\""},
        BrokenFileCase{"CellDeleted", sampleWith("Modelled;18.46;--", "Modelled;--"),
                       "Line 17 holds 2 cells where the column names of its page are 3"},
        BrokenFileCase{"CellAdded", sampleWith("limit value;40;200", "limit value;40;200;7"),
                       "Line 18 holds 4 cells"},
        // Not the headings of page 0: taken as a row of page 0.
        BrokenFileCase{"PageLineCutShort",
                       sampleWith("Page 1;Hourly values;Hourly values", "Page 1;Hourly values"),
                       "Line 19 holds 2 cells where the column names of its page are 3"},
        BrokenFileCase{"ColumnNamesOfOneCell",
                       sampleWith("Page 1;Hourly values;Hourly values\r\nComponent;Average;19th highest",
                                  "Page 1;Hourly values;Hourly values\r\nComponent"),
                       "holds 1 cell where"},
        // The real column names would become a shaded row.
        BrokenFileCase{"BlankLineAfterThePageLine",
                       sampleWith("Page 2;Hourly values;Hourly values\r\n",
                                  "Page 2;Hourly values;Hourly values\r\n\r\n"),
                       "Line 24 reads \"Page 2\", but it and the line after it are not the column headings"},
        BrokenFileCase{"PageLineWithoutColumnNames",
                       kHead + "\r\n\"Max/All\"\r\nPage 0;a\r\nPage 1;a\r\nComponent;b\r\n",
                       "page 0 is not followed by its column names"},
        BrokenFileCase{"PageLineAtTheEnd", kHead + "\r\n\"Max/All\"\r\nPage 0;a\r\n",
                       "not followed by its column names"},
        // Every writer of this layout ends its last line too.
        BrokenFileCase{"CutInsideTheLastCell", sampleCutShort(),
                       "Line 28, the last line of the file, has no line end: the file was cut short"},
        BrokenFileCase{"KeyInfoLineDeleted", sampleWith("\"Emission Scenario Year: 2020\"\r\n", ""),
                       "Line 3, a line of key information, \"Period Covered (User provided Meteorolog...\", "
                       "does not begin with \"Emission Scenario Year:\""},
        // The blank line after the key information would become the fifth.
        BrokenFileCase{"LastKeyInfoLineDeleted",
                       "\"Street: A   Calculated on: 2024-03-05\"\r\n\"Average Daily Traffic: 2\"\r\n"
                       "\"Emission Scenario Year: 3\"\r\n\"Period Covered: 4\"\r\n\r\n\"Max/All\"\r\n"
                       "Page 0;a\r\nComponent;b\r\n",
                       "Line 5, a line of key information, \"\", does not begin with \"Urban Background:\""},
        BrokenFileCase{
            "ColumnNamesDeleted", sampleWith("Component;Average;19th highest\r\nNitrogen", "Nitrogen"),
            "Line 15, where the column names of page 0 belong, begins with \"Nitrogen dioxide (µg/m³)\", "
            "not \"Component\""},
        BrokenFileCase{
            "SecondHeadingDeleted", twoPollutants({kNo2, kModelled, kBackground, kLimit, kModelled, kLimit}),
            "Line 14, a \"Street Modelled\" row of page 0, stands after limit rows: the heading row of "
            "its pollutant is missing or the row was moved"},
        BrokenFileCase{"SecondHeadingOfPollutantsWithoutLimitRowsDeleted",
                       twoPollutants({kNo2, kModelled, kBackground, kModelled, kBackground}),
                       "Line 13, a \"Street Modelled\" row of page 0, stands after a \"Background\" row"},
        BrokenFileCase{
            "RowMovedIntoTheOtherPollutant",
            twoPollutants({kNo2, kModelled, kModelled, kBackground, kLimit, kPm10, kBackground}),
            "Line 12, a \"Street Modelled\" row of page 0, stands after a \"Street Modelled\" row"},
        BrokenFileCase{
            "FirstHeadingDeleted", twoPollutants({kModelled, kBackground, kLimit, kPm10, kModelled}),
            "Line 10, a \"Street Modelled\" row of page 0, stands before the heading row of the first "
            "pollutant"},
        BrokenFileCase{
            "FirstHeadingOfAPollutantWithOnlyLimitsDeleted", twoPollutants({kLimit, kPm10, kModelled}),
            "Line 10, a row of values, stands where the heading row of the first pollutant of page 0 "
            "belongs"},
        BrokenFileCase{"PageZeroAfterTheLastPage", sampleWithPageZeroLast(),
                       "Line 14 starts page 1 where page 0 was expected"},
        BrokenFileCase{"SecondPageZero", sampleWith("Page 1;", "Page 0;"),
                       "starts page 0 where page 1 was expected"},
        BrokenFileCase{"PageNumberTooLargeToBeOne", sampleWith("Page 2;", "Page 99999999999999999999;"),
                       "starts page 99999999999999999999 where page 2"},
        BrokenFileCase{"PageWiderThanAResultsPage", oneWidePage(kMaxPageColumns + 1),
                       "page 0 has " + std::to_string(kMaxPageColumns + 1) + " columns"}),
    [](const auto &info) { return info.param.name; });

// Made in the test, not with the table's rows: some hundred KB each.
TEST(ResultFile, aFileAtTheLineOrCellBoundOpensAndOneLineOrCellMoreIsRefused) {
    const std::string head = kHead + "\r\n\"Max/All\"\r\n";
    // Blank lines up to the bound: nine lines before them.
    std::string lines = head + "Page 0;a\r\nComponent;b\r\n";
    // The page line and column names make nine lines. Counting k from 9 adds blank lines until the
    // file has exactly kMaxResultLines lines.
    for (std::size_t k = 9; k < kMaxResultLines; ++k) {
        lines += "\r\n";
    }
    // One page of the widest kind, as many rows as the cells bound allows.
    static_assert(kMaxResultCells % kWidestResultsPage == 0);
    // n-1 semicolons make a row of n cells. For a width of 6, ";;;;;" gives six cells.
    const std::string blanks(kWidestResultsPage - 1, ';');
    std::string cells = head + "Page 0" + blanks + "\r\nComponent" + blanks + "\r\n";
    // The rows start at 2 because the page line and the column names are already rows 0 and 1.
    // This gives kMaxResultCells / kWidestResultsPage rows of full width.
    for (std::size_t r = 2; r < kMaxResultCells / kWidestResultsPage; ++r) {
        cells += "x" + blanks + "\r\n";
    }
    // Both files sit exactly at a bound, so both must open.
    for (const std::string &text : {lines, cells}) {
        ResultFileContents back;
        std::string error;
        EXPECT_TRUE(parseResultFile(text, &back, &error)) << error;
    }
    const struct {
        std::string text;
        std::string reason;
    } pastTheBound[] = {
        {lines + "\r\n", "more than " + std::to_string(kMaxResultLines) + " lines"},
        // The last row one cell wider: refused for the cells, before the
        // row's width is looked at.
        {cells.substr(0, cells.size() - 2) + ";\r\n",
         "more than " + std::to_string(kMaxResultCells) + " cells"},
    };
    // Each text is one line or one cell past a bound. Each must be refused, with a message naming
    // that bound.
    for (const auto &c : pastTheBound) {
        ResultFileContents back;
        std::string error;
        EXPECT_FALSE(parseResultFile(c.text, &back, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Every kind of text (key line, comment line, page name, table cell) has its own length check. The
// longest texts the writer can produce must still read back.
TEST(ResultFile, textsLongerThanTheProgramWritesAreRefusedAndTheLongestItWritesAreRead) {
    const std::string over(kMaxResultText + 1, 'x');
    const std::string table = "\"Max/All\"\r\nPage 0;a\r\nComponent;b\r\n";
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"\"Street: " + std::string(20'000'000, 'x') + "   Calculated on: 2024-03-05\"\r\n" +
             kKeyInfo.substr(kKeyInfo.find('\n') + 1) + "\r\n" + table,
         "Line 1, a line of key information, is longer than any the program writes"},
        {sampleWith("Emission Scenario Year: 2020", "Emission Scenario Year: " + over),
         "Line 3, a line of key information, is longer"},
        {kKeyInfo + "\"[%]Comments\"\r\n\"" + over + "\"\r\n\"[%]End\"\r\n" + table,
         "Line 7, a line of the user comments, is longer"},
        {kKeyInfo + "\r\n\"" + over + "\"\r\nPage 0;a\r\nComponent;b\r\n", "Line 7, a page name, is longer"},
        {kKeyInfo + "\r\n" + table + "x;" + over + "\r\n", "Line 10 holds a cell longer than any"},
    };
    // Errors are cut to 200 characters in failure output, because they may quote texts millions of
    // characters long.
    for (const auto &c : cases) {
        ResultFileContents back;
        std::string error;
        EXPECT_FALSE(parseResultFile(c.text, &back, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error.substr(0, 200);
    }
    // A street name and a limit title as long as a field can be, the name all
    // quotes (each written twice).
    ResultFileContents longest = sampleContents();
    // Each quote is written doubled, so the stored line holds twice kMaxFieldText quote characters
    // in the name. It must still read back as the same text.
    longest.keyInfo[0] =
        "Street: " + std::string(kMaxFieldText, '"') + "   Calculated on: 2024-03-05 14:07:09";
    longest.pages[2][4][0] = std::string(kMaxFieldText, 'L');
    ResultFileContents back;
    std::string error;
    ASSERT_TRUE(parseResultFile(resultFileText(longest), &back, &error)) << error.substr(0, 200);
    EXPECT_EQ(back.keyInfo, longest.keyInfo);
    EXPECT_EQ(back.pages, longest.pages);
}

// Limit titles, comments and names that read like the file's markers, and
// key information as a run writes it.
TEST(ResultFile, textsLikeTheFilesOwnMarkersAreReadBackAsWritten) {
    // Names, comments, page names and limit titles copy the page line, the comment markers, quotes
    // and ";". Each must read back in its own place and not act as a marker.
    ResultFileContents c = sampleContents();
    KeyInfoFacts facts;
    facts.streetName = "Page 1; \"End\", [%]End";
    facts.calcTime = "2024-03-05 14:07:09";
    facts.dailyTrafficCalc = -1;
    facts.citySizeKnown = false;
    // Key information comes from keyInfoLines, as a run builds it. The lambda measures any text as
    // 7 units per character.
    c.keyInfo =
        keyInfoLines(facts, 1000, [](std::string_view t) { return 7.0 * static_cast<double>(t.size()); });
    c.comments = "Page 1\r\n[%]Comments\r\n\"quoted\"; a, b\r\n[%]End\r\n";
    c.pageNames = {"Page 1", "End; [%]End", "\"Page 0\", \"x\""};
    const std::vector<std::string> titles = {
        "Page 1", "page 2",      "PAGE 0",         "Page 3",           "End",
        "[%]End", "[%]Comments", "Say \"Page 1\"", "EU; annual, 2020", ""};
    for (std::size_t p = 0; p < c.pages.size(); ++p) {
        for (const std::string &title : titles) {
            c.pages[p].push_back({title, "40", "200"});
        }
        // The page to come and its column names' title as limit titles.
        c.pages[p].push_back({"Page " + std::to_string(p + 1), "", ""});
        c.pages[p].push_back({"Component", "40", "200"});
    }
    // Only table cells lose their ";" to ","; key information, comments and page names are
    // expected back exactly.
    ResultFileContents expected = c;
    for (PageTexts &page : expected.pages) {
        for (std::vector<std::string> &row : page) {
            for (std::string &cell : row) {
                std::replace(cell.begin(), cell.end(), ';', ',');
            }
        }
    }
    ResultFileContents back;
    std::string error;
    ASSERT_TRUE(parseResultFile(resultFileText(c), &back, &error)) << error;
    EXPECT_EQ(back.keyInfo, expected.keyInfo);
    EXPECT_EQ(back.comments, expected.comments);
    EXPECT_EQ(back.pageNames, expected.pageNames);
    EXPECT_EQ(back.pages, expected.pages);
}

// A page as wide as kMaxPageColumns is read in full. A page line in capitals with a leading zero
// ("PAGE 01") still counts as page 1.
TEST(ResultFile, pagesNumberedWithLeadingZerosOrInAnyLetterCaseAndAsWideAsAPageCanBeAreRead) {
    std::string error;
    ResultFileContents c;
    ASSERT_TRUE(parseResultFile(oneWidePage(kMaxPageColumns), &c, &error)) << error;
    EXPECT_EQ(c.pages[0][4].size(), kMaxPageColumns);
    const std::string text = sampleWith("Page 1;", "PAGE 01;");
    ASSERT_TRUE(parseResultFile(text, &c, &error)) << error;
    EXPECT_EQ(c.pages.size(), 3u);
}

// Writing into a folder that does not exist fails, and the message names the file.
TEST(ResultFile, aSaveIntoAMissingFolderFailsWithAMessageAndAnExistingFileStaysWhole) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(writeResultFile((dir.path() / "missing" / "run.res").string(), sampleContents(), &error));
    EXPECT_NE(error.find("run.res"), std::string::npos);

    const std::string path = dir.write("run.res", "old contents").string();
    // Comments typed into the window are not bounded there: a file that
    // would not open again is not written.
    ResultFileContents tooLong = sampleContents();
    // The comment line is one character longer than a comment line may be. The writer parses its
    // own output before writing, so this refusal leaves the old file as it was.
    tooLong.comments = std::string(kMaxResultText + 1, 'c') + "\r\n";
    EXPECT_FALSE(writeResultFile(path, tooLong, &error));
    EXPECT_NE(
        error.find("run.res\" was not written: the results file could not be opened again. Line 7, a line "
                   "of the user comments, is longer"),
        std::string::npos)
        << error.substr(0, 300);
    EXPECT_EQ(vesk::test::readFile(path), "old contents");

    // A successful write replaces the old file, and the bytes on disk are exactly resultFileText's
    // output.
    ASSERT_TRUE(writeResultFile(path, sampleContents(), &error));
    EXPECT_EQ(vesk::test::readFile(path), resultFileText(sampleContents()));
}

struct StoredNumberCase {
    std::string text;
    std::optional<double> value;
};

class StoredNumberText : public ::testing::TestWithParam<StoredNumberCase> {};

// A number is read only when the whole text, apart from blanks around it, is one number. It may
// have a decimal dot or a decimal comma, or commas in groups of three digits before a decimal dot.
// "1,23.5" is refused because its group has two digits; "12 %" and "40 µg" are refused because of
// the text after the number.
TEST_P(StoredNumberText, onlyACompleteNumberIsReadAsOne) {
    EXPECT_EQ(storedNumber(GetParam().text), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredNumberText,
    ::testing::Values(StoredNumberCase{"1.5", 1.5}, StoredNumberCase{"1,5", 1.5},
                      StoredNumberCase{" 18.46 ", 18.46}, StoredNumberCase{"-0.25", -0.25},
                      StoredNumberCase{"1,234.5", 1234.5}, StoredNumberCase{"12,345,678.25", 12345678.25},
                      StoredNumberCase{"1,23.5", std::nullopt}, StoredNumberCase{"1.234.5", std::nullopt},
                      StoredNumberCase{"1,234,56.5", std::nullopt}, StoredNumberCase{"n/a", std::nullopt},
                      StoredNumberCase{"--", std::nullopt}, StoredNumberCase{"", std::nullopt},
                      StoredNumberCase{"12 %", std::nullopt}, StoredNumberCase{"40 µg", std::nullopt}));

// Hidden columns are pairs of heading and column name, compared without regard to case or
// surrounding blanks. "Maximum" is hidden under "Hourly values" but kept under "Daily averages",
// and the "Running 8 hours averages" pair matches no column and hides nothing.
TEST(ResultFile, aStoredPageLeavesOutTheHiddenColumnsByHeadingAndNameWhateverTheirCaseAndBlanks) {
    const PageTexts lines = {
        {"Page 0", "Hourly values", "Hourly values", "Hourly values", "Daily averages", "Daily averages"},
        {"Component", "Average", "Maximum", "19th highest", "Maximum", "36th highest"},
        {"       Street Modelled", "18.46", "55.85", "46.88", "31.47", "0"}};
    const ResultsPage page = storedResultsPage(lines, "0.00", {},
                                               {{"HOURLY values", " Maximum"},
                                                {"Daily averages ", "36TH highest"},
                                                {"Running 8 hours averages", "Average"}});
    std::vector<std::string> kept;
    for (int c = 0; c < page.columnCount(); ++c) {
        kept.push_back(page.cell(0, c).text + " / " + page.cell(1, c).text + " / " + page.cell(2, c).text);
    }
    EXPECT_EQ(kept, (std::vector<std::string>{
                        "Page 0 / Component /        Street Modelled", "Hourly values / Average / 18.46",
                        "Hourly values / 19th highest / 46.88", "Daily averages / Maximum / 31.47"}));
}

// Format "0.000" is applied only to numbers in series rows: 18.46 becomes "18.460" and "1,234.5"
// becomes "1234.500", without its group comma. Texts that are not numbers, and the limit row's
// "40", are left as stored.
TEST(ResultFile, reformattingAStoredPageChangesOnlyTheNumbersOfSeriesRows) {
    const PageTexts lines = {{"Page 0", "Hourly values", "Hourly values", "Hourly values"},
                             {"Component", "Average", "Maximum", "Data capture"},
                             {"Nitrogen dioxide (µg/m³)", "", "", ""},
                             {"       Street Modelled", "18.46", "n/a", "1,234.5"},
                             {"       Background", "--", "", "7"},
                             {"EU limit value", "40", "", ""}};
    const ResultsPage page = storedResultsPage(lines, "0.000", {"data CAPTURE"});
    EXPECT_EQ(page.cell(3, 1).text, "18.460");
    EXPECT_EQ(page.cell(3, 2).text, "n/a");
    EXPECT_EQ(page.cell(3, 3).text, "1234.500");
    EXPECT_EQ(page.cell(4, 1).text, "--");
    EXPECT_EQ(page.cell(4, 2).text, "");
    EXPECT_EQ(page.cell(5, 1).text, "40") << "limit values are not re-formatted";
    EXPECT_TRUE(page.cell(5, 1).bold);
    EXPECT_EQ(page.cell(5, 1).shade, CellShade::Shaded);
    EXPECT_EQ(page.cell(3, 0).shade, CellShade::White);
    EXPECT_TRUE(page.cell(3, 3).italic);
    EXPECT_EQ(page.rows[2].heightTwips, kComponentRowTwips);
    // The three equal "Hourly values" headings form one span of three columns.
    ASSERT_EQ(page.spans.size(), 1u);
    EXPECT_EQ(page.spans[0].count, 3);
}

namespace {

// Limit titles holding a unit or a series row's words; PM10 (no series rows
// when its statistics are off) with limit rows without values.
const std::string kTitlesLikeOtherRows =
    test::smallLimValDef(2, "---- NO2\r\n"
                            "\"NO2\",4\r\n"
                            "\"Limit 40 ppb, annual\",40,-99,-99,-99,-99,-99,-99,-99,-99\r\n"
                            "\"Straßen-Grenzwert µg/m³ ≤ 30\",30,-99,-99,90,-99,-99,-99,-99,-99\r\n"
                            "\"Street Modelled\",-99,-99,200,-99,-99,-99,-99,-99,-99\r\n"
                            "\"Background sites\",40,-99,-99,-99,-99,-99,-99,-99,-99\r\n"
                            "---- PM10\r\n"
                            "\"PM10\",4\r\n"
                            "\"EU daily\",-99,-99,-99,-99,-99,-99,-99,50,-99\r\n"
                            "\"Alert threshold\",-99,-99,-99,-99,-99,-99,-99,-99,-99\r\n"
                            "\"Alert (hourly)\",-99,-99,-99,-99,-99,-99,-99,-99,-99\r\n"
                            "\"       Background\",40,-99,-99,-99,-99,-99,-99,-99,-99\r\n");

// The limit values' titles copy units and the words of series rows (see kTitlesLikeOtherRows), so
// reading rows back by their texts alone is tested against them.
struct ReopenedPage : test::ResultsFixture {
    ReopenedPage() : ResultsFixture(kTitlesLikeOtherRows) { s.ShowLimitValMode = 2; }
    // Page p of the run as a saved file holds it, and the kinds the window draws.
    ResultFileContents saved() const {
        ResultFileContents c;
        c.keyInfo = {"Street: A   Calculated on: 2024-03-05", "Average Daily Traffic: 2",
                     "Emission Scenario Year: 3", "Period Covered: 4", "Urban Background: 5"};
        c.pageNames = resultsPageNames(s);
        for (int p = 0; p < static_cast<int>(c.pageNames.size()); ++p) {
            const ResultsPage t = buildResultsPage(s, runStatSource(s), p, PageUse::File);
            c.pages.push_back(t.texts());
            c.rowKinds.emplace_back();
            for (const ResultsRow &row : t.rows) {
                c.rowKinds.back().push_back(row.kind);
            }
        }
        return c;
    }
    // The stored page is drawn with the run's own number format, data-capture column names and
    // hidden columns, so its result can be compared with the run's page.
    ResultsPage reopened(const ResultFileContents &back, int p) const {
        return storedResultsPage(back.pages[static_cast<std::size_t>(p)], s.NumberFormat,
                                 {s.LimValColDCHourly, s.LimValColDCRun8, s.LimValColDCDaily},
                                 hiddenColumnNames(s));
    }
};

// Every row's kind and height and every cell's text and look, one line a row.
std::vector<std::string> drawn(const ResultsPage &t) {
    // Puts each row on one line, with its kind, its height and each cell's text, bold, italic,
    // shade and alignment. A whole page can then be compared in one EXPECT_EQ with a readable
    // diff.
    std::vector<std::string> out;
    for (const ResultsRow &row : t.rows) {
        std::string line = std::to_string(static_cast<int>(row.kind)) + "/" + std::to_string(row.heightTwips);
        for (const ResultsCell &cell : row.cells) {
            line += " | " + cell.text + (cell.bold ? " b" : "") + (cell.italic ? " i" : "") + " s" +
                    std::to_string(static_cast<int>(cell.shade)) + " a" +
                    std::to_string(static_cast<int>(cell.align));
        }
        out.push_back(line);
    }
    return out;
}

} // namespace

TEST_F(ReopenedPage, limitTitlesHoldingAUnitOrASeriesRowsWordsReopenCellForCellAsTheRunDrewThem) {
    s.LimValRowCount[2] = 1; // PM10's row of values only: no row stands in doubt
    s.NumberFormat = "0.00";
    s.HideColMaxRun8 = true;
    TempDir dir;
    const std::string path = (dir.path() / "titles.res").string();
    std::string error;
    ASSERT_TRUE(writeResultFile(path, saved(), &error)) << error;
    ResultFileContents back;
    ASSERT_TRUE(readResultFile(path, &back, &error)) << error;
    ASSERT_EQ(back.pages.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        const ResultsPage run = page(p);
        const ResultsPage again = reopened(back, p);
        // The reopened page must match the run's page row for row and cell for cell, after a real
        // write and read on disk.
        EXPECT_EQ(drawn(again), drawn(run)) << "page " << p;
        // The message is only streamed when the check fails, so front() is only called on a
        // non-empty list.
        EXPECT_TRUE(again.notes.empty()) << again.notes.front();
        // Under "0.00", the limit row keeps its stored "40" instead of "40.00".
        EXPECT_EQ(again.cell(rowOf(again, "Background sites"), 1).text, "40") << "not re-formatted";
    }
}

TEST_F(ReopenedPage, aRowWithoutValuesWhosePlaceFitsAHeadingAndALimitRowIsPlacedByItsTitleWithANote) {
    setSources("PM10", 0); // its heading stands before its limit rows
    s.LimValRowCount[2] = 3;
    ResultFileContents back;
    std::string error;
    // No file is written here: the text goes straight to the parser, which needs to read it
    // without an error.
    ASSERT_TRUE(parseResultFile(resultFileText(saved()), &back, &error)) << error;
    const ResultsPage again = reopened(back, 0);
    const int heading = rowOf(again, "Particulate matter PM10 (µg/m³)");
    EXPECT_EQ(again.rows[static_cast<std::size_t>(heading)].kind, RowKind::Component);
    // A row that sits where either a heading or a limit row without values could stand is decided
    // by its title. A title ending in ")" is read as a heading, any other as a limit row, and each
    // such choice adds a note.
    EXPECT_EQ(again.rows[static_cast<std::size_t>(heading + 1)].kind, RowKind::Limit) << "EU daily";
    const int alert = rowOf(again, "Alert threshold");
    EXPECT_EQ(again.rows[static_cast<std::size_t>(alert)].kind, RowKind::Limit);
    EXPECT_EQ(again.rows[static_cast<std::size_t>(rowOf(again, "Alert (hourly)"))].kind, RowKind::Component)
        << "a limit title ending with \")\" reads as a heading here";
    EXPECT_EQ(again.notes,
              (std::vector<std::string>{
                  "\"Particulate matter PM10 (µg/m³)\" stands where a pollutant's heading and a limit row "
                  "without values look alike: it is shown as a heading, as its title ends with \")\".",
                  "\"Alert threshold\" stands where a pollutant's heading and a limit row without values "
                  "look alike: it is shown as a limit row, as its title does not end with \")\".",
                  "\"Alert (hourly)\" stands where a pollutant's heading and a limit row without values look "
                  "alike: it is shown as a heading, as its title ends with \")\"."}));
    // Nitrogen dioxide's heading comes right after the column names. That place can only hold a
    // heading, so this row gets no note.
    EXPECT_EQ(rowOf(again, "Nitrogen dioxide (µg/m³)"), 2);
    EXPECT_EQ(again.rows[2].cells[0].note, "") << "the first row of a page is a heading";
}

// Copying PM10's "       Background" title into its first limit row makes a limit row that would
// read back as a series row. The writer refuses it, names the row in its message and creates no
// file.
TEST_F(ReopenedPage, aLimitTitleThatWouldReopenAsASeriesRowIsNotSavedAndTheMessageSaysWhy) {
    setSources("PM10", 0); // "       Background" stands right after PM10's heading
    s.LimValRowCount[2] = 1;
    s.LimValTitles[2][1] = s.LimValTitles[2][4];
    TempDir dir;
    const std::string path = (dir.path() / "titles.res").string();
    std::string error;
    EXPECT_FALSE(writeResultFile(path, saved(), &error));
    EXPECT_NE(error.find("opened again, \"       Background\" of page 0 would be shown as a \"Background\" "
                         "row, not as a limit row"),
              std::string::npos)
        << error;
    EXPECT_FALSE(fs::exists(path));
    // With the title restored, the same save succeeds.
    s.LimValTitles[2][1] = "EU daily";
    EXPECT_TRUE(writeResultFile(path, saved(), &error)) << error;
}
