// The traffic of the emission component: a traffic file (or a document an
// editor made) becomes the traffic collection the run reads. The file's own
// average daily traffic and speed are worked out over a reference year (see
// TrafficDocument.h); a standard profile (type 2) is then scaled to the
// project's values.

#include "platform/emission/EmissionLibrary.h"
#include "platform/emission/TrafficDocument.h"

#include "core/Numbers.h"
#include "core/RecordIO.h"
#include "core/TextIO.h"
#include "core/ValueRanges.h"

#include <cmath>

namespace vesk {

namespace {

// The structured form of a condition "<name> <operator> <whole number>";
// operator and value 0 when the code has another form.
void structuredCondition(const std::string &code, const char *name, int *value, int *cop) {
    *value = 0;
    *cop = CopNone;
    // The name is matched case-insensitively at the start of the trimmed code, but the remainder
    // is cut from the trimmed text with its case kept.
    std::string s = trim(code);
    std::string lower = toLower(s);
    std::string n = toLower(name);
    if (lower.compare(0, n.size(), n) != 0) {
        return;
    }
    std::string rest = trim(s.substr(n.size()));
    // The two-character operators come first, so "DayNow <= 5" is read as "<=" with 5 and not as
    // "<" followed by "= 5".
    static const std::pair<const char *, int> ops[] = {{"<>", CopNe}, {"<=", CopLe}, {">=", CopGe},
                                                       {"=", CopEq},  {"<", CopLt},  {">", CopGt}};
    for (const auto &[text, code] : ops) {
        if (rest.compare(0, std::char_traits<char>::length(text), text) == 0) {
            auto number = parseNumber(rest.substr(std::char_traits<char>::length(text)));
            // Only whole numbers below 1000 in magnitude are taken; "MonthNow = 2.5" or "MonthNow
            // = 1200" leaves value 0 and CopNone.
            if (number && *number == std::floor(*number) && std::fabs(*number) < 1000) {
                *value = static_cast<int>(*number);
                *cop = code;
            }
            // The first operator that matches ends the search, even when its number is rejected,
            // so no shorter operator is tried on the same text.
            return;
        }
    }
}

} // namespace

// The file is read, then parsed, then checked; the read and parsed flags show which stage stopped
// it. Averages are worked out only for a document without problems, so a problem leaves them at
// their defaults.
ParsedTrafficFile ParseTrafficFile(const std::string &path) {
    ParsedTrafficFile file;
    file.path = path;
    std::string text;
    file.read = readTextFile(path, &text, &file.error);
    file.parsed = file.read && parseTrafficDocument(text, path, &file.doc, &file.error);
    if (file.parsed) {
        const std::vector<TrafficProblem> problems = checkTrafficDocument(file.doc);
        if (!problems.empty()) {
            file.problem = problems.front().message;
        } else {
            file.averages = trafficFileAverages(file.doc);
        }
    }
    return file;
}

bool EmissionLibrary::ReadTrafficFile(const std::string &path, double averageTrafficSpeed,
                                      double annualDiurnalTraffic, std::string *error) {
    return ReadTrafficFile(ParseTrafficFile(path), averageTrafficSpeed, annualDiurnalTraffic, error);
}

// The checks run in a fixed order, and the first one that fails gives the message: read failure,
// project values out of range, parse failure, a standard profile with no flow, then the document's
// own problem inside setTrafficData.
bool EmissionLibrary::ReadTrafficFile(const ParsedTrafficFile &file, double averageTrafficSpeed,
                                      double annualDiurnalTraffic, std::string *error) {
    const std::string &path = file.path;
    std::string message = file.error;
    bool ok = file.read;
    // The project's values that scale a standard profile (0 or below: not given).
    if (ok && !(annualDiurnalTraffic <= kMaxDailyTraffic)) {
        ok = fail(&message, path + ": the daily traffic " + formatNumber(annualDiurnalTraffic) +
                                " given for the street is out of range (at most " +
                                formatNumber(kMaxDailyTraffic) + " vehicles a day).");
    } else if (ok && !(averageTrafficSpeed <= kMaxSpeed)) {
        ok = fail(&message, path + ": the travel speed " + formatNumber(averageTrafficSpeed) +
                                " given for the street is out of range (at most " + formatNumber(kMaxSpeed) +
                                " km/h).");
    }
    // A parse failure counts only after the read and the range checks have passed. Its text is
    // already in message, taken from file.error.
    ok = ok && file.parsed;
    // The cast matches the float in which setTrafficData stores the average, so an average that
    // becomes 0 as a float is caught here too.
    if (ok && file.problem.empty() && file.doc.type == 2 && annualDiurnalTraffic > 0 &&
        !(static_cast<float>(file.averages.dailyTraffic) > 0)) {
        // A standard profile without traffic would leave the street without any: it is not scaled to nothing.
        ok = fail(&message, path +
                                ": every flow of the standard profiles is 0, so they cannot be scaled to the "
                                "daily traffic of " +
                                formatNumber(annualDiurnalTraffic) + " vehicles given for the street.");
    }
    ok = ok && setTrafficData(file.doc, file.problem, file.averages, averageTrafficSpeed, annualDiurnalTraffic,
                              &message);
    // setTrafficData replaces TrafficList only on success, so on failure the collection that was
    // already there stays and is marked with the error and its text.
    if (!ok) {
        TrafficList.All.ErrorInTrafficFile = true;
        TrafficList.All.errorText = message;
        return fail(error, message);
    }
    return true;
}

// A document from an editor has no parse stage, so it is checked and averaged here before the
// shared build.
bool EmissionLibrary::SetTrafficData(const TrafficDocument &doc, double averageTrafficSpeed,
                                     double annualDiurnalTraffic, std::string *error) {
    const std::vector<TrafficProblem> problems = checkTrafficDocument(doc);
    if (!problems.empty()) {
        return fail(error, problems.front().message);
    }
    return setTrafficData(doc, {}, trafficFileAverages(doc), averageTrafficSpeed, annualDiurnalTraffic, error);
}

// problem: the document's first problem ("" when none); own: its averages.
bool EmissionLibrary::setTrafficData(const TrafficDocument &doc, const std::string &problem,
                                     const TrafficAverages &own, double averageTrafficSpeed,
                                     double annualDiurnalTraffic, std::string *error) {
    // The problem is reported before anything is built, which leaves the current traffic
    // untouched.
    if (!problem.empty()) {
        return fail(error, problem);
    }
    TrafficCollection traffic;
    TrafficAll &all = traffic.All;
    all.TrafficFileType = doc.type;
    all.Nhours = doc.periods;
    all.DayCases = static_cast<int>(doc.dayCases.size());
    all.VehCategories = static_cast<int>(doc.categories.size());
    for (const auto &c : doc.categories) {
        TrafficCategory item;
        item.name = c.name;
        item.longName = c.longName;
        item.subNames = c.subNames;
        for (double f : c.subFractions) {
            item.subFractions.push_back(static_cast<float>(f));
        }
        item.Composed = c.composed();
        // Every table is periods × day cases with 1-based indices (h, d), as in the loops below.
        item.flow.resize(all.Nhours, all.DayCases, 0.0f);
        traffic.items.push_back(std::move(item));
        all.vehCatNames.push_back(c.name);
    }
    all.vShort.resize(all.Nhours, all.DayCases, 0.0f);
    all.vLong.resize(all.Nhours, all.DayCases, 0.0f);
    all.coldStart.resize(all.Nhours, all.DayCases, 0.0f);
    for (int d = 1; d <= all.DayCases; ++d) {
        const TrafficDayCaseProfile &dc = doc.dayCases[d - 1];
        all.dayCaseNames.push_back(dc.name);
        all.codeDay.push_back(dc.codeDay);
        all.codeMonth.push_back(dc.codeMonth);
        // structuredCondition resets both outputs, so reusing value and cop for the month
        // condition carries nothing over from the day.
        int value = 0, cop = 0;
        structuredCondition(dc.codeDay, "DayNow", &value, &cop);
        all.dayCaseDay.push_back(value);
        all.dayCaseDayCop.push_back(cop);
        structuredCondition(dc.codeMonth, "MonthNow", &value, &cop);
        all.dayCaseMonth.push_back(value);
        all.dayCaseMonthCop.push_back(cop);
        for (int h = 1; h <= all.Nhours; ++h) {
            const TrafficPeriod &p = dc.periods[h - 1];
            for (size_t i = 0; i < traffic.items.size(); ++i) {
                // flows[i] belongs to the i-th entry of doc.categories, the same order as
                // traffic.items.
                traffic.items[i].flow.set(h, d, static_cast<float>(p.flows[i]));
            }
            all.vShort.set(h, d, static_cast<float>(p.speedLight));
            all.vLong.set(h, d, static_cast<float>(p.speedHeavy));
            all.coldStart.set(h, d, static_cast<float>(p.coldStart));
        }
    }

    // The s-fields keep the file's own averages, and the plain fields start equal to them. The
    // plain fields change only when a standard profile is scaled below.
    all.sAnnualDiurnalTraffic = static_cast<float>(own.dailyTraffic);
    all.sAverageTrafficSpeed = static_cast<float>(own.speed);
    all.AnnualDiurnalTraffic = all.sAnnualDiurnalTraffic;
    all.AverageTrafficSpeed = all.sAverageTrafficSpeed;
    // Example: own average 5000 and a given 12000 give a factor of 2.4 on every flow. An own speed
    // of 40 and a given 50 give 1.25 on both speeds. Cold-start values are not scaled, and a value
    // of 0 or below leaves that part as in the file.
    if (all.TrafficFileType == 2) {
        if (annualDiurnalTraffic > 0 && all.sAnnualDiurnalTraffic > 0) {
            double factor = annualDiurnalTraffic / all.sAnnualDiurnalTraffic;
            for (auto &c : traffic.items) {
                c.flow.scale(factor);
            }
            all.AnnualDiurnalTraffic = static_cast<float>(annualDiurnalTraffic);
        }
        if (averageTrafficSpeed > 0 && all.sAverageTrafficSpeed > 0) {
            double factor = averageTrafficSpeed / all.sAverageTrafficSpeed;
            all.vShort.scale(factor);
            all.vLong.scale(factor);
            all.AverageTrafficSpeed = static_cast<float>(averageTrafficSpeed);
        }
    }

    // The new collection is installed only once it is complete. The emission table is then reset
    // to the pollutant names and to the new collection's periods and day cases.
    TrafficList = std::move(traffic);
    TrafficSource = doc;
    rebuildEmissionList();
    std::vector<std::string> names;
    for (const auto &p : m_pollutants) {
        names.push_back(p.name);
    }
    EmissionTable.reset(names, TrafficList.All.Nhours, TrafficList.All.DayCases);
    return true;
}

} // namespace vesk
