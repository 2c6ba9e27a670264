/*
 * Carries data between the calculation state and the statistics engine. statisticsSetupFrom copies
 * the state's options and percentile tables into a StatisticsSetup for startSeries.
 * publishStatistics writes the engine's results back: each published statistic goes into the
 * state's statistic list, and each closed day goes into a rebuilt daily average list. A bad key
 * does not stop the publishing; only the first problem is reported, after the days are written.
 */
#include "calc/StatPublish.h"

#include "calc/CalcState.h"
#include "core/TextIO.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace vesk {

namespace {

// Copies entries 1..count and stops at the first index that any of the three tables lacks. For
// example, count 3 with three names (indices 0..2) keeps entries 1 and 2 only. A count below 1
// gives an empty family.
PercentileFamily familyFrom(const std::vector<std::string> &names, const std::vector<int> &nth,
                            const std::vector<float> &fractions, int count) {
    // The state's tables run 1..count with entry 0 unused.
    PercentileFamily family;
    for (int j = 1; j <= count; ++j) {
        const auto i = static_cast<std::size_t>(j);
        if (i >= names.size() || i >= nth.size() || i >= fractions.size()) {
            break;
        }
        family.names.push_back(names[i]);
        family.nth.push_back(nth[i]);
        family.fractions.push_back(fractions[i]);
    }
    return family;
}

} // namespace

// BlockHours and demand are not set, so they keep their defaults: hours are taken at once, and
// every statistic is asked for.
StatisticsSetup statisticsSetupFrom(const CalcState &state) {
    StatisticsSetup s;
    s.PollutantNames = state.PollutantNames;
    s.PercSource = state.PercSource;
    s.Run8Source = state.Run8Source;
    s.DailySource = state.DailySource;
    s.CalcOnlyIfBoth = state.CalcOnlyIfBoth;
    s.CalcDaily = state.CalcDaily;
    s.MinNobs8 = state.MinNobs8;
    s.MinDailyMax = state.MinDailyMax;
    s.MinNobsDay = state.MinNobsDay;
    s.hourly =
        familyFrom(state.PercNamesHourly, state.PercNthHourly, state.PercFracHourly, state.NumPercHourly);
    s.run8 = familyFrom(state.PercNamesRun8, state.PercNthRun8, state.PercFracRun8, state.NumPercRun8);
    s.daily = familyFrom(state.PercNamesDaily, state.PercNthDaily, state.PercFracDaily, state.NumPercDaily);
    return s;
}

bool publishStatistics(const StatisticsEngine &engine, CalcState &state, std::string *error) {
    std::string firstProblem;
    // A key missing from StatVarList, or a side for which setValue throws std::out_of_range, is
    // skipped. Only the first such problem is kept for the error text.
    engine.publish([&](const std::string &key, int receptor, float value) {
        StatVar *statVar = state.StatVarList.find(key);
        if (statVar == nullptr) {
            if (firstProblem.empty()) {
                firstProblem = "The statistic " + visibleText(key) + " is not in the list of statistics.";
            }
            return;
        }
        try {
            statVar->setValue(receptor, value);
        } catch (const std::out_of_range &) {
            if (firstProblem.empty()) {
                firstProblem =
                    "The statistic " + visibleText(key) + " has no side " + std::to_string(receptor) + ".";
            }
        }
    });

    // PollutantNames run 0..NPol, so this is the highest pollutant index. An empty list gives -1,
    // and the loop below then covers no pollutant.
    const int nPol = static_cast<int>(engine.setup().PollutantNames.size()) - 1;
    state.DailyAverageList.clear();
    for (const StatDayRecord &record : engine.days()) {
        DailyAverage day(nPol, state.NumReceptors);
        day.Dates = std::chrono::year_month_day{std::chrono::year{record.day.year},
                                                std::chrono::month{static_cast<unsigned>(record.day.month)},
                                                std::chrono::day{static_cast<unsigned>(record.day.day)}};
        day.DayOfWeek = record.day.dayOfWeek;
        day.DayCase = record.day.dayCase;
        day.StreetName = record.streetName;
        day.X_coord = record.x;
        day.Y_coord = record.y;
        // The engine keeps only sides 1 and 2, so at most two receptors are filled. With one
        // receptor, only side 1 is copied. Missing averages arrive as -99.
        const int receptors = std::min(state.NumReceptors, 2);
        for (int p = 0; p <= nPol; ++p) {
            for (int r = 1; r <= receptors; ++r) {
                day.setModelled(p, r, record.value(p, r, Series::Modelled));
                day.setObserved(p, r, record.value(p, r, Series::Measured));
                day.setBackground(p, r, record.value(p, r, Series::Background));
            }
        }
        state.DailyAverageList.add(record.key, std::move(day));
    }

    // The daily list is already rebuilt here even when a key failed; only the return value and the
    // error tell of the problem.
    if (!firstProblem.empty()) {
        if (error != nullptr) {
            *error = firstProblem;
        }
        return false;
    }
    return true;
}

} // namespace vesk
