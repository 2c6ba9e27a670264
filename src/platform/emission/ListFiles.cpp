// The emission set-up of the component: the vehicle list (.vlf), the fuel
// list (.flf) and the emission-factor table (.eft) are read as documents
// (ListDocuments.cpp) and turned into the component's collections. Everything
// is built in local collections first and only handed to the component when
// all three files are sound.

#include "platform/emission/EmissionLibrary.h"
#include "platform/emission/ListDocuments.h"

#include "core/Paths.h"
#include "core/TextIO.h"

#include <filesystem>
#include <set>

namespace vesk {

namespace {

// Looks up a pollutant by name, ignoring case, and returns the index stored in that pollutant, not
// its position in the vector. It returns -1 when the country has no pollutant of that name. When
// two pollutants have the same name, the first one in the vector wins.
int pollutantIndex(const std::vector<EmissionPollutant> &pollutants, const std::string &name) {
    for (const auto &p : pollutants) {
        if (iequals(p.name, name)) {
            return p.index;
        }
    }
    return -1;
}

// The factors of the pollutants the country knows; rows of other pollutants
// are skipped, so one table may serve several countries.
bool buildFactorTable(const FactorTableDocument &doc, const std::string &path,
                      const std::vector<EmissionPollutant> &pollutants, EmissionFactorTable *table,
                      std::string *error) {
    // The slot count is one above the highest index, so indices may have gaps. For example,
    // indices 0, 2 and 5 give six slots; slots 1, 3 and 4 keep empty names and PollutantFactors
    // that are never marked present.
    int npol = 0;
    for (const auto &p : pollutants) {
        npol = std::max(npol, p.index + 1);
    }
    table->fileName = path;
    table->pollutantNames.assign(npol, std::string());
    for (const auto &p : pollutants) {
        table->pollutantNames[p.index] = p.name;
    }
    for (const FactorRow &row : doc.rows) {
        const int p = pollutantIndex(pollutants, row.pollutant);
        if (p < 0) {
            continue;
        }
        // There is one TechnologyFactors per factor class and technology pair. The first row of a
        // pair creates it with a slot for every pollutant index, and later rows of the same pair
        // fill further slots of that entry.
        auto *tf = const_cast<TechnologyFactors *>(table->find(row.factorClass, row.technology));
        if (!tf) {
            table->technologies.push_back({row.factorClass, row.technology, {}});
            tf = &table->technologies.back();
            tf->pollutants.assign(npol, PollutantFactors());
        }
        PollutantFactors &pf = tf->pollutants[p];
        // Set before the share branch, so a pollutant given only as a share also counts as
        // present. The emitter check in setUp relies on this.
        pf.present = true;
        if (row.isShare) {
            const int base = pollutantIndex(pollutants, row.shareOf);
            // A share may not point at itself or at a name the country lacks. For example, a row
            // giving PM10 as a share of PM10 is refused with its line number.
            if (base < 0 || base == p) {
                return fail(error,
                            path + ", line " + std::to_string(row.line) +
                                ": expected \"share of\", a pollutant of the country and a share from 0 "
                                "to 1, found " +
                                quotedText(row.source) + ".");
            }
            pf.shareOf = base;
            pf.share = row.share;
            continue;
        }
        pf.coldRatio = row.coldRatio;
        pf.fuelReference = row.fuelReference;
        // Every factor row takes the one speed grid of the document, so hot factors line up with
        // speeds_kmh by position.
        pf.hot.speeds_kmh = doc.speeds;
        pf.hot.factors_gkm = row.factors;
    }
    // A share must rest on a pollutant with its own factors.
    for (const auto &tf : table->technologies) {
        // Runs after all rows are in, so a share row may come before the factors it rests on. The
        // base must be present and not a share itself, which keeps chains one step deep: with B a
        // share of A and C a share of B, C is refused.
        for (size_t p = 0; p < tf.pollutants.size(); ++p) {
            const PollutantFactors &pf = tf.pollutants[p];
            if (pf.present && pf.shareOf >= 0 &&
                (!tf.pollutants[pf.shareOf].present || tf.pollutants[pf.shareOf].shareOf >= 0)) {
                return fail(error, path + ": the " + visibleText(table->pollutantNames[p]) + " factors of " +
                                       quotedText(tf.factorClass) + ", " + quotedText(tf.technology) +
                                       " are a share of " + visibleText(table->pollutantNames[pf.shareOf]) +
                                       ", which has no factors of its own there.");
            }
        }
    }
    return true;
}

// Where the factor file named in a vehicle list lies.
std::string factorFilePath(const std::string &stored, const std::string &vehicleListPath,
                           const EmissionFolders &folders) {
    // Only a name that still holds a slash after nativePath is taken as a path. A bare file name
    // is searched for in the folders below.
    std::string name = nativePath(stored);
    if (name.find('/') != std::string::npos) {
        // A name starting with "./" is taken from the emission folder, not from the vehicle list's
        // folder. So "./eft/a.eft" joins emissionDir with "eft/a.eft", while "eft/a.eft" is joined
        // to the folder of the vehicle list, and an absolute path is used as it stands.
        if (startsWithI(name, "./")) {
            return findExisting(joinPath(folders.emissionDir, name.substr(2)));
        }
        if (std::filesystem::path(name).is_relative()) {
            return findExisting(joinPath(folderPart(vehicleListPath), name));
        }
        return findExisting(name);
    }
    // The own emission folder is tried before the shared one, and an empty folder setting is
    // skipped.
    for (const std::string &dir : {folders.emissionDir, folders.sharedEmissionDir}) {
        if (dir.empty()) {
            continue;
        }
        std::string path = findExisting(joinPath(dir, name));
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            return path;
        }
    }
    // When no folder holds the file, the path in the emission folder is still returned, or the
    // path in the shared folder if emissionDir is empty. The later read then names that path in
    // its error.
    return joinPath(folders.emissionDir.empty() ? folders.sharedEmissionDir : folders.emissionDir, name);
}

} // namespace

// Gives callers outside this file the same lookup that InitialiseEmissions uses.
std::string EmissionFactorFilePath(const std::string &stored, const std::string &vehicleListPath,
                                   const EmissionFolders &folders) {
    return factorFilePath(stored, vehicleListPath, folders);
}

bool EmissionLibrary::InitialiseEmissions(const std::string &vehicleListPath, const std::string &fuelListPath,
                                          const std::vector<EmissionPollutant> &pollutants,
                                          const EmissionFolders &folders, std::vector<int> *emitterIndex,
                                          std::string *error) {
    VehicleListDocument vehicles;
    if (!readVehicleListDocument(vehicleListPath, &vehicles, error)) {
        return false;
    }
    // A stored path with a drive letter is refused before any search, and the message names the
    // vehicle list.
    if (hasDriveLetter(vehicles.factorFile)) {
        return fail(error,
                    driveLetterRefusal(vehicles.factorFile,
                                       "the emission-factor file of the vehicle list " + vehicleListPath));
    }
    const std::string factorPath = factorFilePath(vehicles.factorFile, vehicleListPath, folders);
    FactorTableDocument factors;
    if (!readFactorTableDocument(factorPath, &factors, error)) {
        return false;
    }
    FuelListDocument fuels;
    auto table = std::make_shared<EmissionFactorTable>();
    // The fuel list is read only when the factor table was built, so the first failing file is the
    // one reported. The table reaches setUp only after both steps succeed.
    if (!buildFactorTable(factors, factorPath, pollutants, table.get(), error) ||
        !readFuelListDocument(fuelListPath, &fuels, error)) {
        return false;
    }
    return setUp(vehicles, vehicleListPath, fuels, fuelListPath, table, pollutants, emitterIndex, error);
}

// Does the same as InitialiseEmissions for documents already in memory, so no file is read or
// searched. The name arguments only appear in messages and as the table's fileName.
bool EmissionLibrary::InitialiseFromDocuments(
    const VehicleListDocument &vehicles, const std::string &vehicleListName, const FuelListDocument &fuels,
    const std::string &fuelListName, const FactorTableDocument &factors, const std::string &factorName,
    const std::vector<EmissionPollutant> &pollutants, std::vector<int> *emitterIndex, std::string *error) {
    auto table = std::make_shared<EmissionFactorTable>();
    if (!buildFactorTable(factors, factorName, pollutants, table.get(), error)) {
        return false;
    }
    return setUp(vehicles, vehicleListName, fuels, fuelListName, table, pollutants, emitterIndex, error);
}

bool EmissionLibrary::setUp(const VehicleListDocument &vehicles, const std::string &vehicleListPath,
                            const FuelListDocument &fuelList, const std::string &fuelListPath,
                            const std::shared_ptr<const EmissionFactorTable> &table,
                            const std::vector<EmissionPollutant> &pollutants, std::vector<int> *emitterIndex,
                            std::string *error) {
    VehicleCategoryCollection categories;
    FleetCollection fleets;
    FuelCollection fuels;
    // Fuels are built first so that the category loop below can test each category's fuel against
    // them.
    for (const auto &f : fuelList.fuels) {
        fuels.items.push_back({f.name, f.longName, {}});
    }
    for (const auto &c : fuelList.contents) {
        // Content rows for a fuel that is not in the list are dropped without a message.
        if (Fuel *fuel = const_cast<Fuel *>(fuels.find(c.fuel))) {
            fuel->contents.emplace_back(c.substance, c.content);
        }
    }
    // Every category needs its fuel, and every technology its factors for
    // every emitting pollutant.
    for (const auto &def : vehicles.categories) {
        VehicleCategory c;
        c.Name = def.name;
        c.VehicleLongName = def.longName;
        c.vLengthClass = def.lengthClass;
        c.factorClass = def.factorClass;
        c.fuel = def.fuel;
        // Every category shares the one table, and the TechnologyFactors pointers kept in the
        // fleet shares point into it. Nothing here changes the table after buildFactorTable, so
        // those pointers keep pointing at its entries.
        c.table = table;
        if (!fuels.find(c.fuel)) {
            return fail(error, vehicleListPath + ": the fuel " + quotedText(c.fuel) + " of " +
                                   quotedText(c.Name) + " is not in the fuel list " + fuelListPath + ".");
        }
        Fleet fleet{c.Name, {}};
        // Each share of the category needs factors for its class and technology. The first share
        // without them ends the set-up.
        for (const FleetShareDefinition *share : vehicles.sharesOf(c.Name)) {
            const TechnologyFactors *tf = table->find(c.factorClass, share->technology);
            if (!tf) {
                const auto shares = vehicles.sharesOf(c.Name);
                const std::string line = std::to_string(shares.empty() ? 0 : shares.front()->line);
                return fail(error, vehicleListPath + ": the factor file " + table->fileName +
                                       " has no factors for " + quotedText(c.factorClass) + ", " +
                                       quotedText(share->technology) + " (category " + visibleText(c.Name) +
                                       ", fleet from line " + line + ").");
            }
            for (const auto &p : pollutants) {
                // A pollutant given as a share passes here, because buildFactorTable marks share
                // rows present too. Pollutants that do not emit may be missing.
                if (p.emitter && !tf->pollutants[p.index].present) {
                    return fail(error, table->fileName + ": no " + visibleText(p.name) + " factors for " +
                                           quotedText(c.factorClass) + ", " + quotedText(share->technology) +
                                           " (needed by " + vehicleListPath + ").");
                }
            }
            fleet.shares.push_back({share->technology, share->percent, tf});
        }
        categories.items.push_back(std::move(c));
        fleets.items.push_back(std::move(fleet));
    }

    // The set sorts and merges indices, so emitters with indices 5, 1 and 5 give emitterIndex {1,
    // 5}.
    std::set<int> seen;
    for (const auto &p : pollutants) {
        if (p.emitter) {
            seen.insert(p.index);
        }
    }

    // Members change only from here on, after every check has passed. Each failed return above
    // therefore leaves the earlier categories, fleets, fuels, pollutants, country and year as they
    // were.
    VehicleCategories = std::move(categories);
    FleetList = std::move(fleets);
    FuelList = std::move(fuels);
    m_pollutants = pollutants;
    // Must follow the assignments of VehicleCategories and m_pollutants, because the rebuild reads
    // both.
    rebuildEmissionList();
    countryCode = vehicles.country;
    scenarioYear = vehicles.year;
    if (emitterIndex) {
        emitterIndex->assign(seen.begin(), seen.end());
    }
    return true;
}

// Sets categories without a vehicle list. Every category loses its factor table and fleets and
// fuels are emptied, while countryCode and scenarioYear keep their values.
void EmissionLibrary::SetStandardCategories(const std::vector<VehicleCategory> &types,
                                            const std::vector<EmissionPollutant> &pollutants) {
    VehicleCategories.items = types;
    for (auto &c : VehicleCategories.items) {
        c.table.reset();
    }
    FleetList.items.clear();
    FuelList.items.clear();
    m_pollutants = pollutants;
    rebuildEmissionList();
}

void EmissionLibrary::rebuildEmissionList() {
    // Uses the same slot rule as buildFactorTable: one slot per index up to the highest.
    size_t npol = 0;
    for (const auto &p : m_pollutants) {
        npol = std::max(npol, static_cast<size_t>(p.index + 1));
    }
    EmissionList.items.clear();
    // Traffic names go in first, then category names, and a name that find already returns is not
    // added again. For example, a traffic class and a category both called PC give one entry.
    // Every entry starts with -99 in each slot.
    auto add = [&](const std::string &name) {
        if (!EmissionList.find(name)) {
            EmissionList.items.push_back({name, std::vector<float>(npol, -99.0f)});
        }
    };
    for (const auto &c : TrafficList.items) {
        add(c.name);
    }
    for (const auto &c : VehicleCategories.items) {
        add(c.Name);
    }
}

} // namespace vesk
