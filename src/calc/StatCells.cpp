/*
 * Looks up the value of one named cell for the statistics output: a statistic from the run's list,
 * a field of one day's averages, or a field of the street being processed. A name may end in _1 or
 * _2, which splitSideSuffix cuts off as the receptor side. statCellValue resolves the rest in
 * StatVarList, and streetCellValue falls back to it for every name it does not know itself. Each
 * lookup returns false with an error text on failure, and writes its result only through a
 * non-null pointer, so a caller can pass null just to test a name.
 */
#include "calc/StatCells.h"

#include "calc/CalcState.h"
#include "core/TextIO.h"

#include <stdexcept>

namespace vesk {

namespace {

// Case-insensitive substring test: both sides are lowered before the search, so "X_MOD" contains
// "_mod".
bool containsI(std::string_view text, std::string_view part) {
    return toLower(text).find(toLower(part)) != std::string::npos;
}

} // namespace

// Only a final underscore followed by 1 or 2 counts as a side. "Av_2" gives key "Av" and receptor
// 2, while "Av_3" or "A2" stay whole and leave receptor at StatName's default.
StatName splitSideSuffix(std::string_view name) {
    StatName out;
    if (name.size() >= 2 && name[name.size() - 2] == '_' && (name.back() == '1' || name.back() == '2')) {
        out.key = std::string(name.substr(0, name.size() - 2));
        out.receptor = name.back() - '0';
    } else {
        out.key = std::string(name);
    }
    return out;
}

// An unknown key and a side the statistic does not have (Value throwing std::out_of_range) give
// different messages, so the error says which of the two failed.
bool statCellValue(const CalcState &state, std::string_view name, float *value, std::string *error) {
    const StatName split = splitSideSuffix(name);
    const StatVar *statVar = state.StatVarList.find(split.key);
    if (statVar == nullptr) {
        setError(error, "No statistic " + visibleText(split.key) + " in the list of statistics");
        return false;
    }
    try {
        const float v = statVar->Value(split.receptor);
        if (value != nullptr) {
            *value = v;
        }
    } catch (const std::out_of_range &) {
        setError(error, "The statistic " + visibleText(split.key) + " has no side " +
                            std::to_string(split.receptor));
        return false;
    }
    return true;
}

bool dailyCellValue(const CalcState &state, int day, std::string_view name, int pollutant, StatCell *cell,
                    std::string *error) {
    // day is 1-based: day 1 reads element 0. Day 0, a negative day or one past the list's size is
    // refused before at() could throw.
    if (day < 1 || static_cast<std::size_t>(day) > state.DailyAverageList.size()) {
        setError(error, "Day " + std::to_string(day) + " is not in the list of daily values");
        return false;
    }
    const DailyAverage &item = state.DailyAverageList.at(static_cast<std::size_t>(day - 1));
    const int receptor = splitSideSuffix(name).receptor;
    float value = 0.0f;
    // The three tests are not exclusive, and a later match overwrites an earlier one, so a name
    // holding both _obs and _b yields the background value. A name with none of them leaves value
    // at 0.
    try {
        if (containsI(name, "_mod")) {
            value = item.Modelled(pollutant, receptor);
        }
        if (containsI(name, "_obs")) {
            value = item.Observed(pollutant, receptor);
        }
        if (containsI(name, "_b")) {
            value = item.Background(pollutant, receptor);
        }
    } catch (const std::out_of_range &e) {
        setError(error, e.what());
        return false;
    }
    // These two names take the day's own fields and replace whatever the suffix tests found.
    if (iequals(name, "DayOfWeek")) {
        value = static_cast<float>(item.DayOfWeek);
    } else if (iequals(name, "DayCase")) {
        value = static_cast<float>(item.DayCase);
    }
    // StreetName becomes a text cell and the coordinates become double cells. Every other name,
    // known or not, becomes a single-precision cell holding value.
    if (cell != nullptr) {
        if (iequals(name, "StreetName")) {
            *cell = StatCell::textual(item.StreetName);
        } else if (iequals(name, "X_coordinate")) {
            *cell = StatCell::real(item.X_coord);
        } else if (iequals(name, "Y_coordinate")) {
            *cell = StatCell::real(item.Y_coord);
        } else {
            *cell = StatCell::single(value);
        }
    }
    return true;
}

bool streetCellValue(const CalcState &state, const StreetCellValues &street, std::string_view name,
                     StatCell *cell, std::string *error) {
    StatCell out;
    // A nonzero TrafficFileType means traffic comes from a file, so daily traffic and speed are
    // the street's calculated values; otherwise the run-wide settings are used.
    const bool fromFile = state.TrafficFileType != 0;
    if (iequals(name, "X_coordinate")) {
        out = StatCell::real(street.X_coordinate);
    } else if (iequals(name, "Y_coordinate")) {
        out = StatCell::real(street.Y_coordinate);
    } else if (iequals(name, "TrafficFile")) {
        out = StatCell::textual(state.TrafficFile);
    } else if (iequals(name, "DailyTraffic")) {
        out = fromFile ? StatCell::whole(street.DailyTrafficCalc)
                       : StatCell::single(static_cast<float>(state.AnnualDiurnalTraffic));
    } else if (iequals(name, "TravelSpeed")) {
        out = StatCell::single(fromFile ? street.TravelSpeedCalc
                                        : static_cast<float>(state.AverageTrafficSpeed));
    } else if (iequals(name, "StreetHeight")) {
        out = StatCell::single(static_cast<float>(state.StreetHeight));
    } else if (iequals(name, "StreetWidth")) {
        out = StatCell::single(static_cast<float>(state.StreetWidth));
    } else if (iequals(name, "StreetLength_1")) {
        out = StatCell::single(static_cast<float>(state.StreetLength_1));
    } else if (iequals(name, "StreetLength_2")) {
        out = StatCell::single(static_cast<float>(state.StreetLength_2));
    } else if (iequals(name, "StreetOrientation")) {
        out = StatCell::single(static_cast<float>(state.StreetOrientation));
    } else if (iequals(name, "RecHeight")) {
        out = StatCell::single(static_cast<float>(state.RecHeight));
    } else {
        // Names not matched above are looked up as statistics, side suffix included, and the error
        // text comes from statCellValue.
        float value = 0.0f;
        if (!statCellValue(state, name, &value, error)) {
            return false;
        }
        out = StatCell::single(value);
    }
    if (cell != nullptr) {
        *cell = std::move(out);
    }
    return true;
}

} // namespace vesk
