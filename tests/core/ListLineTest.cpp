/*
 * Checks how ReadListLine splits a line into fields at blanks, commas, semicolons and tabs. The
 * line's quotes and the chosen decimal separator steer the split. A table of cases fixes the
 * expected fields, and 4000 drawn lines must match referenceSplit. A line of about eight megabytes
 * shows the split stays fast. TrimNull, MaxLong, MinLong and PeekInteger get short checks of their
 * own. ReadDataLine is checked for its fields and for its two flags telling whether commas
 * separated or may be decimal commas.
 */
#include "core/ListLine.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// An empty field between two equal separators is expected as a single blank " ", never as "", as
// the cases below show.
struct SplitCase {
    const char *name;
    const char *line;
    const char *decimalSeparator;
    std::vector<std::string> fields;
};

class ReadListLineSplits : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ReadListLineSplits, IntoTheExpectedFields) {
    const auto &c = GetParam();
    EXPECT_EQ(ReadListLine(c.line, c.decimalSeparator), c.fields);
}

const SplitCase kSplitCases[] = {
    {"EmptyLineGivesNoField", "", ".", {}},
    {"BlanksOnlyGiveNoField", "     ", ".", {}},
    {"TwoBlanksSeparateOnce", "alpha  beta", ".", {"alpha", "beta"}},
    {"CommaJoinsTwoNumbersWithPointDecimals", "1.5,2.25", ".", {"1.5", "2.25"}},
    {"SemicolonJoinsDecimalCommaNumbers", "1,5;2,25", ",", {"1,5", "2,25"}},
    {"BlankJoinsDecimalCommaNumbers", "1,5 2,25", ",", {"1,5", "2,25"}},
    {"QuotedTextKeepsQuotesBlanksAndComma", "\"NOx, total mass\" 12", ".", {"\"NOx, total mass\"", "12"}},
    {"UnclosedQuoteTakesTheRestOfTheLine", "\"open text, more", ".", {"\"open text, more"}},
    {"TabThenSemicolonIsOneSeparation", "a\t;b", ".", {"a", "b"}},
    {"TwoTabsEncloseAnEmptyField", "a\t\tb", ".", {"a", " ", "b"}},
    {"TwoCommasEncloseAnEmptyField", "a,,b", ".", {"a", " ", "b"}},
    {"BlankThenCommaIsOneSeparation", "a ,b", ".", {"a", "b"}},
    {"BlankThenSemicolonIsOneSeparation", "a ; b", ".", {"a", "b"}},
    {"LeadingAndTrailingBlanksAreIgnored", "   x y   ", ".", {"x", "y"}},
    {"CommaIsNoSeparatorWithDecimalComma", "a,b c", ",", {"a,b", "c"}},
    {"TrailingCarriageReturnIsIgnored", "1 2\r", ".", {"1", "2"}},
};

// Each case's name becomes its test's name, so every name in kSplitCases must be unique and a
// valid gtest identifier.
INSTANTIATE_TEST_SUITE_P(Cases, ReadListLineSplits, ::testing::ValuesIn(kSplitCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ReadListLine, ManyFieldsAreAllKept) {
    std::string line;
    // The line ends in a blank after "120", which must not give a 121st field.
    for (int i = 1; i <= 120; ++i) {
        line += std::to_string(i) + " ";
    }
    const auto fields = ReadListLine(line, ".");
    ASSERT_EQ(fields.size(), 120u);
    EXPECT_EQ(fields.back(), "120");
}

namespace {

// The splitter as it was first written: the rest of the line copied after
// every field, and each separator looked for to the end of the rest. Its
// time grew with the square of the line's length, but its fields are the
// rule; the splitter must give the same for every line.
std::vector<std::string> referenceSplit(std::string_view line, std::string_view decimalSeparator) {
    // With a decimal comma, a comma belongs to the number, so only blanks, semicolons and tabs
    // separate.
    const bool commaSeparates = decimalSeparator != ",";
    auto leftTrim = [](std::string_view v) {
        std::size_t i = 0;
        while (i < v.size() && v[i] == ' ') {
            ++i;
        }
        return std::string(v.substr(i));
    };
    std::vector<std::string> fields;
    std::string_view view = line;
    while (!view.empty() && view.front() == ' ') {
        view.remove_prefix(1);
    }
    // Only blanks are trimmed at the front, but blanks, CR and LF at the back. A tab at the front
    // therefore still counts as a separator.
    while (!view.empty() && (view.back() == ' ' || view.back() == '\r' || view.back() == '\n')) {
        view.remove_suffix(1);
    }
    std::string s(view);
    // The added blank makes the last field end at a blank. An empty or all-blank line leaves s as
    // one blank, so the loop never runs and no field comes out.
    s += ' ';
    while (s.size() >= 2) {
        std::size_t searchStart = 0;
        if (s[0] == '"') {
            const std::size_t close = s.find('"', 1);
            // Separators are looked for from the closing quote on, so none inside the quotes
            // splits. Without a closing quote the search starts at the last real character, so the
            // field is the rest of the line. For "\"open text, more" the only blank found is the
            // one added.
            searchStart = close == std::string::npos ? s.size() - 2 : close;
        }
        std::size_t p = s.find(' ', searchStart);
        char sep = ' ';
        // Of blank, comma, semicolon and tab, the one found first wins, and sep records which it
        // was.
        auto tryEarlier = [&](char c) {
            const std::size_t q = s.find(c, searchStart);
            if (q != std::string::npos && q < p) {
                p = q;
                sep = c;
            }
        };
        if (commaSeparates) {
            tryEarlier(',');
        }
        tryEarlier(';');
        tryEarlier('\t');
        // A separator at position 0 means two separators with nothing between them, and that empty
        // field is given as " ".
        fields.push_back(p == 0 ? std::string(" ") : s.substr(0, p));
        s = leftTrim(std::string_view(s).substr(p + 1));
        if (!s.empty()) {
            const char c = s[0];
            // A different separator right after this one, past any blanks, is swallowed: "a ; b"
            // splits once. The same character again is not swallowed. So "a,,b" goes "a", then p
            // == 0 on ",b ", giving the field " ", then "b".
            if ((c == ';' || c == '\t' || (commaSeparates && c == ',')) && c != sep) {
                s = leftTrim(std::string_view(s).substr(1));
            }
        }
    }
    return fields;
}

} // namespace

TEST(ReadListLine, SplitsEveryMixOfSeparatorsQuotesAndLineEndsAsTheRuleSays) {
    // Lines drawn from the characters that matter, with both decimal separators.
    const char alphabet[] = {' ', ' ', ',', ';', '\t', '"', 'a', 'b', '1', '.', '\r', '\n'};
    // The fixed seed makes every run draw the same 4000 lines, so a failure can be repeated.
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int n = 0; n < 4000; ++n) {
        std::string line;
        // Lengths run from 0 to 39, so empty lines are drawn too.
        const unsigned length = next() % 40;
        for (unsigned i = 0; i < length; ++i) {
            line += alphabet[next() % sizeof alphabet];
        }
        for (const char *separator : {".", ","}) {
            ASSERT_EQ(ReadListLine(line, separator), referenceSplit(line, separator))
                << "line \"" << line << "\", decimal separator " << separator;
        }
    }
}

TEST(ReadListLine, SplitsALineOfEightMegabytesOfWordsWhole) {
    // Each field is copied once. Copying the rest of the line after every
    // field, and looking for each separator to its end, took a quarter of a
    // minute for one megabyte and some fifteen minutes for this line.
    std::string line;
    // 2,800,000 times "ab " plus the quoted field makes a line of some 8.4 million characters and
    // 2,800,001 fields.
    for (int i = 0; i < 2800000; ++i) {
        line += "ab ";
    }
    line += "\"last, quoted\"";
    const auto fields = ReadListLine(line, ".");
    ASSERT_EQ(fields.size(), 2800001u);
    EXPECT_EQ(fields[0], "ab");
    EXPECT_EQ(fields[2799999], "ab");
    // The last field keeps both quotes and the comma between them.
    EXPECT_EQ(fields.back(), "\"last, quoted\"");
}

TEST(SmallRoutines, TrimNullCutsAtTheFirstNul) {
    EXPECT_EQ(TrimNull("plain"), "plain");
    // A NUL as the first character leaves nothing.
    EXPECT_EQ(TrimNull(std::string("\0abc", 4)), "");
    EXPECT_EQ(TrimNull(std::string("ab\0cd", 5)), "ab");
}

TEST(SmallRoutines, MaxAndMinOfEqualValuesReturnThatValue) {
    EXPECT_EQ(MaxLong(7, 7), 7);
    EXPECT_EQ(MinLong(-3, -3), -3);
    EXPECT_EQ(MaxLong(-5, 2), 2);
    EXPECT_EQ(MinLong(-5, 2), -5);
}

TEST(SmallRoutines, PeekIntegerReadsTwoBytes) {
    // PeekInteger reads a 16-bit signed value at the address, negative values included.
    const int16_t values[2] = {-1234, 77};
    EXPECT_EQ(PeekInteger(&values[0]), -1234);
    EXPECT_EQ(PeekInteger(&values[1]), 77);
}

} // namespace

namespace {

// commaSeparates and commaAmbiguous are the flags ReadDataLine is expected to set for the line.
struct DataLineCase {
    const char *name;
    const char *line;
    const char *decimalSeparator;
    std::vector<std::string> fields;
    bool commaSeparates;
    bool commaAmbiguous;
};

class ReadDataLineSplits : public ::testing::TestWithParam<DataLineCase> {};

TEST_P(ReadDataLineSplits, IntoTheExpectedFieldsTellingWhatTheCommasWere) {
    const auto &c = GetParam();
    const DataLine d = ReadDataLine(c.line, c.decimalSeparator);
    EXPECT_EQ(d.fields, c.fields);
    EXPECT_EQ(d.commaSeparates, c.commaSeparates);
    EXPECT_EQ(d.commaAmbiguous, c.commaAmbiguous);
}

// Going by these cases, a semicolon or tab anywhere makes commas decimal marks. Commas alone
// separate. Blanks alone with a digit-comma-digit split at the comma but flag it as ambiguous. A
// separator at the end of the line adds an empty field " ". Trailing blanks do not.
const DataLineCase kDataLineCases[] = {
    {"SemicolonsMakeCommasDecimalMarks", "1;1;2023;1;14,2;27,6", ".", {"1", "1", "2023", "1", "14,2", "27,6"},
     false, false},
    {"TabsToo", "14,2\t27,6", ".", {"14,2", "27,6"}, false, false},
    {"CommasSeparateWhereNothingElseDoes", "2023,3,5,5.5", ".", {"2023", "3", "5", "5.5"}, true, false},
    {"ACommaAtTheEndEndsWithAnEmptyField", "2023,3,5,10,5.5,247,2.1,", ".",
     {"2023", "3", "5", "10", "5.5", "247", "2.1", " "}, true, false},
    {"ASemicolonAtTheEndToo", "a;b; ", ".", {"a", "b", " "}, true, false},
    {"ATabAtTheEndToo", "a\tb\t\r", ".", {"a", "b", " "}, true, false},
    {"BlanksAtTheEndAreNoField", "a b  ", ".", {"a", "b"}, true, false},
    {"BlanksAloneAndADigitCommaDigitMayBeADecimalComma", "1 1 2023 14,2", ".", {"1", "1", "2023", "14", "2"},
     true, true},
    {"CommasFollowedByBlanksAreSeparators", "2023, 3, 14,2", ".", {"2023", "3", "14", "2"}, true, false},
    {"AQuotedCellKeepsItsCommaAndSemicolon", "\"Mueller, Hans\";14,2", ".", {"\"Mueller, Hans\"", "14,2"}, false,
     false},
    {"ASemicolonInsideQuotesSeparatesNothing", "a,\"b;c\"", ".", {"a", "\"b;c\""}, true, false},
    {"WithADecimalCommaCommasNeverSeparate", "1,5 2,5", ",", {"1,5", "2,5"}, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadDataLineSplits, ::testing::ValuesIn(kDataLineCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
