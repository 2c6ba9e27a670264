/*
 * Checks and writes the editable reference lists. For each list, one function gathers rows from
 * ReferenceTables. A ...Problem function returns the first fault it finds as message text, or an
 * empty text when the rows are fine. A ...Text function builds the file text with CRLF line ends,
 * either in fixed columns through ColumnLine or as records through RecordWriter. The percentile
 * code also converts between a percentile and its n-th highest value, and compares the percentile
 * columns that loaded tables and edited rows give, using their single-precision text.
 */
#include "core/ListWriters.h"

#include "core/KeptSizes.h"

#include "core/Numbers.h"
#include "core/RecordIO.h"
#include "core/TextIO.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace vesk {

namespace {

std::string rowText(std::size_t index) {
    // Row numbers in messages count from 1, so index 0 is "Row 1".
    return "Row " + std::to_string(index + 1);
}

// A number the readers take back as written.
bool finite(double v) {
    // NaN also stands for an empty cell in the percentile rows, so this check catches empty cells
    // as well as infinities.
    return std::isfinite(v);
}

std::string singleText(double v) {
    // Narrowing to float first makes two doubles that round to the same float give the same text.
    // The percentile duplicate check and samePercentileColumns rely on this.
    return formatSingle(static_cast<float>(v));
}

bool isUnitOrFactor(const std::string &unit) {
    // A unit is valid when it is one of the keywords, matched with exact case, or a text
    // parseNumber reads as a number above 0. So "ppb" passes, while "PPB", "0" and "-1" do not.
    const auto &keywords = unitKeywords();
    if (std::find(keywords.begin(), keywords.end(), unit) != keywords.end()) {
        return true;
    }
    const auto v = parseNumber(unit);
    return v && *v > 0;
}

} // namespace

std::string quotedTextProblem(const std::string &what, const std::string &text) {
    // A double quote is tested first, then any byte below 0x20, which includes tab, CR and LF. A
    // text holding both gets the quote message.
    if (text.find('"') != std::string::npos) {
        return what + " " + quotedText(text) + " holds a double quote, which the list cannot keep.";
    }
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            return what + " " + quotedText(text) + " holds a line end or another control character.";
        }
    }
    return {};
}

std::string nameLengthProblem(const std::string &what, const std::string &text, std::size_t most) {
    // Bytes are counted first: UTF-8 never uses fewer bytes than code points, so a text within
    // most bytes needs no counting. With most 3, "äöü" is 6 bytes but 3 characters, so it still
    // passes.
    if (text.size() <= most) {
        return {};
    }
    const std::size_t characters = utf8CodePoints(text).size();
    if (characters <= most) {
        return {};
    }
    // Only a 20-character excerpt is quoted, so a very long text keeps the message short.
    return what + " " + quotedText(visibleExcerpt(text, 20)) + " holds " + std::to_string(characters) +
           " characters, more than the " + std::to_string(most) + " the program keeps of it.";
}

ColumnLine &ColumnLine::text(const std::string &s) {
    m_line += s;
    // The width counts code points, not bytes, so an accented letter moves the column by one.
    m_width += static_cast<int>(utf8CodePoints(s).size());
    return *this;
}

ColumnLine &ColumnLine::at(int column) {
    // Columns count from 1, so the next character lands at column m_width + 1. Below the column,
    // blanks pad up to it; past it, one blank still separates the fields; exactly at it, nothing
    // is added. For at(15), width 10 adds 4, width 20 adds 1 and width 14 adds 0.
    const int blanks = m_width + 1 < column ? column - m_width - 1 : (m_width + 1 > column ? 1 : 0);
    m_line.append(static_cast<std::size_t>(blanks), ' ');
    m_width += blanks;
    return *this;
}

// ---- Pollutants.lst

bool isProtectedPollutant(const std::string &name) {
    for (const char *p : {"NO", "NOX", "NO2", "O3"}) {
        // Letter case is ignored, so "nox" is protected as well.
        if (iequals(name, p)) {
            return true;
        }
    }
    return false;
}

const std::vector<std::string> &unitKeywords() {
    // The vector is built once, on the first call, so the reference returned stays valid for the
    // rest of the run.
    static const std::vector<std::string> keywords = {"nanog", "microg", "milig", "ppt", "ppb", "ppm"};
    return keywords;
}

std::vector<PollutantRow> pollutantRows(const ReferenceTables &t) {
    std::vector<PollutantRow> rows;
    // Rows run from index 0 through t.NPol, giving NPol + 1 rows. The percentile and scenario
    // tables are read from index 1 instead.
    for (int i = 0; i <= t.NPol; ++i) {
        const auto k = static_cast<std::size_t>(i);
        PollutantRow row;
        row.name = t.PollutantNames[k];
        row.longName = t.PollutantLongNames[k];
        row.outputUnit = t.DefOutputUnits[k];
        row.inputUnit = t.StdInputUnits[k];
        const Pollutant *p = t.PollutantList.find(row.name);
        // emitter is false when the name is not in PollutantList.
        row.emitter = p != nullptr && p->Emitter;
        row.microgToPpb = t.MicrogToPpb[k];
        rows.push_back(row);
    }
    return rows;
}

std::string pollutantListProblem(const std::vector<PollutantRow> &rows) {
    if (rows.size() > static_cast<std::size_t>(kMaxPollutants)) {
        return "The list holds " + std::to_string(rows.size()) + " pollutants, more than the " +
               std::to_string(kMaxPollutants) + " the program keeps.";
    }
    std::set<std::string> names;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PollutantRow &r = rows[i];
        // A name made only of blanks counts as no name.
        if (trim(r.name).empty()) {
            return rowText(i) + ": the pollutant has no name.";
        }
        for (const auto &[what, text] : {std::pair<const char *, const std::string &>{"The name", r.name},
                                         {"The long name", r.longName}}) {
            if (std::string p = quotedTextProblem(rowText(i) + ": " + what, text); !p.empty()) {
                return p;
            }
        }
        for (const auto &[what, text, most] :
             {std::tuple<const char *, const std::string &, std::size_t>{"The name", r.name, kMaxNameText},
              {"The long name", r.longName, kMaxDescriptionText}}) {
            if (std::string p = nameLengthProblem(rowText(i) + ": " + what, text, most); !p.empty()) {
                return p;
            }
        }
        // Names are compared lower-cased, so "NOx" after "NOX" is a duplicate. The set is also
        // used below to look for the protected names.
        if (!names.insert(toLower(r.name)).second) {
            return "The pollutant " + visibleText(r.name) + " is in the list twice.";
        }
        if (!isUnitOrFactor(r.outputUnit) || !isUnitOrFactor(r.inputUnit)) {
            return "The units of " + visibleText(r.name) +
                   " must be one of nanog, microg, milig, ppt, ppb and ppm.";
        }
        // !finite catches NaN, which the < 0 test alone would let through, because every
        // comparison with NaN is false.
        if (!finite(r.microgToPpb) || r.microgToPpb < 0) {
            return "The factor from microgram to ppb of " + visibleText(r.name) +
                   " must be a number of 0 or more.";
        }
    }
    // The four names are checked in this order, so a list that lacks both NO and O3 reports NO.
    for (const char *p : {"NO", "NOX", "NO2", "O3"}) {
        if (names.count(toLower(p)) == 0) {
            return "The Pollutants List must at least contain NOX, NO, NO2 and O3: " + std::string(p) +
                   " is missing.";
        }
    }
    return {};
}

std::string pollutantListText(const std::vector<PollutantRow> &rows) {
    std::string out = "PollutName, PollutLongName, DefOutCUnit, StdInpCUnit,  Emission,  microg_To_ppb";
    out += kCrLf;
    for (const PollutantRow &r : rows) {
        ColumnLine line;
        // The name starts at column 1, the long name at 15, the units at 30 and 45, the emission
        // flag at 60 and the factor at 75. A field longer than its column still gets one blank
        // before the next.
        line.text(doubleQuoted(r.name) + ",").at(15).text(doubleQuoted(r.longName) + ",").at(30);
        line.text(doubleQuoted(r.outputUnit) + ",").at(45).text(doubleQuoted(r.inputUnit) + ",").at(60);
        line.text(r.emitter ? "#TRUE#," : "#FALSE#,").at(75).text(formatNumber(r.microgToPpb));
        out += line.str() + kCrLf;
    }
    return out;
}

// ---- PercDef.lst

namespace {

// Indexed by the family number k: 0 hourly, 1 running 8-hour and 2 daily. This is the order of the
// tables in percentileFamilies and the value written in the Type column.
const char *const kPercentileSuffixes[kPercentileFamilies] = {"_Perc", "_PercRun8", "_PercDaily"};

double yearLength(int type) {
    // Type 0 counts the hours of a year; any other type counts days.
    return type == 0 ? 8760.0 : 365.0;
}

} // namespace

int nthHighestOfPercentile(double percentile, int type) {
    // The percentile is first narrowed to float. For 99.8 hourly, (1 - 0.998) * 8760 = 17.52,
    // which rounds half to even to 18. For 90.4 daily, 0.096 * 365 = 35.04, which gives 35.
    const double p = static_cast<float>(percentile);
    return static_cast<int>(roundHalfEven((1.0 - p / 100.0) * yearLength(type)));
}

double percentileOfNthHighest(long n, int type) {
    // The inverse, rounded to one decimal. For 18 hourly, (1 - 18/8760) * 100 = 99.7945...,
    // narrowed to float; times 10 that rounds to 998, which gives 99.8.
    const double p = static_cast<float>((1.0 - static_cast<double>(n) / yearLength(type)) * 100.0);
    return static_cast<double>(roundHalfEven(p * 10.0)) / 10.0;
}

std::string percentileText(double percentile) {
    return singleText(percentile);
}

PercentileFamilies percentileFamilies(const ReferenceTables &t) {
    PercentileFamilies families;
    // The three tables are ordered by family k. Like the counts, they are read from index 1.
    const std::vector<std::string> *names[] = {&t.PercNamesHourly, &t.PercNamesRun8, &t.PercNamesDaily};
    const std::vector<int> *nth[] = {&t.PercNthHourly, &t.PercNthRun8, &t.PercNthDaily};
    const int counts[] = {t.NumPercHourly, t.NumPercRun8, t.NumPercDaily};
    for (int k = 0; k < kPercentileFamilies; ++k) {
        for (int j = 1; j <= counts[k]; ++j) {
            const auto i = static_cast<std::size_t>(j);
            families[static_cast<std::size_t>(k)].push_back({typedNumber((*names[k])[i]), (*nth[k])[i]});
        }
    }
    return families;
}

std::string percentileListProblem(const PercentileFamilies &families) {
    const char *words[] = {"hourly", "running 8-hour", "daily"};
    for (int k = 0; k < kPercentileFamilies; ++k) {
        const std::vector<PercentileRow> &rows = families[static_cast<std::size_t>(k)];
        if (rows.size() > static_cast<std::size_t>(kMaxPercentileDefinitions)) {
            return std::string("The ") + words[k] + " percentiles are " + std::to_string(rows.size()) +
                   ", more than the " + std::to_string(kMaxPercentileDefinitions) +
                   " the program keeps of a family.";
        }
        // Each percentile names two statistics of its own, by its percentile
        // and by its n-th highest value: neither may be another row's.
        std::map<std::string, const PercentileRow *> percentiles;
        std::map<int, const PercentileRow *> nthHighest;
        auto rowText = [](const PercentileRow &r) {
            return percentileText(r.percentile) + " (nth Highest " + std::to_string(r.nthHighest) + ")";
        };
        for (const PercentileRow &r : rows) {
            const std::string family = std::string("The ") + words[k] + " percentile ";
            // A NaN percentile or a negative n-th highest is taken as an empty cell. This test
            // comes first, so NaN never reaches the range test.
            if (!finite(r.percentile) || r.nthHighest < 0) {
                return std::string("A row of the ") + words[k] + " percentiles has an empty cell.";
            }
            // Both bounds are excluded: 0 and 100 are refused.
            if (r.percentile <= 0 || r.percentile >= 100) {
                return family + formatNumber(r.percentile) + " must lie between 0 and 100.";
            }
            // Rows are keyed by their single-precision text, so percentiles that differ only
            // beyond float precision clash. The stored pointer lets the message name the first row
            // as well.
            if (const auto [at, added] = percentiles.emplace(percentileText(r.percentile), &r); !added) {
                return family + percentileText(r.percentile) + " is defined twice: in the rows " +
                       rowText(*at->second) + " and " + rowText(r) + ".";
            }
            if (const auto [at, added] = nthHighest.emplace(r.nthHighest, &r); !added) {
                return std::string("The ") + words[k] + " percentiles " + rowText(*at->second) + " and " +
                       rowText(r) + " have the same nth Highest value: each percentile of a family needs " +
                       "an nth Highest value of its own.";
            }
            // The upper bound is tested after the duplicate checks, so a row whose n-th highest is
            // both shared and too large reports the sharing.
            if (r.nthHighest > kMaxNthHighestValue) {
                return family + percentileText(r.percentile) + ": the n-th highest value " +
                       std::to_string(r.nthHighest) + " must lie between 0 and " +
                       std::to_string(kMaxNthHighestValue) + ".";
            }
        }
    }
    return {};
}

PercentileFamilies sortedPercentileFamilies(const PercentileFamilies &families) {
    PercentileFamilies sorted = families;
    for (std::vector<PercentileRow> &rows : sorted) {
        // stable_sort keeps rows with equal percentiles in their given order. Each family is
        // sorted on its own.
        std::stable_sort(rows.begin(), rows.end(), [](const PercentileRow &a, const PercentileRow &b) {
            return a.percentile < b.percentile;
        });
    }
    return sorted;
}

std::string percentileListText(const PercentileFamilies &families) {
    std::string out = "Name,           Fraction, nMax,   Type";
    out += kCrLf;
    const PercentileFamilies sorted = sortedPercentileFamilies(families);
    for (int k = 0; k < kPercentileFamilies; ++k) {
        for (const PercentileRow &r : sorted[static_cast<std::size_t>(k)]) {
            const std::string text = percentileText(r.percentile);
            // The fraction comes from the text as written, not from the raw value, so name and
            // fraction agree: text "99.8" gives 1 - 0.998, narrowed to float.
            const float fraction = static_cast<float>(1.0 - typedNumber(text) / 100.0);
            ColumnLine line;
            line.text(doubleQuoted(text + kPercentileSuffixes[k]) + ",")
                .at(19)
                .text(formatSingle(fraction) + ",");
            // nMax goes at column 27, and the Type column at 35 holds the family number k.
            line.at(27).text(std::to_string(r.nthHighest) + ",").at(35).text(std::to_string(k));
            out += line.str() + kCrLf;
        }
    }
    return out;
}

PercentileNumbers percentileNumbers(const ReferenceTables &t) {
    const std::vector<std::string> *names[] = {&t.PercNamesHourly, &t.PercNamesRun8, &t.PercNamesDaily};
    const int counts[] = {t.NumPercHourly, t.NumPercRun8, t.NumPercDaily};
    PercentileNumbers numbers;
    for (int k = 0; k < kPercentileFamilies; ++k) {
        for (int j = 1; j <= counts[k]; ++j) {
            const auto i = static_cast<std::size_t>(j);
            // An index past the end of the names table gives NaN instead of reading beyond it.
            numbers[static_cast<std::size_t>(k)].push_back(i < names[k]->size() ? typedNumber((*names[k])[i])
                                                                                : std::nan(""));
        }
    }
    return numbers;
}

PercentileNumbers percentileNumbers(const PercentileFamilies &families) {
    // Sorted as percentileListText writes them, so the result lines up with the columns the
    // written list will give.
    const PercentileFamilies sorted = sortedPercentileFamilies(families);
    PercentileNumbers numbers;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        for (const PercentileRow &r : sorted[k]) {
            numbers[k].push_back(typedNumber(percentileText(r.percentile)));
        }
    }
    return numbers;
}

bool samePercentileColumns(const PercentileNumbers &a, const PercentileNumbers &b) {
    // Only a's families are walked. Sizes must match in each family, and values are compared by
    // their single-precision text, so 99.8 and 99.80000001 count as the same.
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].size() != b[k].size()) {
            return false;
        }
        for (std::size_t j = 0; j < a[k].size(); ++j) {
            if (percentileText(a[k][j]) != percentileText(b[k][j])) {
                return false;
            }
        }
    }
    return true;
}

// ---- UrbEmi.lst and UrbEmiFiles.lst

std::vector<CityTypeRow> cityTypeRows(const ReferenceTables &t) {
    std::vector<CityTypeRow> rows;
    // Index 0 of the city tables is skipped. Radius and building height are read at the same index
    // as the name.
    for (std::size_t i = 1; i < t.CitySizeNames.size(); ++i) {
        rows.push_back({t.CitySizeNames[i], t.CityRadius[i], t.CityBuildingHeight[i]});
    }
    return rows;
}

std::string cityTypeListProblem(const std::vector<CityTypeRow> &rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CityTypeRow &r = rows[i];
        if (trim(r.population).empty()) {
            return rowText(i) + ": the city type has no population text.";
        }
        if (std::string p = quotedTextProblem(rowText(i) + ": the population text", r.population);
            !p.empty()) {
            return p;
        }
        if (std::string p =
                nameLengthProblem(rowText(i) + ": the population text", r.population, kMaxFieldText);
            !p.empty()) {
            return p;
        }
        // !finite catches NaN and infinities, which the < 0 tests alone would let through.
        if (!finite(r.radius_m) || r.radius_m < 0 || !finite(r.buildingHeight_m) || r.buildingHeight_m < 0) {
            return rowText(i) + ": the radius and the building height must be numbers of 0 or more.";
        }
    }
    return {};
}

std::string cityTypeListText(const std::vector<CityTypeRow> &rows) {
    std::string out = " Size,              Radius, B_height";
    out += kCrLf;
    int w = 0;
    for (const CityTypeRow &r : rows) {
        // w is the widest population text in characters. The radius then starts at column w + 6
        // and the height at w + 14, so the columns line up in every row.
        w = std::max(w, static_cast<int>(utf8CodePoints(r.population).size()));
    }
    for (const CityTypeRow &r : rows) {
        ColumnLine line;
        line.text(doubleQuoted(r.population) + ",").at(w + 6).text(formatSingle(r.radius_m) + ",");
        line.at(w + 14).text(formatSingle(r.buildingHeight_m));
        out += line.str() + kCrLf;
    }
    return out;
}

std::string urbanFileListProblem(const std::vector<UrbanFileRow> &rows, const ReferenceTables &t) {
    std::set<std::string> seen;
    for (const UrbanFileRow &r : rows) {
        // The Pollutants List is checked before duplicates, so an unknown name is reported even
        // when it is repeated.
        if (t.PollutantList.find(r.pollutant) == nullptr) {
            return "The pollutant " + visibleText(r.pollutant) + " is not in the Pollutants List.";
        }
        // Pollutants are compared lower-cased, as in the Pollutants List check.
        if (!seen.insert(toLower(r.pollutant)).second) {
            return "The pollutant " + visibleText(r.pollutant) + " has two urban emission files.";
        }
        if (trim(r.fileName).empty() || r.fileName.find_first_of("\\/") != std::string::npos) {
            return "The urban emission file of " + visibleText(r.pollutant) +
                   " must be a file name without a folder.";
        }
        if (std::string p = quotedTextProblem("The file name", r.fileName); !p.empty()) {
            return p;
        }
    }
    return {};
}

std::string urbanFileListText(const std::vector<UrbanFileRow> &rows) {
    RecordWriter w;
    // The heading is written as it stands; the rows go through RecordWriter's string fields.
    w.line("PollutName, FileName");
    for (const UrbanFileRow &r : rows) {
        w.string(r.pollutant).string(r.fileName).endRecord();
    }
    return w.str();
}

// ---- Scenarios.lst

ScenarioList scenarioList(const ReferenceTables &t) {
    ScenarioList list;
    list.fleetDatabase = t.FleetDatabase;
    list.firstYear = t.FleetFirstYear;
    list.lastYear = t.FleetLastYear;
    for (int k = 1; k <= t.StdYearCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        list.rows.push_back({t.ScenarioYears[i], t.ScenarioVehicleFiles[i], t.ScenarioFuelFiles[i]});
    }
    return list;
}

std::string scenarioListProblem(const ScenarioList &list) {
    auto plausible = [](int year) { return year >= kFirstPlausibleYear && year <= kLastPlausibleYear; };
    const std::string range =
        std::to_string(kFirstPlausibleYear) + " to " + std::to_string(kLastPlausibleYear);
    // An empty list is reported before any row is looked at.
    if (list.rows.empty()) {
        return "The Scenario List must contain at least one record!";
    }
    std::set<int> years;
    for (const ScenarioRow &r : list.rows) {
        if (!plausible(r.year)) {
            return "The scenario year " + std::to_string(r.year) + " lies outside " + range + ".";
        }
        if (!years.insert(r.year).second) {
            return "Duplicate Scenario Year value!\r\nThe Scenario Year value must be unique within the "
                   "Scenario List.";
        }
        const std::string year = "The scenario year " + std::to_string(r.year);
        // The placeholder texts count as a missing file name.
        if (trim(r.vehicleFile).empty() || r.vehicleFile == kVehicleListPlaceholder) {
            return year + " has no vehicle list file.";
        }
        if (trim(r.fuelFile).empty() || r.fuelFile == kFuelListPlaceholder) {
            return year + " has no fuel list file.";
        }
        for (const std::string *file : {&r.vehicleFile, &r.fuelFile}) {
            if (std::string p = quotedTextProblem(year + ": the file name", *file); !p.empty()) {
                return p;
            }
        }
    }
    // The fleet fields are checked only when a fleet database is named. Without one,
    // scenarioListText writes the scenario years in their place.
    if (!list.fleetDatabase.empty()) {
        if (std::string p = quotedTextProblem("The fleet database", list.fleetDatabase); !p.empty()) {
            return p;
        }
        if (!plausible(list.firstYear) || !plausible(list.lastYear)) {
            return "The Start and End Year of the Fleet Database File must lie in " + range + ".";
        }
        if (list.firstYear > list.lastYear) {
            return "The Start Year of the Fleet Database File must not be after its End Year.";
        }
    }
    return {};
}

std::string scenarioListText(const ScenarioList &list) {
    std::vector<ScenarioRow> rows = list.rows;
    // The rows are written ordered by year; stable_sort keeps the given order of rows that share a
    // year.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ScenarioRow &a, const ScenarioRow &b) { return a.year < b.year; });
    RecordWriter w;
    if (!list.fleetDatabase.empty()) {
        w.string(list.fleetDatabase).integer(list.firstYear).integer(list.lastYear).endRecord();
    } else {
        // Without a fleet database, the first record holds an empty name and the lowest and
        // highest scenario years: 2030, 2020 and 2025 give 2020 and 2030. With no rows both are 0.
        const int first = rows.empty() ? 0 : rows.front().year;
        const int last = rows.empty() ? 0 : rows.back().year;
        w.string("").integer(first).integer(last).endRecord();
    }
    for (const ScenarioRow &r : rows) {
        w.integer(r.year).string(r.vehicleFile).string(r.fuelFile).endRecord();
    }
    return w.str();
}

} // namespace vesk
