// The variable catalogue: the names a data file's variable list may hold,
// built from the shared lists StatVarNew.lst, InputVarNew.lst and
// OutputVarNew.lst. Template entries are expanded in place: a name holding
// "cPOL" or "QPOL" (and in output files "flagPOL" and "av8POL") stands for one
// entry per pollutant (or per emitting pollutant), "POL" replaced by the
// pollutant's name; a statistics entry starting with "Perc" stands for two
// entries per percentile definition. The statistics catalogue and the result
// store come from BuildStatVarCatalogue.

#include "core/CountryListReaders.h"
#include "core/KeptSizes.h"
#include "core/ListReading.h"
#include "core/Numbers.h"
#include "core/RecordIO.h"
#include "core/StatVarNames.h"
#include "core/TextIO.h"

namespace vesk {

namespace {

// Collection keys of catalogue names: a decimal comma of a percentile name
// reads as a point.
std::string catalogueKey(const std::string &name) {
    // The key is a copy of the name with each comma turned into a point, so "99,8_X" and "99.8_X"
    // land on the same key and the second of them is refused as a duplicate.
    std::string key = name;
    for (char &ch : key) {
        if (ch == ',') {
            ch = '.';
        }
    }
    return key;
}

// A null result from add is taken as a duplicate key and becomes a ListLoadError that names the
// variable; the catalogue is not built further.
void addVar(KeyedList<VESKVar> &list, const std::string &name, const std::string &type) {
    VESKVar var;
    var.Name = name;
    var.DataType = type;
    if (list.add(catalogueKey(name), var) == nullptr) {
        throw ListLoadError(kErrDuplicateKey,
                            std::string(kDuplicateKeyText) + " (variable " + visibleText(name) + ")");
    }
}

// Appends one entry to the series catalogue (names, descriptions, types).
void pushSeries(ReferenceTables &t, int &i, const std::string &name, const std::string &description,
                const std::string &type) {
    // Pre-increment keeps entry 0 as the empty placeholder. All three vectors are sized to i + 1
    // so entry i exists in each and names, descriptions and types stay aligned by index.
    ++i;
    t.SeriesVarNames.resize(static_cast<std::size_t>(i) + 1);
    t.SeriesVarDescriptions.resize(static_cast<std::size_t>(i) + 1);
    t.SeriesVarTypes.resize(static_cast<std::size_t>(i) + 1);
    t.SeriesVarNames[i] = name;
    t.SeriesVarDescriptions[i] = description;
    t.SeriesVarTypes[i] = type;
}

// Fills the series catalogue from StatVarNew.lst: name, description and data type per record. It
// then adds the pollutant concentrations and the both-sides daily values. It reads the percentile
// definitions and pollutant tables, so those must be loaded before this runs.
void readStatisticSeries(ReferenceTables &t, const ListContext &c) {
    RecordReader r = openResultsList(c.sharedListsDir + "StatVarNew.lst", c.listFileName);
    r.readHeaderLine();
    // Each rebuild starts from a single empty entry, so real entries begin at index 1, as
    // pushSeries expects.
    t.SeriesVarNames.assign(1, std::string());
    t.SeriesVarDescriptions.assign(1, std::string());
    t.SeriesVarTypes.assign(1, std::string());
    int i = 0;
    while (!r.atEnd()) {
        const std::string name = readName(r, "the statistic's name", kMaxNameText);
        const std::string description = readName(r, "the description", kMaxDescriptionText);
        const std::string type = readName(r, "the data type", kMaxNameText);
        // A plain statistic gets its own entry followed by its series and side variants, including
        // the per-pollutant ones.
        if (!startsWithI(name, "Perc")) {
            pushSeries(t, i, name, description, type);
            AddSeriesVarNames(t, i, name, description, true);
            continue;
        }
        // The template is replaced by two entries per definition of a family.
        for (std::size_t j = 1; j < t.PercDefNames.size(); ++j) {
            // The definition's name is read as a number and formatted again, so the prefix takes
            // formatNumber's form, not the text as stored.
            const std::string p = formatNumber(typedNumber(t.PercDefNames[j]));
            const std::string &n = t.PercDefNthNames[j];
            std::string percName, percDescription, nthName, nthDescription;
            // The definition type picks the family suffix. For example, type 1 with n-th name
            // "26thHighest" gives the pair p_nameRun8 and "26thHighestRun8". Types 0 and 2 give no
            // suffix and "Daily".
            switch (t.PercDefTypes[j]) {
            case 0:
                percName = p + "_" + name;
                percDescription = p + "_" + description;
                nthName = n;
                nthDescription = n + " concentration";
                break;
            case 1:
                percName = p + "_" + name + "Run8";
                percDescription = p + "_" + description + ", running 8 hours average";
                nthName = n + "Run8";
                nthDescription = n + " running 8 hours average";
                break;
            case 2:
                percName = p + "_" + name + "Daily";
                percDescription = p + "_" + description + ", daily averages";
                nthName = n + "Daily";
                nthDescription = n + " daily average concentration";
                break;
            default:
                // Inside the switch, continue moves to the next definition of the for loop, so
                // nothing is pushed for this one.
                continue; // a row of no family adds nothing
            }
            // Each definition adds two entries, each followed by its variants, and both take the
            // template's data type.
            pushSeries(t, i, percName, percDescription, type);
            AddSeriesVarNames(t, i, percName, percDescription, true);
            pushSeries(t, i, nthName, nthDescription, type);
            AddSeriesVarNames(t, i, nthName, nthDescription, true);
        }
    }

    // The concentrations themselves, and the daily values of both sides.
    t.BothSidesVarNames.assign(1, std::string());
    // The both-sides catalogue also keeps an empty entry 0. It is counted by its own index k,
    // apart from i.
    t.BothSidesVarDescriptions.assign(1, std::string());
    int k = 0;
    // NPol is the last pollutant index, so the loop runs NPol + 1 times and the bound is
    // inclusive.
    for (int p = 0; p <= t.NPol; ++p) {
        const std::string &name = t.PollutantNames[p];
        const std::string description = t.PollutantLongNames[p] + " concentration";
        // Concentrations are always typed float. The flag is false because the name already is the
        // pollutant, so no per-pollutant variants are wanted.
        pushSeries(t, i, name, description, "float");
        AddSeriesVarNames(t, i, name, description, false);
        // Adds the nine series and side variants of this pollutant's daily value.
        AddBothSidesVarNames(t, k, name, description);
    }
    // These five fixed entries follow the pollutants' daily values. They are pushed directly, so k
    // is not advanced for them.
    const std::pair<const char *, const char *> fixed[] = {
        {"DayOfWeek", "day of the week (Monday=1, Sunday=7)"},
        {"DayCase", "weekday case for traffic conditions"},
        {"StreetName", "Street name"},
        {"X_coordinate", "X-coordinate of the street"},
        {"Y_coordinate", "Y-coordinate of the street"},
    };
    for (const auto &[name, description] : fixed) {
        t.BothSidesVarNames.push_back(name);
        t.BothSidesVarDescriptions.push_back(description);
    }
}

// Adds street and receptor properties to the statistics catalogue only. They get no StatVarList
// entry, but they reach StatVarTypeList because buildVariableCatalogue calls this before that list
// is built.
void appendStreetEntries(ReferenceTables &t) {
    struct Entry {
        const char *name, *description, *type;
    };
    static const Entry entries[] = {
        {"X_coordinate", "X-coordinate of the street", "float"},
        {"Y_coordinate", "Y-coordinate of the street", "float"},
        {"DailyTraffic", "Average Daily Traffic (veh/day)", "float"},
        {"TravelSpeed", "Travel speed (km/h)", "float"},
        {"StreetHeight", "Average building height (m)", "float"},
        {"StreetWidth", "Width of the street (m)", "float"},
        {"StreetLength_1", "Length of the street, first direction (m)", "float"},
        {"StreetLength_2", "Length of the street, second direction (m)", "float"},
        {"StreetOrientation", "Street orientation with respect to North (degree)", "float"},
        {"RecHeight", "Receptor height (m)", "float"},
        {"TrafficFile", "Traffic File name", "text"},
    };
    for (const Entry &e : entries) {
        t.StatVarNames.push_back(e.name);
        t.StatVarDescriptions.push_back(e.description);
        t.StatVarTypes.push_back(e.type);
    }
}

// Holds references into the tables, so pushEntry writes straight into the input or output lists.
// The object must not outlive the tables it was made from.
struct DataFileCatalogue {
    std::vector<std::string> &names;
    std::vector<std::string> &descriptions;
    std::vector<std::string> *types; // none for input files
};

// Name and description are always appended. The type is appended only when a type list exists, so
// input catalogues ignore it.
void pushEntry(DataFileCatalogue &cat, const std::string &name, const std::string &description,
               const std::string &type) {
    cat.names.push_back(name);
    cat.descriptions.push_back(description);
    if (cat.types != nullptr) {
        cat.types->push_back(type);
    }
}

// Reads InputVarNew.lst (output false) or OutputVarNew.lst (output true).
void readDataFileCatalogue(ReferenceTables &t, const ListContext &c, bool output) {
    DataFileCatalogue cat =
        output ? DataFileCatalogue{t.OutputVarNames, t.OutputVarDescriptions, &t.OutputVarTypes}
               : DataFileCatalogue{t.InputVarNames, t.InputVarDescriptions, nullptr};
    RecordReader r =
        openResultsList(c.sharedListsDir + (output ? "OutputVarNew.lst" : "InputVarNew.lst"), c.listFileName);
    r.readHeaderLine();
    // Entry 0 is a placeholder, as in the other catalogues. The count at the end subtracts it.
    cat.names.assign(1, std::string());
    cat.descriptions.assign(1, std::string());
    if (cat.types != nullptr) {
        cat.types->assign(1, std::string());
    }
    const int pollutants = t.NPol + 1;
    // at() throws out_of_range when PollutantList holds fewer entries than NPol + 1.
    auto emitter = [&](int p) { return t.PollutantList.at(static_cast<std::size_t>(p)).Emitter; };
    while (!r.atEnd()) {
        const std::string name = readName(r, "the variable's name", kMaxNameText);
        const std::string description = readName(r, "the description", kMaxDescriptionText);
        const std::string type = output ? readName(r, "the data type", kMaxNameText) : std::string();

        // The cPOL test comes first, so a name holding both cPOL and QPOL expands as cPOL.
        // replaceAllNoCase replaces every "POL" in any letter case, not only the one in cPOL. For
        // example, "cPOL" with NO2 gives "cNO2". The description gets the long name appended after
        // a blank.
        if (containsNoCase(name, "cPOL")) {
            // In output files a "_str_" name is expanded only for emitting pollutants. All other
            // cPOL names are expanded for every pollutant.
            const bool streetPart = output && containsNoCase(name, "_str_");
            for (int p = 0; p < pollutants; ++p) {
                if (!streetPart || emitter(p)) {
                    pushEntry(cat, replaceAllNoCase(name, "POL", t.PollutantNames[p]),
                              description + " " + t.PollutantLongNames[p], type);
                }
            }
            continue;
        }
        // QPOL expands only for emitters. flagPOL and av8POL, which count in output files only,
        // expand for every pollutant. Unlike cPOL, the description's own "POL" is replaced by the
        // long name.
        const bool perEmitter = containsNoCase(name, "QPOL");
        const bool perPollutant =
            output && (containsNoCase(name, "flagPOL") || containsNoCase(name, "av8POL"));
        if (perEmitter || perPollutant) {
            for (int p = 0; p < pollutants; ++p) {
                // perPollutant wins over the emitter test, so a name matching both QPOL and
                // flagPOL expands for every pollutant.
                if (perPollutant || emitter(p)) {
                    pushEntry(cat, replaceAllNoCase(name, "POL", t.PollutantNames[p]),
                              replaceAllNoCase(description, "POL", t.PollutantLongNames[p]), type);
                }
            }
            continue;
        }
        // Names without a template are taken as they are.
        pushEntry(cat, name, description, type);
    }
    (output ? t.NOutputVars : t.NInputVars) = static_cast<int>(cat.names.size()) - 1;
}

} // namespace

// Builds throw-away tables holding only the pollutants, to list the input file's variables without
// loading a country. A repeated pollutant name throws. With no pollutants NPol is -1 and no
// template entry expands.
std::vector<std::string> inputVariableNames(const std::vector<Pollutant> &pollutants, const ListContext &c) {
    ReferenceTables t;
    for (const Pollutant &p : pollutants) {
        t.PollutantNames.push_back(p.Name);
        t.PollutantLongNames.push_back(p.LongName);
        if (t.PollutantList.add(p.Name, p) == nullptr) {
            throw ListLoadError(kErrDuplicateKey,
                                std::string(kDuplicateKeyText) + " (pollutant " + visibleText(p.Name) + ")");
        }
    }
    t.NPol = static_cast<int>(pollutants.size()) - 1;
    readDataFileCatalogue(t, c, false);
    // The copy leaves out placeholder entry 0.
    return {t.InputVarNames.begin() + 1, t.InputVarNames.end()};
}

// The order matters. The series come before VarList, the statistics catalogue comes before the
// street entries, and both come before StatVarTypeList and the percentile names. The pollutant and
// percentile tables must already be in t.
void buildVariableCatalogue(ReferenceTables &t, const ListContext &c) {
    readStatisticSeries(t, c);

    LimitValueTables limits;
    // The limit values are read into a separate object and moved into t's LimitValueTables part
    // only on success, so a failed read keeps the previous values.
    if (readLimitValues(&limits, t, c)) {
        static_cast<LimitValueTables &>(t) = std::move(limits);
    }

    // VarList holds every series entry from index 1 plus five fixed columns. Any key met twice
    // throws.
    t.VarList.clear();
    for (std::size_t i = 1; i < t.SeriesVarNames.size(); ++i) {
        addVar(t.VarList, t.SeriesVarNames[i], t.SeriesVarTypes[i]);
    }
    addVar(t.VarList, "DayOfWeek", "short");
    addVar(t.VarList, "DayCase", "short");
    addVar(t.VarList, "StreetName", "text");
    addVar(t.VarList, "X_coordinate", "float");
    addVar(t.VarList, "Y_coordinate", "float");

    std::string error;
    // A failed catalogue build becomes a duplicate-key ListLoadError carrying the reported text.
    if (!BuildStatVarCatalogue(t, c.numReceptors, &error)) {
        throw ListLoadError(kErrDuplicateKey, std::string(kDuplicateKeyText) + " (" + error + ")");
    }
    appendStreetEntries(t);

    t.StatVarTypeList.clear();
    // Covers the statistics entries and the street entries appended just before, skipping
    // placeholder 0.
    for (std::size_t i = 1; i < t.StatVarNames.size(); ++i) {
        addVar(t.StatVarTypeList, t.StatVarNames[i], t.StatVarTypes[i]);
    }

    buildPercNameList(t);
    readDataFileCatalogue(t, c, false);
    readDataFileCatalogue(t, c, true);
}

} // namespace vesk
