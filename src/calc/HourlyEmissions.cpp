/*
 * Computes, for one pollutant, the emission of each traffic category in the state and stores it in
 * two places: per category in the component's EmissionList, and per vehicle category slot in
 * CategoryEmission. Each flow is multiplied by the factor Tarvik returns for the vehicle category
 * at the speed of its length class. A composed category weights its sub-categories by their
 * fractions. Slots are filled in one running order across all categories and sub-categories.
 */
#include "calc/HourlyEmissions.h"

#include "calc/CalcState.h"
#include "core/TextIO.h"

#include <algorithm>

namespace vesk {

namespace {

// A category without an emission factor for the pollutant has no emission.
constexpr float kMissingEmission = -99.0f;

} // namespace

bool CalcHourlyEmissions(CalcState &s, int pollutant, float speed1_kmh, float speed2_kmh,
                         float defaultSpeed_kmh, float coldStart, std::string *error) {
    EmissionLibrary &lib = s.EmissionComponent;
    if (pollutant < 0 || pollutant >= static_cast<int>(s.CategoryEmission.size())) {
        return fail(error, "No emission table for pollutant " + std::to_string(pollutant) + ".");
    }
    std::vector<float> &slots = s.CategoryEmission[pollutant]; // entry 0 unused
    // nextSlot increments before use, so the first slot filled is 1.
    int slot = 0;
    // Kept outside speedFor, so a category of a length class other than 1 or 2 reuses the previous
    // category's speed; before any category, it is 0.
    float speed = 0;

    // The speed of a category: by its length class. A speed given is raised
    // to the floor; none (0 or missing) is left for Tarvik to take the default.
    auto speedFor = [&](const VehicleCategory &c) {
        if (c.vLengthClass == 1) {
            speed = speed1_kmh;
        } else if (c.vLengthClass == 2) {
            speed = speed2_kmh;
        }
        // E.g. a class-1 speed of 5 km/h becomes 10, while 0 stays 0 so that Tarvik takes
        // defaultSpeed_kmh.
        return speed > 0 ? std::max(speed, kEmissionSpeedFloor_kmh) : speed;
    };
    auto factorOf = [&](const VehicleCategory &c) {
        return static_cast<float>(
            c.Tarvik(lib.FleetList, lib.FuelList, pollutant, speedFor(c), defaultSpeed_kmh, coldStart));
    };
    auto setQpol = [&](const std::string &name, float q) {
        EmissionItem *item = lib.EmissionList.find(name);
        if (!item) {
            lib.EmissionList.items.push_back({name, {}});
            item = &lib.EmissionList.items.back();
        }
        // QPOL may be shorter than the pollutant index; the gap is filled with -99, so pollutants
        // not yet stored read as missing.
        if (static_cast<int>(item->QPOL.size()) <= pollutant) {
            item->QPOL.resize(static_cast<size_t>(pollutant) + 1, -99.0f);
        }
        item->QPOL[pollutant] = q;
    };
    auto nextSlot = [&]() -> float * {
        ++slot;
        return slot < static_cast<int>(slots.size()) ? &slots[slot] : nullptr;
    };

    // Stops at whichever ends first, VehCategories or the names held.
    for (int i = 1; i <= s.VehCategories && i < static_cast<int>(s.VehCatNames.size()); ++i) {
        const std::string &name = s.VehCatNames[i];
        const TrafficCategory *traffic = lib.TrafficList.find(name);
        if (!traffic) {
            return fail(error, "The traffic category " + quotedText(name) + " is not in the traffic data.");
        }
        const float flow = traffic->FlowNow;
        if (!traffic->Composed) {
            const VehicleCategory *c = lib.VehicleCategories.find(name);
            if (!c) {
                return fail(error,
                            "The vehicle category " + quotedText(name) + " is not in the vehicle list.");
            }
            const float factor = factorOf(*c);
            const float q = factor < 0 ? kMissingEmission : flow * factor;
            // QPOL is stored before the slot check, so it stays set when that check fails.
            setQpol(name, q);
            float *cell = nextSlot();
            if (!cell) {
                return fail(error,
                            "More vehicle categories in the traffic data than in the emission set-up.");
            }
            *cell = q;
            continue;
        }
        float sum = 0;
        bool missing = false;
        for (int j = 1; j <= traffic->SubVehCats(); ++j) {
            const VehicleCategory *c = lib.VehicleCategories.find(traffic->SubVehCat(j));
            if (!c) {
                return fail(error, "The vehicle category " + quotedText(traffic->SubVehCat(j)) + " of " +
                                       quotedText(name) + " is not in the vehicle list.");
            }
            const float factor = factorOf(*c);
            const float share = factor * traffic->FractionSubVehCat(j);
            float *cell = nextSlot();
            if (!cell) {
                return fail(error,
                            "More vehicle categories in the traffic data than in the emission set-up.");
            }
            // One sub-category without a factor makes the whole composed category missing, while
            // the other sub-categories' slots keep their values.
            missing = missing || factor < 0;
            sum += share;
            *cell = factor < 0 ? kMissingEmission : flow * share;
        }
        // E.g. flow 100, factors 0.2 and 0.5, fractions 0.6 and 0.4: the slots get 12 and 20, and
        // QPOL gets 100 × 0.32 = 32.
        setQpol(name, missing ? kMissingEmission : flow * sum);
    }
    return true;
}

} // namespace vesk
