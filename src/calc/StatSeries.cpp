/*
 * Holds the out-of-line parts of the statistics building blocks. These include series suffixes,
 * mode selection and the guarded series average. They also include resetting, moving and merging
 * the 8-hour window, and closing the day's maximum and the day's sums.
 */
#include "calc/StatSeries.h"

#include <algorithm>

namespace vesk {

const char *seriesSuffix(Series series) {
    switch (series) {
    case Series::Modelled:
        return "_mod";
    case Series::Measured:
        return "_obs";
    case Series::Background:
        return "_b";
    }
    return "";
}

// For example, mode 2 selects measured and background but not modelled, and mode 0 selects
// nothing.
bool modeSelects(int mode, Series series) {
    switch (series) {
    case Series::Modelled:
        return mode == 1 || mode == 3;
    case Series::Measured:
        return mode >= 2;
    case Series::Background:
        return mode >= 1;
    }
    return false;
}

float seriesAverage(long count, double sum) {
    if (count > 0 && sum >= 0.0) {
        return static_cast<float>(sum / static_cast<double>(count));
    }
    return kStatMissing;
}

void HourlySeries::reset() {
    count = 0;
    sum = 0.0;
    top.reset();
}

void Run8Window::reset() {
    m_ring.fill(0.0);
    // With position 7 as current, the first push wraps to ring position 0.
    m_current = 7;
    m_valid = 0;
    m_count = 0;
    m_hourWeight = 0.0;
}

// A gap hour takes the value alone, with its weight (1 when not positive), and becomes a valid
// hour. A valid hour takes the weighted mean. For example, 10 held at weight 1800 merged with 20
// at weight 1800 gives 15 at weight 3600.
float Run8Window::mergeIntoHour(float value, bool admitted, double weight, int minNobs8) {
    if (admitted && value >= 0.0f) {
        double held = m_hourWeight > 0.0 ? m_hourWeight : 0.0;
        double added = weight > 0.0 ? weight : 0.0;
        if ((m_valid & 1u) == 0) {
            held = 0.0; // a gap so far: the value is the hour's
            added = added > 0.0 ? added : 1.0;
            m_valid |= 1u;
            ++m_count;
        } else if (held + added <= 0.0) {
            held = added = 1.0;
        }
        const double hour = (m_ring[m_current] * held + static_cast<double>(value) * added) / (held + added);
        m_ring[m_current] = hour;
        m_ring[m_current + 8] = hour;
        m_hourWeight = held + added;
    }
    return average(minNobs8);
}

void Run8Window::skip(long hours) {
    for (long k = 0; k < hours; ++k) {
        push(0.0, 0u);
    }
}

std::array<float, 8> Run8Window::slots() const {
    std::array<float, 8> out;
    for (unsigned i = 0; i < 8; ++i) {
        // Bit k of m_valid is the hour k hours before the current one, so slot i (oldest first)
        // reads bit 7 - i.
        const bool valid = (m_valid >> (7 - i) & 1u) != 0;
        out[i] = valid ? static_cast<float>(window()[i]) : kStatMissing;
    }
    return out;
}

void Run8DayMaximum::endDay(bool rank, int minDailyMax, TopList &dailyMaxima) {
    // The day counts with at least the minimum of valid values (at least one).
    if (rank && valid >= std::max(minDailyMax, 1)) {
        dailyMaxima.add(maximum);
    }
    maximum = kStatMissing;
    valid = 0;
}

float DaySum::close(int minNobsDay) {
    float average = kStatMissing;
    // The same clamp applies here: a minimum of 0 still needs one hour, so an empty day gives -99
    // rather than 0 / 0.
    if (count >= std::max(minNobsDay, 1)) {
        average = static_cast<float>(sum / count);
    }
    count = 0;
    sum = 0.0;
    return average;
}

} // namespace vesk
