// One row per hour in every hourly output file, and the rows of the
// statistics files at the end of a street.

#include "calc/Format.h"
#include "calc/PlainNumber.h"
#include "calc/StatCells.h"
#include "calc/StatFormat.h"
#include "calc/StatPublish.h"
#include "core/KeyedList.h"
#include "core/StatVarNames.h"
#include "core/TextIO.h"
#include "platform/tables/TableAddress.h"
#include "run/RunContext.h"
#include "run/StreetRun.h"

#include <algorithm>
#include <charconv>

namespace vesk::run {

namespace {

// Returns element p of v, or kMiss when p is negative or at or past the end, so a column whose
// pollutant or vehicle index is -1 or out of range shows the missing value instead of reading out
// of bounds.
float atPol(const std::vector<float> &v, int p) {
    return p >= 0 && static_cast<std::size_t>(p) < v.size() ? v[static_cast<std::size_t>(p)] : kMiss;
}

// Formats only year, month, day, hour and minute through isoDateTime, so any finer part of the
// time is not shown.
std::string dateTimeText(const DateTimeParts &t) {
    return isoDateTime(t.year, t.month, t.day, t.hour, t.minute);
}

// Removes each ".\" or "./" pair wherever it occurs, not only at the start, and searches again
// after every removal, so a pair formed by an erase is removed too: ".\./f" loses ".\" at 0 to
// give "./f", then "./" to give "f".
std::string removeDotPrefixes(std::string text) {
    for (;;) {
        std::size_t at = std::string::npos;
        for (const char *prefix : {".\\", "./"}) {
            // Starting from npos, the smaller position wins, so the earliest of the two prefixes
            // is erased first; npos remains only when neither occurs.
            at = std::min(at, text.find(prefix));
        }
        if (at == std::string::npos) {
            return text;
        }
        text.erase(at, 2);
    }
}

// The value of a cell of an hourly row, before its column's format: a
// Single, a whole number, a text, or the blank of a Blank column (written
// as it is).
struct CellValue {
    enum class Kind { Single, Whole, Text, Blank } kind = Kind::Blank;
    float single = 0;
    long whole = 0;
    std::string_view text;
    // madeText moves the string into `made` before pointing `text` at it; assigning in the other
    // order would leave `text` viewing a string that is then replaced.
    std::string made; // a text made for the cell, which `text` views
};

// Fills v from the column's keyword; each known keyword returns from inside the switch, so only
// Unknown reaches the error below. v is reused from cell to cell and only kind and the matching
// field are set, so the other fields keep earlier values and kind alone says which one is valid. A
// Text view points into State, the hour items or v.made, so the caller uses it before the next
// call.
void outputCell(RunContext &c, const OutputFile &file, const OutColumn &col, std::size_t j, CellValue &v) {
    State &s = c.s;
    const HourItems &h = c.items;
    const int p = col.pol;
    auto single = [&v](float x) {
        v.kind = CellValue::Kind::Single;
        v.single = x;
    };
    auto whole = [&v](long x) {
        v.kind = CellValue::Kind::Whole;
        v.whole = x;
    };
    auto text = [&v](std::string_view t) {
        v.kind = CellValue::Kind::Text;
        v.text = t;
    };
    auto madeText = [&v](std::string t) {
        v.made = std::move(t);
        v.kind = CellValue::Kind::Text;
        v.text = v.made;
    };
    const auto &stats = s.Statistics;
    switch (col.key) {
    case OutKey::Date:
        return text(h.date);
    case OutKey::DateTime:
        return text(h.DateTimeText);
    case OutKey::Day:
        return whole(h.day);
    case OutKey::Month:
        return whole(h.month);
    case OutKey::Year:
        return whole(h.year);
    case OutKey::Hour:
        // The hour is taken from State, while the other date parts come from the hour items.
        return whole(s.hour);
    case OutKey::Minute:
        return whole(h.minute);
    case OutKey::DayOfWeek:
        return whole(h.dayofweek);
    case OutKey::DayCase:
        return whole(h.daycase);
    case OutKey::UMast:
        return single(s.u_mast);
    case OutKey::URoof:
        return single(s.u_roof);
    case OutKey::WindDir:
        return single(s.wind_dir);
    case OutKey::GlobalRad:
        return single(s.globalrad);
    case OutKey::Temperature:
        return single(s.temperature);
    case OutKey::HMix:
        return single(s.h_mix);
    case OutKey::RHum:
        return single(h.r_hum);
    case OutKey::CloudCover:
        return whole(h.cloudcover);
    case OutKey::CB:
        return single(atPol(s.cPOL_b, p));
    case OutKey::CObs1:
        return single(atPol(s.cPOL_obs_1, p));
    case OutKey::CObs2:
        return single(atPol(s.cPOL_obs_2, p));
    case OutKey::CMod1:
        return single(atPol(s.cPOL_mod_1, p));
    case OutKey::CMod2:
        return single(atPol(s.cPOL_mod_2, p));
    case OutKey::CR:
        return single(atPol(s.cPOL_r, p));
    case OutKey::CStrObs1:
        return single(atPol(s.cPOL_str_obs_1, p));
    case OutKey::CStrObs2:
        return single(atPol(s.cPOL_str_obs_2, p));
    case OutKey::CStrMod1:
        return single(atPol(s.cPOL_str_mod_1, p));
    case OutKey::CStrMod2:
        return single(atPol(s.cPOL_str_mod_2, p));
    case OutKey::CCor1:
        return single(atPol(s.cPOL_cor_1, p));
    case OutKey::CCor2:
        return single(atPol(s.cPOL_cor_2, p));
    case OutKey::Flag1:
        return single(atPol(s.flagPOL_1, p));
    case OutKey::Flag2:
        return single(atPol(s.flagPOL_2, p));
    case OutKey::CSt1:
        return single(s.c_st1);
    case OutKey::CSt2:
        return single(s.c_st2);
    case OutKey::NLight:
        return single(s.nlight);
    case OutKey::NHeavy:
        return single(s.nheavy);
    case OutKey::NTotal:
        return single(h.ntotal);
    case OutKey::NVeh:
        // Indexed by the column's vehicle index, not its pollutant index.
        return single(atPol(h.nVEH, col.veh));
    case OutKey::SpeedLight:
        return single(s.speed_light);
    case OutKey::SpeedHeavy:
        return single(s.speed_heavy);
    case OutKey::Q:
        return single(atPol(s.qPOL, p));
    // Two levels: the pollutant row p of CategoryEmission, then the vehicle col.veh within it;
    // either index out of range gives kMiss.
    case OutKey::QVeh:
        return single(p >= 0 && static_cast<std::size_t>(p) < s.CategoryEmission.size()
                          ? atPol(s.CategoryEmission[static_cast<std::size_t>(p)], col.veh)
                          : kMiss);
    case OutKey::SWTpt:
        return single(s.s_w_tpt);
    case OutKey::SWRoof:
        return single(s.s_w_roof);
    case OutKey::DeltaFi:
        return single(s.delta_fi);
    // The stream number 1 or 2 and the series pick the running 8-hour average; setOutputDemand
    // asks the engine for exactly these, by the same keywords.
    case OutKey::Av8Mod1:
        return single(stats.run8Average(p, 1, Series::Modelled));
    case OutKey::Av8Obs1:
        return single(stats.run8Average(p, 1, Series::Measured));
    case OutKey::Av8B1:
        return single(stats.run8Average(p, 1, Series::Background));
    case OutKey::Av8Mod2:
        return single(stats.run8Average(p, 2, Series::Modelled));
    case OutKey::Av8Obs2:
        return single(stats.run8Average(p, 2, Series::Measured));
    case OutKey::Av8B2:
        return single(stats.run8Average(p, 2, Series::Background));
    case OutKey::SegmentId:
        return text(s.CurrentStreetName);
    case OutKey::PersonId:
        return text(s.PersonId);
    case OutKey::SegTimeIn:
        return madeText(dateTimeText(s.SegTimeIn));
    case OutKey::SegTimeOut:
        return madeText(dateTimeText(s.SegTimeOut));
    case OutKey::TimeInSeg:
        return single(c.TimeInSeg);
    case OutKey::TimeInSegInp:
        return single(static_cast<float>(s.TimeInSegInp));
    case OutKey::TurSegmentNo:
        return whole(s.TurSegmentNo);
    case OutKey::InpOut:
        return whole(s.InpOut);
    case OutKey::TranspStay:
        return whole(s.TranspStay);
    case OutKey::TranspMode:
        return whole(s.TranspMode);
    case OutKey::SpeedPerson:
        return single(static_cast<float>(s.SpeedPerson));
    case OutKey::SegmentLength:
        return single(static_cast<float>(s.SegmentLength));
    case OutKey::TrafficFile:
        return madeText(removeDotPrefixes(s.TrafficFile));
    case OutKey::DailyTraffic:
        return single(static_cast<float>(s.AnnualDiurnalTraffic));
    case OutKey::TravelSpeed:
        return single(static_cast<float>(s.AverageTrafficSpeed));
    case OutKey::StreetHeight:
        return single(static_cast<float>(s.StreetHeight));
    case OutKey::StreetWidth:
        return single(static_cast<float>(s.StreetWidth));
    case OutKey::StreetLength1:
        return single(static_cast<float>(s.StreetLength_1));
    case OutKey::StreetLength2:
        return single(static_cast<float>(s.StreetLength_2));
    case OutKey::StreetOrientation:
        return single(static_cast<float>(s.StreetOrientation));
    case OutKey::StreetSide:
        // Receptor1 equal to 1 gives side 1; any other value gives side 2.
        return whole(s.Receptor1 == 1 ? 1 : 2);
    case OutKey::RecHeight:
        return single(static_cast<float>(s.RecHeight));
    case OutKey::ExceptionNo:
        return whole(s.NumWindSectors);
    case OutKey::Blank:
        // A Blank cell is a single space that writeOutputRows copies without applying the column's
        // format.
        v.kind = CellValue::Kind::Blank;
        v.text = " ";
        return;
    case OutKey::Unknown:
        break;
    }
    // The error record names the file, its index, the 1-based column (j 0 is reported as 1) and
    // the keyword as written, before the exception leaves.
    c.err.FilePath = file.path;
    c.err.FileIndex = file.k;
    c.err.ColumnIndex = static_cast<int>(j + 1);
    c.err.OutColName = col.name;
    throw RunError(kErrOutputItem, "Unknown output keyword " + visibleText(col.name));
}

// Appends one row of cells to the table. On refusal the table's message is thrown as a RunRefusal,
// with the table's file name added on a new line only when the message does not already contain
// it: "value too long" for out.db becomes "value too long\r\nout.db".
void appendCells(RunContext &c, OutputTable &table, const std::string &path, const std::vector<Cell> &cells) {
    std::string error;
    if (!table.Recordset->append(cells, &error)) {
        // The table refuses the row (it is full, or a value does not fit
        // its column): its own message says why. Nothing of it is written.
        c.err.FilePath = path;
        const std::string file = parseTableAddress(path).file;
        throw RunRefusal{error.find(file) == std::string::npos ? error + "\r\n" + file : error};
    }
}

void writeText(RunContext &c, OutputTable &table, const std::string &path, std::string_view lines) {
    // A file that is not open fails the same way as a failed write.
    if (!table.TextFile.isOpen() || !table.TextFile.write(lines)) {
        c.err.FilePath = path;
        // With the system's reason (No space left on device, File too large).
        throw RunError(kErrPathFileAccess, writeFailureText(path, table.TextFile.writeError()));
    }
}

// A row of a file: written at once, or kept in the street's buffer of it.
// `line` is the row of a text file with its CR LF, written in one go.
void appendOrFail(RunContext &c, OutputTable &table, const std::string &path, std::string_view line,
                  std::vector<Cell> &cells, RowBuffer *buffer) {
    // With a street buffer the row is kept instead of written: table rows as a copy of the cells,
    // because the caller reuses its cell vector for the next row, and text rows appended to one
    // string. writeStreetRows writes the buffer later.
    if (buffer != nullptr) {
        if (table.IsTable) {
            buffer->cells.push_back(cells);
        } else {
            buffer->text += line;
        }
    } else if (table.IsTable) {
        appendCells(c, table, path, cells);
    } else {
        writeText(c, table, path, line);
    }
}

// The names of a statistics file that could not be resolved: one message
// per file naming each name once per run; the cells stay empty and the file
// is incomplete.
void reportUnknown(RunContext &c, StatFile &file, const std::vector<std::string> &unknown) {
    // The file is marked incomplete for any unknown name, even one already reported; the message
    // and c.outputIncomplete follow only when some name is new. Names are compared in lower case
    // across the whole run, so once "NOx_XYZ" has been reported, "nox_xyz" in another file marks
    // that file incomplete without a second message.
    if (!unknown.empty()) {
        file.incomplete = true;
    }
    std::string names;
    for (const std::string &name : unknown) {
        if (c.reportedNames.insert(toLower(name)).second) {
            names += (names.empty() ? "" : ", ") + visibleText(name);
        }
    }
    if (names.empty()) {
        return;
    }
    c.outputIncomplete = true;
    c.ui.message("Invalid variable name in the output list!\r\n" + names + "\r\n" + file.path,
                 Icon::Critical);
}

// The cells of a statistics file whose statistic is unknown, named as the
// user wrote them: a row none of whose statistics is known by its name
// ("row NOx_xyz"), then a column none of whose statistics is known in the
// other rows ("column Bogus_1"), then single cells ("Average_1 in row
// NOx_b"). Rows without a name of their own (streets, days) name columns.
class UnknownCells {
public:
    // Used in order: startRow for each row, cell for each cell whose statistic was looked up, and
    // names once all rows are done. Label and title cells are never recorded, so they count as
    // neither known nor unknown.
    explicit UnknownCells(std::size_t columns) : m_columns(columns) {}
    void startRow(std::string key) { m_rows.push_back({std::move(key), {}, {}}); }
    void cell(std::size_t column, bool known) {
        Row &row = m_rows.back();
        (known ? row.known : row.unknown).push_back(column);
    }
    // Three passes. Pass one names rows with a key, some unknown cells and no known ones. Pass two
    // counts cells per column over the other rows only, and names each column with unknown cells
    // but no known ones. Pass three names single unknown cells, but only in columns that have
    // known cells, so no cell is named twice. Example with columns A and B: row "NOx_xyz" with
    // both unknown gives "row NOx_xyz"; rows "NOx_b" (A known, B unknown) and "PM_b" (A known, B
    // unknown) give "column B".
    std::vector<std::string> names(const std::vector<OutColumn> &cols) const {
        std::vector<std::string> out;
        std::vector<bool> rowNamed(m_rows.size(), false);
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            const Row &row = m_rows[r];
            // An empty key (a street or day row) is never named on its own; its unknown cells
            // count toward their columns.
            if (!row.key.empty() && !row.unknown.empty() && row.known.empty()) {
                rowNamed[r] = true;
                out.push_back("row " + visibleText(row.key));
            }
        }
        std::vector<int> known(m_columns, 0), unknown(m_columns, 0);
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            if (!rowNamed[r]) {
                for (std::size_t j : m_rows[r].known) {
                    ++known[j];
                }
                for (std::size_t j : m_rows[r].unknown) {
                    ++unknown[j];
                }
            }
        }
        for (std::size_t j = 0; j < m_columns; ++j) {
            if (unknown[j] > 0 && known[j] == 0) {
                out.push_back("column " + cols[j].name);
            }
        }
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            if (!rowNamed[r]) {
                for (std::size_t j : m_rows[r].unknown) {
                    if (known[j] > 0) {
                        out.push_back(cols[j].name + " in row " + m_rows[r].key);
                    }
                }
            }
        }
        return out;
    }

private:
    struct Row {
        std::string key;
        std::vector<std::size_t> known, unknown;
    };
    std::size_t m_columns;
    std::vector<Row> m_rows;
};

// Converts the stored date's year, month and day to int for isoDate.
std::string dayText(const DailyAverage &day) {
    return isoDate(static_cast<int>(day.Dates.year()),
                   static_cast<int>(static_cast<unsigned>(day.Dates.month())),
                   static_cast<int>(static_cast<unsigned>(day.Dates.day())));
}

} // namespace

// Writes one row for the current hour into every hourly file, or into the street's buffer of it
// when c.rows is set. The row string, the cell text and the cell vector belong to the context and
// are reused from hour to hour, so their storage is kept rather than rebuilt.
void writeOutputRows(RunContext &c) {
    std::string &row = c.rowText;
    std::string &text = c.cellText;
    std::vector<Cell> &cells = c.rowCells;
    CellValue value;
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
        OutputFile &file = c.outputs[i];
        // The row is written in place from its start: the string keeps its
        // length (its room) from hour to hour, `used` is the row so far.
        std::size_t used = 0;
        // The row string is not cleared: `used` restarts at 0 and writeCell writes over it from
        // there.
        cells.clear();
        for (std::size_t j = 0; j < file.cols.size(); ++j) {
            const OutColumn &col = file.cols[j];
            outputCell(c, file, col, j, value);
            // A number under the empty pattern (its plain form), the common
            // cell, is written into a buffer on the stack; other cells go
            // through their format.
            char number[kPlainNumberChars];
            std::string_view cell;
            const bool plain = col.format.pattern().empty();
            if (plain && value.kind == CellValue::Kind::Single) {
                // writePlainNumber returns the end of what it wrote, so the length is that end
                // minus the start of the buffer.
                cell = {number, static_cast<std::size_t>(writePlainNumber(value.single, 7, number) - number)};
            } else if (plain && value.kind == CellValue::Kind::Whole) {
                cell = {number, static_cast<std::size_t>(
                                    std::to_chars(number, number + sizeof number, value.whole).ptr - number)};
            } else {
                text.clear();
                switch (value.kind) {
                case CellValue::Kind::Single:
                    col.format.append(value.single, text);
                    break;
                case CellValue::Kind::Whole:
                    col.format.append(value.whole, text);
                    break;
                case CellValue::Kind::Text:
                    col.format.append(value.text, text);
                    break;
                case CellValue::Kind::Blank:
                    // A Blank cell skips the column's pattern, so it stays one space whatever the
                    // pattern is.
                    text = value.text;
                    break;
                }
                cell = text;
            }
            const bool isText = value.kind == CellValue::Kind::Text || value.kind == CellValue::Kind::Blank;
            if (file.table.IsTable) {
                // A table cell is built from `text`, so a plain number written into the stack
                // buffer is first copied into it; a formatted cell is already there, which the
                // pointer comparison detects.
                if (cell.data() != text.data()) {
                    text.assign(cell);
                }
                cells.push_back(hourlyTableCell(text, isText));
            } else {
                // A number's text is ASCII: no characters to count.
                used = writeCell(row, used, cell, col.width, j == 0, ";", cell.data() == number);
            }
        }
        // CR LF ends the row. Only the first `used` characters are passed on, because the string
        // may still hold a longer row from an earlier hour.
        used = writeCell(row, used, "\r\n", 0, true, ";", true);
        // For a table file the line is passed too, but appendOrFail uses only the cells.
        appendOrFail(c, file.table, file.path, std::string_view(row).substr(0, used), cells,
                     c.rows != nullptr ? &c.rows->hourly[i] : nullptr);
    }
}

namespace {

// What a cell of a statistics file shows, by its column and row.
struct StatCellName {
    // Label is a quoted column, Title the first cell of a quoted row, EndOfRow stops a title row,
    // and Daily, Street and Statistic are looked up by key.
    enum class Kind { Label, Title, Daily, Street, Statistic, EndOfRow } kind;
    std::string key; // the name the value is found by
};

// The kind is chosen in order: a quoted column name is a Label in every mode; then a daily file
// looks up the lowercased column name; then multi-street mode looks up the column name as written;
// then a quoted row key makes a title row; otherwise the row key and column name are combined by
// NormalizeVarName and lowercased.
StatCellName statCellName(const State &s, const StatFile &file, const std::string &rowKey,
                          const OutColumn &col, std::size_t j) {
    if (!col.name.empty() && col.name.front() == '"') {
        return {StatCellName::Kind::Label, col.name};
    }
    if (file.dailyav) {
        return {StatCellName::Kind::Daily, toLower(col.name)};
    }
    if (s.MultiStreetMode) {
        return {StatCellName::Kind::Street, col.name};
    }
    if (!rowKey.empty() && rowKey.front() == '"') {
        // A title row keeps only its first column, which stays empty under a statistic.
        return j > 0 ? StatCellName{StatCellName::Kind::EndOfRow, {}}
                     : StatCellName{StatCellName::Kind::Title, col.name};
    }
    return {StatCellName::Kind::Statistic, toLower(NormalizeVarName(s, rowKey, col.name))};
}

} // namespace

// Decides what the statistics engine must compute. categoryEmissionShown is set when any hourly
// file has a QVeh column. Outside a batch run every statistic is asked for. In a batch run the
// demand is built from the statistics files' Street and Statistic cells, the pollutants of daily
// files and the running 8-hour averages of hourly columns.
void setOutputDemand(RunContext &c) {
    const State &s = c.s;
    c.files.categoryEmissionShown = false;
    for (const OutputFile &file : c.outputs) {
        for (const OutColumn &col : file.cols) {
            c.files.categoryEmissionShown = c.files.categoryEmissionShown || col.key == OutKey::QVeh;
        }
    }
    if (!s.BatchRun()) {
        // The results window shows every statistic of the run.
        c.files.statisticsDemand = StatisticsDemand();
        return;
    }
    std::set<std::string> keys; // folded as the list of statistics looks them up
    std::vector<int> dailyPollutants;
    for (const StatFile &file : c.stats) {
        // A daily file's columns are the same for every day, so one pass with an empty row key
        // finds all its names, while the day list itself is not read.
        const std::size_t rows = file.dailyav ? 1 : file.rowKeys.size();
        for (std::size_t r = 0; r < rows; ++r) {
            const std::string rowKey = file.dailyav ? std::string() : file.rowKeys[r];
            for (std::size_t j = 0; j < file.cols.size(); ++j) {
                const StatCellName cell = statCellName(s, file, rowKey, file.cols[j], j);
                // Stops at the same cell where writeStatFiles ends a title row, so the demand
                // covers only cells that are written.
                if (cell.kind == StatCellName::Kind::EndOfRow) {
                    break;
                }
                if (cell.kind == StatCellName::Kind::Daily) {
                    dailyPollutants.push_back(file.cols[j].pol);
                } else if (cell.kind == StatCellName::Kind::Statistic ||
                           cell.kind == StatCellName::Kind::Street) {
                    // The side suffix is split off and the key folded; the lookup lambda folds
                    // with foldKey as well, so both sides compare the same form.
                    keys.insert(foldKey(splitSideSuffix(cell.key).key));
                }
            }
        }
    }
    StatisticsDemand demand = StatisticsEngine::demandFor(
        statisticsSetupFrom(s), [&keys](const std::string &key) { return keys.count(foldKey(key)) > 0; });
    for (int p : dailyPollutants) {
        for (Series series : kAllSeries) {
            // A daily column asks for its pollutant's daily values in every series.
            demand.ask(p, StatPart::Daily, series);
        }
    }
    // The running 8-hour averages of the hourly rows.
    for (const OutputFile &file : c.outputs) {
        for (const OutColumn &col : file.cols) {
            switch (col.key) {
            case OutKey::Av8Mod1:
            case OutKey::Av8Mod2:
                demand.ask(col.pol, StatPart::Run8, Series::Modelled);
                break;
            case OutKey::Av8Obs1:
            case OutKey::Av8Obs2:
                demand.ask(col.pol, StatPart::Run8, Series::Measured);
                break;
            case OutKey::Av8B1:
            case OutKey::Av8B2:
                demand.ask(col.pol, StatPart::Run8, Series::Background);
                break;
            default:
                break;
            }
        }
    }
    c.files.statisticsDemand = std::move(demand);
}

// Writes the statistics files at the end of a street: one row per day of DailyAverageList for a
// daily file, otherwise one per row key. Each file's path and index go into the error record
// first, so any failure names the file. Unknown names are gathered only after all rows, since the
// row and column rules need every row; they are kept with the street's buffer or reported at once.
void writeStatFiles(RunContext &c) {
    State &s = c.s;
    const StreetCellValues street{s.StreetX, s.StreetY, s.DailyTrafficCalc, s.TravelSpeedCalc};
    for (std::size_t i = 0; i < c.stats.size(); ++i) {
        StatFile &file = c.stats[i];
        RowBuffer *buffer = c.rows != nullptr ? &c.rows->statistics[i] : nullptr;
        c.err.FilePath = file.path;
        c.err.FileIndex = file.k;
        UnknownCells unknownCells(file.cols.size());
        const std::size_t rows = file.dailyav ? s.DailyAverageList.size() : file.rowKeys.size();
        for (std::size_t r = 0; r < rows; ++r) {
            // Daily and multi-street rows get an empty key, so their unknown cells name columns
            // and never a row.
            unknownCells.startRow(file.dailyav || s.MultiStreetMode ? std::string() : file.rowKeys[r]);
            std::string row;
            std::vector<Cell> cells;
            const std::string rowKey = file.dailyav ? std::string() : file.rowKeys[r];
            for (std::size_t j = 0; j < file.cols.size(); ++j) {
                const OutColumn &col = file.cols[j];
                const CompiledFormat &fmt = col.format;
                const StatCellName cell = statCellName(s, file, rowKey, col, j);
                std::string text;
                std::string key = cell.key;
                bool isText = false;
                std::string error;
                switch (cell.kind) {
                case StatCellName::Kind::EndOfRow:
                    break;
                case StatCellName::Kind::Label: {
                    // The label is the day's date in a daily file, the street name in multi-street
                    // mode, and otherwise the row key itself.
                    std::string label = file.dailyav        ? dayText(s.DailyAverageList.at(r))
                                        : s.MultiStreetMode ? s.StreetName
                                                            : rowKey;
                    text = fmt.format(std::string_view(label));
                    isText = true;
                    break;
                }
                case StatCellName::Kind::Title:
                    break; // a title names no statistic: its cell under a statistic stays empty
                case StatCellName::Kind::Daily: {
                    const bool known =
                        FormatDailyValue(s, static_cast<int>(r + 1), key, fmt, col.pol, &text, &error);
                    unknownCells.cell(j, known);
                    if (!known) {
                        // An unknown cell is written empty, not with whatever text the formatter
                        // left behind.
                        text.clear();
                    }
                    break;
                }
                case StatCellName::Kind::Street: {
                    const bool known = FormatStreetValue(s, street, key, fmt, &text, &error);
                    unknownCells.cell(j, known);
                    if (!known) {
                        text.clear();
                    }
                    break;
                }
                case StatCellName::Kind::Statistic: {
                    float value = 0;
                    // The looked-up value serves only to tell whether the key is known; the text
                    // is formatted from the key by FormatStatValue.
                    const bool known = statCellValue(s, key, &value, &error);
                    unknownCells.cell(j, known);
                    if (!known) {
                        text.clear();
                    } else {
                        text = FormatStatValue(s, key, fmt, c.ui);
                    }
                    break;
                }
                }
                if (cell.kind == StatCellName::Kind::EndOfRow) {
                    // A title row ends here: no later cell is written, and the row gets its line
                    // end below.
                    break;
                }
                // Title cells reach this point with empty text, so a table row still gets an empty
                // cell there.
                if (file.table.IsTable) {
                    cells.push_back(statTableCell(text, key, isText));
                } else {
                    appendCell(row, text, col.width, j == 0);
                }
            }
            row += "\r\n";
            // For a table file the text row is ignored and only the cells are appended.
            appendOrFail(c, file.table, file.path, row, cells, buffer);
        }
        std::vector<std::string> unknown = unknownCells.names(file.cols);
        if (c.rows != nullptr) {
            c.rows->unknown[i] = std::move(unknown);
        } else {
            reportUnknown(c, file, unknown);
        }
    }
}

// Flushes one street's buffered rows: first every hourly file, then every statistics file, whose
// unknown names are reported after its rows, and finally the street's kept results. Each loop
// stops at the shorter of the file list and the buffer list. A text file gets its buffered rows in
// one write, and a table file gets one append per row. A throw stops the flush, so later files and
// the report are not reached.
void writeStreetRows(RunContext &c, StreetRows &rows) {
    for (std::size_t i = 0; i < c.outputs.size() && i < rows.hourly.size(); ++i) {
        OutputFile &file = c.outputs[i];
        if (file.table.IsTable) {
            for (const std::vector<Cell> &cells : rows.hourly[i].cells) {
                appendCells(c, file.table, file.path, cells);
            }
        } else {
            writeText(c, file.table, file.path, rows.hourly[i].text);
        }
    }
    for (std::size_t i = 0; i < c.stats.size() && i < rows.statistics.size(); ++i) {
        StatFile &file = c.stats[i];
        c.err.FilePath = file.path;
        c.err.FileIndex = file.k;
        if (file.table.IsTable) {
            for (const std::vector<Cell> &cells : rows.statistics[i].cells) {
                appendCells(c, file.table, file.path, cells);
            }
        } else {
            writeText(c, file.table, file.path, rows.statistics[i].text);
        }
        reportUnknown(c, file, rows.unknown[i]);
    }
    if (rows.street && c.files.streetStore) {
        // Kept only when the buffer holds street results and the run keeps a street store; the
        // results are moved out of the buffer.
        keepStreetResults(c, std::move(*rows.street));
    }
}

} // namespace vesk::run
