// Checks, reference-year averages and editing helpers of traffic documents.
// The checks say in terms of the document (category, day case, period)
// what the reader would refuse in the file, so an editor can point at the
// cell; the writer still reads its text back before it writes anything.

#include "platform/emission/TrafficDocument.h"

#include "core/Numbers.h"
#include "core/RecordIO.h"
#include "core/TextIO.h"
#include "core/ValueRanges.h"
#include "platform/Expression.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// A text the file can hold in one quoted field.
std::string textProblem(const std::string &text, const char *what) {
    // Returns an empty string when the text is fine, and otherwise a sentence that starts with
    // what. A text of blanks only counts as empty.
    if (trim(text).empty()) {
        return std::string(what) + " is empty.";
    }
    // The file keeps such a text in one quoted field, which cannot hold a double quote or a line
    // break.
    if (text.find('"') != std::string::npos || text.find('\n') != std::string::npos ||
        text.find('\r') != std::string::npos) {
        return std::string(what) + " holds a double quote or a line break.";
    }
    return {};
}

// Parses code with the given evaluator and drops the parser's reason; only the success flag is
// used.
bool compileCondition(Evaluator &evaluator, const std::string &code, Expression *out) {
    std::string why;
    return evaluator.parse(code, out, &why);
}

} // namespace

// Does not stop at the first fault the way the reader does. It collects every problem with its
// part, row, period and column, so each cell can be marked. An empty result means nothing was
// found.
std::vector<TrafficProblem> checkTrafficDocument(const TrafficDocument &doc) {
    using Part = TrafficProblem::Part;
    std::vector<TrafficProblem> problems;
    // Period and column stay at -1 when a problem concerns a whole row.
    auto add = [&](Part part, int row, std::string message, int period = -1, int column = -1) {
        problems.push_back({part, row, period, column, std::move(message)});
    };
    if (doc.headerLines.empty()) {
        add(Part::Header, -1, "The file needs a header line.");
    }
    for (size_t i = 0; i < doc.headerLines.size(); ++i) {
        const std::string h = trim(doc.headerLines[i]);
        // A blank header line, or one in brackets that looks like a section line, is reported with
        // its index.
        if (h.empty() || (h.front() == '[' && h.back() == ']')) {
            add(Part::Header, static_cast<int>(i),
                "A header line must not be empty or look like a section line.");
        }
    }
    // Settings rows are fixed: row 0 is the type and row 1 the periods.
    if (doc.type != 1 && doc.type != 2) {
        add(Part::Settings, 0, "The type must be 1 (counted traffic) or 2 (standard profile).");
    }
    if (doc.periods != 24 && doc.periods != 48) {
        add(Part::Settings, 1, "The periods must be 24 or 48.");
    }
    if (doc.categories.empty()) {
        add(Part::Category, -1, "The file needs at least one category.");
    }
    for (size_t i = 0; i < doc.categories.size(); ++i) {
        const TrafficCategoryDefinition &c = doc.categories[i];
        const int row = static_cast<int>(i);
        if (auto p = textProblem(c.name, "The category name"); !p.empty()) {
            add(Part::Category, row, p);
        } else if (c.name.find_first_of(" \t,;") != std::string::npos) {
            add(Part::Category, row,
                "The category name " + quotedText(c.name) + " holds a blank, comma or semicolon.");
        }
        if (c.longName.find('"') != std::string::npos) {
            add(Part::Category, row, "The long name of " + quotedText(c.name) + " holds a double quote.");
        }
        // Each name is compared only with earlier names, so a duplicate is reported on its later
        // row. Three equal names give the third row two messages.
        for (size_t j = 0; j < i; ++j) {
            if (iequals(doc.categories[j].name, c.name)) {
                add(Part::Category, row, "The category " + quotedText(c.name) + " is listed twice.");
            }
        }
        double total = 0;
        for (size_t k = 0; k < c.subNames.size(); ++k) {
            // A sub-category without a fraction counts as 0, which the range test below reports.
            const double f = k < c.subFractions.size() ? c.subFractions[k] : 0.0;
            if (!textProblem(c.subNames[k], "").empty() ||
                c.subNames[k].find_first_of(" \t,;") != std::string::npos) {
                add(Part::Category, row, "A sub-category of " + quotedText(c.name) + " has no valid name.");
            }
            // The negated test also catches NaN, which fails every comparison.
            if (!(f > 0 && f <= 1)) {
                add(Part::Category, row,
                    "The fraction of " + quotedText(c.subNames[k]) + " in " + quotedText(c.name) +
                        " must lie above 0 and up to 1.");
            }
            for (size_t j = 0; j < k; ++j) {
                if (iequals(c.subNames[j], c.subNames[k])) {
                    add(Part::Category, row,
                        "The sub-category " + quotedText(c.subNames[k]) + " is listed twice.");
                }
            }
            total += f;
        }
        // Fractions are summed even when out of range. For example, 0.6 and 0.3 are reported as
        // adding up to 0.9 whenever 0.1 exceeds kFractionTolerance.
        if (c.composed() && std::fabs(total - 1.0) > kFractionTolerance) {
            add(Part::Category, row,
                "The sub-category fractions of " + quotedText(c.name) + " add up to " + formatNumber(total) +
                    " instead of 1.");
        }
    }
    const size_t ncat = doc.categories.size();
    for (size_t d = 0; d < doc.dayCases.size(); ++d) {
        const TrafficDayCaseProfile &dc = doc.dayCases[d];
        const int row = static_cast<int>(d);
        if (auto p = textProblem(dc.name, "The day-case name"); !p.empty()) {
            add(Part::DayCase, row, p);
        }
        // Both conditions are tested. A double quote is reported before any parsing, because the
        // file keeps each condition in a quoted field.
        for (const auto *code : {&dc.codeDay, &dc.codeMonth}) {
            if (code->find('"') != std::string::npos) {
                add(Part::DayCase, row, "A condition of " + quotedText(dc.name) + " holds a double quote.");
            } else if (std::string why = conditionProblem(*code); !why.empty()) {
                add(Part::DayCase, row,
                    "The " + std::string(code == &dc.codeDay ? "day" : "month") + " condition of \"" +
                        dc.name + "\" is not valid: " + why);
            }
        }
        // A wrong period count skips the period checks of that day case, since its periods would
        // not line up with doc.periods.
        if (dc.periods.size() != static_cast<size_t>(doc.periods)) {
            add(Part::Profile, row,
                "The profile of " + quotedText(dc.name) + " needs " + std::to_string(doc.periods) +
                    " periods.");
            continue;
        }
        for (size_t h = 0; h < dc.periods.size(); ++h) {
            const TrafficPeriod &p = dc.periods[h];
            const int period = static_cast<int>(h);
            const std::string where = " in period " + std::to_string(h + 1) + " of " + quotedText(dc.name);
            // A period whose flow count differs from the category count gets one message, and its
            // values are not checked.
            if (p.flows.size() != ncat) {
                add(Part::Profile, row, "The flows" + where + " do not match the categories.", period);
                continue;
            }
            for (size_t c = 0; c < ncat; ++c) {
                if (!(p.flows[c] >= 0 && p.flows[c] <= kMaxVehicleFlow)) {
                    add(Part::Profile, row,
                        "The flow of " + doc.categories[c].name + where + " must lie from 0 to " +
                            formatNumber(kMaxVehicleFlow) + " vehicles.",
                        period, static_cast<int>(c));
                }
            }
            // Columns are counted after Period: categories take 0 to ncat-1, then come light
            // speed, heavy speed and cold start. With 3 categories the heavy speed is column 4 and
            // the cold start column 5.
            const double speeds[2] = {p.speedLight, p.speedHeavy};
            for (int k = 0; k < 2; ++k) {
                if (!(speeds[k] > 0 && speeds[k] <= kMaxSpeed)) {
                    add(Part::Profile, row,
                        std::string(k == 0 ? "The light" : "The heavy") + "-vehicle speed" + where +
                            " must lie above 0 and up to " + formatNumber(kMaxSpeed) + " km/h.",
                        period, static_cast<int>(ncat) + k);
                }
            }
            if (!(p.coldStart >= 0 && p.coldStart <= 100)) {
                add(Part::Profile, row, "The cold-start share" + where + " must lie from 0 to 100 %.", period,
                    static_cast<int>(ncat) + 2);
            }
        }
    }
    return problems;
}

// Returns the 1-based number of the first day case whose joined conditions hold for this weekday
// and month, or 0 when none holds. A day case whose condition does not parse is passed over.
int trafficDayCaseOf(const TrafficDocument &doc, int weekday, int month) {
    Evaluator evaluator;
    const int dayNow = evaluator.defineVariable("DayNow");
    const int monthNow = evaluator.defineVariable("MonthNow");
    evaluator.setVariable(dayNow, weekday);
    evaluator.setVariable(monthNow, month);
    for (size_t d = 0; d < doc.dayCases.size(); ++d) {
        // As the run does: both conditions joined, holding when the value rounds to 1.
        Expression condition;
        if (!compileCondition(evaluator, trafficDayCaseCondition(doc.dayCases[d]), &condition)) {
            continue;
        }
        const double v = evaluator.evaluate(condition);
        // The finite and magnitude tests keep huge or infinite values out of the rounding. For
        // example, 0.8 and 1.4 round to 1 and hold, while 1.6 rounds to 2 and 0 stays 0, so
        // neither holds.
        if (std::isfinite(v) && std::fabs(v) < 1e9 && roundHalfEven(v) == 1) {
            return static_cast<int>(d) + 1;
        }
    }
    return 0;
}

TrafficAverages trafficFileAverages(const TrafficDocument &doc) {
    // February always has 28 days, so a year in which every weekday and month matches adds up to
    // 365 days.
    static const int daysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    double days = 0, traffic = 0, speed = 0;
    for (int month = 1; month <= 12; ++month) {
        for (int weekday = 1; weekday <= 7; ++weekday) {
            const int d = trafficDayCaseOf(doc, weekday, month);
            if (d == 0 || doc.dayCases[d - 1].periods.empty()) {
                continue;
            }
            // Each weekday of a month stands for a seventh of that month's days, so every weekday
            // of January weighs 31/7, about 4.43 days. A combination with no day case adds
            // nothing, not even to days.
            const double weight = daysInMonth[month - 1] / 7.0;
            double total = 0, speeds = 0;
            // Values are summed as the run holds them: in single precision.
            for (const TrafficPeriod &p : doc.dayCases[d - 1].periods) {
                // Flows of all categories and periods add up to one daily total for the day case.
                for (double f : p.flows) {
                    total += static_cast<float>(f);
                }
                // Only the light-vehicle speed enters the average, as a plain mean over the
                // periods with no weighting by flow.
                speeds += static_cast<float>(p.speedLight);
            }
            days += weight;
            traffic += weight * total;
            speed += weight * speeds / static_cast<double>(doc.dayCases[d - 1].periods.size());
        }
    }
    TrafficAverages a;
    // When no day matched, both averages keep the defaults of TrafficAverages.
    if (days > 0) {
        a.dailyTraffic = traffic / days;
        a.speed = speed / days;
    }
    return a;
}

// Multiplies every flow of every day case without clamping. Any flow pushed past kMaxVehicleFlow
// is then reported by checkTrafficDocument.
void scaleTrafficFlows(TrafficDocument &doc, double factor) {
    for (auto &d : doc.dayCases) {
        for (auto &p : d.periods) {
            for (double &f : p.flows) {
                f *= factor;
            }
        }
    }
}

// Cold-start shares are not scaled. A factor of 0 or below gives speeds that the checks refuse.
void scaleTrafficSpeeds(TrafficDocument &doc, double factor) {
    for (auto &d : doc.dayCases) {
        for (auto &p : d.periods) {
            p.speedLight *= factor;
            p.speedHeavy *= factor;
        }
    }
}

void setTrafficPeriods(TrafficDocument &doc, int periods) {
    // Any value other than 24 or 48, and the current count itself, leaves the document unchanged.
    if ((periods != 24 && periods != 48) || periods == doc.periods) {
        return;
    }
    for (auto &d : doc.dayCases) {
        std::vector<TrafficPeriod> out;
        // Splitting turns each period into two equal halves, each with half the flows and the same
        // speeds and cold-start share, so daily totals stay the same.
        if (periods == 48) {
            for (const TrafficPeriod &p : d.periods) {
                TrafficPeriod half = p;
                for (double &f : half.flows) {
                    f /= 2;
                }
                out.push_back(half);
                out.push_back(half);
            }
        } else {
            // Merging pairs periods 1 and 2, 3 and 4, and so on, and sums their flows. A last
            // period without a partner is not carried over.
            for (size_t h = 0; h + 1 < d.periods.size(); h += 2) {
                const TrafficPeriod &a = d.periods[h], &b = d.periods[h + 1];
                TrafficPeriod sum = a;
                double wa = 0, wb = 0;
                for (size_t c = 0; c < sum.flows.size() && c < b.flows.size(); ++c) {
                    sum.flows[c] = a.flows[c] + b.flows[c];
                    wa += a.flows[c];
                    wb += b.flows[c];
                }
                if (wa + wb <= 0) {
                    wa = wb = 1;
                }
                // Speeds and cold start become means weighted by each half's total flow. For
                // example, light speeds 40 and 60 with flows 100 and 300 give (40*100+60*300)/400
                // = 55. When neither half has any flow both weights become 1, which gives a plain
                // mean.
                auto mean = [&](double x, double y) { return (x * wa + y * wb) / (wa + wb); };
                sum.speedLight = mean(a.speedLight, b.speedLight);
                sum.speedHeavy = mean(a.speedHeavy, b.speedHeavy);
                sum.coldStart = mean(a.coldStart, b.coldStart);
                out.push_back(sum);
            }
        }
        d.periods = std::move(out);
    }
    // Set only after every day case is converted, so the count matches each profile.
    doc.periods = periods;
}

void insertTrafficCategory(TrafficDocument &doc, int position, const TrafficCategoryDefinition &category) {
    const int n = static_cast<int>(doc.categories.size());
    // Any position outside 0 to the count appends at the end.
    if (position < 0 || position > n) {
        position = n;
    }
    doc.categories.insert(doc.categories.begin() + position, category);
    for (auto &d : doc.dayCases) {
        for (auto &p : d.periods) {
            // Every flow row gets a 0 at the same position. The position is clamped to the row's
            // length, so a short row takes it at its end.
            p.flows.insert(p.flows.begin() + std::min<int>(position, static_cast<int>(p.flows.size())), 0.0);
        }
    }
}

void removeTrafficCategory(TrafficDocument &doc, int position) {
    // An out-of-range position changes nothing.
    if (position < 0 || position >= static_cast<int>(doc.categories.size())) {
        return;
    }
    doc.categories.erase(doc.categories.begin() + position);
    for (auto &d : doc.dayCases) {
        for (auto &p : d.periods) {
            if (position < static_cast<int>(p.flows.size())) {
                p.flows.erase(p.flows.begin() + position);
            }
        }
    }
}

void insertTrafficDayCase(TrafficDocument &doc, int position, const std::string &name, int copyFrom) {
    const int n = static_cast<int>(doc.dayCases.size());
    TrafficDayCaseProfile d;
    // A valid copyFrom takes that case's profile. Otherwise the case gets a fresh profile of
    // doc.periods rows with zero flows, speeds of 50 and 50, and no cold start.
    if (copyFrom >= 0 && copyFrom < n) {
        d = doc.dayCases[copyFrom];
    } else {
        d.periods.assign(doc.periods,
                         TrafficPeriod{std::vector<double>(doc.categories.size(), 0.0), 50, 50, 0});
    }
    d.name = name;
    // Conditions are cleared even on a copy, so the new case always starts with empty day and
    // month conditions.
    d.codeDay.clear();
    d.codeMonth.clear();
    if (position < 0 || position > n) {
        position = n;
    }
    doc.dayCases.insert(doc.dayCases.begin() + position, std::move(d));
}

void removeTrafficDayCase(TrafficDocument &doc, int position) {
    if (position >= 0 && position < static_cast<int>(doc.dayCases.size())) {
        doc.dayCases.erase(doc.dayCases.begin() + position);
    }
}

void moveTrafficDayCase(TrafficDocument &doc, int from, int to) {
    const int n = static_cast<int>(doc.dayCases.size());
    // Invalid or equal positions change nothing.
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) {
        return;
    }
    // Erasing first and then inserting into the shortened list leaves the case at index to, so
    // moving 0 to 2 in A, B, C gives B, C, A. Profiles are written by position, so the [Day case
    // n] numbers follow the new order.
    TrafficDayCaseProfile d = std::move(doc.dayCases[from]);
    doc.dayCases.erase(doc.dayCases.begin() + from);
    doc.dayCases.insert(doc.dayCases.begin() + to, std::move(d));
}

std::string trafficCategoryMismatch(const TrafficDocument &doc,
                                    const std::vector<std::string> &vehicleCategories) {
    // Each composed category is replaced in place by its sub-category names. For example, PC
    // followed by HDV made of RT and AT expands to PC, RT, AT.
    std::vector<std::string> expanded;
    for (const auto &c : doc.categories) {
        if (c.composed()) {
            expanded.insert(expanded.end(), c.subNames.begin(), c.subNames.end());
        } else {
            expanded.push_back(c.name);
        }
    }
    // Names are compared by position and without case, so the same names in another order still
    // count as a mismatch.
    bool same = expanded.size() == vehicleCategories.size();
    for (size_t i = 0; same && i < expanded.size(); ++i) {
        same = iequals(expanded[i], vehicleCategories[i]);
    }
    // An empty string means the two lists agree.
    if (same) {
        return {};
    }
    auto join = [](const std::vector<std::string> &names) {
        std::string text;
        for (const auto &n : names) {
            text += (text.empty() ? "" : ", ") + n;
        }
        return text.empty() ? std::string("(none)") : text;
    };
    // The message breaks its lines with CRLF, like the files written here.
    return "The vehicle categories of the traffic file do not match those of the vehicle list.\r\n"
           "Traffic file (composed categories split): " +
           join(expanded) + "\r\nVehicle list: " + join(vehicleCategories);
}

} // namespace vesk
