/*
 * Builds the name, description and type tables of statistics, time-series variables and both-side
 * variables in ReferenceTables, and maps free-form column labels back to catalogue names.
 * BuildStatVarCatalogue crosses three sides, three series, each pollutant and each statistic word,
 * and registers a StatVar only for the side-less names. AddSeriesVarNames and AddBothSidesVarNames
 * append to their tables at a running index the caller owns. NormalizeVarName folds two labels and
 * assembles statistic, pollutant, series and side parts from what they hold, with
 * labelNamesDefinition keeping percentile names from matching inside longer ones.
 */
#include "core/StatVarNames.h"

#include "core/TextIO.h"

#include <algorithm>
#include <cctype>

namespace vesk {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    return foldKey(a) == foldKey(b);
}

// word is the key part of the statistic's name, opening is placed before the pollutant's long name
// in the description, and type goes into StatVarTypes.
struct StatWord {
    std::string word;
    std::string opening; // start of the description
    std::string type;
};

struct Suffix {
    const char *suffix;
    const char *text;
};

// The array order sets the catalogue order; with "" first in kSides, the side-less block of names
// comes first.
constexpr Suffix kSeries[] = {{"_mod", ", modelled"}, {"_obs", ", measured"}, {"_b", ", background"}};
constexpr Suffix kSides[] = {{"", ", max both sides"}, {"_1", ", side 1"}, {"_2", ", side 2"}};

// The statistics of one pollutant and series, in catalogue order.
std::vector<StatWord> statisticWords(const ReferenceTables &t) {
    std::vector<StatWord> words = {
        {"MaxHourly", "Maximum hourly concentration, ", "float"},
        {"MaxDaily", "Maximum daily average concentration, ", "float"},
        {"Av", "Annual average concentration, ", "float"},
        {"MaxRun8", "Maximum running 8 hours average concentration, ", "float"},
    };
    // Index 0 of each name list is skipped. Each percentile name is followed by the n-th highest
    // name of the same index, or by an empty word when nth is shorter.
    auto family = [&](const std::vector<std::string> &names, const std::vector<std::string> &nth) {
        for (std::size_t j = 1; j < names.size(); ++j) {
            words.push_back({names[j], names[j] + ", ", "float"});
            const std::string &n = j < nth.size() ? nth[j] : std::string();
            words.push_back({n, n + ", ", "float"});
        }
    };
    family(t.PercNamesHourly, t.NthHighestNamesHourly);
    family(t.PercNamesRun8, t.NthHighestNamesRun8);
    family(t.PercNamesDaily, t.NthHighestNamesDaily);
    words.push_back({"nHours", "Number of hours processed, ", "integer"});
    words.push_back({"nDays", "Number of days processed, max running 8, ", "integer"});
    words.push_back({"nDaysD", "Number of daily averages processed, ", "integer"});
    return words;
}

// Whether a label (folded) names the statistic `name` (folded) of a
// percentile definition: the name stands in it neither continued by a
// family's suffix (19thhighest in 19thhighestrun8 names the 8-hour family's
// statistic) nor preceded by a digit or a point (19thhighest in
// 119thhighest, 9.8_perc in 99.8_perc), so that a name of a definition the
// list does not hold is never read as another one's.
bool labelNamesDefinition(const std::string &label, const std::string &name) {
    // Tries every occurrence, not just the first. For label "19thhighest_1" and name
    // "19thhighest", the match at 0 has a blank before it and "_1" after it, so it counts.
    for (std::size_t at = label.find(name); at != std::string::npos; at = label.find(name, at + 1)) {
        const char before = at > 0 ? label[at - 1] : ' ';
        const std::string_view after = std::string_view(label).substr(at + name.size());
        if (!std::isdigit(static_cast<unsigned char>(before)) && before != '.' &&
            !after.starts_with("run8") && !after.starts_with("daily")) {
            return true;
        }
    }
    return false;
}

// Advances index first and grows all three tables to index + 1, so the caller's index ends on the
// new last entry. The type is copied from entry index - 1, so index must be at least 0 on entry
// and that entry must already exist.
void appendSeries(ReferenceTables &t, int &index, const std::string &name, const std::string &description) {
    ++index;
    const std::size_t size = static_cast<std::size_t>(index) + 1;
    t.SeriesVarNames.resize(size);
    t.SeriesVarDescriptions.resize(size);
    t.SeriesVarTypes.resize(size);
    t.SeriesVarNames[index] = name;
    t.SeriesVarDescriptions[index] = description;
    t.SeriesVarTypes[index] = t.SeriesVarTypes[index - 1];
}

} // namespace

// False when add returns null, which BuildStatVarCatalogue reports as a name that occurs twice.
bool AddStatVar(ReferenceTables &tables, const std::string &name, int numReceptors) {
    StatVar var(numReceptors);
    var.Name = name;
    return tables.StatVarList.add(name, std::move(var)) != nullptr;
}

// The tables restart with one empty entry at index 0, so names start at 1. pollutants covers
// indices 0 to NPol, and 9 is 3 sides times 3 series: 2 pollutants and 10 words give 180 names.
bool BuildStatVarCatalogue(ReferenceTables &t, int numReceptors, std::string *error) {
    t.StatVarList.clear();
    const std::vector<StatWord> words = statisticWords(t);
    const std::size_t pollutants = t.NPol + 1 > 0 ? static_cast<std::size_t>(t.NPol + 1) : 0;
    const std::size_t total = 9 * pollutants * words.size();
    t.StatVarNames.assign(1, std::string());
    t.StatVarDescriptions.assign(1, std::string());
    t.StatVarTypes.assign(1, std::string());
    t.StatVarNames.reserve(total + 1);
    t.StatVarDescriptions.reserve(total + 1);
    t.StatVarTypes.reserve(total + 1);

    for (const Suffix &side : kSides) {
        for (const Suffix &series : kSeries) {
            for (std::size_t i = 0; i < pollutants; ++i) {
                // at() throws when the pollutant tables hold fewer than NPol + 1 entries.
                const std::string &pol = t.PollutantNames.at(i);
                const std::string &longName = t.PollutantLongNames.at(i);
                for (const StatWord &w : words) {
                    const std::string key = w.word + pol + series.suffix;
                    t.StatVarNames.push_back(key + side.suffix);
                    t.StatVarDescriptions.push_back(w.opening + longName + series.text + side.text);
                    t.StatVarTypes.push_back(w.type);
                    // Only side-less names get a StatVar, keyed without a side suffix. A repeated
                    // key stops the build and leaves the tables partly filled.
                    if (side.suffix[0] == '\0' && !AddStatVar(t, key, numReceptors)) {
                        if (error != nullptr) {
                            *error = "The statistic " + visibleText(key) +
                                     " occurs twice (two pollutants or two "
                                     "percentile definitions of one kind with the same name or number)";
                        }
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

// Measured, Background and Modelled, in any case, already name one series and get only _1 and _2.
// Any other name gets 11 entries: _b, _obs, _mod, _1, _2 and the six series-side pairs. With flag
// it also gets one name per pollutant before the plain block and after each side.
void AddSeriesVarNames(ReferenceTables &t, int &index, const std::string &name,
                       const std::string &description, bool flag) {
    const bool plain = !equalsNoCase(name, "Measured") && !equalsNoCase(name, "Background") &&
                       !equalsNoCase(name, "Modelled");
    const std::size_t pollutants = t.NPol + 1 > 0 ? static_cast<std::size_t>(t.NPol + 1) : 0;
    auto perPollutant = [&](const std::string &sideSuffix, const std::string &sideText) {
        for (std::size_t i = 0; i < pollutants; ++i) {
            appendSeries(t, index, name + t.PollutantNames[i] + sideSuffix,
                         description + " of " + t.PollutantLongNames[i] + sideText);
        }
    };
    if (plain) {
        if (flag) {
            perPollutant("", "");
        }
        appendSeries(t, index, name + "_b", description + ", background");
        appendSeries(t, index, name + "_obs", description + ", measured");
        appendSeries(t, index, name + "_mod", description + ", modelled");
    }
    appendSeries(t, index, name + "_1", description + ", side 1");
    if (plain && flag) {
        perPollutant("_1", ", side 1");
    }
    appendSeries(t, index, name + "_2", description + ", side 2");
    if (plain && flag) {
        perPollutant("_2", ", side 2");
    }
    if (!plain) {
        return;
    }
    appendSeries(t, index, name + "_b_1", description + ", background, side 1");
    appendSeries(t, index, name + "_obs_1", description + ", measured, side 1");
    appendSeries(t, index, name + "_mod_1", description + ", modelled, side 1");
    appendSeries(t, index, name + "_b_2", description + ", background, side 2");
    appendSeries(t, index, name + "_obs_2", description + ", measured, side 2");
    appendSeries(t, index, name + "_mod_2", description + ", modelled, side 2");
}

// Appends 9 entries with the series inside each side: name_b_1, name_obs_1, name_mod_1, then the
// _2 block, and last the three side-less names. index advances as in appendSeries, but no type is
// kept.
void AddBothSidesVarNames(ReferenceTables &t, int &index, const std::string &name,
                          const std::string &description) {
    static constexpr Suffix sides[] = {{"_1", ", side 1"}, {"_2", ", side 2"}, {"", ", max both sides"}};
    static constexpr Suffix series[] = {
        {"_b", ", background"}, {"_obs", ", measured"}, {"_mod", ", modelled"}};
    for (const Suffix &side : sides) {
        for (const Suffix &s : series) {
            ++index;
            const std::size_t size = static_cast<std::size_t>(index) + 1;
            t.BothSidesVarNames.resize(size);
            t.BothSidesVarDescriptions.resize(size);
            t.BothSidesVarNames[index] = name + s.suffix + side.suffix;
            t.BothSidesVarDescriptions[index] = description + s.text + side.text;
        }
    }
}

std::string NormalizeVarName(const ReferenceTables &t, std::string_view label1, std::string_view label2) {
    const std::string a = foldKey(label1);
    const std::string b = foldKey(label2);
    auto holds = [&](std::string_view part) {
        const std::string p = foldKey(part);
        return a.find(p) != std::string::npos || b.find(p) != std::string::npos;
    };

    std::string statistic, pollutant, series, side;
    // The catalogue names the average "Av" (Av_1, AvNO2_mod): a label that
    // begins with it asks for the average as "average" anywhere does.
    if (holds("average") || a.rfind("av", 0) == 0 || b.rfind("av", 0) == 0) {
        statistic = "av";
    }
    if (holds("dailyav")) {
        statistic = "dailyav";
    }
    if (holds("maxhourly")) {
        statistic = "MaxHourly";
    }
    if (holds("maxrun8")) {
        statistic = "MaxRun8";
    }
    if (holds("maxdaily")) {
        statistic = "MaxDaily";
    }
    if (holds("nhours")) {
        statistic = "nHours";
    }
    // "ndaysd" contains "ndays", so a label counts for nDays only without it. The later ndaysd
    // test still wins whenever either label holds it.
    auto nDaysOnly = [](const std::string &label) {
        return label.find("ndays") != std::string::npos && label.find("ndaysd") == std::string::npos;
    };
    if (nDaysOnly(a) || nDaysOnly(b)) {
        statistic = "nDays";
    }
    if (holds("ndaysd")) {
        statistic = "nDaysD";
    }
    // The statistics of the percentile definitions: a percentile name, or an
    // n-th highest name with its family's suffix (19thHighest, 26thHighestRun8,
    // 36thHighestDaily). Of the names a label holds, the longest wins, so that
    // 98_PercDaily is the daily percentile and never the hourly 98_Perc
    // whatever the order of the definitions.
    std::string definition;
    auto consider = [&](const std::string &name) {
        // An empty name would be held by every label: it names nothing.
        if (!name.empty() && name.size() >= definition.size() &&
            (labelNamesDefinition(a, foldKey(name)) || labelNamesDefinition(b, foldKey(name)))) {
            definition = name;
        }
    };
    // Entry 0 of the definition tables is skipped. A definition of type 1 gets the Run8 suffix on
    // its n-th highest name, type 2 gets Daily, and any other type none.
    for (std::size_t k = 1; k < t.PercDefNames.size(); ++k) {
        consider(t.PercDefNames[k]);
        if (k < t.PercDefNthNames.size() && !t.PercDefNthNames[k].empty()) {
            const int type = k < t.PercDefTypes.size() ? t.PercDefTypes[k] : -1;
            consider(t.PercDefNthNames[k] + (type == 1 ? "Run8" : type == 2 ? "Daily" : ""));
        }
    }
    if (!definition.empty()) {
        // The statistic is the folded definition name, unlike the fixed statistics above.
        statistic = foldKey(definition);
    }

    for (const std::string &name : t.PollutantNames) {
        // The longest pollutant name held wins, so a name that contains another one is never cut
        // to the shorter one; on equal length the later name wins.
        if (!name.empty() && holds(name) && name.size() >= pollutant.size()) {
            pollutant = name;
        }
    }

    // Later tests overwrite earlier ones: modelled beats measured, which beats background.
    if (holds("_b")) {
        series = "_b";
    }
    if (holds("background")) {
        series = "_b";
    }
    if (holds("_obs")) {
        series = "_obs";
    }
    if (holds("measured")) {
        series = "_obs";
    }
    if (holds("_mod")) {
        series = "_mod";
    }
    if (holds("modelled")) {
        series = "_mod";
    }

    // _2 overwrites _1 when a label holds both.
    if (holds("_1")) {
        side = "_1";
    }
    if (holds("_2")) {
        side = "_2";
    }

    // Only label1 is checked, whole and folded, against these column names, and it is returned as
    // given.
    for (const char *fixed : {"dayofweek", "daycase", "streetname", "x_coordinate", "y_coordinate"}) {
        if (a == fixed) {
            return std::string(label1);
        }
    }
    // Parts not found stay empty, so a label holding only a pollutant gives just that name, and
    // one holding nothing gives "".
    return statistic + pollutant + series + side;
}

} // namespace vesk
