/*
 * Sets up a street's traffic for a run: it resolves and reads the traffic file, copies the traffic
 * item "All" into the CalcState, checks the categories against the emission set-up, and expands
 * each day case's profiles into FlowTable, CategoryEmissionTable and the component's
 * EmissionTable. SetUpStreetTraffic drives that path, compiling each day case's condition just
 * before expanding it. TrafficSetupCache lets the streets of a run share parsed files and
 * per-vehicle emissions under one mutex, so a matching street only multiplies flows. FindDayCase
 * depends on SetUpStreetTraffic having defined DayNow and MonthNow and filled DayCaseExprs.
 */
#include "calc/DayCases.h"

#include "calc/CalcState.h"
#include "calc/HourlyEmissions.h"
#include "core/Interaction.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/RecordIO.h"
#include "core/TextIO.h"
#include "platform/emission/EmissionLibrary.h"
#include "project/FileLists.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace vesk {

namespace {

// The error_code overload makes a missing or unreadable path give false instead of throwing; a
// directory also counts as not found.
bool fileExists(const std::string &path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The traffic-file path of the street (step 3 of the set-up).
std::string trafficFilePath(const CalcState &s, const std::string &streetsFolder, bool *found) {
    // The first resolution of the stored name; if no fallback below matches, it is returned with
    // *found false so the caller can report it.
    std::string path = findExisting(resolveStoredName(s.TrafficFile, s.WorkDir, s.TrafficDir));
    *found = fileExists(path);
    // In a multi-street run the WorkDir prefix is swapped for streetsFolder, matched without
    // regard to case: WorkDir "/proj", path "/proj/traffic/a.txt" and streetsFolder "/streets"
    // give "/streets/traffic/a.txt".
    if (!*found && s.MultiStreetMode && !streetsFolder.empty() && !s.WorkDir.empty()) {
        std::string work = nativePath(s.WorkDir);
        std::string native = nativePath(path);
        if (startsWithI(native, work)) {
            std::string moved = findExisting(joinPath(nativePath(streetsFolder), native.substr(work.size())));
            if (fileExists(moved)) {
                *found = true;
                return moved;
            }
        }
    }
    // The program-folder lookup is the last fallback, tried only after the multi-street one has
    // failed.
    if (!*found) {
        // A name with a folder that only the program folder holds.
        std::string inAppDir = findStoredInput(s.TrafficFile, s.WorkDir, s.TrafficDir, s.AppDir);
        if (fileExists(inAppDir)) {
            *found = true;
            return inAppDir;
        }
    }
    return path;
}

// Step 7: the properties of the traffic item "All" into the state.
void copyTrafficProperties(CalcState &s) {
    const TrafficAll &all = s.EmissionComponent.TrafficList.All;
    // Only the value fields are copied; the per-period profiles stay in the component's traffic
    // item and are read from there during expansion.
    s.TrafficFileType = all.TrafficFileType;
    // The project keeps the traffic as the file's single-precision figures read: what the
    // window shows is what the project file is written with.
    s.AverageTrafficSpeed = singleAsWritten(all.AverageTrafficSpeed);
    s.AnnualDiurnalTraffic = singleAsWritten(all.AnnualDiurnalTraffic);
    s.sAverageTrafficSpeed = all.sAverageTrafficSpeed;
    s.sAnnualDiurnalTraffic = all.sAnnualDiurnalTraffic;
    s.TrafficNhours = all.Nhours;
    s.DayCases = all.DayCases;
    s.VehCategories = all.VehCategories;
    // assign(1, ...) drops the previous street's entries and keeps the unused index 0, so the
    // pushes leave exactly VehCategories + 1 entries.
    s.VehCatNames.assign(1, std::string());
    for (int i = 1; i <= s.VehCategories; ++i) {
        s.VehCatNames.push_back(all.VehCatNames(i));
    }
    s.DayCaseName.assign(1, std::string());
    s.CodeDay.assign(1, std::string());
    s.CodeMonth.assign(1, std::string());
    s.DayCaseDay.assign(1, 0);
    s.DayCaseDayCop.assign(1, 0);
    s.DayCaseMonth.assign(1, 0);
    s.DayCaseMonthCop.assign(1, 0);
    for (int i = 1; i <= s.DayCases; ++i) {
        s.DayCaseName.push_back(all.DayCaseName(i));
        s.DayCaseDay.push_back(all.DayCaseDay(i));
        s.DayCaseDayCop.push_back(all.DayCaseDayCop(i));
        s.DayCaseMonth.push_back(all.DayCaseMonth(i));
        s.DayCaseMonthCop.push_back(all.DayCaseMonthCop(i));
        s.CodeDay.push_back(all.CodeDay(i));
        s.CodeMonth.push_back(all.CodeMonth(i));
    }
    // Any compiled conditions belong to the previous day cases, so they are replaced by empty
    // expressions at the new size; SetUpStreetTraffic compiles them again.
    s.DayCaseExprs.assign(static_cast<size_t>(s.DayCases) + 1, Expression());
}

// The component's emission table must hold every pollutant at the traffic's size.
void ensureEmissionTable(CalcState &s) {
    EmissionTableCollection &table = s.EmissionComponent.EmissionTable;
    bool fits = true;
    // The loop stops at NPol or at the end of PollutantNames, whichever comes first; with no names
    // the table counts as fitting and is left alone.
    for (int p = 0; p <= s.NPol && p < static_cast<int>(s.PollutantNames.size()); ++p) {
        const EmissionTableItem *item = table.find(s.PollutantNames[p]);
        fits =
            fits && item && item->Value.periods() == s.TrafficNhours && item->Value.dayCases() == s.DayCases;
    }
    if (!fits) {
        // One missing pollutant or one wrong size is enough to rebuild the whole table, which also
        // discards the values of the pollutants that did fit.
        table.reset(s.PollutantNames, s.TrafficNhours, s.DayCases);
    }
}

} // namespace

void CopyTrafficProperties(CalcState &s) {
    copyTrafficProperties(s);
}

bool ReadTrafficProperties(CalcState &s, std::string *error) {
    // A name with a drive letter names no file of this system: nothing is read.
    const bool usable = !s.TrafficFile.empty() && !hasDriveLetter(s.TrafficFile);
    // When the name is usable, why holds the reader's own message; it is overwritten below only
    // for the empty and drive-letter cases.
    std::string why;
    // The && short-circuits, so an unusable name is never resolved or read.
    const bool read = usable && s.EmissionComponent.ReadTrafficFile(trafficFilePath(s), s.AverageTrafficSpeed,
                                                                    s.AnnualDiurnalTraffic, &why);
    if (!read) {
        if (s.TrafficFile.empty()) {
            why = "No traffic file is set.";
        } else if (!usable) {
            why = driveLetterRefusal(s.TrafficFile, "the traffic file");
        }
        s.ErrorInTrafficFile = true;
        s.TrafficFileLoaded = false;
        if (error) {
            *error = why;
        }
        return false;
    }
    s.ErrorInTrafficFile = false;
    // Properties are copied only after a successful read, so on failure the state keeps its
    // earlier values.
    copyTrafficProperties(s);
    return true;
}

// A: "A" and B: "B" gives "(A) AND (B)"; "A" alone gives "(A)". The brackets keep an OR inside one
// code from binding across the AND.
std::string DayCaseCondition(const std::string &codeDay, const std::string &codeMonth) {
    std::string day = codeDay.empty() ? std::string() : "(" + codeDay + ")";
    std::string month = codeMonth.empty() ? std::string() : "(" + codeMonth + ")";
    if (day.empty()) {
        return month;
    }
    if (month.empty()) {
        return day;
    }
    return day + " " + "AND" + " " + month;
}

std::string CategoryMismatch(const CalcState &s) {
    const EmissionLibrary &lib = s.EmissionComponent;
    std::vector<std::string> expanded;
    // The loop is also bounded by VehCatNames, so a VehCategories larger than the names never
    // indexes past them.
    for (int i = 1; i <= s.VehCategories && i < static_cast<int>(s.VehCatNames.size()); ++i) {
        const TrafficCategory *c = lib.TrafficList.find(s.VehCatNames[i]);
        // A composed category is replaced in place by its sub-names, so "Car", "HDV" with HDV
        // composed of "Truck" and "Bus" becomes Car, Truck, Bus; a name the traffic list does not
        // know is kept unchanged.
        if (c && c->Composed) {
            expanded.insert(expanded.end(), c->subNames.begin(), c->subNames.end());
        } else {
            expanded.push_back(s.VehCatNames[i]);
        }
    }
    std::vector<std::string> categories;
    for (const VehicleCategory &c : lib.VehicleCategories.items) {
        categories.push_back(c.Name);
    }
    // The lists must agree in length and in order, compared without regard to case; the same names
    // in a different order still count as a mismatch.
    bool same = expanded.size() == categories.size();
    for (size_t i = 0; same && i < expanded.size(); ++i) {
        same = iequals(expanded[i], categories[i]);
    }
    if (same) {
        return {};
    }
    auto join = [](const std::vector<std::string> &names) {
        std::string text;
        for (const auto &n : names) {
            text += (text.empty() ? "" : ", ") + n;
        }
        // "(none)" makes an empty side visible in the message rather than printing nothing after
        // the colon.
        return text.empty() ? std::string("(none)") : text;
    };
    return "The vehicle categories of the traffic file do not match those of the vehicle list." +
           std::string(kCrLf) + "Traffic file (composed categories split): " + join(expanded) + kCrLf +
           "Vehicle list: " + join(categories);
}

// The emission of one vehicle of each category, per period, day case and
// emitting pollutant, at the speeds and cold-start shares of a traffic file
// (see TrafficSetupCache). The emission of a category with flow f is then
// f times it, exactly as computed for f itself: the emission is the flow
// times the factor (or times the factor's share of a composed category), and
// a missing factor gives -99 whatever the flow.
struct TrafficSetupCache::UnitEmissions {
    // Cache entries are matched by this pointer, so only streets that got the same parsed object
    // from TrafficSetupCache::file share an entry.
    std::shared_ptr<const ParsedTrafficFile> file;
    // What the per-vehicle emissions depend on besides the file and the run's emission set-up.
    std::vector<float> speeds; // vShort, vLong and coldStart per period and day case
    // Besides the speed profiles, the default speed passed to CalcHourlyEmissions is part of what
    // an entry must match.
    float defaultSpeed = 0;
    int nhours = 0, dayCases = 0, categories = 0, vehCategories = 0;
    // Pollutant indexes copied from EmitterIndex[1..EmitterCount] and stored from position 0, so
    // emitter j is at j - 1.
    std::vector<int> emitters;
    // Per day case, period and emitter: the vehicle categories' cells
    // (1..categories) then the traffic categories' totals (1..vehCategories).
    std::vector<float> values;
    // Entry 0 is unused; entry k is the traffic category whose flow scales vehicle-category slot
    // k.
    std::vector<int> slotCategory; // the traffic category (1..) of each vehicle category's cell

    // One block per day case, period and emitter: categories slot cells followed by vehCategories
    // totals.
    std::size_t stride() const { return static_cast<std::size_t>(categories + vehCategories); }
    // No bounds are checked. With nhours 24, two emitters and stride 5, at(2, 1, 2) starts at ((1
    // * 24 + 0) * 2 + 1) * 5 = 245.
    const float *at(int d, int h, int j) const {
        const auto n = static_cast<std::size_t>(emitters.size());
        return values.data() + ((static_cast<std::size_t>(d - 1) * static_cast<std::size_t>(nhours) +
                                 static_cast<std::size_t>(h - 1)) *
                                    n +
                                static_cast<std::size_t>(j - 1)) *
                                   stride();
    }
};

namespace {

// The order is day case outer, period inner, three floats per period, the same order in which
// UnitEmissions::speeds is compared. unitEmissions catches std::out_of_range thrown while it is
// built.
std::vector<float> speedProfiles(const CalcState &s) {
    const TrafficAll &all = s.EmissionComponent.TrafficList.All;
    std::vector<float> v;
    v.reserve(static_cast<std::size_t>(3 * s.TrafficNhours * s.DayCases));
    for (int d = 1; d <= s.DayCases; ++d) {
        for (int h = 1; h <= s.TrafficNhours; ++h) {
            v.push_back(all.Vshort(h, d));
            v.push_back(all.Vlong(h, d));
            v.push_back(all.ColdStart(h, d));
        }
    }
    return v;
}

// The flow times an emission per vehicle; -99 stays missing.
inline float timesFlow(float flow, float perVehicle) {
    // A missing factor stays -99 even at zero flow. Flow 120 and factor 0.5 give 60.
    return perVehicle < 0 ? -99.0f : flow * perVehicle;
}

} // namespace

static bool expandDayCase(CalcState &s, int d, std::string *error,
                          const TrafficSetupCache::UnitEmissions *units = nullptr) {
    EmissionLibrary &lib = s.EmissionComponent;
    TrafficCollection &traffic = lib.TrafficList;
    std::vector<EmissionTableItem *> totals;
    // With units, the EmissionTable rows are looked up once per call instead of once per period; a
    // pollutant without a row gives null and its total is skipped.
    if (units != nullptr) {
        for (int j = 1; j <= s.EmitterCount; ++j) {
            totals.push_back(lib.EmissionTable.find(s.PollutantNames[s.EmitterIndex[j]]));
        }
    }
    for (int h = 1; h <= s.TrafficNhours; ++h) {
        int slot = 0;
        for (int i = 1; i <= s.VehCategories; ++i) {
            TrafficCategory &c = traffic.item(i);
            c.FlowNow = c.Flow(h, d);
            const float f = c.FlowNow;
            if (!c.Composed) {
                // The slot counter runs across all categories; a running count past the sized
                // slots makes FlowTable.at throw std::out_of_range, which the callers turn into a
                // message.
                s.FlowTable.at(++slot, h, d) = f;
            } else {
                for (int k = 1; k <= c.SubVehCats(); ++k) {
                    s.FlowTable.at(++slot, h, d) = c.FractionSubVehCat(k) * f;
                }
            }
        }
        // A route run needs only the flows; the standard set-up also stops once the cold-start
        // share is stored.
        if (s.RouteMode) {
            continue;
        }
        const float speed1 = traffic.All.Vshort(h, d);
        const float speed2 = traffic.All.Vlong(h, d);
        // The profile holds the cold-start share in percent; 25 becomes 0.25.
        s.ColdStartShare = traffic.All.ColdStart(h, d) * 0.01f;
        if (s.StdEmissionSetup) {
            continue;
        }
        // The cached path multiplies each per-vehicle value by the current FlowNow. A total uses
        // the traffic-category totals stored after the slot cells, and one missing category makes
        // the whole total -99.
        if (units != nullptr) {
            for (int j = 1; j <= s.EmitterCount; ++j) {
                const int p = s.EmitterIndex[j];
                const float *unit = units->at(d, h, j);
                float sum = 0;
                for (int i = 1; i <= s.VehCategories; ++i) {
                    const float q = timesFlow(traffic.item(i).FlowNow, unit[units->categories + i - 1]);
                    if (q < 0) {
                        sum = -99.0f;
                        break;
                    }
                    sum += q;
                }
                if (EmissionTableItem *item = totals[static_cast<std::size_t>(j - 1)]) {
                    item->Value.set(h, d, sum);
                }
                // Each slot takes the flow of the traffic category that owns it, times that slot's
                // per-vehicle cell.
                for (int k = 1; k <= s.VehCatCount; ++k) {
                    s.CategoryEmissionTable.at(p, k, h, d) = timesFlow(
                        traffic.item(units->slotCategory[static_cast<std::size_t>(k)]).FlowNow, unit[k - 1]);
                }
            }
            continue;
        }
        for (int j = 1; j <= s.EmitterCount; ++j) {
            const int p = s.EmitterIndex[j];
            // CalcHourlyEmissions is run for each emitter at the current FlowNow; its results are
            // then read from the emission items' QPOL and from CategoryEmission[p].
            if (!CalcHourlyEmissions(s, p, speed1, speed2, s.TrafficSpeedDefault, s.ColdStartShare, error)) {
                return false;
            }
            float sum = 0;
            for (int i = 1; i <= s.VehCategories; ++i) {
                const EmissionItem &e = lib.EmissionList.item(i);
                // A pollutant index beyond an item's QPOL counts as missing (-99), the same as a
                // negative value.
                const float q = p < static_cast<int>(e.QPOL.size()) ? e.QPOL[p] : -99.0f;
                if (q < 0) {
                    sum = -99.0f;
                    break;
                }
                sum += q;
            }
            // Without an EmissionTable row only the total is lost; the per-slot values are still
            // written below.
            if (EmissionTableItem *item = lib.EmissionTable.find(s.PollutantNames[p])) {
                item->Value.set(h, d, sum);
            }
            for (int k = 1; k <= s.VehCatCount; ++k) {
                s.CategoryEmissionTable.at(p, k, h, d) = s.CategoryEmission[p][k];
            }
        }
    }
    return true;
}

// Only std::out_of_range is turned into a message; a failure reported by CalcHourlyEmissions
// already carries its own text in *error.
bool ExpandDayCase(CalcState &s, int d, std::string *error) {
    try {
        return expandDayCase(s, d, error);
    } catch (const std::out_of_range &) {
        if (error) {
            *error = "The traffic profiles of day case " + std::to_string(d) +
                     " do not fit the vehicle categories of the emission set-up.";
        }
        return false;
    }
}

namespace {

// The emissions per vehicle of the state's traffic: each category's flow set
// to one vehicle, the emissions computed as for the street itself. Null when
// the traffic does not allow it: a category met under another's name, a
// composed category with a negative share, cells that are not the vehicle
// categories, or a failure (the street's own expansion then says why).
std::shared_ptr<TrafficSetupCache::UnitEmissions> makeUnitEmissions(CalcState &s) {
    // Every case in which expandDayCase would not use emissions, or in which EmitterIndex is
    // shorter than EmitterCount, returns null before anything in the state changes.
    if (s.RouteMode || s.StdEmissionSetup || s.EmitterCount < 1 || s.TrafficNhours < 1 || s.DayCases < 1 ||
        static_cast<int>(s.EmitterIndex.size()) <= s.EmitterCount) {
        return nullptr;
    }
    EmissionLibrary &lib = s.EmissionComponent;
    TrafficCollection &traffic = lib.TrafficList;
    auto u = std::make_shared<TrafficSetupCache::UnitEmissions>();
    u->nhours = s.TrafficNhours;
    u->dayCases = s.DayCases;
    u->categories = s.VehCatCount;
    u->vehCategories = s.VehCategories;
    u->defaultSpeed = s.TrafficSpeedDefault;
    u->emitters.assign(s.EmitterIndex.begin() + 1, s.EmitterIndex.begin() + 1 + s.EmitterCount);
    u->slotCategory.assign(1, 0);
    if (s.VehCategories != traffic.Count() || lib.EmissionList.Count() < s.VehCategories ||
        static_cast<int>(s.VehCatNames.size()) <= s.VehCategories) {
        return nullptr;
    }
    for (int i = 1; i <= s.VehCategories; ++i) {
        TrafficCategory &c = traffic.item(i);
        // Each name must find this very item in both lists, so a duplicate name, or lists in a
        // different order, refuses the cache.
        if (traffic.find(s.VehCatNames[i]) != &c ||
            lib.EmissionList.find(s.VehCatNames[i]) != &lib.EmissionList.item(i)) {
            return nullptr;
        }
        const int cells = c.Composed ? c.SubVehCats() : 1;
        for (int k = 1; k <= cells; ++k) {
            // !(x >= 0) also rejects a NaN share.
            if (c.Composed && !(c.FractionSubVehCat(k) >= 0)) {
                return nullptr;
            }
            u->slotCategory.push_back(i);
        }
        // With the flow at one vehicle, CalcHourlyEmissions yields per-vehicle values. The flow
        // stays at 1, but expandDayCase sets FlowNow for every category before it reads it.
        c.FlowNow = 1.0f;
    }
    // The number of slots built must equal the set-up's vehicle categories, the same count
    // FlowTable is sized with.
    if (static_cast<int>(u->slotCategory.size()) != s.VehCatCount + 1) {
        return nullptr;
    }
    for (int p : u->emitters) {
        if (p < 0 || static_cast<std::size_t>(p) >= s.CategoryEmission.size() ||
            s.CategoryEmission[static_cast<std::size_t>(p)].size() !=
                static_cast<std::size_t>(s.VehCatCount) + 1) {
            return nullptr;
        }
    }
    u->speeds = speedProfiles(s);
    u->values.reserve(static_cast<std::size_t>(s.DayCases * s.TrafficNhours * s.EmitterCount) * u->stride());
    for (int d = 1; d <= s.DayCases; ++d) {
        for (int h = 1; h <= s.TrafficNhours; ++h) {
            const float speed1 = traffic.All.Vshort(h, d);
            const float speed2 = traffic.All.Vlong(h, d);
            const float coldStart = traffic.All.ColdStart(h, d) * 0.01f;
            for (int p : u->emitters) {
                // The error is dropped on purpose: null makes the street run its own expansion,
                // which reports the failure.
                if (!CalcHourlyEmissions(s, p, speed1, speed2, s.TrafficSpeedDefault, coldStart, nullptr)) {
                    return nullptr;
                }
                const std::vector<float> &cells = s.CategoryEmission[static_cast<std::size_t>(p)];
                // Slot cells 1..VehCatCount go first and then one QPOL per traffic category, in
                // the layout that at() and stride() assume.
                u->values.insert(u->values.end(), cells.begin() + 1, cells.end());
                for (int i = 1; i <= s.VehCategories; ++i) {
                    const EmissionItem &e = lib.EmissionList.item(i);
                    u->values.push_back(
                        p < static_cast<int>(e.QPOL.size()) ? e.QPOL[static_cast<std::size_t>(p)] : -99.0f);
                }
            }
        }
    }
    return u;
}

} // namespace

TrafficSetupCache::TrafficSetupCache() = default;
TrafficSetupCache::~TrafficSetupCache() = default;

std::shared_ptr<const ParsedTrafficFile> TrafficSetupCache::file(const std::string &path) {
    // The map lookup and the parse both run under the lock, so concurrent streets wait and each
    // path is parsed once. If ParseTrafficFile throws, the entry stays null and the next call
    // tries again.
    std::lock_guard lock(m_mutex);
    auto &kept = m_files[path];
    if (!kept) {
        kept = std::make_shared<const ParsedTrafficFile>(ParseTrafficFile(path));
    }
    return kept;
}

// An entry is reused only when the parsed file, sizes, default speed, emitters and every speed
// triple match. Building runs under the lock and fills the caller's state (FlowNow,
// CategoryEmission, QPOL).
std::shared_ptr<const TrafficSetupCache::UnitEmissions>
TrafficSetupCache::unitEmissions(CalcState &s, const std::shared_ptr<const ParsedTrafficFile> &file) {
    // Streets whose speeds all differ would each add one: beyond a few, each street expands its own.
    constexpr std::size_t kMaxKept = 32;
    std::vector<float> speeds;
    try {
        speeds = speedProfiles(s);
    } catch (const std::out_of_range &) {
        return nullptr;
    }
    if (s.EmitterCount < 1 || static_cast<int>(s.EmitterIndex.size()) <= s.EmitterCount) {
        return nullptr;
    }
    const std::vector<int> emitters(s.EmitterIndex.begin() + 1, s.EmitterIndex.begin() + 1 + s.EmitterCount);
    std::lock_guard lock(m_mutex);
    for (const auto &u : m_units) {
        if (u->file == file && u->nhours == s.TrafficNhours && u->dayCases == s.DayCases &&
            u->categories == s.VehCatCount && u->vehCategories == s.VehCategories &&
            u->defaultSpeed == s.TrafficSpeedDefault && u->emitters == emitters && u->speeds == speeds) {
            return u;
        }
    }
    // When the cache is full, nothing is built and null is returned; the street expands on its
    // own.
    if (m_units.size() >= kMaxKept) {
        return nullptr;
    }
    std::shared_ptr<UnitEmissions> made;
    try {
        made = makeUnitEmissions(s);
    } catch (const std::out_of_range &) {
        made = nullptr;
    }
    // A failed build is not stored, so a later street with the same traffic tries again.
    if (made) {
        made->file = file;
        m_units.push_back(made);
    }
    return made;
}

TrafficSetupResult SetUpStreetTraffic(CalcState &s, Interaction &ui, const std::string &streetsFolder,
                                      TrafficSetupCache *cache) {
    TrafficSetupResult result;
    if (s.TrafficFile.empty()) {
        result.outcome = TrafficSetupOutcome::NoTrafficFile;
        return result;
    }
    if (hasDriveLetter(s.TrafficFile)) {
        // Refused before the run's first hour; nothing is looked for under such a name.
        ui.message(driveLetterRefusal(s.TrafficFile, "the traffic file"), Icon::Critical);
        result.outcome = TrafficSetupOutcome::EndRun;
        return result;
    }
    // The variables must exist before the conditions below are parsed, and FindDayCase sets them
    // through these handles.
    s.DayNowVar = s.DayCaseEvaluator.defineVariable("DayNow");
    s.MonthNowVar = s.DayCaseEvaluator.defineVariable("MonthNow");

    bool found = false;
    result.FilePath = trafficFilePath(s, streetsFolder, &found);
    if (!found) {
        result.outcome = TrafficSetupOutcome::FileNotFound;
        return result;
    }

    // The traffic file as read for this street (none when the loaded traffic is kept).
    std::shared_ptr<const ParsedTrafficFile> parsed;
    // An edit alone re-copies the component's already changed traffic without reading the file
    // again; the read happens only when nothing is loaded.
    if (!s.TrafficFileLoaded || s.TrafficEdited) {
        s.TrafficEdited = false;
        if (!s.TrafficFileLoaded) {
            std::string error;
            if (cache != nullptr) {
                parsed = cache->file(result.FilePath);
                s.EmissionComponent.ReadTrafficFile(*parsed, s.AverageTrafficSpeed, s.AnnualDiurnalTraffic,
                                                    &error);
            } else {
                s.EmissionComponent.ReadTrafficFile(result.FilePath, s.AverageTrafficSpeed,
                                                    s.AnnualDiurnalTraffic, &error);
            }
            // Success is taken from the traffic item's flag, not from ReadTrafficFile's return
            // value.
            s.ErrorInTrafficFile = s.EmissionComponent.TrafficList.All.ErrorInTrafficFile;
            if (s.ErrorInTrafficFile) {
                ui.message(error, Icon::Critical);
                result.outcome = TrafficSetupOutcome::EndRun;
                return result;
            }
            s.TrafficFileLoaded = true;
        }
        copyTrafficProperties(s);
        // The project's hours a day stay its own: an hourly run takes both halves of each hour
        // of a half-hourly file (and half an hour of an hourly one in a half-hourly run).
        if (s.TrafficNhours != s.Nhours) {
            // Answer::Yes is the default answer; any other answer ends the run.
            Answer answer =
                ui.question("The averaging time for the Traffic File is different from the averaging "
                            "time specified in " +
                                s.ProjectFile + kCrLf + "Do you want to continue with this Traffic File?",
                            Buttons::YesNo, Icon::Question, Answer::Yes);
            if (answer != Answer::Yes) {
                result.outcome = TrafficSetupOutcome::EndRun;
                return result;
            }
        }
    }

    // The tables are indexed by the vehicle categories of the emission
    // set-up; the traffic file's categories must expand to exactly those.
    s.VehCatCount = s.EmissionComponent.VehicleCategories.Count();
    std::string mismatch = CategoryMismatch(s);
    if (!mismatch.empty()) {
        ui.message(mismatch, Icon::Critical);
        result.outcome = TrafficSetupOutcome::EndRun;
        return result;
    }
    // Pollutants are indexed 0..NPol, so NPol 3 gives four rows.
    const int npol = s.NPol + 1;
    s.FlowTable.resize(s.VehCatCount, s.TrafficNhours, s.DayCases);
    s.CategoryEmissionTable.resize(npol, s.VehCatCount, s.TrafficNhours, s.DayCases);
    s.CategoryEmission.assign(static_cast<size_t>(std::max(npol, 0)),
                              std::vector<float>(static_cast<size_t>(s.VehCatCount) + 1, 0.0f));
    ensureEmissionTable(s);
    // A file that is already loaded and unedited skips copyTrafficProperties, so stale expressions
    // are resized here.
    if (s.DayCaseExprs.size() != static_cast<size_t>(s.DayCases) + 1) {
        s.DayCaseExprs.assign(static_cast<size_t>(s.DayCases) + 1, Expression());
    }

    // The cached per-vehicle emissions are used only when this call read the file through the
    // cache; traffic kept loaded is always expanded directly.
    const std::shared_ptr<const TrafficSetupCache::UnitEmissions> units =
        cache != nullptr && parsed ? cache->unitEmissions(s, parsed) : nullptr;
    s.ParsedCount = 0;
    for (int d = 1; d <= s.DayCases; ++d) {
        const std::string condition = DayCaseCondition(s.CodeDay[d], s.CodeMonth[d]);
        std::string why;
        bool ok = s.DayCaseEvaluator.parse(condition, &s.DayCaseExprs[d], &why);
        // The failing condition is counted too, so ParsedCount includes the attempt that ended the
        // run.
        ++s.ParsedCount;
        if (!ok) {
            ui.message(condition + kCrLf + why, Icon::Critical);
            result.outcome = TrafficSetupOutcome::EndRun;
            return result;
        }
        std::string error;
        bool expanded = false;
        try {
            expanded = units ? expandDayCase(s, d, &error, units.get()) : ExpandDayCase(s, d, &error);
        } catch (const std::out_of_range &) {
            expanded = ExpandDayCase(s, d, &error);
        }
        if (!expanded) {
            ui.message(error, Icon::Critical);
            result.outcome = TrafficSetupOutcome::EndRun;
            return result;
        }
    }
    return result;
}

int FindDayCase(CalcState &s, Interaction &ui, int month, int weekday, int, const std::string &) {
    int result = 0;
    // Out-of-range input skips the search and goes straight to the "no traffic data" message.
    const bool inRange = weekday >= 1 && weekday <= 7 && month >= 1 && month <= 12;
    if (inRange) {
        const int count = std::min<int>(s.DayCases, static_cast<int>(s.DayCaseExprs.size()) - 1);
        for (int i = 1; i <= count; ++i) {
            s.DayCaseEvaluator.setVariable(s.DayNowVar, weekday);
            s.DayCaseEvaluator.setVariable(s.MonthNowVar, month);
            // Day cases are tried in order and the first match wins, so an earlier, broader
            // condition hides later ones.
            const double v = s.DayCaseEvaluator.evaluate(s.DayCaseExprs[i]);
            // NaN and values far outside any day-case answer never match.
            if (std::isfinite(v) && std::fabs(v) < 32768.0 && roundHalfEven(v) == 1) {
                result = i;
                break;
            }
        }
    }
    if (result == 0) {
        auto name = [](const auto &names, int n) {
            // The name arrays are read from index 0, so weekday 1 is names[0]; an empty or missing
            // name shows the number instead.
            if (n >= 1 && n <= static_cast<int>(names.size()) && !names[n - 1].empty()) {
                return visibleText(names[n - 1]);
            }
            return std::to_string(n);
        };
        ui.message(std::string("There are no traffic data corresponding to the following conditions:") +
                       kCrLf + "Weekday: " + name(s.DayNames, weekday) + kCrLf +
                       "Month: " + name(s.MonthNames, month),
                   Icon::Critical);
    }
    return result;
}

} // namespace vesk
