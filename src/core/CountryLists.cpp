/*
 * Loads a country's lists into a fresh ReferenceTables and a copy of the model environment, and
 * copies both into CoreState only after every reader has returned without throwing.
 * LoadCountryLists works out the folders of the current or requested country, fills a ListContext
 * that all readers share, and runs the readers in a fixed order. Any exception is turned into a
 * failure number and text, and the state is left as it was. ReadLimitValues swaps in new limit
 * value tables in the same all-or-nothing way. SaveCountriesIni and WriteCountriesIni write the
 * country list back, with the default flag following CurrentCountry.
 */
#include "core/CountryLists.h"

#include "core/CountryListReaders.h"
#include "core/KeptSizes.h"
#include "core/ListReading.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/RecordIO.h"
#include "core/TextIO.h"

#include <chrono>

namespace vesk {

namespace {

// The year of today's date on the system clock, used by LoadCountryLists when the state holds no
// positive CurrentYear.
int calendarYear() {
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return static_cast<int>(std::chrono::year_month_day(today).year());
}

// Narrows the reader's long to int with a plain cast; nothing here checks that the value fits.
int readInt(RecordReader &r) {
    return static_cast<int>(r.readLong());
}

} // namespace

// The national copy in the country's lists folder; the three-argument form does the reading.
void readPollutants(ReferenceTables &t, const ListContext &c) {
    readPollutants(t, c, c.listsDir + "Pollutants.lst");
}

// One record per pollutant: name, long name, output unit, input unit, emitter flag and
// microgram-to-ppb factor. Pollutants get 0-based indexes in file order, and every per-pollutant
// vector below is indexed by them.
void readPollutants(ReferenceTables &t, const ListContext &c, const std::string &path) {
    RecordReader r = openResultsList(path, c.listFileName);
    r.readHeaderLine();
    t.PollutantListFile = r.fileName();
    int i = 0;
    while (!r.atEnd()) {
        const std::string name = readName(r, "the pollutant name", kMaxNameText);
        const std::string longName = readName(r, "the long name", kMaxDescriptionText);
        const std::string defOut = readName(r, "the default output unit", kMaxNameText);
        const std::string stdIn = readName(r, "the default input unit", kMaxNameText);
        const bool emitter = r.readBool();
        const double toPpb = r.readDouble();
        // A negative factor converts nothing: NO2 and O3 converted by it
        // would be negative, that is missing, in every hour of a run.
        if (!(toPpb >= 0)) {
            throw ListLoadError(kErrOverflow, atLine(r, r.fieldLine()) + "the microgram-to-ppb factor " +
                                                  formatNumber(toPpb) + " of " + visibleText(name) +
                                                  " lies below 0.");
        }
        // Checked before anything is appended, so the tables hold at most kMaxPollutants entries;
        // the record after the 50th throws.
        if (i >= kMaxPollutants) {
            throw ListLoadError(kErrOverflow, atLine(r, r.fieldLine()) + visibleText(name) +
                                                  " is one pollutant more than the " +
                                                  std::to_string(kMaxPollutants) + " the program keeps.");
        }
        t.PollutantLines.push_back(r.fieldLine());
        t.PollutantNames.push_back(name);
        t.PollutantLongNames.push_back(longName);
        t.DefOutputUnits.push_back(defOut);
        t.StdInputUnits.push_back(stdIn);
        t.StdInputUnitsCopy.push_back(stdIn);
        t.MicrogToPpb.push_back(toPpb);
        // A factor of 0 has no reciprocal: the conversion is missing.
        t.PpbToMicrog.push_back(toPpb == 0.0 ? kMissing : 1.0 / toPpb);
        // The key is compared without regard to ASCII case, so "no2" after "NO2" is a duplicate
        // and ends the load with kErrDuplicateKey.
        if (t.PollutantList.add(name, Pollutant{name, longName, i, emitter}) == nullptr) {
            throw ListLoadError(kErrDuplicateKey, std::string(kDuplicateKeyText) + " (pollutant " +
                                                      visibleText(name) + " in " + visibleText(r.fileName()) +
                                                      ")");
        }
        // Set only when the list names them, in any letter case; otherwise the indexes keep the
        // values of a fresh ReferenceTables.
        if (iequals(name, "CO")) {
            t.IndexCO = i;
        }
        if (iequals(name, "BNZ")) {
            t.IndexBNZ = i;
        }
        ++i;
    }
    // NPol is the last index, not the count: an empty list gives PollutantCount 0 and NPol -1, and
    // readUrbanEmission then sizes its per-pollutant table to 0.
    t.PollutantCount = i;
    t.NPol = i - 1;
}

// Unlike the other lists, this one has no header line. It starts with the fleet database and its
// first and last years, followed by records of year, vehicle file and fuel file. k counts the
// records from 1, which is how the environment's setters number scenarios.
void readScenarios(ReferenceTables &t, ModelEnvironment &env, const ListContext &c) {
    RecordReader r = openResultsList(c.listsDir + "Scenarios.lst", c.listFileName);
    t.FleetDatabase = r.readString();
    t.FleetFirstYear = readInt(r);
    t.FleetLastYear = readInt(r);
    int k = 0;
    while (!r.atEnd()) {
        ++k;
        const int year = readInt(r);
        const std::string vehicles = r.readString();
        const std::string fuels = r.readString();
        t.ScenarioYears.push_back(year);
        t.ScenarioVehicleFiles.push_back(vehicles);
        t.ScenarioFuelFiles.push_back(fuels);
        env.setScenarioYear(k, year);
        env.setScenarioVehicleFile(k, vehicles);
        env.setScenarioFuelFile(k, fuels);
    }
    // The three counts always hold the same number of scenario records.
    t.ScenarioCount = t.StdYearCount = t.YearItemCount = k;
    env.ScenarioCount = k;
    // The environment was copied from the state, so the size k+1 (index 0 unused) also drops
    // entries left over from an earlier, longer list.
    env.ScenarioYears.resize(static_cast<std::size_t>(k) + 1);
    env.ScenarioVehicleFiles.resize(static_cast<std::size_t>(k) + 1);
    env.ScenarioFuelFiles.resize(static_cast<std::size_t>(k) + 1);
}

// Worked case with years 2010, 2015 and 2020: 2015 is an exact match and returns from the loop,
// 2017 leaves last at 2 and takes 2015, 2005 takes 2010, and 2025 takes 2020.
void clampCurrentYear(ReferenceTables &t, int &currentYear) {
    const int n = t.ScenarioCount;
    if (n < 1) {
        t.DefaultVehicleListFile.clear();
        t.DefaultFuelListFile.clear();
        return;
    }
    auto take = [&](int k) {
        currentYear = t.ScenarioYears[k];
        t.DefaultVehicleListFile = t.ScenarioVehicleFiles[k];
        t.DefaultFuelListFile = t.ScenarioFuelFiles[k];
    };
    int last = 0;
    // Reads ScenarioYears at 1..ScenarioCount. last ends as the highest position whose year is not
    // after currentYear.
    for (int k = 1; k <= n; ++k) {
        if (t.ScenarioYears[k] <= currentYear) {
            last = k;
        }
        if (t.ScenarioYears[k] == currentYear) {
            take(k);
            return;
        }
    }
    if (currentYear < t.ScenarioYears[1]) {
        take(1);
    } else if (currentYear > t.ScenarioYears[n]) {
        take(n);
    } else {
        // The fallback to position 1 covers a year inside the range for which no listed year at or
        // before it was found.
        take(last > 0 ? last : 1);
    }
}

// Reads two lists. UrbEmi.lst holds the city sizes with their radius and building height, from
// index 1. UrbEmiFiles.lst, read only when there are city sizes, holds an emission file name per
// pollutant.
void readUrbanEmission(ReferenceTables &t, const ListContext &c) {
    {
        RecordReader r = openResultsList(c.listsDir + "UrbEmi.lst", c.listFileName);
        r.readHeaderLine();
        t.NoUrbEmiData = false;
        // Slot 0 is a placeholder, so the real city sizes start at index 1 and an empty list
        // leaves size 1.
        t.CitySizeNames.assign(1, std::string());
        t.CityRadius.assign(1, 0.0f);
        t.CityBuildingHeight.assign(1, 0.0f);
        while (!r.atEnd()) {
            std::string size = r.readString();
            const float radius = readSingle(r, "the radius");
            const float height = readSingle(r, "the building height");
            // With a comma as decimal separator, every comma in the size name becomes a dot.
            if (c.decimalSeparator == ",") {
                size = replaceAllNoCase(size, ",", ".");
            }
            t.CitySizeNames.push_back(size);
            t.CityRadius.push_back(radius);
            t.CityBuildingHeight.push_back(height);
        }
        t.NoUrbEmiData = t.CitySizeNames.size() == 1;
    }

    // One file name per pollutant, indexed by Pollutant::Index; names the list leaves out stay
    // empty.
    const std::size_t pollutants = static_cast<std::size_t>(t.NPol + 1);
    t.UrbEmiFileNames.assign(pollutants, std::string());
    t.UrbEmiFilesError = false;
    // Without city sizes, UrbEmiFiles.lst is never opened, so its absence does not fail the load.
    if (t.NoUrbEmiData) {
        return;
    }
    RecordReader r = openResultsList(c.listsDir + "UrbEmiFiles.lst", c.listFileName);
    r.readHeaderLine();
    while (!r.atEnd()) {
        const std::string name = r.readString();
        const std::string file = r.readString();
        const Pollutant *p = t.PollutantList.find(name);
        // An unknown pollutant does not stop the load. It shows a message when an Interaction is
        // given, sets UrbEmiFilesError and skips the record. A later record for the same pollutant
        // replaces an earlier file name.
        if (p == nullptr) {
            if (c.ui != nullptr) {
                c.ui->message(
                    "The pollutant " + visibleText(name) +
                        ", refered to in the Urban Emission Files List, is not in the Pollutants List." +
                        kCrLf + "This pollutant should be removed from the List!",
                    Icon::Exclamation);
            }
            t.UrbEmiFilesError = true;
            continue;
        }
        t.UrbEmiFileNames[static_cast<std::size_t>(p->Index)] = file;
    }
}

// Three sections, each after its own header line: 7 day names, 12 month names and the date text.
// The tables store the names 0-based, and the environment's setters take them 1-based.
void readDateNames(ReferenceTables &t, ModelEnvironment &env, const ListContext &c) {
    RecordReader r = openResultsList(c.listsDir + "DateNames.lst", c.listFileName);
    r.readHeaderLine();
    for (int d = 1; d <= 7; ++d) {
        t.DayNames[static_cast<std::size_t>(d - 1)] = r.readString();
        env.setDayName(d, t.DayNames[static_cast<std::size_t>(d - 1)]);
    }
    r.readHeaderLine();
    for (int m = 1; m <= 12; ++m) {
        t.MonthNames[static_cast<std::size_t>(m - 1)] = r.readString();
        env.setMonthName(m, t.MonthNames[static_cast<std::size_t>(m - 1)]);
    }
    r.readHeaderLine();
    env.DateText = r.readString();
}

// fileName is the caller's buffer or a local one; the readers record in it the list being read, so
// the failure message can name it. A null changeTo reloads the current country; otherwise it names
// the country to switch to.
bool LoadCountryLists(CoreState &state, Interaction &ui, std::string *listFileName,
                      const std::string *changeTo, std::string *error) {
    std::string localFileName;
    std::string &fileName = listFileName != nullptr ? *listFileName : localFileName;

    std::string country = state.CurrentCountry;
    std::string code = state.CountryCode;
    std::string listsDir = state.ListsDir, emissionDir = state.EmissionDir, trafficDir = state.TrafficDir,
                metBackDir = state.MetBackDir;
    if (changeTo != nullptr) {
        // Switching to the country already loaded (letter case ignored) reads nothing and
        // succeeds.
        if (iequals(*changeTo, state.LoadedCountry)) {
            return true;
        }
        const CountryItem *item = state.CountryList.find(*changeTo);
        // An unknown country shows a message and fails before any list is read, leaving the state
        // untouched.
        if (item == nullptr) {
            const std::string text = "The country " + visibleText(*changeTo) + " is not in the country list";
            ui.message(text + kCrLf + kCrLf + "Can't change the Country Settings", Icon::Critical);
            if (error != nullptr) {
                *error = text;
            }
            return false;
        }
        country = item->Name;
        code = item->code;
        listsDir = state.AppDir + "Lists/National/" + code + "/";
        emissionDir = state.AppDir + "Data/Emission/National/" + code + "/";
        trafficDir = state.AppDir + "Data/Traffic/National/" + code + "/";
        metBackDir = state.AppDir + "Data/MetBack/National/" + code + "/";
    }

    ListContext c;
    c.listsDir = listsDir;
    c.sharedListsDir = state.SharedListsDir;
    c.decimalSeparator = state.DecimalSeparator;
    c.numReceptors = state.NumReceptors;
    c.ui = &ui;
    c.listFileName = &fileName;

    // The readers write only into fresh and env, and the state changes only in the commit below,
    // so a failed load keeps every old table.
    ReferenceTables fresh;
    ModelEnvironment env = state.ModelEnv;
    int currentYear = state.CurrentYear > 0 ? state.CurrentYear : calendarYear();
    try {
        readPollutants(fresh, c);
        // The environment's pollutants are rebuilt in the order of the new list.
        env.Pollutants.clear();
        for (const Pollutant &p : fresh.PollutantList) {
            env.Pollutants.push_back(p);
        }
        readScenarios(fresh, env, c);
        clampCurrentYear(fresh, currentYear);
        // Must follow readPollutants, since it looks names up in PollutantList and sizes its table
        // by NPol. clampCurrentYear likewise needs readScenarios first.
        readUrbanEmission(fresh, c);
        readDateNames(fresh, env, c);
        readPercentileDefinitions(fresh, c);
        buildVariableCatalogue(fresh, c);
    } catch (...) {
        // Every exception, whatever its type, is caught here and turned into the failure's number
        // and text.
        const ListFailure failure = currentListFailure();
        if (error != nullptr) {
            *error = failure.text;
        }
        // A switch reports the failure in a message and keeps the loaded country. A reload shows
        // nothing here and leaves the number in ErrorCode for its caller.
        if (changeTo != nullptr) {
            std::string first;
            if (failure.number == kErrEndOfFile) {
                first = "Unexpected End of File in " + visibleText(fileName);
            } else if (failure.number == kErrFileMissing) {
                first = "The file " + visibleText(fileName) + " is missing!";
            } else if (failure.number == kErrPathAccess) {
                first = failure.text;
            } else {
                first = std::to_string(failure.number) + " " + failure.text;
            }
            ui.message(first + kCrLf + kCrLf + "Can't change the Country Settings", Icon::Critical);
            // The loaded country stays current (a countries dialog may have named the new one).
            if (const CountryItem *loaded = state.CountryList.find(state.LoadedCountry)) {
                state.CurrentCountry = loaded->Name;
                state.CountryCode = loaded->code;
            }
        } else {
            state.ErrorCode = failure.number;
        }
        return false;
    }

    // Everything was read: commit.
    if (changeTo != nullptr) {
        // Moves the default flag from the loaded country to the new one. item cannot throw here,
        // because country was found in the same list above.
        if (CountryItem *old = state.CountryList.find(state.LoadedCountry)) {
            old->IsDefault = false;
        }
        state.CountryList.item(country).IsDefault = true;
        state.LoadedCountry = state.CurrentCountry = country;
        state.CountryCode = code;
        state.ListsDir = listsDir;
        state.EmissionDir = emissionDir;
        state.TrafficDir = trafficDir;
        state.MetBackDir = metBackDir;
    }
    // After a reload, these fields repeat the state's unchanged folders and names.
    env.CountryCode = state.CountryCode;
    env.CountryName = state.CurrentCountry;
    env.ListsDir = state.ListsDir;
    env.EmissionDir = state.EmissionDir;
    env.TrafficDir = state.TrafficDir;
    env.MetBackDir = state.MetBackDir;

    // Replaces the whole ReferenceTables part of the state, so even tables that no reader filled
    // return to their fresh values.
    static_cast<ReferenceTables &>(state) = std::move(fresh);
    state.ModelEnv = std::move(env);
    state.CurrentYear = currentYear;
    // Only a reload sets ErrorCode on failure, so only a reload clears it.
    if (changeTo == nullptr) {
        state.ErrorCode = 0;
    }
    return true;
}

// Reads the limit values against the percentile definitions and pollutants already loaded in the
// state. readLimitValues shows its own messages, and on failure the state's limit values stay as
// they were.
bool ReadLimitValues(CoreState &state, Interaction &ui) {
    ListContext c;
    c.listsDir = state.ListsDir;
    c.sharedListsDir = state.SharedListsDir;
    c.decimalSeparator = state.DecimalSeparator;
    c.numReceptors = state.NumReceptors;
    c.ui = &ui;
    LimitValueTables tables;
    if (!readLimitValues(&tables, state, c)) {
        return false;
    }
    static_cast<LimitValueTables &>(state) = std::move(tables);
    return true;
}

// Each item is copied with IsDefault recomputed: true only when its name equals CurrentCountry,
// ignoring letter case.
bool SaveCountriesIni(const CoreState &state, std::string *error) {
    std::vector<CountryItem> records;
    for (CountryItem item : state.CountryList) {
        item.IsDefault = iequals(item.Name, state.CurrentCountry);
        records.push_back(std::move(item));
    }
    return WriteCountriesIni(state.AppDir, records, error);
}

// A header line, then one record of name, code and default flag per item, in the order given.
// writeFileAtomically produces the result and the error text.
bool WriteCountriesIni(const std::string &appDir, const std::vector<CountryItem> &records,
                       std::string *error) {
    RecordWriter w;
    w.line("Country Code Default");
    for (const CountryItem &item : records) {
        w.string(item.Name).string(item.code).boolean(item.IsDefault).endRecord();
    }
    return writeFileAtomically(appDir + "Countries.ini", w.str(), error);
}

} // namespace vesk
