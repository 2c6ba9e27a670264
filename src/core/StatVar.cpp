/*
 * Holds one statistic's value per receptor, each starting at the missing marker -99. Values are
 * read back raw, as the maximum over all receptors for receptor 0, or converted. Counts of hours
 * or days become percentages of the period, and pollutant values are scaled by that pollutant's
 * output unit factor. periodBetween turns an hour range into the hour and day counts the
 * conversion needs.
 */
#include "core/StatVar.h"

#include "core/EmissionLibraryTools.h"
#include "core/TextIO.h"

#include <stdexcept>

namespace vesk {

namespace {

constexpr float kMissingValue = -99.0f;

bool equalsNoCase(std::string_view a, std::string_view b) {
    return foldKey(a) == foldKey(b);
}

// Rounds toward negative infinity for positive b: floorDiv(-1, 24) is -1, not 0, so hour -1 falls
// in day -1.
long floorDiv(long a, long b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

// Both hours count. Days counts each 24-hour block touched: hours 23 to 24 give 2 hours and 2
// days. A reversed range gives the default value.
PeriodLength periodBetween(long firstHour, long lastHour) {
    if (lastHour < firstHour) {
        return {};
    }
    return {lastHour - firstHour + 1, floorDiv(lastHour, 24) - floorDiv(firstHour, 24) + 1};
}

StatVar::StatVar(int numReceptors) : m_values(numReceptors > 0 ? numReceptors : 0, kMissingValue) {}

void StatVar::setValue(int Receptor, float acVal) {
    if (Receptor < 1 || Receptor > receptorCount()) {
        throw std::out_of_range("Receptor " + std::to_string(Receptor) + " of " + visibleText(Name) +
                                " out of range");
    }
    m_values[Receptor - 1] = acVal;
}

float StatVar::Value(int Receptor) const {
    // Receptor 0 folds every value through MaxSkipMissing, starting from -99; with no receptors
    // the result is -99.
    if (Receptor == 0) {
        float x = kMissingValue;
        for (float v : m_values) {
            x = MaxSkipMissing(x, v, kMissingValue, 2);
        }
        return x;
    }
    if (Receptor < 1 || Receptor > receptorCount()) {
        throw std::out_of_range("Receptor " + std::to_string(Receptor) + " of " + visibleText(Name) +
                                " out of range");
    }
    return m_values[Receptor - 1];
}

float StatVar::Value(int Receptor, std::string_view Comp, const KeyedList<Pollutant> &pollutants,
                     const std::vector<float> &outputUnitFactor, PeriodLength period) const {
    float x = Value(Receptor);
    // A missing, zero, negative or NaN value, or an empty component, comes back unconverted.
    if (!(x > 0.0f) || Comp.empty()) {
        return x;
    }
    if (equalsNoCase(Comp, "nHours")) {
        // 12 counted hours in a 24-hour period give 50. A period without hours gives the missing
        // marker.
        return period.hours > 0 ? static_cast<float>(x * 100.0 / static_cast<double>(period.hours))
                                : kMissingValue;
    }
    if (equalsNoCase(Comp, "nDays") || equalsNoCase(Comp, "nDaysD")) {
        return period.days > 0 ? static_cast<float>(x * 100.0 / static_cast<double>(period.days))
                               : kMissingValue;
    }
    const Pollutant *pollutant = pollutants.find(Comp);
    if (pollutant == nullptr) {
        throw std::out_of_range(quotedText(Comp) + " is not in the pollutant list");
    }
    // The pollutant's Index selects its factor, so the factor vector must cover every Index the
    // list hands out.
    if (pollutant->Index < 0 || static_cast<std::size_t>(pollutant->Index) >= outputUnitFactor.size()) {
        throw std::out_of_range("No output unit factor for " + visibleText(pollutant->Name));
    }
    return x * outputUnitFactor[static_cast<std::size_t>(pollutant->Index)];
}

} // namespace vesk
