/*
 * Accumulates hourly values per pollutant and receptor side into averages, ranked hourly values,
 * running 8-hour averages with their daily maxima, and daily averages, then publishes them as
 * named keys. A run calls startSeries, then for each hour beginHour followed by addHour per
 * pollutant and side, with changeDay at each new day and setTrack when values move between
 * separate sequences. endSeries closes every track's last day, after which publish or publishAll
 * reads the results. When BlockHours is positive, sums and day sums wait in a per-side pending
 * buffer and are added in one pass by flush, while the 8-hour windows are always fed at once.
 * demandFor runs a probe engine through publishAll to learn which parts a set of requested keys
 * needs.
 */
#include "calc/StatEngine.h"

#include <algorithm>
#include <cstdio>

namespace vesk {

// An engine asked for everything ignores requests. Asking for ranks also asks for sums, because
// startSeries plans ranks for a series only where it also plans its sums.
void StatisticsDemand::ask(int pollutant, StatPart part, Series series) {
    if (m_all || pollutant < 0) {
        return;
    }
    if (static_cast<std::size_t>(pollutant) >= m_asked.size()) {
        m_asked.resize(static_cast<std::size_t>(pollutant) + 1, 0u);
    }
    unsigned &asked = m_asked[static_cast<std::size_t>(pollutant)];
    asked |= bit(part, series);
    if (part == StatPart::Ranks) {
        asked |= bit(StatPart::Sums, series);
    }
}

// The three lists are parallel, and any extra entries in a longer one are ignored.
std::size_t PercentileFamily::size() const {
    return std::min({names.size(), nth.size(), fractions.size()});
}

std::string statDayText(const StatDay &day) {
    char text[32];
    // Zero-padded year-month-day text, also used as the base of each daily record's key.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
    return text;
}

float StatDayRecord::value(int pollutant, int side, Series series) const {
    // side must be 1 or 2. Any other side or an unknown pollutant reads as kStatMissing rather
    // than failing.
    if (pollutant < 0 || static_cast<std::size_t>(pollutant) >= averages.size() || side < 1 || side > 2) {
        return kStatMissing;
    }
    return averages[static_cast<std::size_t>(pollutant)][static_cast<std::size_t>(side - 1)]
                   [static_cast<std::size_t>(series)];
}

void StatisticsEngine::Chain::resetChain() {
    // Resets only the part a track owns: windows, 8-hour averages, the hour's average not yet
    // taken, the day's maximum and the day's sums. lastClock at 0 with windowsStarted false makes
    // the next addHour treat the windows as 8 hours old.
    for (auto &w : window) {
        w.reset();
    }
    average8.fill(kStatMissing);
    untaken.fill(kStatMissing);
    dayMax.fill(Run8DayMaximum{});
    daySum.fill(DaySum{});
    lastClock = 0;
    windowsStarted = false;
}

void StatisticsEngine::SideState::reset() {
    // A side also holds what every track shares: hourly counts, sums and ranks, the ranked 8-hour
    // daily maxima and the pending block. lastHour -1 lets the first hour, index 0, through
    // addHour's once-per-hour check.
    resetChain();
    for (auto &h : hourly) {
        h.reset();
    }
    for (auto &t : run8Top) {
        t.reset();
    }
    for (Pending &hour : pending) {
        hour.take = 0;
    }
    lastHour = -1;
}

int StatisticsEngine::modeOf(const std::vector<int> &modes, int pollutant) {
    if (pollutant < 0 || static_cast<std::size_t>(pollutant) >= modes.size()) {
        return 0;
    }
    return modes[static_cast<std::size_t>(pollutant)];
}

void StatisticsEngine::startSeries(const StatisticsSetup &setup) {
    m_setup = setup;
    // Sides are reset in place so that their memory serves the next street.
    m_sides.resize(static_cast<std::size_t>(polCount()) * 2);
    for (auto &s : m_sides) {
        s.reset();
    }
    // Each pollutant's plan is a set of series bits per part. A bit is set only if the demand
    // wants it and, except for sums, the pollutant's source mode selects the series; ranks are
    // planned only together with sums.
    m_plan.assign(static_cast<std::size_t>(polCount()), PollutantPlan{});
    for (int p = 0; p < polCount(); ++p) {
        PollutantPlan &plan = m_plan[static_cast<std::size_t>(p)];
        const StatisticsDemand &demand = m_setup.demand;
        const int percMode = modeOf(m_setup.PercSource, p);
        const int run8Mode = modeOf(m_setup.Run8Source, p);
        const bool daily = m_setup.CalcDaily && modeOf(m_setup.DailySource, p) > 0;
        for (Series s : kAllSeries) {
            const unsigned bit = 1u << static_cast<unsigned>(s);
            if (demand.wants(p, StatPart::Sums, s)) {
                plan.sums |= bit;
                if (modeSelects(percMode, s) && demand.wants(p, StatPart::Ranks, s)) {
                    plan.ranks |= bit;
                }
            }
            if (run8Mode > 0 && modeSelects(run8Mode, s) && demand.wants(p, StatPart::Run8, s)) {
                plan.run8 |= bit;
            }
            if (daily && demand.wants(p, StatPart::Daily, s)) {
                plan.daily |= bit;
            }
        }
        // Only what waits for the block needs room in it.
        const bool waits = m_setup.BlockHours > 0 && (plan.sums | plan.daily) != 0;
        // m_ranked is shared by all sides and keeps its size for a pollutant that does not wait,
        // so after the loop it has BlockHours slots if any pollutant waits. A side that does not
        // wait gets an empty pending buffer, which addHour and flush read as "feed at once".
        m_ranked.resize(waits ? static_cast<std::size_t>(m_setup.BlockHours) : m_ranked.size());
        for (int sd = 1; sd <= 2; ++sd) {
            side(p, sd).pending.resize(waits ? static_cast<std::size_t>(m_setup.BlockHours) : 0,
                                       SideState::Pending{});
        }
    }
    // Block, day, clock and track state start empty. m_hourIndex -1 makes addHour refuse values
    // until the first beginHour.
    m_blockHours = 0;
    m_pendingDays.clear();
    m_days.clear();
    m_keyUses.clear();
    m_day = StatDay{};
    m_dayOpen = false;
    m_dayHours = 0;
    m_clock = 0;
    m_hourWeight = 1.0;
    m_hourIndex = -1;
    m_acceptedHours = 0;
    m_ended = false;
    m_tracks.clear();
    m_trackIndex.clear();
    m_track = 0;
}

void StatisticsEngine::setTrack(const std::string &track) {
    if (m_ended) {
        return;
    }
    // A new name gets the next index, and its chains start reset.
    const auto [at, added] = m_trackIndex.emplace(track, m_tracks.size());
    if (added) {
        Track fresh;
        fresh.chains.resize(m_sides.size());
        for (Chain &chain : fresh.chains) {
            chain.resetChain();
        }
        m_tracks.push_back(std::move(fresh));
        if (m_tracks.size() == 1) {
            return; // the hours so far are this track's
        }
    }
    // A known name is switched to, which does nothing if it is already the track in hand. A new
    // second or later track is switched to at once.
    switchTrack(at->second);
}

void StatisticsEngine::switchTrack(std::size_t index) {
    if (index == m_track || index >= m_tracks.size()) {
        return;
    }
    // The open block's day sums are the track's in hand.
    flush();
    // Only each side's Chain part is swapped, not its shared hourly and block state. The first
    // swap parks the in-hand chain in the old track's slot and the second brings in the new
    // track's chain, leaving stale contents in the new track's slot until the next switch away
    // overwrites them.
    Track &from = m_tracks[m_track];
    Track &to = m_tracks[index];
    for (std::size_t i = 0; i < m_sides.size(); ++i) {
        Chain &inHand = m_sides[i];
        std::swap(from.chains[i], inHand);
        std::swap(inHand, to.chains[i]);
    }
    // The open day, its hour count and the clock follow the track too, so each track's 8-hour
    // windows measure elapsed hours on the track's own clock.
    from.day = m_day;
    from.dayOpen = m_dayOpen;
    from.dayHours = m_dayHours;
    from.clock = m_clock;
    m_day = to.day;
    m_dayOpen = to.dayOpen;
    m_dayHours = to.dayHours;
    m_clock = to.clock;
    m_track = index;
}

void StatisticsEngine::setStreet(const std::string &name, double x, double y) {
    m_streetName = name;
    m_streetX = x;
    m_streetY = y;
}

void StatisticsEngine::closeDaySum(int pollutant, int sideNo, unsigned series, long record) {
    // A series the day does not sum keeps the -99 its record was made with.
    const float average = side(pollutant, sideNo).daySum[series].close(m_setup.MinNobsDay);
    // With record -1 (a day without hours) the sum is still closed, but its average is dropped.
    if (record >= 0) {
        m_days[static_cast<std::size_t>(record)]
            .averages[static_cast<std::size_t>(pollutant)][static_cast<std::size_t>(sideNo - 1)][series] =
            average;
    }
}

void StatisticsEngine::closeDay() {
    // A day counts only if changeDay opened it and at least one hour began inside it; otherwise no
    // daily record is made.
    const bool hadHours = m_dayOpen && m_dayHours > 0;
    const int n = polCount();

    if (m_setup.CalcDaily) {
        StatDayRecord record;
        if (hadHours) {
            record.day = m_day;
            const std::string text = statDayText(m_day);
            // Keys stay unique when the same date closes more than once, as on two tracks. The
            // first use is the plain date text, the second gets " (2)", the third " (3)".
            const int use = ++m_keyUses[text];
            record.key = use == 1 ? text : text + " (" + std::to_string(use) + ")";
            record.streetName = m_streetName;
            record.x = m_streetX;
            record.y = m_streetY;
            std::array<std::array<float, kSeriesCount>, 2> missing{};
            for (auto &sideValues : missing) {
                sideValues.fill(kStatMissing);
            }
            // Every average starts as kStatMissing and is overwritten only for the series the plan
            // sums.
            record.averages.assign(static_cast<std::size_t>(n), missing);
        }
        if (hadHours) {
            m_days.push_back(std::move(record));
        }
        const long index = hadHours ? static_cast<long>(m_days.size()) - 1 : -1L;
        // With blocks, this records where in the block the day ended (m_blockHours) and which
        // record to fill, and flushSide closes the sum after exactly those hours. An index of -1
        // still marks the boundary, so the hours before it leave the open day.
        if (m_setup.BlockHours > 0) {
            // The day's sums are taken with the block; so is its average.
            m_pendingDays.push_back({m_blockHours, index});
        } else {
            // Without blocks every hour has already been added, so each planned daily series
            // closes now on both sides.
            for (int p = 0; p < n; ++p) {
                for (unsigned daily = m_plan[static_cast<std::size_t>(p)].daily, i = 0; daily != 0;
                     daily >>= 1, ++i) {
                    if ((daily & 1u) != 0) {
                        closeDaySum(p, 1, i, index);
                        closeDaySum(p, 2, i, index);
                    }
                }
            }
        }
    }

    for (int p = 0; p < n; ++p) {
        const int mode = modeOf(m_setup.Run8Source, p);
        if (mode <= 0 || !m_setup.demand.wants(p, StatPart::Run8)) {
            continue;
        }
        for (int sd = 1; sd <= 2; ++sd) {
            SideState &st = side(p, sd);
            for (Series s : kAllSeries) {
                const auto i = static_cast<std::size_t>(s);
                st.dayMax[i].take(st.untaken[i]); // the day's last hour
                st.untaken[i] = kStatMissing;
                // endDay is told whether the day counts for this series (it had hours and the mode
                // selects the series), and it gets MinDailyMax and run8Top.
                st.dayMax[i].endDay(hadHours && modeSelects(mode, s), m_setup.MinDailyMax, st.run8Top[i]);
            }
        }
    }
    m_dayOpen = false;
    m_dayHours = 0;
}

void StatisticsEngine::changeDay(const StatDay &day) {
    if (m_ended) {
        return;
    }
    // The previous day is closed before the new date is stored, because closeDay reads m_day for
    // its record.
    closeDay();
    m_day = day;
    m_dayOpen = true;
    m_dayHours = 0;
}

void StatisticsEngine::beginHour(long hoursElapsed, double weight) {
    if (m_ended) {
        return;
    }
    m_hourWeight = weight;
    // A full block is flushed before this hour is counted, so m_blockHours runs from 1 to
    // BlockHours and addHour writes pending slot m_blockHours - 1. With BlockHours 24, the 25th
    // hour flushes the first 24 and becomes slot 0.
    if (m_setup.BlockHours > 0) {
        if (m_blockHours >= m_setup.BlockHours) {
            flush();
        }
        ++m_blockHours;
    }
    // Back in time the windows start afresh, as after 8 hours.
    m_clock += hoursElapsed < 0 ? 8 : hoursElapsed;
    // m_hourIndex moves on every call, also when hoursElapsed is 0. addHour uses it to accept one
    // value per side per call, and the unchanged clock to merge that value into the hour already
    // in the windows.
    ++m_hourIndex;
    ++m_acceptedHours;
    if (m_dayOpen) {
        ++m_dayHours;
    }
}

bool StatisticsEngine::addHour(int pollutant, int sideNo, const StatHourValues &values) {
    // Returns false after endSeries, before any beginHour, for an unknown pollutant or side, and
    // when this side already had a value since the last beginHour.
    if (m_ended || m_hourIndex < 0 || !inRange(pollutant, sideNo)) {
        return false;
    }
    SideState &st = side(pollutant, sideNo);
    if (st.lastHour == m_hourIndex) {
        return false;
    }
    st.lastHour = m_hourIndex;
    const PollutantPlan &plan = m_plan[static_cast<std::size_t>(pollutant)];
    // A pollutant with nothing planned still counts as fed for this hour.
    if (!plan.any()) {
        return true;
    }
    const std::array<float, kSeriesCount> value = {values.modelled, values.measured, values.background};
    const unsigned admitted = admittedSeries(values, m_setup.CalcOnlyIfBoth);

    // Running 8-hour windows and the day's maximum of their averages: the
    // hourly rows may show this hour's average, so they never wait. The day's
    // maximum takes an hour's average when the next hour begins (or the day
    // closes): until then a further record of the hour may change it.
    const long elapsed = st.windowsStarted ? m_clock - st.lastClock : 8;
    // elapsed 0 means beginHour advanced without time passing, so the record belongs to the hour
    // already in the window and is merged into it. Otherwise the previous hour's average goes to
    // the day's maximum first, and then the window moves on by elapsed hours. On a side's first
    // value elapsed is 8.
    if (elapsed == 0) {
        for (unsigned i = 0; i < kSeriesCount; ++i) {
            if ((plan.run8 >> i & 1u) != 0) {
                st.average8[i] = st.window[i].mergeIntoHour(value[i], (admitted >> i & 1u) != 0, m_hourWeight,
                                                            m_setup.MinNobs8);
                st.untaken[i] = st.average8[i];
            }
        }
    } else {
#pragma GCC unroll 3
        for (unsigned i = 0; i < kSeriesCount; ++i) {
            if ((plan.run8 >> i & 1u) != 0) {
                st.dayMax[i].take(st.untaken[i]);
                const float average8 = st.window[i].update(value[i], (admitted >> i & 1u) != 0, elapsed,
                                                           m_setup.MinNobs8, m_hourWeight);
                st.average8[i] = average8;
                st.untaken[i] = average8;
            }
        }
    }
    st.windowsStarted = true;
    st.lastClock = m_clock;

    // With a pending buffer the hour is only stored, masked to the series the sums or day sums
    // take. A slot for an hour this side was not fed keeps take 0 from the last clear, so it adds
    // nothing.
    if (!st.pending.empty()) {
        st.pending[static_cast<std::size_t>(m_blockHours - 1)] = {value, admitted & (plan.sums | plan.daily)};
        return true;
    }
    // Hourly series: counts and sums whatever the mode, ranked values as selected.
    for (unsigned take = admitted & plan.sums, i = 0; take != 0; take >>= 1, ++i) {
        if ((take & 1u) != 0) {
            st.hourly[i].take(value[i], (plan.ranks >> i & 1u) != 0);
        }
    }
    // The day's sums: every admitted value, whatever the mode.
    for (unsigned sums = admitted & plan.daily, i = 0; sums != 0; sums >>= 1, ++i) {
        if ((sums & 1u) != 0) {
            st.daySum[i].take(value[i]);
        }
    }
    return true;
}

void StatisticsEngine::flushSide(int pollutant, int sideNo) {
    SideState &st = side(pollutant, sideNo);
    const PollutantPlan &plan = m_plan[static_cast<std::size_t>(pollutant)];
    // Only the first m_blockHours slots hold this block's hours, and slots past them are not read.
    const std::size_t hours = static_cast<std::size_t>(m_blockHours);
    const SideState::Pending *pending = st.pending.data();
    // An hour a series does not take adds an exact 0 to its sum (which, made
    // of values >= 0 from +0, is never -0), so the loops run without branches
    // and the sums stay those of the hour-by-hour feed.
    for (unsigned take = plan.sums, i = 0; take != 0; take >>= 1, ++i) {
        if ((take & 1u) == 0) {
            continue;
        }
        HourlySeries &series = st.hourly[i];
        const bool rank = (plan.ranks >> i & 1u) != 0;
        float *ranked = m_ranked.data();
        std::size_t n = 0;
        // Every value is written at ranked[n], but n advances only for a taken one, so the taken
        // values end up packed at the front. With takes 1,0,1 for a,b,c, b is written at index 1
        // and then overwritten by c, leaving a,c and n = 2.
        for (std::size_t h = 0; h < hours; ++h) {
            const float value = pending[h].value[i];
            const unsigned takes = pending[h].take >> i & 1u;
            series.sum += takes != 0 ? static_cast<double>(value) : 0.0;
            ranked[n] = value;
            n += takes;
        }
        series.count += static_cast<long>(n);
        if (rank) {
            series.top.add(ranked, n);
        }
    }
    for (unsigned daily = plan.daily, i = 0; daily != 0; daily >>= 1, ++i) {
        if ((daily & 1u) == 0) {
            continue;
        }
        DaySum &day = st.daySum[i];
        std::size_t h = 0;
        // The hours of each day closed within the block, then those of the open day.
        for (std::size_t d = 0; d <= m_pendingDays.size(); ++d) {
            // Day d owns the hours before m_pendingDays[d].hour. The hours after the last boundary
            // stay in daySum for the open day, which closes later.
            const std::size_t end =
                d < m_pendingDays.size() ? static_cast<std::size_t>(m_pendingDays[d].hour) : hours;
            for (; h < end; ++h) {
                const unsigned takes = pending[h].take >> i & 1u;
                day.count += static_cast<int>(takes);
                day.sum += takes != 0 ? static_cast<double>(pending[h].value[i]) : 0.0;
            }
            if (d < m_pendingDays.size()) {
                closeDaySum(pollutant, sideNo, i, m_pendingDays[d].record);
            }
        }
    }
    // Clearing the take bits lets the next block reuse the buffer. Leftover values are never
    // counted again.
    for (std::size_t h = 0; h < hours; ++h) {
        st.pending[h].take = 0;
    }
}

// Every waiting side is flushed against the same m_blockHours and m_pendingDays, which are reset
// only after all sides are done.
void StatisticsEngine::flush() {
    for (int p = 0; p < polCount(); ++p) {
        for (int sd = 1; sd <= 2; ++sd) {
            if (!side(p, sd).pending.empty()) {
                flushSide(p, sd);
            }
        }
    }
    m_blockHours = 0;
    m_pendingDays.clear();
}

float StatisticsEngine::run8Average(int pollutant, int sideNo, Series series) const {
    if (!inRange(pollutant, sideNo)) {
        return kStatMissing;
    }
    // The average of the track in hand, as last set by addHour.
    return side(pollutant, sideNo).average8[static_cast<std::size_t>(series)];
}

void StatisticsEngine::endSeries() {
    if (m_ended) {
        return;
    }
    // Every track's last day, in the order the tracks came.
    const std::size_t tracks = std::max<std::size_t>(m_tracks.size(), 1);
    for (std::size_t t = 0; t < tracks; ++t) {
        switchTrack(t);
        closeDay();
        flush();
    }
    // From here on every input call returns at once, and the results stay fixed for publishing.
    m_ended = true;
}

bool StatisticsEngine::inRange(int pollutant, int sideNo) const {
    return pollutant >= 0 && pollutant < polCount() && sideNo >= 1 && sideNo <= 2;
}

long StatisticsEngine::hourCount(int pollutant, int sideNo, Series series) const {
    return inRange(pollutant, sideNo) ? side(pollutant, sideNo).hourly[static_cast<std::size_t>(series)].count
                                      : 0;
}

double StatisticsEngine::hourSum(int pollutant, int sideNo, Series series) const {
    return inRange(pollutant, sideNo) ? side(pollutant, sideNo).hourly[static_cast<std::size_t>(series)].sum
                                      : 0.0;
}

const TopList &StatisticsEngine::hourlyList(int pollutant, int sideNo, Series series) const {
    // Out-of-range requests get a reference to one shared empty list.
    static const TopList empty;
    return inRange(pollutant, sideNo) ? side(pollutant, sideNo).hourly[static_cast<std::size_t>(series)].top
                                      : empty;
}

const TopList &StatisticsEngine::run8List(int pollutant, int sideNo, Series series) const {
    static const TopList empty;
    return inRange(pollutant, sideNo) ? side(pollutant, sideNo).run8Top[static_cast<std::size_t>(series)]
                                      : empty;
}

void StatisticsEngine::publishRankedFamily(const SourcedSink &sink, StatPart part,
                                           const PercentileFamily &family, const std::string &nthSuffix,
                                           const std::string &maxName, const std::string &countName,
                                           const std::array<const TopList *, kSeriesCount> &lists,
                                           const std::array<long, kSeriesCount> &counts, int mode,
                                           int pollutant, int receptor) const {
    const std::string &pol = m_setup.PollutantNames[static_cast<std::size_t>(pollutant)];
    const std::size_t definitions = family.size();
    // Settling the deepest slot asked for first leaves every other read a
    // search among the few values in front of it, not a pass over the list.
    for (Series s : kAllSeries) {
        const auto i = static_cast<std::size_t>(s);
        if (!modeSelects(mode, s) || !m_setup.demand.wants(pollutant, part, s)) {
            continue;
        }
        // deepest is the largest rank any definition reads for this series, at least 1 and capped
        // at the list's count. If one definition reads rank 19 and another rank 88, slot 88 is
        // settled first.
        long deepest = 1;
        for (std::size_t j = 0; j < definitions; ++j) {
            deepest = std::max(
                {deepest, static_cast<long>(family.nth[j]), percentileIndex(family.fractions[j], counts[i])});
        }
        lists[i]->slot(std::min(deepest, lists[i]->count()));
    }
    for (std::size_t j = 0; j < definitions; ++j) {
        for (Series s : kAllSeries) {
            const auto i = static_cast<std::size_t>(s);
            if (!m_setup.demand.wants(pollutant, part, s)) {
                continue;
            }
            // Keys are emitted for every wanted series, with kStatMissing values where the mode
            // does not select it, so the keys do not depend on the mode. With nth 19, nthSuffix
            // "thHighest" and pollutant name P, the second key is "19thHighestP" followed by the
            // series suffix.
            float percentile = kStatMissing;
            float nthHighest = kStatMissing;
            if (modeSelects(mode, s)) {
                nthHighest = lists[i]->slot(family.nth[j]);
                percentile = lists[i]->slot(percentileIndex(family.fractions[j], counts[i]));
            }
            const std::string tail = pol + seriesSuffix(s);
            sink(family.names[j] + tail, receptor, percentile, part, pollutant, s);
            sink(std::to_string(family.nth[j]) + nthSuffix + tail, receptor, nthHighest, part, pollutant, s);
        }
    }
    for (Series s : kAllSeries) {
        if (!m_setup.demand.wants(pollutant, part, s)) {
            continue;
        }
        const auto i = static_cast<std::size_t>(s);
        const float maximum = modeSelects(mode, s) ? lists[i]->slot(1) : kStatMissing;
        sink(maxName + pol + seriesSuffix(s), receptor, maximum, part, pollutant, s);
    }
    // An empty countName, as for hourly ranks, emits no count keys.
    if (!countName.empty()) {
        for (Series s : kAllSeries) {
            if (!m_setup.demand.wants(pollutant, part, s)) {
                continue;
            }
            sink(countName + pol + seriesSuffix(s), receptor,
                 static_cast<float>(counts[static_cast<std::size_t>(s)]), part, pollutant, s);
        }
    }
}

void StatisticsEngine::publishDaily(const SourcedSink &sink) const {
    const int n = polCount();
    // Ranked daily averages per pollutant, side and series, built from the days.
    std::vector<std::array<std::array<TopList, kSeriesCount>, 2>> lists(static_cast<std::size_t>(n));
    // Records exist only with CalcDaily set. Without it the lists stay empty, but the daily keys
    // are still published.
    if (m_setup.CalcDaily) {
        for (const StatDayRecord &day : m_days) {
            for (int p = 0; p < n; ++p) {
                const int mode = modeOf(m_setup.DailySource, p);
                if (mode <= 0) {
                    continue;
                }
                for (int sd = 1; sd <= 2; ++sd) {
                    for (Series s : kAllSeries) {
                        const float average = day.value(p, sd, s);
                        // Only averages of 0 or more are ranked, which leaves out the missing
                        // value each record starts with.
                        if (average >= 0.0f && modeSelects(mode, s)) {
                            lists[static_cast<std::size_t>(p)][static_cast<std::size_t>(sd - 1)]
                                 [static_cast<std::size_t>(s)]
                                     .add(average);
                        }
                    }
                }
            }
        }
    }
    for (int p = 0; p < n; ++p) {
        for (int sd = 1; sd <= 2; ++sd) {
            const auto &l = lists[static_cast<std::size_t>(p)][static_cast<std::size_t>(sd - 1)];
            publishRankedFamily(sink, StatPart::Daily, m_setup.daily, "thHighestDaily", "MaxDaily", "nDaysD",
                                {&l[0], &l[1], &l[2]}, {l[0].count(), l[1].count(), l[2].count()},
                                modeOf(m_setup.DailySource, p), p, sd);
        }
    }
}

void StatisticsEngine::publishAll(const SourcedSink &sink) const {
    const int n = polCount();
    const StatisticsDemand &demand = m_setup.demand;
    publishDaily(sink);

    for (int p = 0; p < n; ++p) {
        const std::string &pol = m_setup.PollutantNames[static_cast<std::size_t>(p)];
        for (int sd = 1; sd <= 2; ++sd) {
            const SideState &st = side(p, sd);
            for (Series s : kAllSeries) {
                if (demand.wants(p, StatPart::Sums, s)) {
                    const auto &h = st.hourly[static_cast<std::size_t>(s)];
                    sink("Av" + pol + seriesSuffix(s), sd, seriesAverage(h.count, h.sum), StatPart::Sums, p,
                         s);
                }
            }
            for (Series s : kAllSeries) {
                if (demand.wants(p, StatPart::Sums, s)) {
                    sink("nHours" + pol + seriesSuffix(s), sd,
                         static_cast<float>(st.hourly[static_cast<std::size_t>(s)].count), StatPart::Sums, p,
                         s);
                }
            }
        }
    }

    for (int p = 0; p < n; ++p) {
        for (int sd = 1; sd <= 2; ++sd) {
            const SideState &st = side(p, sd);
            // The percentile base is the hourly count of taken hours, not the number of values in
            // the ranked list.
            publishRankedFamily(sink, StatPart::Ranks, m_setup.hourly, "thHighest", "MaxHourly", "",
                                {&st.hourly[0].top, &st.hourly[1].top, &st.hourly[2].top},
                                {st.hourly[0].count, st.hourly[1].count, st.hourly[2].count},
                                modeOf(m_setup.PercSource, p), p, sd);
        }
    }

    for (int p = 0; p < n; ++p) {
        for (int sd = 1; sd <= 2; ++sd) {
            const SideState &st = side(p, sd);
            publishRankedFamily(sink, StatPart::Run8, m_setup.run8, "thHighestRun8", "MaxRun8", "nDays",
                                {&st.run8Top[0], &st.run8Top[1], &st.run8Top[2]},
                                {st.run8Top[0].count(), st.run8Top[1].count(), st.run8Top[2].count()},
                                modeOf(m_setup.Run8Source, p), p, sd);
        }
    }
}

void StatisticsEngine::publish(const StatSink &sink) const {
    // Drops the part, pollutant and series that publishAll passes on for demandFor.
    publishAll([&sink](const std::string &key, int receptor, float value, StatPart, int, Series) {
        sink(key, receptor, value);
    });
}

StatisticsDemand StatisticsEngine::demandFor(const StatisticsSetup &setup,
                                             const std::function<bool(const std::string &key)> &asked) {
    // The probe gets a default-constructed demand and no hours, so publishAll only names its keys.
    // Each key the caller asks for adds its part, pollutant and series to a demand that starts
    // from none, and through ask a requested rank also brings its sums.
    StatisticsEngine probe;
    StatisticsSetup everything = setup;
    everything.demand = StatisticsDemand();
    probe.startSeries(everything);
    StatisticsDemand demand = StatisticsDemand::none();
    probe.publishAll([&](const std::string &key, int, float, StatPart part, int pollutant, Series series) {
        if (asked(key)) {
            demand.ask(pollutant, part, series);
        }
    });
    return demand;
}

} // namespace vesk
