// Traffic and emissions of an hour, before the street model: the day case,
// the traffic per vehicle category, the light and heavy counts, the speeds
// and the emission of every emitting pollutant (µg/(m·s) for the model),
// then which parts of the hour can be calculated.
//
// What the input record gives itself is kept; only missing values (< 0) are
// filled: from the day-case tables of the traffic file, from an emission
// computation for the hour (route runs), or from emission factors applied to
// the input's own traffic (streets without a traffic file).

#include "calc/DayCases.h"
#include "calc/HourlyEmissions.h"
#include "run/RunContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk::run {

namespace {

// The length class of vehicle category k (0 for none), as the street's set-up found it.
int lengthClass(const RunContext &c, int k) {
    return k >= 1 && static_cast<std::size_t>(k) < c.lengthClasses.size()
               ? c.lengthClasses[static_cast<std::size_t>(k)]
               : 0;
}

// The periods of the street's traffic file that the record in hand covers:
// `count` periods from `first`, `share` of each. A record is an hour when the
// project has 24 hours a day, else half an hour (the second half when its
// minute is above 0). An hourly record of a half-hourly file covers both
// halves of its hour; a half-hourly record of an hourly file half of its hour.
struct RecordPeriods {
    int first = 1, count = 1;
    float share = 1;
};

RecordPeriods recordPeriods(const State &s, const HourItems &h) {
    const bool halfHourRecords = s.Nhours != 24;
    if (s.TrafficNhours == 24) {
        return {s.hour, 1, halfHourRecords ? 0.5f : 1.0f};
    }
    if (!halfHourRecords) {
        return {2 * s.hour - 1, 2, 1.0f};
    }
    return {h.minute > 0 ? 2 * s.hour : 2 * s.hour - 1, 1, 1.0f};
}

// The sum over the record's periods of a profile value (v(period) < 0 is
// missing and makes the sum missing), times the record's share.
template <class Value> float overRecord(const RecordPeriods &r, Value v) {
    double sum = 0;
    for (int i = 0; i < r.count; ++i) {
        const float x = v(r.first + i);
        if (x < 0) {
            return kMiss;
        }
        sum += x;
    }
    return r.count == 1 ? r.share * static_cast<float>(sum) : static_cast<float>(r.share * sum);
}

// The kept emissions of every pollutant in a record's periods and day case of
// the street's traffic file (see slotEmission), one row per first period and
// day case so that an hour finds its row once; nullptr outside the tables.
float *slotEmissions(RunContext &c, int slot, int d) {
    if (slot < 1 || slot > c.emissionSlots || d < 1 || d > c.emissionDayCases) {
        return nullptr;
    }
    const std::size_t pollutants = c.emissionTables.size();
    const std::size_t at =
        (static_cast<std::size_t>(slot) * static_cast<std::size_t>(c.emissionDayCases + 1) +
         static_cast<std::size_t>(d)) *
        pollutants;
    return at + pollutants <= c.slotEmission.size() ? c.slotEmission.data() + at : nullptr;
}

// The emission of pollutant p in a record's periods and day case of the
// street's traffic file, in µg/(m·s): the same for every record of those
// periods and day case, so it is formed once and kept in the row.
float slotEmission(RunContext &c, float *row, int p, const RecordPeriods &r, int d, double D) {
    float *kept =
        row != nullptr && p >= 0 && static_cast<std::size_t>(p) < c.emissionTables.size() ? row + p : nullptr;
    if (kept != nullptr && !std::isnan(*kept)) {
        return *kept;
    }
    const EmissionTableItem *table = p >= 0 && static_cast<std::size_t>(p) < c.emissionTables.size()
                                         ? c.emissionTables[static_cast<std::size_t>(p)]
                                         : nullptr;
    const float v =
        table != nullptr ? overRecord(r, [&](int period) { return table->Value.get(period, d); }) : kMiss;
    const float q = v >= 0 ? static_cast<float>(v / D) : kMiss;
    if (kept != nullptr) {
        *kept = q;
    }
    return q;
}

std::vector<float> &emissionRow(State &s, int p) {
    return s.CategoryEmission[static_cast<std::size_t>(p)];
}

float &categoryEmission(State &s, int p, int k) {
    static float sink = 0;
    auto &row = emissionRow(s, p);
    if (k < 0 || static_cast<std::size_t>(k) >= row.size()) {
        sink = kMiss;
        return sink;
    }
    return row[static_cast<std::size_t>(k)];
}

// The light and heavy sums of the category counts, in category order (a
// side whose flag is off is left alone).
void addClassCounts(const RunContext &c, const std::vector<float> &counts, bool light, bool heavy,
                    float &nlight, float &nheavy) {
    if (light) {
        nlight = 0;
    }
    if (heavy) {
        nheavy = 0;
    }
    for (int k = 1; k <= c.VehCatCount; ++k) {
        const float n = counts[static_cast<std::size_t>(k)];
        const int cls = lengthClass(c, k);
        if (light && cls == 1) {
            nlight += n;
        }
        if (heavy && cls == 2) {
            nheavy += n;
        }
    }
}

// The traffic of the street's traffic file in a record's periods and day
// case: the counts of categories 1..VehCatCount, their light and heavy sums,
// and the speeds and cold-start share of the periods, each period weighted by
// its light, heavy or total flow (by none when it has no vehicles).
void makeRecordTraffic(const RunContext &c, const RecordPeriods &r, int d, RunContext::SlotTraffic &out) {
    const State &s = c.s;
    const auto &all = s.EmissionComponent.TrafficList.All;
    const auto categories = static_cast<std::size_t>(std::max(c.VehCatCount, 0));
    const int covered = std::min(c.VehCatCount, s.FlowTable.slots());
    out.counts.assign(categories + 1, kMiss);
    for (int k = 1; k <= covered; ++k) {
        out.counts[static_cast<std::size_t>(k)] =
            overRecord(r, [&](int period) { return s.FlowTable.at(k, period, d); });
    }
    addClassCounts(c, out.counts, true, true, out.light, out.heavy);
    if (r.count == 1) {
        out.speedLight = all.Vshort(r.first, d);
        out.speedHeavy = all.Vlong(r.first, d);
        out.coldStart = all.ColdStart(r.first, d);
    } else {
        double light = 0, heavy = 0, total = 0, vLight = 0, vHeavy = 0, cold = 0;
        double plainLight = 0, plainHeavy = 0, plainCold = 0;
        for (int i = 0; i < r.count; ++i) {
            const int period = r.first + i;
            double nl = 0, nh = 0, nt = 0;
            for (int k = 1; k <= covered; ++k) {
                const double n = std::max(s.FlowTable.at(k, period, d), 0.0f);
                nl += lengthClass(c, k) == 1 ? n : 0;
                nh += lengthClass(c, k) == 2 ? n : 0;
                nt += n;
            }
            light += nl;
            heavy += nh;
            total += nt;
            vLight += nl * all.Vshort(period, d);
            vHeavy += nh * all.Vlong(period, d);
            cold += nt * all.ColdStart(period, d);
            plainLight += all.Vshort(period, d);
            plainHeavy += all.Vlong(period, d);
            plainCold += all.ColdStart(period, d);
        }
        out.speedLight = static_cast<float>(light > 0 ? vLight / light : plainLight / r.count);
        out.speedHeavy = static_cast<float>(heavy > 0 ? vHeavy / heavy : plainHeavy / r.count);
        out.coldStart = static_cast<float>(total > 0 ? cold / total : plainCold / r.count);
    }
    out.made = true;
}

// The traffic of a record's periods and day case (see makeRecordTraffic):
// made on first use and kept for the street.
const RunContext::SlotTraffic &recordTraffic(RunContext &c, const RecordPeriods &r, int d) {
    const auto at = static_cast<std::size_t>(r.first) * static_cast<std::size_t>(c.emissionDayCases + 1) +
                    static_cast<std::size_t>(d);
    const bool keepable = r.first >= 1 && r.first <= c.emissionSlots && d >= 1 && d <= c.emissionDayCases &&
                          at < c.slotTraffic.size();
    RunContext::SlotTraffic &kept = keepable ? c.slotTraffic[at] : c.unkeptTraffic;
    if (!keepable || !kept.made) {
        makeRecordTraffic(c, r, d, kept);
    }
    return kept;
}

// Whether the hour gives a count of any vehicle category of its own: its
// traffic and emissions then come from its counts, not from the traffic
// file's profile (which gives only what the hour leaves missing).
bool hourGivesCounts(const RunContext &c) {
    const auto &n = c.items.nVEH;
    for (int k = 1; k <= c.VehCatCount && static_cast<std::size_t>(k) < n.size(); ++k) {
        if (n[static_cast<std::size_t>(k)] >= 0) {
            return true;
        }
    }
    return false;
}

// Whether an input file of the run has a cold-start column.
bool coldStartGiven(RunContext &c) {
    if (c.coldStartColumn < 0) {
        c.coldStartColumn = 0;
        for (const InputFile &in : c.inputs) {
            for (const InColumn &col : in.cols) {
                c.coldStartColumn = col.key == InKey::ColdStart ? 1 : c.coldStartColumn;
            }
        }
    }
    return c.coldStartColumn == 1;
}

void withoutTrafficFile(RunContext &c, double D, double M);

// A route hour from the profile: the emission of each of the record's
// periods at that period's speeds and cold-start share, added up.
void routeEmissions(RunContext &c, const RecordPeriods &r, int d, double D) {
    State &s = c.s;
    const auto &all = s.EmissionComponent.TrafficList.All;
    auto &traffic = s.EmissionComponent.TrafficList;
    auto &list = s.EmissionComponent.EmissionList;
    const auto categories = static_cast<std::size_t>(std::max(c.VehCatCount, 0)) + 1;
    std::vector<double> sums(static_cast<std::size_t>(std::max(s.EmitterCount, 0)) + 1, 0.0);
    std::vector<std::vector<double>> cells(sums.size(), std::vector<double>(categories, 0.0));
    for (int i = 0; i < r.count; ++i) {
        const int period = r.first + i;
        for (int t = 1; t <= traffic.Count(); ++t) {
            traffic.item(t).FlowNow = r.share * traffic.item(t).Flow(period, d);
        }
        for (int j = 1; j <= s.EmitterCount; ++j) {
            const int p = s.EmitterIndex[static_cast<std::size_t>(j)];
            std::string error;
            if (!CalcHourlyEmissions(s, p, all.Vshort(period, d), all.Vlong(period, d), s.TrafficSpeedDefault,
                                     all.ColdStart(period, d) * 0.01f, &error)) {
                throw RunRefusal{error};
            }
            double &sum = sums[static_cast<std::size_t>(j)];
            for (int t = 1; t <= s.VehCategories && t <= list.Count() && sum >= 0; ++t) {
                const auto &q = list.item(t).QPOL;
                const float v =
                    static_cast<std::size_t>(p) < q.size() ? q[static_cast<std::size_t>(p)] : kMiss;
                sum = v < 0 ? kMiss : sum + v;
            }
            for (int k = 1; k <= c.VehCatCount; ++k) {
                double &cell = cells[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
                const float e = categoryEmission(s, p, k);
                cell = cell < 0 || e < 0 ? kMiss : cell + e;
            }
        }
    }
    for (int j = 1; j <= s.EmitterCount; ++j) {
        const int p = s.EmitterIndex[static_cast<std::size_t>(j)];
        const double sum = sums[static_cast<std::size_t>(j)];
        if (s.qPOL[static_cast<std::size_t>(p)] < 0 && sum >= 0) {
            s.qPOL[static_cast<std::size_t>(p)] = static_cast<float>(sum / D);
        }
        for (int k = 1; k <= c.VehCatCount; ++k) {
            const double e = cells[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
            categoryEmission(s, p, k) = e >= 0 ? static_cast<float>(e / D) : kMiss;
        }
    }
}

bool withTrafficFile(RunContext &c, double D, double M) {
    State &s = c.s;
    HourItems &h = c.items;
    if (h.daycase < 0) {
        // The day case depends on the month and weekday alone: each is looked up once per street.
        const bool known = h.month >= 1 && h.month <= 12 && h.dayofweek >= 1 && h.dayofweek <= 7;
        int *kept =
            known ? &c.dayCaseOf[static_cast<std::size_t>(h.month)][static_cast<std::size_t>(h.dayofweek)]
                  : nullptr;
        if (kept != nullptr && *kept > 0) {
            h.daycase = *kept;
        } else {
            h.daycase = FindDayCase(s, c.ui, h.month, h.dayofweek, h.day, c.DayDateText);
            if (h.daycase == 0) {
                return false; // FindDayCase has said why
            }
            if (kept != nullptr) {
                *kept = h.daycase;
            }
        }
    }
    if (h.daycase < 1 || h.daycase > s.DayCases) {
        throw RunRefusal{"The day case " + std::to_string(h.daycase) + " of the input record of " +
                         c.DayDateText + " is not one of the " + std::to_string(s.DayCases) +
                         " day cases of the traffic file " + s.TrafficFile};
    }
    const int d = h.daycase;
    const RecordPeriods periods = recordPeriods(s, h);
    const RunContext::SlotTraffic &profile = recordTraffic(c, periods, d);
    if (hourGivesCounts(c)) {
        // The hour's own counts (a category it leaves missing taken from the
        // profile): its emissions are formed from the very flows it writes, at
        // its own speeds and cold-start share where it gives them and the
        // profile's where it does not.
        for (std::size_t k = 1; k < profile.counts.size() && k < h.nVEH.size(); ++k) {
            if (h.nVEH[k] < 0) {
                h.nVEH[k] = profile.counts[k];
            }
        }
        if (s.speed_light < 0) {
            s.speed_light = profile.speedLight;
        }
        if (s.speed_heavy < 0) {
            s.speed_heavy = profile.speedHeavy;
        }
        if (!coldStartGiven(c)) {
            h.coldstart = profile.coldStart;
        }
        withoutTrafficFile(c, D, M);
        return true;
    }
    const auto &emitters = s.EmitterIndex;
    if (s.RouteMode) {
        s.speed_light = profile.speedLight;
        s.speed_heavy = profile.speedHeavy;
        s.ColdStartShare = profile.coldStart * 0.01f;
        if (!s.StdEmissionSetup) {
            routeEmissions(c, periods, d, D);
        }
    } else {
        float *row = slotEmissions(c, periods.first, d);
        // The emission of each category is shown by the hourly rows alone.
        const bool categories = !s.StdEmissionSetup && c.files.categoryEmissionShown;
        const std::size_t pollutants = c.emissionTables.size();
        float *q = s.qPOL.data();
        for (int j = 1; j <= s.EmitterCount; ++j) {
            const int p = emitters[static_cast<std::size_t>(j)];
            float &qp = q[static_cast<std::size_t>(p)];
            if (qp < 0) {
                // The record's kept emission when it has one, else formed and kept.
                const bool kept = row != nullptr && p >= 0 && static_cast<std::size_t>(p) < pollutants &&
                                  !std::isnan(row[p]);
                qp = kept ? row[p] : slotEmission(c, row, p, periods, d, D);
            }
            if (categories) {
                for (int k = 1; k <= c.VehCatCount; ++k) {
                    float &e = categoryEmission(s, p, k);
                    if (e < 0) {
                        const float v = overRecord(
                            periods, [&](int period) { return s.CategoryEmissionTable.at(p, k, period, d); });
                        e = v >= 0 ? static_cast<float>(v / D) : kMiss;
                    }
                }
            }
        }
    }
    // No count of the hour's own: the profile's counts and their sums.
    for (std::size_t k = 1; k < profile.counts.size() && k < h.nVEH.size(); ++k) {
        h.nVEH[k] = profile.counts[k];
    }
    if (s.nlight < 0) {
        s.nlight = profile.light;
    }
    if (s.nheavy < 0) {
        s.nheavy = profile.heavy;
    }
    s.nlight = static_cast<float>(s.nlight * M);
    s.nheavy = static_cast<float>(s.nheavy * M);
    if (s.speed_light < 0) {
        s.speed_light = profile.speedLight;
    }
    if (s.speed_heavy < 0) {
        s.speed_heavy = profile.speedHeavy;
    }
    return true;
}

void withoutTrafficFile(RunContext &c, double D, double M) {
    State &s = c.s;
    HourItems &h = c.items;
    auto classSum = [&](int cls) {
        float sum = 0;
        for (int k = 1; k <= c.VehCatCount; ++k) {
            if (lengthClass(c, k) == cls) {
                const float n = h.nVEH[static_cast<std::size_t>(k)];
                if (n < 0) {
                    return kMiss;
                }
                sum += n;
            }
        }
        return sum;
    };
    if (s.nlight < 0) {
        s.nlight = classSum(1);
    }
    if (s.nheavy < 0) {
        s.nheavy = classSum(2);
    }
    if (s.nlight > 0) {
        s.nlight = static_cast<float>(s.nlight * M);
    }
    if (s.nheavy > 0) {
        s.nheavy = static_cast<float>(s.nheavy * M);
    }
    const auto &component = s.EmissionComponent;
    // A speed the input gives for the hour (a speed column whose item is
    // missing leaves the emission of its vehicles missing); without a
    // column, the default speed serves.
    auto givesSpeed = [&c](InKey key) {
        return std::any_of(c.inputs.begin(), c.inputs.end(), [key](const InputFile &in) {
            return std::any_of(in.cols.begin(), in.cols.end(),
                               [key](const InColumn &col) { return col.key == key; });
        });
    };
    const bool lightGiven = givesSpeed(InKey::SpeedLight), heavyGiven = givesSpeed(InKey::SpeedHeavy);
    for (int j = 1; j <= s.EmitterCount; ++j) {
        const int p = s.EmitterIndex[static_cast<std::size_t>(j)];
        if (s.qPOL[static_cast<std::size_t>(p)] >= 0) {
            continue;
        }
        if (!s.StdEmissionSetup) {
            float speed = s.speed_light;
            bool given = lightGiven;
            for (int k = 1; k <= c.VehCatCount; ++k) {
                const int cls = lengthClass(c, k);
                if (cls == 1) {
                    speed = s.speed_light, given = lightGiven;
                } else if (cls == 2) {
                    speed = s.speed_heavy, given = heavyGiven;
                }
                // The floor serves a speed given; 0 (or no column) takes the default speed.
                const float categorySpeed = speed > 0 ? std::max(speed, kEmissionSpeedFloor_kmh) : 0.0f;
                float &e = categoryEmission(s, p, k);
                const float n = h.nVEH[static_cast<std::size_t>(k)];
                if (e < 0 && n >= 0 && !(given && speed < 0)) {
                    // The hour's own cold-start percentage (0 without such a
                    // column), never what an earlier street's traffic file left.
                    const double factor = component.VehicleCategories.item(k).Tarvik(
                        component.FleetList, component.FuelList, p, categorySpeed, s.TrafficSpeedDefault,
                        h.coldstart * 0.01);
                    e = factor >= 0 ? static_cast<float>(factor * n / D) : kMiss;
                }
            }
        }
        float q = 0;
        for (int k = 1; k <= c.VehCatCount; ++k) {
            const float e = categoryEmission(s, p, k);
            if (e < 0) {
                q = kMiss;
                break;
            }
            q += e;
        }
        s.qPOL[static_cast<std::size_t>(p)] = c.VehCatCount > 0 ? q : kMiss;
    }
}

} // namespace

void resolveEmissionTables(RunContext &c) {
    const State &s = c.s;
    c.emissionTables.assign(s.PollutantNames.size(), nullptr);
    for (std::size_t p = 0; p < s.PollutantNames.size(); ++p) {
        c.emissionTables[p] = s.EmissionComponent.EmissionTable.find(s.PollutantNames[p]);
    }
    c.emissionSlots = std::clamp(s.TrafficNhours, 0, 48);
    c.emissionDayCases = std::clamp(s.DayCases, 0, 64);
    c.slotEmission.assign(s.PollutantNames.size() * static_cast<std::size_t>(c.emissionSlots + 1) *
                              static_cast<std::size_t>(c.emissionDayCases + 1),
                          std::numeric_limits<float>::quiet_NaN());
    c.slotTraffic.assign(static_cast<std::size_t>(c.emissionSlots + 1) *
                             static_cast<std::size_t>(c.emissionDayCases + 1),
                         RunContext::SlotTraffic());
    const auto &cats = s.EmissionComponent.VehicleCategories;
    c.lengthClasses.assign(static_cast<std::size_t>(cats.Count()) + 1, 0);
    for (int k = 1; k <= cats.Count(); ++k) {
        c.lengthClasses[static_cast<std::size_t>(k)] = cats.item(k).vLengthClass;
    }
}

bool hourTraffic(RunContext &c) {
    State &s = c.s;
    HourItems &h = c.items;
    const bool halfHourly = s.Nhours != 24;
    const double D = halfHourly ? 1.8 : 3.6;
    const double M = halfHourly ? 2.0 : 1.0;
    if (!s.TrafficFile.empty()) {
        if (!withTrafficFile(c, D, M)) {
            return false;
        }
    } else {
        withoutTrafficFile(c, D, M);
    }

    if (s.nlight >= 0 && s.nheavy >= 0) {
        h.ntotal = s.nlight + s.nheavy;
        c.TrafficSum += h.ntotal;
        ++c.HourCount;
        // Only a known speed enters the mean travel speed.
        if (s.speed_light >= 0) {
            c.SpeedSum += s.speed_light;
            ++c.SpeedCount;
        }
    }
    s.s_w_tpt = kMiss;
    s.delta_fi = kMiss;
    const int n = static_cast<int>(s.qPOL.size());
    s.HourCalculable = 1;
    if (s.u_mast < 0 || (!s.TrafficTurbulence && s.u_mast == 0) || s.wind_dir < 0 ||
        (s.TrafficTurbulence && (s.nlight < 0 || s.nheavy < 0 || s.speed_light < 0 || s.speed_heavy < 0))) {
        s.HourCalculable = 0;
    }
    const auto pollutants = static_cast<std::size_t>(n);
    const bool sized = s.ModAvail.size() == pollutants && s.ObsAvail_1.size() == pollutants &&
                       s.ObsAvail_2.size() == pollutants && s.BackAvail.size() == pollutants &&
                       s.cPOL_obs_1.size() >= pollutants && s.cPOL_obs_2.size() >= pollutants;
    if (sized) {
        // Every list is as long as the pollutants: each entry is set once,
        // rather than filled with 1 and then corrected.
        const float *obs1 = s.cPOL_obs_1.data(), *obs2 = s.cPOL_obs_2.data(), *q = s.qPOL.data();
        int *obsAvail1 = s.ObsAvail_1.data(), *obsAvail2 = s.ObsAvail_2.data();
        int *backAvail = s.BackAvail.data(), *modAvail = s.ModAvail.data();
        const bool calculable = s.HourCalculable != 0;
        for (std::size_t i = 0; i < pollutants; ++i) {
            obsAvail1[i] = obs1[i] < 0 ? 0 : 1;
            obsAvail2[i] = obs2[i] < 0 ? 0 : 1;
            backAvail[i] = 1;
            modAvail[i] = calculable && !(q[i] < 0 && i != 1 && i != 2 && i != 3) ? 1 : 0;
        }
    } else {
        std::fill(s.ModAvail.begin(), s.ModAvail.end(), 1);
        std::fill(s.ObsAvail_1.begin(), s.ObsAvail_1.end(), 1);
        std::fill(s.ObsAvail_2.begin(), s.ObsAvail_2.end(), 1);
        std::fill(s.BackAvail.begin(), s.BackAvail.end(), 1);
    }
    for (int p = 0; p < n && !sized; ++p) {
        const auto i = static_cast<std::size_t>(p);
        if (s.cPOL_obs_1[i] < 0) {
            s.ObsAvail_1[i] = 0;
        }
        if (s.cPOL_obs_2[i] < 0) {
            s.ObsAvail_2[i] = 0;
        }
        if (s.qPOL[i] < 0 && p != 1 && p != 2 && p != 3) {
            s.ModAvail[i] = 0;
        }
        if (s.HourCalculable == 0) {
            s.ModAvail[i] = 0;
        }
    }
    if (n > 2) {
        if (s.CitySize <= 0) {
            s.ModAvail[2] = s.ModAvail[0];
        }
        if (s.globalrad < -10.0f) {
            s.ModAvail[2] = 0;
        }
    }
    if (s.temperature < -50.0f) {
        s.temperature = 10.0f;
    }
    s.TempKelvin = s.temperature + 273.0f;
    return true;
}

} // namespace vesk::run
