/*
 * Keeps the results of a run over many streets in a temporary file and reads them back, always
 * through one descriptor. start writes the head: title, pollutants with their factors and units,
 * statistic keys, view lines and summary columns. Each add appends one street line, remembering
 * its byte offset and summary values, and finish writes the closing "End" line, after which add
 * refuses. streetStatistics rereads one street's line by its offset, and saveAs copies the whole
 * file to a chosen path and drops the temporary name. Summary columns built from the limit values
 * give each street's count of exceedances and the key lines of the street list.
 */
#include "run/results/StreetResults.h"

#include "calc/Format.h"
#include "core/Calendar.h"
#include "core/KeptSizes.h"
#include "core/Numbers.h"
#include "core/StagedFile.h"
#include "core/TextIO.h"
#include "run/State.h"
#include "run/results/ResultsKeyInfo.h"
#include "run/results/ResultsTable.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace vesk::results {

namespace {

// std::to_chars writes the shortest form that reads back to the same double, independent of the
// locale.
void appendNumber(std::string &out, double v) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, r.ptr);
}

using msr::appendFloat;
using msr::appendQuoted;
using msr::fieldsOf;

// The line that starts at offset in the file fd (without its line end);
// false when it cannot be read or there is none.
bool lineAt(int fd, std::uint64_t offset, std::string &line) {
    // Reads 4 KiB pieces with pread from the given offset, so the descriptor's file position is
    // never moved, and stops at the first line feed. Reaching the end of the file returns true
    // only if some text came before it. An interrupted read is retried, and a trailing carriage
    // return is dropped, so CRLF lines come back bare.
    line.clear();
    char piece[4096];
    for (auto at = static_cast<off_t>(offset);;) {
        const ssize_t n = ::pread(fd, piece, sizeof piece, at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return !line.empty();
        }
        const char *end = std::find(piece, piece + n, '\n');
        line.append(static_cast<const char *>(piece), end);
        if (end != piece + n) {
            break;
        }
        at += n;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

std::string familyTail(StatFamily family) {
    // The caption ending that names the family; hourly columns get none.
    switch (family) {
    case StatFamily::Hourly:
        return "";
    case StatFamily::Run8:
        return " (8 h)";
    case StatFamily::Daily:
        return " (daily)";
    }
    return "";
}

} // namespace

std::vector<SummaryColumn> summaryColumns(const State &s) {
    // One summary column for each pair of a shown, known limit-value pollutant and a results
    // column with at least one positive limit, in pollutant-then-column order. Units and limits
    // are in the default output unit here, and StreetResultsStore::columnsOf converts them
    // afterwards.
    std::vector<SummaryColumn> out;
    const std::vector<ResultsColumn> columns = allResultsColumns(s);
    for (int i = 1; i <= s.LimValPollutantCount; ++i) {
        const std::string pollutant = s.LimValPollutants[static_cast<std::size_t>(i)];
        const Pollutant *p = s.PollutantList.find(pollutant);
        const auto index = static_cast<std::size_t>(p != nullptr ? p->Index : 0);
        // Pollutants missing from the run's list are skipped. A ShowPol table too short for the
        // index leaves the pollutant shown.
        if (p == nullptr || (index < s.ShowPol.size() && !s.ShowPol[index])) {
            continue;
        }
        const std::string unit =
            index < s.DefOutputUnits.size() ? unitText(s.DefOutputUnits[index]) : std::string();
        for (const ResultsColumn &c : columns) {
            // The lowest and the highest of the statistic's positive limit values.
            float lowest = -99.0f, highest = -99.0f;
            // Both start at -99, and the first positive limit sets lowest, so limits 50 and 35
            // give lowest 35 and highest 50.
            const auto pi = static_cast<std::size_t>(i);
            const int rows = pi < s.LimValRowCount.size() ? s.LimValRowCount[pi] : 0;
            for (int j = 1; j <= rows; ++j) {
                const float l = limitValue(s, c, i, j);
                if (l > 0.0f) {
                    lowest = lowest <= 0.0f ? l : std::min(lowest, l);
                    highest = std::max(highest, l);
                }
            }
            // A column with no positive limit for this pollutant gets no summary column.
            if (lowest <= 0.0f) {
                continue;
            }
            SummaryColumn sc;
            // Data capture is a least share, which a street breaks by falling below it. Its limit
            // is therefore the highest value, and the lowest is kept as formerLimit: data-capture
            // limits 75 and 90 give limit 90 and formerLimit 75. For concentrations the limit is
            // the lowest value.
            sc.leastShare = c.isDataCapture();
            sc.formerLimit = sc.leastShare ? lowest : -99.0f;
            // The key points at the modelled series, e.g. "MaxHourlyNO2_mod". Data-capture columns
            // look up their own word in place of the pollutant.
            sc.key = c.word + pollutant + "_mod";
            sc.comp = c.isDataCapture() ? c.word : pollutant;
            sc.caption = pollutant + " " + c.name + familyTail(c.family);
            // " (µg/m³)" without the brackets.
            sc.unit = c.isDataCapture() ? "%" : unit.size() > 3 ? unit.substr(2, unit.size() - 3) : unit;
            sc.limit = sc.leastShare ? highest : lowest;
            out.push_back(std::move(sc));
        }
    }
    return out;
}

bool breaksLimit(const SummaryColumn &column, float value) {
    // Negative values, -99 and NaN never break a limit, and a value equal to the limit is no
    // breach either way.
    if (!(value >= 0.0f)) {
        return false;
    }
    return column.leastShare ? value < column.limit : value > column.limit;
}

int exceedances(const StreetEntry &street, const std::vector<SummaryColumn> &columns) {
    // -1 marks a street that was not calculated, or a run with no columns to count against, as
    // distinct from 0 exceedances.
    if (!street.active || columns.empty()) {
        return -1;
    }
    int n = 0;
    // Counts only as far as both the columns and the street's summary reach.
    for (std::size_t k = 0; k < columns.size() && k < street.summary.size(); ++k) {
        n += breaksLimit(columns[k], street.summary[k]) ? 1 : 0;
    }
    return n;
}

std::vector<std::string> streetListKeyInfo(const StreetResultsStore &store) {
    // First and last calculation dates are compared as text across all streets, and empty ones are
    // ignored.
    int active = 0, exceeding = 0;
    std::string first, last;
    for (const StreetEntry &e : store.streets()) {
        active += e.active ? 1 : 0;
        exceeding += exceedances(e, store.columns()) > 0 ? 1 : 0;
        if (!e.firstCalcDate.empty() && (first.empty() || e.firstCalcDate < first)) {
            first = e.firstCalcDate;
        }
        if (!e.lastCalcDate.empty() && e.lastCalcDate > last) {
            last = e.lastCalcDate;
        }
    }
    auto date = [](const std::string &text) {
        // Dates that parse are written out in long form; others are shown as stored.
        DateTimeParts parts;
        return parseDateTimeText(text, &parts) ? Format(parts, "dd. mmmm yyyy hh:mm") : text;
    };
    // Streets that end before the last hour (stopped while others had run to the end).
    int shorter = 0;
    // Only streets whose last date lies before the overall last date count here. Their earliest
    // and latest ends decide whether the note names one time or a range.
    std::string earliestEnd, latestEnd;
    for (const StreetEntry &e : store.streets()) {
        if (!e.lastCalcDate.empty() && e.lastCalcDate < last) {
            ++shorter;
            earliestEnd = earliestEnd.empty() || e.lastCalcDate < earliestEnd ? e.lastCalcDate : earliestEnd;
            latestEnd = std::max(latestEnd, e.lastCalcDate);
        }
    }
    // With one street ending early the tail reads " (1 street ends earlier, at …)".
    std::string period = "Period Covered: " + date(first) + "  -  " + date(last);
    if (shorter > 0) {
        period += " (" + std::to_string(shorter) + (shorter == 1 ? " street ends" : " streets end") +
                  " earlier, " +
                  (earliestEnd == latestEnd ? "at " + date(earliestEnd)
                                            : "from " + date(earliestEnd) + " to " + date(latestEnd)) +
                  ")";
    }
    // Without a column there is nothing a street could exceed: the country's
    // limit values could not be read, or hold none of a pollutant shown.
    const std::string exceeded =
        !store.columns().empty()
            ? std::to_string(exceeding) + (exceeding == 1 ? " street exceeds" : " streets exceed") +
                  " a limit value"
        : store.view().limits.LimValPollutantCount > 0 ? "no limit values are known for the pollutants shown"
                                                       : "no limit values are known";
    // Four lines: project with calculation time, street counts with exceedances, scenario year,
    // and period.
    const std::size_t n = store.streets().size();
    return {"Project: " + store.title() + "    Calculated on: " + store.calcTime(),
            "Streets: " + std::to_string(n) + ", of which " + std::to_string(active) + " calculated; " +
                exceeded,
            "Emission Scenario Year: " + std::to_string(store.scenarioYear()), period};
}

KeyInfoFacts streetKeyInfoFacts(const StreetResultsStore &store, std::size_t i) {
    // at() throws std::out_of_range for an index past the streets.
    const StreetEntry &street = store.streets().at(i);
    KeyInfoFacts f;
    f.streetName = street.name;
    f.calcTime = store.calcTime();
    f.firstCalcDate = street.firstCalcDate;
    f.lastCalcDate = street.lastCalcDate;
    f.dailyTrafficCalc = street.dailyTraffic;
    f.trafficFileType = keyInfoTrafficFileType(street.trafficFileType);
    f.trafficFile = street.trafficFile;
    f.annualDiurnalTraffic = street.givenTraffic;
    f.scenarioYear = store.scenarioYear();
    f.citySizeKnown = store.view().citySizeKnown;
    f.citySize = store.view().citySize;
    f.citySizeName = store.view().citySizeName;
    return f;
}

std::uint64_t streetResultsHash(std::uint64_t hash, std::string_view bytes) {
    // A 64-bit FNV-1a step over each byte, continuing from hash, so hashing a file piece by piece
    // gives the same result as hashing it whole.
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

bool forEachSavedPiece(int fd, const std::function<bool(std::string_view)> &take) {
    // Reads from offset 0 in 64 KiB pieces through pread, without moving the descriptor's
    // position. Returns true at the end of the file and false on a read error or when take
    // declines a piece. Interrupted reads are retried.
    std::vector<char> piece(1 << 16);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, piece.data(), piece.size(), at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n == 0;
        }
        if (!take(std::string_view(piece.data(), static_cast<std::size_t>(n)))) {
            return false;
        }
        at += n;
    }
}

StreetResultsStore::~StreetResultsStore() {
    // The temporary name is removed while the descriptor is still open, since removeTemporary
    // compares the name against it; closing comes after.
    removeTemporary();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void StreetResultsStore::removeTemporary() {
    // Ends writing on every call, even when there is nothing to remove, so no add follows.
    m_writing = false;
    if (!m_temporary || m_path.empty() || m_fd < 0) {
        return;
    }
    // Only while the name still holds the run's file: whatever another
    // program has put under it stays.
    struct stat own {};
    // fstat describes the open file and lstat the name itself, without following a link. The name
    // is removed only when both give the same device and inode.
    struct stat named {};
    if (::fstat(m_fd, &own) == 0 && ::lstat(m_path.c_str(), &named) == 0 && own.st_dev == named.st_dev &&
        own.st_ino == named.st_ino) {
        ::unlink(m_path.c_str());
    }
}

bool StreetResultsStore::put(const std::string &bytes) {
    // write may take only part of the bytes, so the loop continues until all are written. It
    // retries interrupted calls and treats a zero-byte write as failure.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // m_written grows only once every byte has gone out. add takes it as the offset of the line it
    // is about to write.
    m_written += bytes.size();
    return true;
}

bool StreetResultsStore::fail(const std::string &why, std::string *error) const {
    // Sets the message only when the caller passed somewhere to put it, and always returns false,
    // so "return fail(...)" ends a method with failure.
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

namespace {

// Why a text cannot go into the file: longer than its reader takes back.
std::string tooLongToKeep(const std::string &what) {
    // kMaxFieldText is the bound every text field is checked against before it is written.
    return "The street results cannot be kept: " + what + " is longer than the " +
           std::to_string(kMaxFieldText) + " characters a saved list of streets keeps.";
}

} // namespace

bool StreetResultsStore::start(const State &s, std::string *error) {
    // The title is checked before any file is made, so a title that is too long leaves nothing
    // behind.
    if ((s.StoredStreetName.empty() ? s.StreetName : s.StoredStreetName).size() > kMaxFieldText) {
        return fail(tooLongToKeep("the project's title"), error);
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    // Without a usable temporary folder /tmp is used. mkostemp replaces the six X's with a unique
    // name.
    std::string pattern = (ec ? std::filesystem::path("/tmp") : folder) / "winvesk-streets-XXXXXX";
    // Made exclusively (never through a link), and written and read only
    // through this descriptor.
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail("The street results cannot be kept: no temporary file (" +
                        std::string(std::strerror(errno)) + ").",
                    error);
    }
    // From here the store owns the descriptor: the destructor closes it and removes the temporary
    // name.
    m_fd = fd;
    m_path = pattern;
    m_temporary = true;
    m_writing = true;
    m_written = 0;

    m_title = s.StoredStreetName.empty() ? s.StreetName : s.StoredStreetName;
    m_scenarioYear = s.ScenarioYear;
    // The statistic keys are fixed now, in list order. Each street line carries two values per key
    // in this order.
    m_keys.clear();
    for (std::size_t i = 0; i < s.StatVarList.size(); ++i) {
        m_keys.push_back(s.StatVarList.keyAt(i));
    }
    // Pollutants, factors and units are copied, so the summary columns and file head are built
    // from the store's copies.
    m_pollutants = s.PollutantList;
    m_factors = s.OutputUnitFactor;
    m_units = s.CalcOutputUnits;
    // Units are padded or cut to the factor table's length, so both are indexed by the same
    // pollutant index.
    m_units.resize(m_factors.size());
    m_view = runView(s, m_pollutants);
    // setColumns reads the copies just made and m_keys, so it must come after them.
    setColumns(s);

    std::string head;
    // The head lines in order: title line, project title with scenario year, pollutant records,
    // statistic keys, view and column lines, and the "Streets" marker before the street lines,
    // each ended by kCrLf.
    appendQuoted(head, kStreetResultsTitle);
    head += std::string(",3") + kCrLf;
    appendQuoted(head, m_title);
    head += "," + std::to_string(m_scenarioYear) + kCrLf;
    // After the count each pollutant gives three fields: name, factor (1 when its index is outside
    // the table) and unit.
    head += "\"Pollutants\"," + std::to_string(m_pollutants.size());
    for (const Pollutant &p : m_pollutants) {
        head += ',';
        appendQuoted(head, p.Name);
        head += ',';
        const auto index = static_cast<std::size_t>(p.Index);
        appendFloat(head, index < m_factors.size() ? m_factors[index] : 1.0f);
        head += ',';
        appendQuoted(head, index < m_units.size() ? m_units[index] : std::string());
    }
    head += kCrLf;
    head += "\"Statistics\"," + std::to_string(m_keys.size());
    for (const std::string &k : m_keys) {
        head += ',';
        appendQuoted(head, k);
    }
    head += kCrLf + viewLines(m_view, m_pollutants) + columnsLine() + "\"Streets\"" + kCrLf;
    return put(head) ? true
                     : fail("The street results cannot be kept: " + m_path + " cannot be written.", error);
}

StreetRecord StreetResultsStore::record(StreetEntry street, const KeyedList<StatVar> &stats) const {
    // Two values per key, side 1 at 2k and side 2 at 2k+1, each -99 when the statistic is missing
    // or has fewer receptors.
    StreetRecord r{std::move(street), std::vector<float>(m_keys.size() * 2, -99.0f)};
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        if (const StatVar *v = stats.find(m_keys[k])) {
            for (int side = 1; side <= 2 && side <= v->receptorCount(); ++side) {
                r.values[2 * k + static_cast<std::size_t>(side - 1)] = v->Value(side);
            }
        }
    }
    return r;
}

bool StreetResultsStore::add(StreetRecord street, std::string *error) {
    // After a failed add, or once writing has ended, every further add returns false without
    // touching error.
    if (m_failed || !m_writing) {
        return false;
    }
    StreetEntry &e = street.entry;
    // A name or traffic file that is too long marks the store failed, so finish fails as well.
    for (const auto &[text, what] : {std::pair{&e.name, "name"}, std::pair{&e.trafficFile, "traffic file"}}) {
        if (text->size() > kMaxFieldText) {
            m_failed = true;
            return fail(tooLongToKeep(std::string("the ") + what + " of street #" + std::to_string(e.number)),
                        error);
        }
    }
    // The line's first byte, where streetStatistics later reads from.
    e.offset = m_written;
    // The member buffer is cleared and refilled for each street.
    std::string &line = m_line;
    line.clear();
    line += std::to_string(e.number) + ',';
    appendQuoted(line, e.name);
    // Flags are written as #TRUE# and #FALSE#.
    line += e.active ? ",#TRUE#," : ",#FALSE#,";
    appendNumber(line, e.x);
    line += ',';
    appendNumber(line, e.y);
    line += ',';
    appendNumber(line, e.recHeight);
    line += ',';
    appendNumber(line, e.givenTraffic);
    line += ',' + std::to_string(e.dailyTraffic) + ',' + std::to_string(e.trafficFileType) + ',';
    appendQuoted(line, e.trafficFile);
    line += ',';
    appendQuoted(line, e.firstCalcDate);
    line += ',';
    appendQuoted(line, e.lastCalcDate);
    // The period's hours and days come next, then the record's values in key order, so a line has
    // m_streetFields + 2 × key count fields.
    line += ',' + std::to_string(e.period.hours) + ',' + std::to_string(e.period.days);
    for (float x : street.values) {
        line += ',';
        appendFloat(line, x);
    }
    line += kCrLf;
    // A failed write marks the store failed, and the street is not listed.
    if (!put(line)) {
        m_failed = true;
        return fail("The street results cannot be kept: " + m_path + " cannot be written.", error);
    }
    // The summary is worked out from the same values that were written to the line.
    summarise(e, street.values);
    m_streets.push_back(std::move(e));
    return true;
}

void StreetResultsStore::summarise(StreetEntry &street, const std::vector<float> &values) const {
    // Every column starts at -99, and a street that was not calculated keeps that throughout.
    street.summary.assign(m_columns.size(), -99.0f);
    // A street not calculated has no value to show, nor to set against a
    // limit: its counts of 0 hours are no data capture of 0 %.
    for (std::size_t c = 0; street.active && c < m_columns.size(); ++c) {
        // k is the key position that findColumnKeys found, -1 when the run made no such statistic.
        // Its two values sit at 2k and 2k+1.
        const int k = m_columnKeys[c];
        if (k < 0 || static_cast<std::size_t>(2 * k + 1) >= values.size()) {
            continue;
        }
        // A two-receptor StatVar is rebuilt from the line's values, so Value can be asked for page
        // 0, the maximum over receptors on the results page.
        StatVar v(2);
        v.setValue(1, values[2 * static_cast<std::size_t>(k)]);
        v.setValue(2, values[2 * static_cast<std::size_t>(k) + 1]);
        const SummaryColumn &column = m_columns[c];
        // A column whose comp is a pollutant takes the page-0 value scaled by the column factor.
        // Values that are not positive, such as -99, pass unscaled and stay markers.
        if (m_pollutants.find(column.comp) != nullptr) {
            const float larger = v.Value(0);
            street.summary[c] = larger > 0.0f ? larger * column.factor : larger;
            continue;
        }
        try {
            // Data capture: a share of the street's period.
            static const KeyedList<Pollutant> none;
            // Otherwise comp is a data-capture word, and the share is taken against the street's
            // own period. An out_of_range leaves -99.
            street.summary[c] = v.Value(0, column.comp, none, {}, street.period);
        } catch (const std::out_of_range &) {
            street.summary[c] = -99.0f;
        }
    }
}

// Columns first, then their key positions, which depend on them.
void StreetResultsStore::setColumns(const State &s) {
    m_columns = columnsOf(s);
    findColumnKeys();
}

std::vector<SummaryColumn> StreetResultsStore::columnsOf(const State &s) const {
    // Units are worked out from the store's own pollutants, factors and units, with no statistics
    // and an empty period.
    const std::vector<ShownUnit> shown =
        shownUnits(s, StatSource{nullptr, &m_pollutants, &m_factors, &m_units, {}});
    std::vector<SummaryColumn> columns = summaryColumns(s);
    for (SummaryColumn &c : columns) {
        // Converts each column from the default unit to the unit shown for the stored pollutant:
        // limit 40 with limit factor 0.5 becomes 20, and factor later scales the street values in
        // summarise. Columns whose comp is not a stored pollutant, such as data capture, stay as
        // summaryColumns made them.
        const Pollutant *p = m_pollutants.find(c.comp);
        const auto i = static_cast<std::size_t>(p != nullptr ? p->Index : -1);
        if (p != nullptr && i < shown.size()) {
            const std::string unit = unitText(shown[i].code);
            c.unit = unit.size() > 3 ? unit.substr(2, unit.size() - 3) : unit;
            c.limit = static_cast<float>(c.limit * shown[i].limitFactor);
            c.factor = shown[i].factor;
        }
    }
    return columns;
}

void StreetResultsStore::findColumnKeys() {
    // The first position of each key, letter case ignored: a run of many
    // statistics and columns finds them all in time proportional to both.
    std::unordered_map<std::string, int> positions;
    // emplace keeps the first position when two keys fold alike.
    positions.reserve(m_keys.size());
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        positions.emplace(foldKey(m_keys[k]), static_cast<int>(k));
    }
    m_columnKeys.clear();
    for (const SummaryColumn &c : m_columns) {
        const auto at = positions.find(foldKey(c.key));
        // -1 for a column whose key the run never made; summarise skips it.
        m_columnKeys.push_back(at == positions.end() ? -1 : at->second);
    }
}

std::string StreetResultsStore::columnsLine() const {
    // The count, then six fields per column: key, comp, caption and unit quoted, then limit and
    // factor.
    std::string line = "\"Columns\"," + std::to_string(m_columns.size());
    for (const SummaryColumn &c : m_columns) {
        for (const std::string *text : {&c.key, &c.comp, &c.caption, &c.unit}) {
            line += ',';
            appendQuoted(line, *text);
        }
        line += ',';
        appendFloat(line, c.limit);
        line += ',';
        appendFloat(line, c.factor);
    }
    return line + kCrLf;
}

bool StreetResultsStore::finish(const std::string &calcTime, std::string *error) {
    // Any failed add makes finish report failure without writing the end line.
    if (m_failed) {
        return fail("The street results could not be kept.", error);
    }
    m_calcTime = calcTime;
    std::string tail = "\"End\",";
    appendQuoted(tail, calcTime);
    // The End line carries the calculation time and the number of streets listed.
    tail += "," + std::to_string(m_streets.size()) + kCrLf;
    // Writing ends before the tail goes out, so no add can follow even if this write fails.
    m_writing = false;
    if (m_fd < 0 || !put(tail)) {
        return fail("The street results cannot be kept: " + m_path + " cannot be written.", error);
    }
    return true;
}

bool StreetResultsStore::streetStatistics(std::size_t i, KeyedList<StatVar> *stats,
                                          std::string *error) const {
    // Street numbers in messages count from 1.
    if (i >= m_streets.size()) {
        return fail("There is no street " + std::to_string(i + 1) + " in these results.", error);
    }
    // Nothing is read unless unchanged() holds.
    if (!unchanged(error)) {
        return false;
    }
    const StreetEntry &street = m_streets[i];
    // Messages name the path the file was opened from, or else the store's own path.
    const std::string &file = m_opened ? m_openedPath : m_path;
    std::string line;
    if (m_fd < 0 || !lineAt(m_fd, street.offset, line)) {
        return fail("The results of " + visibleText(street.name) + " cannot be read from " + file + ".",
                    error);
    }
    // The fixed street fields plus two values per key.
    const std::size_t fields = m_streetFields + 2 * m_keys.size();
    // Every line of a saved file was found sound as it was opened: what is
    // not the street's line now (a change that kept the file's size and time
    // of change) is a file changed since.
    const std::string damaged =
        m_opened ? changedText()
                 : "The results of " + visibleText(street.name) + " in " + file + " are damaged.";
    KeyedList<StatVar> out;
    try {
        // The field count is checked before parsing. For a file that was opened, the line's hash
        // must also equal the one taken for it at opening, and its number and name must match the
        // entry.
        if (msr::fieldCount(line) != fields) {
            return fail(damaged, error);
        }
        if (m_opened && (i >= m_lineHashes.size() ||
                         streetResultsHash(kStreetResultsHashStart, line) != m_lineHashes[i])) {
            return fail(damaged, error);
        }
        const std::vector<std::string> f = fieldsOf(line);
        if (m_opened && (msr::intOf(f[0], "") != street.number || toUtf8(f[1]) != street.name)) {
            return fail(damaged, error);
        }
        for (std::size_t k = 0; k < m_keys.size(); ++k) {
            StatVar v(2);
            v.Name = m_keys[k];
            for (int r = 0; r < 2; ++r) {
                // Side r+1 takes field m_streetFields + 2k + r, the layout that record and add
                // wrote.
                v.setValue(r + 1, msr::floatOf(f[m_streetFields + 2 * k + static_cast<std::size_t>(r)], ""));
            }
            out.add(m_keys[k], std::move(v));
        }
    } catch (const std::exception &) {
        // Any exception while parsing counts as damage too.
        return fail(damaged, error);
    }
    *stats = std::move(out);
    // stats is replaced only on success; on failure it keeps what it held.
    return true;
}

namespace {

// The bytes of the file fd, appended to out (*hash: their streetResultsHash);
// false when they could not all be read or written.
bool copyInto(int fd, StagedFile &out, std::uint64_t *hash) {
    *hash = kStreetResultsHashStart;
    // The hash starts afresh and covers every byte copied, in the order read.
    return forEachSavedPiece(fd, [&](std::string_view bytes) {
        *hash = streetResultsHash(*hash, bytes);
        return out.write(bytes);
    });
}

} // namespace

bool StreetResultsStore::saveAs(const std::string &path, std::string *error) {
    // Read through the descriptor: a run's file whatever its temporary name
    // holds by now, a saved file that was opened as it was read (its bytes
    // the same as then).
    if (m_fd < 0) {
        return fail("The street results cannot be read from " + m_path + ".", error);
    }
    StagedFile out;
    if (!out.open(path, error)) {
        return false;
    }
    std::uint64_t hash = 0;
    const bool copied = copyInto(m_fd, out, &hash);
    // A file that was opened must copy to exactly the bytes hashed when it was opened; otherwise
    // the staged copy is discarded.
    if (copied && m_opened && hash != m_openedHash) {
        out.discard();
        return fail(changedText(), error);
    }
    // error is cleared first, so an empty message after a failure means none was given and the
    // general message below applies.
    if (error != nullptr) {
        error->clear();
    }
    if (!copied || !out.commit(error)) {
        if (error != nullptr && error->empty()) {
            *error = "The street results could not be copied to " + path + ".";
        }
        return false;
    }
    // Runs only after a successful commit. The temporary name goes, if there is one, and later
    // saves and messages use the new path, while reading continues through the same descriptor.
    removeTemporary();
    m_path = path;
    m_temporary = false;
    return true;
}

} // namespace vesk::results
