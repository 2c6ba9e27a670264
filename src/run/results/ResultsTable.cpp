/*
 * Builds one page of the results grid from the run's state. allResultsColumns turns the
 * limit-value options into an ordered list of statistic columns, and componentOf turns each
 * limit-value pollutant into a labelled component with its unit and series sources.
 * buildResultsPage lays out two heading rows, then, per component, a label row, measured, modelled
 * and background rows, and optional limit rows. Values are looked up in a StatSource and scaled by
 * per-pollutant factors from shownUnits, and any lookup trouble becomes a cell note that
 * collectNotes gathers for the page. ResultsPage's helpers then answer size, cell, text and span
 * queries on the finished grid.
 */
#include "run/results/ResultsTable.h"

#include "calc/Format.h"
#include "core/TextIO.h"
#include "run/State.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace vesk::results {

namespace {

// The series titles begin with spaces, so their text stands indented below the component's label
// in the first column.
const char *const kPageTitle = "Page";
const char *const kComponentTitle = "Component";
const char *const kMeasuredTitle = "       Street Measured";
const char *const kModelledTitle = "       Street Modelled";
const char *const kBackgroundTitle = "       Background";

// The value of a per-pollutant option, or fallback when the table is short.
template <typename T> T optionAt(const std::vector<T> &table, int index, T fallback) {
    // A negative or past-the-end index gives the fallback, so an option table shorter than the
    // pollutant list reads as its default. With a table of size 3, index 3 yields fallback.
    return index >= 0 && static_cast<std::size_t>(index) < table.size()
               ? table[static_cast<std::size_t>(index)]
               : fallback;
}

// An out-of-range k yields an empty string rather than throwing.
std::string textAt(const std::vector<std::string> &table, int k) {
    return k >= 0 && static_cast<std::size_t>(k) < table.size() ? table[static_cast<std::size_t>(k)]
                                                                : std::string();
}

// An index past the table reads as false, so a flag table shorter than the column count leaves
// those columns visible.
bool flagAt(const std::vector<bool> &flags, int k) {
    return k >= 0 && static_cast<std::size_t>(k) < flags.size() && flags[static_cast<std::size_t>(k)];
}

// Either index out of range yields -99, the same marker as a missing limit: callers treat any
// value not above zero as absent.
float tableValue(const FloatTable &table, int i, int j) {
    if (i < 0 || static_cast<std::size_t>(i) >= table.size()) {
        return -99.0f;
    }
    const std::vector<float> &rows = table[static_cast<std::size_t>(i)];
    return j >= 0 && static_cast<std::size_t>(j) < rows.size() ? rows[static_cast<std::size_t>(j)] : -99.0f;
}

// The first index picks the component, and the other two go to the inner two-dimensional table,
// reading table[i][k][j].
float tableValue(const FloatTable3 &table, int i, int k, int j) {
    if (i < 0 || static_cast<std::size_t>(i) >= table.size()) {
        return -99.0f;
    }
    return tableValue(table[static_cast<std::size_t>(i)], k, j);
}

// The limit value of limit row j of component i in the column's limit table.
float limitOf(const LimitValueTables &lv, const ResultsColumn &c, int i, int j) {
    // The table depends on family and kind. Percentile tables carry the column's percentile number
    // k as an extra dimension. Running 8-hour and daily columns read the maximum table for every
    // kind other than percentile and data capture.
    switch (c.family) {
    case StatFamily::Hourly:
        switch (c.kind) {
        case StatKind::Average:
            return tableValue(lv.LimValAvHourly, i, j);
        case StatKind::Maximum:
            return tableValue(lv.LimValMaxHourly, i, j);
        case StatKind::Percentile:
            return tableValue(lv.LimValPercHourly, i, c.k, j);
        case StatKind::DataCapture:
            return tableValue(lv.LimValDCHourly, i, j);
        }
        // An hourly column of a kind not listed leaves the switch and reads -99 below.
        break;
    case StatFamily::Run8:
        switch (c.kind) {
        case StatKind::Percentile:
            return tableValue(lv.LimValPercRun8, i, c.k, j);
        case StatKind::DataCapture:
            return tableValue(lv.LimValDCRun8, i, j);
        default:
            return tableValue(lv.LimValMaxRun8, i, j);
        }
    case StatFamily::Daily:
        switch (c.kind) {
        case StatKind::Percentile:
            return tableValue(lv.LimValPercDaily, i, c.k, j);
        case StatKind::DataCapture:
            return tableValue(lv.LimValDCDaily, i, j);
        default:
            return tableValue(lv.LimValMaxDaily, i, j);
        }
    }
    return -99.0f;
}

int limitRowCount(const State &s, int i) {
    // Zero when i is outside the row-count table, so hasPositiveLimit then finds no limit.
    return optionAt(s.LimValRowCount, i, 0);
}

bool hasPositiveLimit(const State &s, const ResultsColumn &c, int i) {
    // Limit rows are numbered from 1, and the first positive value settles it. A component whose
    // limits are all zero or -99 counts as having none for this column.
    for (int j = 1; j <= limitRowCount(s, i); ++j) {
        if (limitOf(s, c, i, j) > 0.0f) {
            return true;
        }
    }
    return false;
}

// A limit-value pollutant as the table shows it.
struct Component {
    // Position of the pollutant in the limit-value tables, counted from 1.
    int i = 0;
    std::string pollutant;
    std::string label;
    bool known = false; // in the pollutant list
    bool shown = true;
    double limitFactor = 1;        // limit values (default output unit) to the unit shown
    int sources[4] = {0, 0, 0, 0}; // percentiles, running 8-hour, averages, daily
    // Wanted 2 (measured) needs some source of 2 or more, wanted 1 (modelled) some source of
    // exactly 1 or 3, and wanted 0 (background) any nonzero source. With sources {2,0,0,0} the
    // measured and background rows appear but not the modelled one. An unknown pollutant has every
    // source at 1 and gets modelled and background rows only.
    bool anySource(int wanted) const {
        return std::any_of(std::begin(sources), std::end(sources), [wanted](int v) {
            return wanted == 2 ? v >= 2 : wanted == 1 ? v == 1 || v == 3 : v > 0;
        });
    }
};

Component componentOf(const State &s, const StatSource &source, const std::vector<ShownUnit> &units, int i) {
    Component c;
    c.i = i;
    c.pollutant = textAt(s.LimValPollutants, i);
    // The pollutant is looked up by name in the run's own list.
    const Pollutant *p = s.PollutantList.find(c.pollutant);
    c.known = p != nullptr;
    if (!c.known) {
        // Shown with its modelled and background rows, every value "--".
        c.label = c.pollutant;
        std::fill(std::begin(c.sources), std::end(c.sources), 1);
        return c;
    }
    // ShowPol and the source options are indexed by the pollutant's index in the run's list, which
    // can differ from its index in the source's list used for the unit.
    const int index = p->Index;
    const std::string longName = textAt(s.LimValLongNames, i);
    const Pollutant *stored = source.pollutants != nullptr ? source.pollutants->find(c.pollutant) : nullptr;
    // Casting -1 gives a huge value, but unitKnown tests Index >= 0 first, so a missing stored
    // pollutant never indexes units.
    const auto at = static_cast<std::size_t>(stored != nullptr ? stored->Index : -1);
    const bool unitKnown = stored != nullptr && stored->Index >= 0 && at < units.size();
    // A long name given with the limit values wins over the pollutant's own. The unit text is
    // appended: code "microg" gives " (µg/m³)". Without a known shown unit it falls back to the
    // run's default output unit.
    c.label = (longName.empty() ? p->LongName : longName) +
              unitText(unitKnown ? units[at].code : textAt(s.DefOutputUnits, index));
    // Without a known shown unit the limit values are shown unconverted.
    c.limitFactor = unitKnown ? units[at].limitFactor : 1.0;
    // ShowPol defaults to shown when the table is too short. Source options default to 0, so a
    // pollutant whose source options are all missing gets no series rows.
    c.shown = optionAt(s.ShowPol, index, true);
    c.sources[0] = optionAt(s.PercSource, index, 0);
    c.sources[1] = optionAt(s.Run8Source, index, 0);
    c.sources[2] = optionAt(s.AvSource, index, 0);
    c.sources[3] = optionAt(s.DailySource, index, 0);
    return c;
}

ResultsCell labelCell(std::string text, CellShade shade, bool bold = false) {
    ResultsCell cell;
    cell.text = std::move(text);
    cell.shade = shade;
    cell.bold = bold;
    return cell;
}

// A value cell's plain look: the data-capture cells are shaded and italic.
ResultsCell valueCell(const ResultsColumn &c) {
    ResultsCell cell;
    cell.align = CellAlign::CentreTop;
    if (c.isDataCapture()) {
        cell.shade = CellShade::Shaded;
        cell.italic = true;
    }
    return cell;
}

// The text of one value cell: the number in NumberFormat, or "--" (with a
// note when the value could not be looked up at all).
std::string valueText(const StatSource &source, const std::vector<float> &factors, const ResultsColumn &c,
                      const Component &comp, const std::string &series, int page,
                      const std::string &numberFormat, std::string *note) {
    // The key joins column word, pollutant and series suffix: "MaxHourly", "NO2" and "mod" give
    // "MaxHourlyNO2_mod".
    const std::string key = c.word + comp.pollutant + "_" + series;
    // Unknown pollutants are answered before any lookup, with the same note the component label
    // carries.
    if (!comp.known) {
        *note = visibleText(comp.pollutant) +
                " of the limit values is not in the pollutant list: it has no results.";
        return "--";
    }
    const StatVar *statVar = source.stats != nullptr ? source.stats->find(key) : nullptr;
    // A key the results do not hold yields "--", and the note names the key.
    if (statVar == nullptr) {
        *note = "There is no statistic " + visibleText(key) + " in these results.";
        return "--";
    }
    float v = -99.0f;
    try {
        // Passed when the source has no pollutant list, so Value always receives a list, if an
        // empty one.
        static const KeyedList<Pollutant> noPollutants;
        // Data-capture columns name their own word (e.g. "nHours") where other columns name the
        // pollutant. The factors and the source's period go with every call.
        v = statVar->Value(page, c.isDataCapture() ? c.word : comp.pollutant,
                           source.pollutants != nullptr ? *source.pollutants : noPollutants, factors,
                           source.period);
        // A negative result while the page's own value is non-negative gets the period note. The
        // cell still shows "--".
        if (c.isDataCapture() && v < 0.0f && statVar->Value(page) >= 0.0f) {
            *note = "The length of the period run is not known: the data capture cannot be given.";
        }
    } catch (const std::out_of_range &e) {
        *note = "The statistic " + visibleText(key) + " cannot be shown: " + e.what() + ".";
        return "--";
    }
    // Any negative value, -99 included, is no result and shows as "--".
    return v >= 0.0f ? Format(v, numberFormat) : "--"; // no pattern: the plain form
}

ResultsColumn column(StatFamily family, StatKind kind, int k, std::string heading, std::string name,
                     std::string word, bool hidden) {
    ResultsColumn c;
    c.family = family;
    c.kind = kind;
    c.k = k;
    c.heading = std::move(heading);
    c.name = std::move(name);
    c.word = std::move(word);
    c.hidden = hidden;
    return c;
}

} // namespace

int ResultsPage::gridWidthTwips() const {
    // Starts 45 twips beyond the column widths. The sum is taken in long long and clamped to
    // INT_MAX, so many wide columns cannot overflow int.
    long long width = 45;
    for (int w : columnWidthsTwips) {
        width += w;
    }
    return static_cast<int>(std::min<long long>(width, std::numeric_limits<int>::max()));
}

int ResultsPage::gridHeightTwips() const {
    // Sums the row heights with the same long long clamp as gridWidthTwips.
    long long height = 0;
    for (const ResultsRow &r : rows) {
        height += r.heightTwips;
    }
    return static_cast<int>(std::min<long long>(height, std::numeric_limits<int>::max()));
}

const ResultsCell &ResultsPage::cell(int row, int column) const {
    // Positions outside the grid, and columns a shorter row lacks, get this shared empty cell,
    // whose reference stays valid for the caller.
    static const ResultsCell empty;
    if (row < 0 || row >= rowCount()) {
        return empty;
    }
    const std::vector<ResultsCell> &cells = rows[static_cast<std::size_t>(row)].cells;
    return column >= 0 && static_cast<std::size_t>(column) < cells.size()
               ? cells[static_cast<std::size_t>(column)]
               : empty;
}

std::vector<std::vector<std::string>> ResultsPage::texts() const {
    // Every line has columnCount() entries, because cells missing from a short row come back
    // through cell() as empty text.
    std::vector<std::vector<std::string>> out;
    out.reserve(rows.size());
    for (int r = 0; r < rowCount(); ++r) {
        std::vector<std::string> line;
        for (int c = 0; c < columnCount(); ++c) {
            line.push_back(cell(r, c).text);
        }
        out.push_back(std::move(line));
    }
    return out;
}

std::vector<int> ResultsPage::shownWidths(int row) const {
    // Each column starts at width 1. A span of count n at column c sets c to n, clipped at the
    // last column, and zeroes the columns it covers. With 5 columns, a span {row, 2, 4} gives
    // widths 1,1,3,0,0. Spans of other rows, with a count below 2, or starting outside the grid
    // are ignored.
    const int n = columnCount();
    std::vector<int> widths(static_cast<std::size_t>(n), 1);
    for (const CellSpan &s : spans) {
        if (s.row != row || s.column < 0 || s.column >= n || s.count < 2) {
            continue;
        }
        const int end = std::min(n, s.column + s.count);
        widths[static_cast<std::size_t>(s.column)] = end - s.column;
        for (int c = s.column + 1; c < end; ++c) {
            widths[static_cast<std::size_t>(c)] = 0;
        }
    }
    return widths;
}

void ResultsPage::mergeEqualNeighbours(int row) {
    // The row's old spans go first, so calling this again after the texts change rebuilds them
    // instead of piling them up.
    spans.erase(std::remove_if(spans.begin(), spans.end(), [row](const CellSpan &s) { return s.row == row; }),
                spans.end());
    const int n = columnCount();
    for (int c = 0; c < n;) {
        int end = c + 1;
        const std::string &text = cell(row, c).text;
        // Empty cells never start or join a run. Texts "A","B","B","C" give one span {row, 1, 2}.
        while (end < n && !text.empty() && cell(row, end).text == text) {
            ++end;
        }
        if (end - c > 1) {
            spans.push_back(CellSpan{row, c, end - c});
        }
        c = end;
    }
}

void ResultsPage::collectNotes() {
    // Notes keep the order of the first cell that carries them, row by row and left to right. A
    // note repeated in many cells appears once.
    notes.clear();
    // A page of many columns may carry a note of its own in every cell:
    // each note is looked up among those already seen in constant time.
    std::unordered_set<std::string_view> seen;
    // The set holds views into the cells' own note strings, which stay in place because rows is
    // not changed in this loop.
    for (const ResultsRow &r : rows) {
        for (const ResultsCell &cell : r.cells) {
            if (!cell.note.empty() && seen.insert(cell.note).second) {
                notes.push_back(cell.note);
            }
        }
    }
}

float limitValue(const State &s, const ResultsColumn &c, int i, int j) {
    // Gives summaryColumns the same limit lookup the page uses.
    return limitOf(s, c, i, j);
}

StatSource runStatSource(const State &s) {
    // The source points into s, so it must not outlive the State it came from.
    return StatSource{&s.StatVarList, &s.PollutantList, &s.OutputUnitFactor, &s.CalcOutputUnits,
                      s.CalcPeriod};
}

ShownUnit shownUnit(const std::string &runUnit, const std::string &defaultUnit, float outputUnitFactor) {
    // The named unit codes, in the same order unitText and unitTexts use.
    static const char *const named[] = {"nanog", "microg", "milig", "ppt", "ppb", "ppm"};
    const std::string run = trim(runUnit);
    const bool isNamed =
        std::any_of(std::begin(named), std::end(named), [&](const char *code) { return iequals(run, code); });
    const bool usable = outputUnitFactor > 0.0f && std::isfinite(outputUnitFactor);
    // A named run unit is shown as it stands: its values are not scaled, and the limit values,
    // kept in the default unit, are divided by the run's factor. Any other run unit falls back to
    // the default unit, with the values scaled by the factor. For run unit "ppb" with factor 0.5
    // the limits are multiplied by 2. A factor that is zero, negative, infinite or NaN counts as
    // 1.
    if (isNamed) {
        return {run, 1.0f, usable ? 1.0 / static_cast<double>(outputUnitFactor) : 1.0};
    }
    return {defaultUnit, usable ? outputUnitFactor : 1.0f, 1.0f};
}

std::vector<ShownUnit> shownUnits(const State &s, const StatSource &source) {
    // The result is indexed by pollutant index and sized by the factor table. A pollutant whose
    // index falls outside keeps a default ShownUnit.
    const std::size_t n = source.outputUnitFactor != nullptr ? source.outputUnitFactor->size() : 0;
    std::vector<ShownUnit> out(n);
    if (source.pollutants == nullptr) {
        return out;
    }
    for (const Pollutant &p : *source.pollutants) {
        const auto i = static_cast<std::size_t>(p.Index);
        if (p.Index < 0 || i >= n) {
            continue;
        }
        // The default unit comes from the run's own pollutant of the same name, since the source's
        // indices need not match the run's.
        const Pollutant *own = s.PollutantList.find(p.Name);
        const std::string run = source.outputUnits != nullptr && i < source.outputUnits->size()
                                    ? (*source.outputUnits)[i]
                                    : std::string();
        out[i] = shownUnit(run, own != nullptr ? textAt(s.DefOutputUnits, own->Index) : std::string(),
                           (*source.outputUnitFactor)[i]);
    }
    return out;
}

std::vector<ResultsColumn> allResultsColumns(const State &s) {
    // Columns come in a fixed order: hourly average, maximum, percentiles and data capture;
    // running 8-hour maximum, percentiles and data capture; daily maximum, percentiles and data
    // capture. Hidden columns are listed too, with their flag set.
    std::vector<ResultsColumn> out;
    auto family = [&](StatFamily f, const std::string &heading, int count, int mode,
                      const std::vector<std::string> &nthNames, const std::vector<std::string> &percNames,
                      const std::vector<int> &nth, const std::vector<std::string> &percWords,
                      const char *nthSuffix, const std::vector<bool> &hidden) {
        // Percentile columns are numbered k = 1..count. In mode 0 the word is the nth value plus
        // the suffix, so nth 19 in the hourly family gives "19thHighest". In any other mode it is
        // the percentile's own word, and the name comes from the matching name table.
        for (int k = 1; k <= count; ++k) {
            const std::string word =
                mode == 0 ? std::to_string(optionAt(nth, k, 0)) + nthSuffix : textAt(percWords, k);
            out.push_back(column(f, StatKind::Percentile, k, heading,
                                 textAt(mode == 0 ? nthNames : percNames, k), word, flagAt(hidden, k)));
        }
    };
    out.push_back(column(StatFamily::Hourly, StatKind::Average, 0, s.LimValHeadHourly, s.LimValColAvHourly,
                         "Av", s.HideColAvHourly));
    out.push_back(column(StatFamily::Hourly, StatKind::Maximum, 0, s.LimValHeadHourly, s.LimValColMaxHourly,
                         "MaxHourly", s.HideColMaxHourly));
    family(StatFamily::Hourly, s.LimValHeadHourly, s.NumPercHourly, s.PercMode, s.LimValColNthHourly,
           s.LimValColPercHourly, s.PercNthHourly, s.PercNamesHourly, "thHighest", s.HideColPercHourly);
    out.push_back(column(StatFamily::Hourly, StatKind::DataCapture, 0, s.LimValHeadHourly,
                         s.LimValColDCHourly, "nHours", s.HideColDCHourly));
    out.push_back(column(StatFamily::Run8, StatKind::Maximum, 0, s.LimValHeadRun8, s.LimValColMaxRun8,
                         "MaxRun8", s.HideColMaxRun8));
    family(StatFamily::Run8, s.LimValHeadRun8, s.NumPercRun8, s.Run8PercMode, s.LimValColNthRun8,
           s.LimValColPercRun8, s.PercNthRun8, s.PercNamesRun8, "thHighestRun8", s.HideColPercRun8);
    out.push_back(column(StatFamily::Run8, StatKind::DataCapture, 0, s.LimValHeadRun8, s.LimValColDCRun8,
                         "nDays", s.HideColDCRun8));
    out.push_back(column(StatFamily::Daily, StatKind::Maximum, 0, s.LimValHeadDaily, s.LimValColMaxDaily,
                         "MaxDaily", s.HideColMaxDaily));
    family(StatFamily::Daily, s.LimValHeadDaily, s.NumPercDaily, s.DailyPercMode, s.LimValColNthDaily,
           s.LimValColPercDaily, s.PercNthDaily, s.PercNamesDaily, "thHighestDaily", s.HideColPercDaily);
    out.push_back(column(StatFamily::Daily, StatKind::DataCapture, 0, s.LimValHeadDaily, s.LimValColDCDaily,
                         "nDaysD", s.HideColDCDaily));
    return out;
}

std::vector<std::string> resultsPageNames(const State &s) {
    return resultsPageNames(s.NumReceptors, s.RecHeight);
}

std::vector<std::string> resultsPageNames(int numReceptors, double recHeight_m) {
    // Page 0 holds the maximum over all receptors, then there is one page per receptor, numbered
    // from 1. Every receptor is named with the same height, written with up to 15 significant
    // digits.
    std::vector<std::string> names{"Max; All Receptors"};
    for (int r = 1; r <= numReceptors; ++r) {
        names.push_back("Receptor " + std::to_string(r) + "; z = " + plainNumberText(recHeight_m, 15) + " m");
    }
    return names;
}

const std::vector<std::string> &unitTexts() {
    // The display texts, in the same order as the unit codes, so code position u picks text u.
    static const std::vector<std::string> texts = {"ng/m³", "µg/m³", "mg/m³", "ppt", "ppb", "ppm"};
    return texts;
}

std::string unitText(const std::string &unitCode) {
    // Codes match without regard to letter case, so "MicroG" gives " (µg/m³)". An unlisted code is
    // shown bracketed as it stands, and an empty code gives no text at all.
    static const char *const codes[] = {"nanog", "microg", "milig", "ppt", "ppb", "ppm"};
    for (std::size_t u = 0; u < std::size(codes); ++u) {
        if (iequals(unitCode, codes[u])) {
            return " (" + unitTexts()[u] + ")";
        }
    }
    return unitCode.empty() ? std::string() : " (" + unitCode + ")";
}

std::vector<std::pair<std::string, std::string>> hiddenColumnNames(const State &s) {
    // Pairs of heading and name, in column order, for every column whose hidden flag is set.
    std::vector<std::pair<std::string, std::string>> out;
    for (const ResultsColumn &c : allResultsColumns(s)) {
        if (c.hidden) {
            out.emplace_back(c.heading, c.name);
        }
    }
    return out;
}

ResultsPage buildResultsPage(const State &s, const StatSource &source, int page, PageUse use) {
    const std::vector<ResultsColumn> columns = allResultsColumns(s);
    const std::vector<ShownUnit> units = shownUnits(s, source);
    // The factors run parallel to units, indexed by the source's pollutant index, because
    // valueText passes them on to the statistics.
    std::vector<float> factors;
    for (const ShownUnit &u : units) {
        factors.push_back(u.factor);
    }
    std::vector<Component> components;
    // Components are numbered from 1, like the limit-value tables.
    for (int i = 1; i <= s.LimValPollutantCount; ++i) {
        components.push_back(componentOf(s, source, units, i));
    }

    std::vector<const ResultsColumn *> present;
    for (const ResultsColumn &c : columns) {
        // With ShowOnlyIfLV, a column stays only if some shown component has a positive limit in
        // it. Hidden columns are dropped from screen pages but kept when the page is for a file.
        bool shown =
            !s.ShowOnlyIfLV || std::any_of(components.begin(), components.end(), [&](const Component &comp) {
                return comp.shown && hasPositiveLimit(s, c, comp.i);
            });
        if (shown && (!c.hidden || use == PageUse::File)) {
            present.push_back(&c);
        }
    }

    ResultsPage t;
    // One label column plus one column for each present statistic.
    const std::size_t width = present.size() + 1;
    t.columnWidthsTwips.assign(width, kValueColumnTwips);
    t.columnWidthsTwips[0] = kFirstColumnTwips;

    ResultsRow headings{RowKind::Headings, kDefaultRowTwips, {}};
    ResultsRow names{RowKind::ColumnNames, kColumnNamesRowTwips, {}};
    // The heading row's first cell names the page, e.g. "Page 0".
    headings.cells.push_back(
        labelCell(kPageTitle + std::string(" ") + std::to_string(page), CellShade::White));
    names.cells.push_back(labelCell(kComponentTitle, CellShade::Shaded));
    headings.cells.reserve(width);
    names.cells.reserve(width);
    for (const ResultsColumn *c : present) {
        ResultsCell heading = labelCell(c->heading, CellShade::Shaded);
        heading.align = CellAlign::CentreTop;
        headings.cells.push_back(heading);
        ResultsCell name = labelCell(c->name, CellShade::Shaded, true);
        name.align = CellAlign::Centre;
        name.italic = c->isDataCapture();
        names.cells.push_back(name);
    }
    t.rows.push_back(std::move(headings));
    t.rows.push_back(std::move(names));
    // Neighbouring columns of one family share a heading text, so the heading row merges them into
    // one spanning cell. The names row stays cell by cell.
    t.mergeEqualNeighbours(0);

    // ShowLimitValMode 2 adds limit rows to every page, 1 adds them only to page 0, and any other
    // value adds none.
    const bool limitRows = s.ShowLimitValMode == 2 || (s.ShowLimitValMode == 1 && page == 0);
    for (const Component &comp : components) {
        // Hidden components are skipped, as are those without limit rows when only limit-value
        // columns are wanted.
        if (!comp.shown || (limitRowCount(s, comp.i) < 1 && s.ShowOnlyIfLV)) {
            continue;
        }
        ResultsRow heading{
            RowKind::Component, kComponentRowTwips, {labelCell(comp.label, CellShade::Shaded, true)}};
        heading.cells.reserve(width);
        for (const ResultsColumn *c : present) {
            heading.cells.push_back(valueCell(*c));
        }
        // The label cell of an unknown pollutant carries the note too, so the page lists it even
        // where no value cell was filled.
        if (!comp.known) {
            heading.cells[0].note =
                comp.pollutant + " of the limit values is not in the pollutant list: it has no results.";
        }
        t.rows.push_back(std::move(heading));

        struct Series {
            RowKind kind;
            const char *title;
            const char *suffix;
            int wanted; // 2 measured, 1 modelled, 0 background
        };
        // Series rows come as measured, modelled, then background, each only when the component's
        // sources call for it. The suffix ends the statistic key.
        for (const Series &series : {Series{RowKind::Measured, kMeasuredTitle, "obs", 2},
                                     Series{RowKind::Modelled, kModelledTitle, "mod", 1},
                                     Series{RowKind::Background, kBackgroundTitle, "b", 0}}) {
            if (!comp.anySource(series.wanted)) {
                continue;
            }
            ResultsRow row{series.kind, kDefaultRowTwips, {labelCell(series.title, CellShade::White)}};
            row.cells.reserve(width);
            for (const ResultsColumn *c : present) {
                ResultsCell cell = valueCell(*c);
                // comp.shown always holds here. Without ShowOnlyIfLV every column gets a value;
                // with it, only columns where this component has a positive limit, and the other
                // cells stay empty.
                if ((comp.shown && !s.ShowOnlyIfLV) || hasPositiveLimit(s, *c, comp.i)) {
                    // File pages pass no number format.
                    cell.text = valueText(source, factors, *c, comp, series.suffix, page,
                                          use == PageUse::File ? std::string() : s.NumberFormat, &cell.note);
                }
                row.cells.push_back(std::move(cell));
            }
            t.rows.push_back(std::move(row));
        }

        if (!limitRows) {
            continue;
        }
        // One row for each limit row j from 1. Its title comes from LimValTitles[i][j] and is
        // empty when either table is too short.
        for (int j = 1; j <= limitRowCount(s, comp.i); ++j) {
            const std::size_t i = static_cast<std::size_t>(comp.i);
            const std::string title =
                i < s.LimValTitles.size() ? textAt(s.LimValTitles[i], j) : std::string();
            ResultsRow row{RowKind::Limit, kDefaultRowTwips, {labelCell(title, CellShade::Shaded)}};
            row.cells.reserve(width);
            for (const ResultsColumn *c : present) {
                ResultsCell cell = valueCell(*c);
                cell.shade = CellShade::Shaded;
                cell.bold = true;
                // A limit that is not positive leaves the cell empty. Data-capture limits keep
                // their value, while others are converted to the unit shown: 40 with a limit
                // factor of 0.5 reads 20.
                const float limit = limitOf(s, *c, comp.i, j);
                if (limit > 0.0f) {
                    // Seven significant digits: 10 mg/m³ reads 10000 µg/m³, not 9999.999.
                    cell.text = plainNumberText(c->isDataCapture() ? limit : limit * comp.limitFactor, 7);
                }
                row.cells.push_back(std::move(cell));
            }
            t.rows.push_back(std::move(row));
        }
    }
    // Runs last, once every row holds its notes.
    t.collectNotes();
    return t;
}

void resetPercentileHideFlags(State &s) {
    // Each flag table gets count + 1 entries, so percentile numbers 1..count index it directly,
    // and a negative count gives a single entry. Every percentile column becomes visible.
    s.HideColPercHourly.assign(static_cast<std::size_t>(std::max(s.NumPercHourly, 0)) + 1, false);
    s.HideColPercRun8.assign(static_cast<std::size_t>(std::max(s.NumPercRun8, 0)) + 1, false);
    s.HideColPercDaily.assign(static_cast<std::size_t>(std::max(s.NumPercDaily, 0)) + 1, false);
}

} // namespace vesk::results
