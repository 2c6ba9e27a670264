// Limit values of LimValDef.lst. The file names its percentile columns on one
// line (split at blanks, semicolons and tabs only, so a number may carry a
// decimal comma); they are matched to the percentile definitions by position.
// Extra columns are read and dropped, missing ones leave -99, and any
// difference in count or value is reported. Any number of pollutants and
// columns; at most kMaxLimitValueRows limit values (rows) of a pollutant, a
// list with more is refused, so that no run writes, and no page shows, more.

#include "core/CountryListReaders.h"
#include "core/KeptSizes.h"
#include "core/ListLine.h"
#include "core/ListReading.h"
#include "core/Numbers.h"
#include "core/RecordIO.h"
#include "core/TextIO.h"

#include <algorithm>
#include <array>

namespace vesk {

namespace {

// Fills every limit cell the list leaves unset: row 0 and pollutant 0 placeholders, padding rows,
// and percentile columns the file lacks.
constexpr float kMissingValue = -99.0f;
// Passed to each readSingle as the name of the value being read.
constexpr const char *kLimitValue = "the limit value";

// Percentiles are compared as floats, so two texts count as equal when they round to the same
// single, not only when their doubles match.
float percentileNumber(const std::string &text) {
    return static_cast<float>(typedNumber(text));
}

// One of the three families (hourly, running average, daily) of the percentile line.
// walkPercentileLine fills found, both flags and numbers. definitions is the count it is checked
// against, and is zero when only the numbers are wanted.
struct ColumnFamily {
    const char *word;       // in the messages
    int definitions;        // count of the family's definitions
    int found = 0;          // percentile columns of the file
    bool countDiff = false; // filled by the walk
    bool valueDiff = false;
    std::vector<double> numbers{}; // the percentile of each column, as the line gives it
};

// Walks the fields of the percentile line (1-based t as the file counts
// them) and counts each family's percentile columns.
void walkPercentileLine(const std::vector<std::string> &fields, const ReferenceTables &defs,
                        ColumnFamily (&families)[3]) {
    // Each names[state] is 1-based: entry k is compared with the family's k-th percentile column,
    // and entry 0 is never read.
    const std::vector<std::string> *names[3] = {&defs.PercNamesHourly, &defs.PercNamesRun8,
                                                &defs.PercNamesDaily};
    // First percentile field of each family: after the two hourly headings,
    // then after "dc" and the one maximum heading of the next family.
    int state = 0;
    int firstField = 3;
    // Example with fields A M 98 99.8 dc M 99 dc M 90 dc: the dc at t=5 gives 5-3=2 hourly columns
    // (fields 3 and 4) and sets firstField to 7. The dc at t=8 gives 1 running-average column and
    // firstField 10, and the dc at t=11 gives 1 daily column. Fields after the third dc are not
    // looked at. A family whose dc never comes keeps found 0 and no count flag.
    for (int t = 1; t <= static_cast<int>(fields.size()) && state < 3; ++t) {
        // Only dc fields are acted on; the percentile fields before a dc are picked up by position
        // once it is found.
        if (!iequals(trim(fields[t - 1]), "dc")) {
            continue;
        }
        ColumnFamily &f = families[state];
        // The max gives zero columns, not a negative count, when a dc comes earlier than
        // firstField.
        f.found = std::max(0, t - firstField);
        f.countDiff = f.found != f.definitions;
        for (int k = 1; k <= f.found; ++k) {
            // firstField + k - 2 is the 0-based index of the k-th percentile field, and it is
            // always before the dc at t.
            f.numbers.push_back(typedNumber(fields[firstField + k - 2]));
            const float value = percentileNumber(fields[firstField + k - 2]);
            // Columns beyond the definitions are not compared; readPercentileValues reads and
            // drops them.
            if (k <= f.definitions && value != percentileNumber((*names[state])[k])) {
                f.valueDiff = true;
            }
        }
        // Steps past the dc field and the next family's maximum heading.
        firstField = t + 2;
        ++state;
    }
}

// All count messages come before any value message. A null ui shows nothing, while the caller
// still stores the flags.
void showMismatches(Interaction *ui, const ColumnFamily (&families)[3]) {
    if (ui == nullptr) {
        return;
    }
    for (const ColumnFamily &f : families) {
        if (!f.countDiff) {
            continue;
        }
        // more only picks the wording; equal counts never get here, because countDiff is false for
        // them.
        const bool more = f.found > f.definitions;
        ui->message(
            std::string("The number of ") + f.word + " Percentile values in the Limit Values List is " +
                (more ? "greater than" : "less than") + " the number of " + f.word +
                " Percentile values in the Percentiles Definition List!" + kCrLf +
                (more ? "The extra values provided in the Limit Values List will be ignored."
                      : "No limit values are currently specified for the missing percentile values.") +
                kCrLf + "Edit the Limit Values List to avoid this message in the future!",
            Icon::Information);
    }
    for (const ColumnFamily &f : families) {
        if (!f.valueDiff) {
            continue;
        }
        ui->message(std::string("One or more of the ") + f.word +
                        " Percentile values refered to in the Limit Values List is different from the values "
                        "specified in the Percentiles Definition List!" +
                        kCrLf + "The values provided in the Percentiles Definition List will be used." +
                        kCrLf + "Edit the Limit Values List to avoid this message in the future!",
                    Icon::Information);
    }
}

// Reads count values into column[1..definitions][row] (the rest dropped).
void readPercentileValues(RecordReader &r, FloatTable &column, std::size_t row, int count, int definitions) {
    // The file gives one value per percentile column of the file, in order. k indexes column k of
    // the table, whose slot 0 is unused, so only columns up to definitions are kept.
    for (int k = 1; k <= count; ++k) {
        // Read and dropped or not, the list holds no number a single cannot keep.
        const float v = readSingle(r, kLimitValue);
        if (k <= definitions) {
            column[static_cast<std::size_t>(k)][row] = v;
        }
    }
}

// Only grows, padding with kMissingValue; a longer vector keeps its size and values.
void growRows(std::vector<float> &v, std::size_t rows) {
    if (v.size() < rows) {
        v.resize(rows, kMissingValue);
    }
}

} // namespace

// Returns the percentile of every column of each family in file order, as the line gives it,
// checked against no definitions.
std::array<std::vector<double>, 3> readLimitValueColumns(const std::string &path) {
    RecordReader r = openResultsList(path, nullptr);
    // The headings and column names of the three families, then the number of pollutants.
    constexpr int kHeadingFields = 16;
    // Sixteen names: six of the hourly family and five each of running average and daily, the same
    // names readLimitValueFile reads one by one, so the two must change together.
    for (int i = 0; i < kHeadingFields; ++i) {
        readName(r, "the heading or column name", kMaxNameText);
    }
    // The pollutant count is read only to step past it.
    r.readLong();
    const std::vector<std::string> fields = ReadListLine(r.readHeaderLine(), ",");
    // With every definitions count zero, the check k <= definitions fails for each column, so this
    // empty table is never indexed.
    const ReferenceTables none;
    ColumnFamily families[3] = {{"Hourly", 0}, {"Running Average", 0}, {"Daily", 0}};
    walkPercentileLine(fields, none, families);
    return {families[0].numbers, families[1].numbers, families[2].numbers};
}

// Any exception while reading, whatever its type, becomes a message (when a ui is given) and a
// false result; out may then hold a partly read list.
bool readLimitValues(LimitValueTables *out, const ReferenceTables &defs, const ListContext &c) {
    try {
        // listsDir is joined by plain concatenation, so it must end with a separator.
        readLimitValueFile(out, defs, c, c.listsDir + "LimValDef.lst");
        return true;
    } catch (...) {
        // currentListFailure supplies the number and text shown for the exception in flight.
        const ListFailure failure = currentListFailure();
        if (c.ui != nullptr) {
            c.ui->message(std::string("Error reading the Limit Values List!") + kCrLf +
                              std::to_string(failure.number) + " " + failure.text,
                          Icon::Critical);
        }
        return false;
    }
}

// Fields of out are replaced as they are read: the headings, the pollutant count, the percentile
// line, then for each pollutant a line, its name, its row count and that many rows.
void readLimitValueFile(LimitValueTables *out, const ReferenceTables &defs, const ListContext &c,
                        const std::string &path) {
    LimitValueTables &lv = *out;
    RecordReader r = openResultsList(path, c.listFileName);
    // Each heading and column name heads every results column of its kind.
    auto heading = [&r] { return readName(r, "the heading or column name", kMaxNameText); };
    // target[0] is base and target[k] is source[k] + base for k = 1..count; e.g. base " Perc" and
    // source[1] "98" give "98 Perc". source must hold at least count + 1 entries.
    auto names = [](std::vector<std::string> &target, const std::string &base, int count,
                    const std::vector<std::string> &source) {
        target.assign(1, base);
        for (int k = 1; k <= count; ++k) {
            target.push_back(source[static_cast<std::size_t>(k)] + base);
        }
    };
    // Keeps every entry, slot 0 included, so names can index it by k.
    auto nthTexts = [](const std::vector<int> &n) {
        std::vector<std::string> texts;
        for (int v : n) {
            texts.push_back(std::to_string(v));
        }
        return texts;
    };
    // Each definition name goes through typedNumber and formatNumber, so a column name shows the
    // number as formatNumber writes it, not as the definitions list spells it.
    auto percTexts = [](const std::vector<std::string> &percNames) {
        std::vector<std::string> texts;
        for (const std::string &name : percNames) {
            texts.push_back(formatNumber(typedNumber(name)));
        }
        return texts;
    };

    lv.LimValHeadHourly = heading();
    lv.LimValColAvHourly = heading();
    lv.LimValColMaxHourly = heading();
    names(lv.LimValColNthHourly, heading(), defs.NumPercHourly, nthTexts(defs.PercNthHourly));
    names(lv.LimValColPercHourly, heading(), defs.NumPercHourly, percTexts(defs.PercNamesHourly));
    lv.LimValColDCHourly = heading();
    lv.LimValHeadRun8 = heading();
    lv.LimValColMaxRun8 = heading();
    names(lv.LimValColNthRun8, heading(), defs.NumPercRun8, nthTexts(defs.PercNthRun8));
    names(lv.LimValColPercRun8, heading(), defs.NumPercRun8, percTexts(defs.PercNamesRun8));
    lv.LimValColDCRun8 = heading();
    lv.LimValHeadDaily = heading();
    lv.LimValColMaxDaily = heading();
    names(lv.LimValColNthDaily, heading(), defs.NumPercDaily, nthTexts(defs.PercNthDaily));
    names(lv.LimValColPercDaily, heading(), defs.NumPercDaily, percTexts(defs.PercNamesDaily));
    lv.LimValColDCDaily = heading();

    const long pollutantCount = r.readLong();
    if (pollutantCount < 0) {
        throw ListLoadError(kErrOther, "Negative number of pollutants in " + visibleText(r.fileName()));
    }
    if (pollutantCount > kMaxPollutants) {
        throw ListLoadError(kErrOverflow, atLine(r, r.fieldLine()) + std::to_string(pollutantCount) +
                                              " pollutants, more than the " + std::to_string(kMaxPollutants) +
                                              " the program keeps.");
    }
    // In range, the count having been checked against 0 and kMaxPollutants.
    lv.LimValPollutantCount = static_cast<int>(pollutantCount);
    // The percentile line: commas stay inside fields.
    const std::vector<std::string> fields = ReadListLine(r.readHeaderLine(), ",");
    ColumnFamily families[3] = {
        {"Hourly", defs.NumPercHourly}, {"Running Average", defs.NumPercRun8}, {"Daily", defs.NumPercDaily}};
    walkPercentileLine(fields, defs, families);
    lv.LimHourlyCountDiff = families[0].countDiff;
    lv.LimRunAvgCountDiff = families[1].countDiff;
    lv.LimDailyCountDiff = families[2].countDiff;
    lv.LimHourlyValueDiff = families[0].valueDiff;
    lv.LimRunAvgValueDiff = families[1].valueDiff;
    lv.LimDailyValueDiff = families[2].valueDiff;
    showMismatches(c.ui, families);
    // nH, nR and nD are the file's column counts and decide how many values each row holds; the
    // definitions counts decide how many are kept.
    const int nH = families[0].found, nR = families[1].found, nD = families[2].found;

    // Slot 0 of each per-pollutant table is a placeholder, so pollutant p sits at index p.
    lv.LimValPollutants.assign(1, std::string());
    lv.LimValLongNames.assign(1, std::string());
    lv.LimValRowCount.assign(1, 0);
    lv.LimValTitles.assign(1, {});
    for (FloatTable *table : {&lv.LimValAvHourly, &lv.LimValMaxHourly, &lv.LimValDCHourly, &lv.LimValMaxRun8,
                              &lv.LimValDCRun8, &lv.LimValMaxDaily, &lv.LimValDCDaily}) {
        table->assign(1, {});
    }
    for (FloatTable3 *table : {&lv.LimValPercHourly, &lv.LimValPercRun8, &lv.LimValPercDaily}) {
        table->assign(1, {});
    }
    // Reset, so that reading the list again does not keep an earlier maximum.
    lv.LimValMaxRows = 0;

    for (int p = 1; p <= lv.LimValPollutantCount; ++p) {
        // The line before each pollutant is read and dropped.
        r.readHeaderLine();
        const std::string name = readName(r, "the pollutant name", kMaxNameText);
        // A negative count reads as zero rows: the pollutant is kept with only its row-0
        // placeholder.
        const long rowCount = std::max(0L, r.readLong());
        if (rowCount > kMaxLimitValueRows) {
            throw ListLoadError(kErrOverflow, atLine(r, r.fieldLine()) + std::to_string(rowCount) +
                                                  " limit values of " + visibleText(name) +
                                                  ", more than the " + std::to_string(kMaxLimitValueRows) +
                                                  " the program keeps of a pollutant.");
        }
        // A pollutant named twice would give its street pages two blocks of
        // limits, and the results of a run two limit lines for it.
        if (std::any_of(lv.LimValPollutants.begin() + 1, lv.LimValPollutants.end(),
                        [&](const std::string &seen) { return iequals(seen, name); })) {
            throw ListLoadError(kErrDuplicateKey, atLine(r, r.fieldLine()) + "the pollutant " +
                                                      visibleText(name) +
                                                      " is in the Limit Values List twice.");
        }
        lv.LimValPollutants.push_back(name);
        lv.LimValRowCount.push_back(static_cast<int>(rowCount));
        const Pollutant *pollutant = defs.PollutantList.find(name);
        lv.LimValLongNames.push_back(pollutant != nullptr ? pollutant->LongName : std::string());
        if (pollutant == nullptr && c.ui != nullptr) {
            c.ui->message(
                "The pollutant " + visibleText(name) +
                    ", refered to in the Limit Values List, is not in the current Pollutants List!" + kCrLf +
                    "You should remove this pollutant from the List.",
                Icon::Information);
        }
        // Row 0 of each table is a placeholder, so the file's row r sits at index r.
        lv.LimValTitles.emplace_back(1);
        for (FloatTable *table :
             {&lv.LimValAvHourly, &lv.LimValMaxHourly, &lv.LimValDCHourly, &lv.LimValMaxRun8,
              &lv.LimValDCRun8, &lv.LimValMaxDaily, &lv.LimValDCDaily}) {
            table->emplace_back(1, kMissingValue);
        }
        // definitions + 1 columns, each starting with only its row-0 placeholder; growRows extends
        // them row by row.
        lv.LimValPercHourly.emplace_back(static_cast<std::size_t>(defs.NumPercHourly) + 1,
                                         std::vector<float>(1, kMissingValue));
        lv.LimValPercRun8.emplace_back(static_cast<std::size_t>(defs.NumPercRun8) + 1,
                                       std::vector<float>(1, kMissingValue));
        lv.LimValPercDaily.emplace_back(static_cast<std::size_t>(defs.NumPercDaily) + 1,
                                        std::vector<float>(1, kMissingValue));
        const std::size_t pi = static_cast<std::size_t>(p);
        for (long row = 1; row <= rowCount; ++row) {
            const std::size_t ri = static_cast<std::size_t>(row);
            // Updated inside the row loop, so a pollutant with zero rows leaves the maximum as it
            // was.
            lv.LimValMaxRows = std::max(lv.LimValMaxRows, static_cast<int>(rowCount));
            lv.LimValTitles[pi].resize(ri + 1);
            for (FloatTable *table :
                 {&lv.LimValAvHourly, &lv.LimValMaxHourly, &lv.LimValDCHourly, &lv.LimValMaxRun8,
                  &lv.LimValDCRun8, &lv.LimValMaxDaily, &lv.LimValDCDaily}) {
                growRows((*table)[pi], ri + 1);
            }
            for (FloatTable3 *table : {&lv.LimValPercHourly, &lv.LimValPercRun8, &lv.LimValPercDaily}) {
                for (std::vector<float> &column : (*table)[pi]) {
                    growRows(column, ri + 1);
                }
            }
            // The reads below follow the columns of a row: title; hourly average, maximum,
            // percentiles and dc; running-average maximum, percentiles and dc; then daily maximum,
            // percentiles and dc.
            lv.LimValTitles[pi][ri] = r.readString();
            lv.LimValAvHourly[pi][ri] = readSingle(r, kLimitValue);
            lv.LimValMaxHourly[pi][ri] = readSingle(r, kLimitValue);
            readPercentileValues(r, lv.LimValPercHourly[pi], ri, nH, defs.NumPercHourly);
            lv.LimValDCHourly[pi][ri] = readSingle(r, kLimitValue);
            lv.LimValMaxRun8[pi][ri] = readSingle(r, kLimitValue);
            readPercentileValues(r, lv.LimValPercRun8[pi], ri, nR, defs.NumPercRun8);
            lv.LimValDCRun8[pi][ri] = readSingle(r, kLimitValue);
            lv.LimValMaxDaily[pi][ri] = readSingle(r, kLimitValue);
            readPercentileValues(r, lv.LimValPercDaily[pi], ri, nD, defs.NumPercDaily);
            lv.LimValDCDaily[pi][ri] = readSingle(r, kLimitValue);
        }
    }

    // Every per-row table runs over rows 0..LimValMaxRows.
    const std::size_t rows = static_cast<std::size_t>(lv.LimValMaxRows) + 1;
    // Example: pollutants with 2 and 5 rows give rows 6, so the first one reads -99 with an empty
    // title at rows 3 to 5. The slot-0 pollutant is padded the same way.
    for (std::size_t p = 0; p < lv.LimValTitles.size(); ++p) {
        lv.LimValTitles[p].resize(rows);
    }
    for (FloatTable *table : {&lv.LimValAvHourly, &lv.LimValMaxHourly, &lv.LimValDCHourly, &lv.LimValMaxRun8,
                              &lv.LimValDCRun8, &lv.LimValMaxDaily, &lv.LimValDCDaily}) {
        for (std::vector<float> &v : *table) {
            v.resize(rows, kMissingValue);
        }
    }
    for (FloatTable3 *table : {&lv.LimValPercHourly, &lv.LimValPercRun8, &lv.LimValPercDaily}) {
        for (std::vector<std::vector<float>> &columns : *table) {
            for (std::vector<float> &v : columns) {
                v.resize(rows, kMissingValue);
            }
        }
    }
}

} // namespace vesk
