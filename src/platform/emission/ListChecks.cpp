// Checks of vehicle lists, fuel lists and emission-factor tables made in
// memory: what the readers would refuse, said in terms of the rows an editor
// shows. The writers still read their text back before they write.

#include "platform/emission/ListDocuments.h"

#include "core/RecordIO.h"
#include "core/TextIO.h"
#include "core/ValueRanges.h"

#include <cmath>

namespace vesk {

namespace {

// These say which part of a document a problem belongs to: the whole file, the main rows, the
// sub-rows (fleet shares, fuel contents) or the factor rows. A row of -1 means no particular row.
constexpr int kWhole = 0, kRows = 1, kSubRows = 2, kFactorRows = 3;

// A text one quoted field can hold.
bool storable(const std::string &text) {
    // A double quote, carriage return or line feed would break the quoted field it is written
    // into.
    return text.find_first_of("\"\r\n") == std::string::npos;
}

// A name: not empty, and storable.
bool goodName(const std::string &text) {
    // A name of blanks only is refused. The text is not trimmed before the storability test.
    return !trim(text).empty() && storable(text);
}

// country is null for factor tables, which have no country code. Every header line is checked, and
// each bad line adds its own problem.
void checkHead(std::vector<ListProblem> &out, const std::string *country,
               const std::vector<std::string> &header) {
    if (country && (!goodName(*country) || country->find_first_of(" ,;\t") != std::string::npos)) {
        out.push_back({kWhole, -1, "The country code must be a short code without blanks."});
    }
    if (header.empty()) {
        out.push_back({kWhole, -1, "The file needs a header line describing it."});
    }
    for (const auto &h : header) {
        const std::string t = trim(h);
        // A line such as "[Fleet]" would be read back as a section line, so it is refused as a
        // header.
        if (t.empty() || (t.front() == '[' && t.back() == ']') ||
            t.find_first_of("\r\n") != std::string::npos) {
            out.push_back({kWhole, -1, "A header line must not be empty or look like a section line."});
        }
    }
}

// Both bounds are inclusive. NaN and infinities fail isfinite, and the value must also fit a
// single-precision number.
bool number(double v, double low, double high) {
    return std::isfinite(v) && v >= low && v <= high && fitsSingle(v);
}

} // namespace

// Every problem found is collected instead of stopping at the first one. An empty result means the
// reader's checks shown here pass.
std::vector<ListProblem> checkVehicleList(const VehicleListDocument &doc) {
    std::vector<ListProblem> out;
    checkHead(out, &doc.country, doc.headerLines);
    if (!goodName(doc.factorFile)) {
        out.push_back({kWhole, -1, "The emission-factor file is not named."});
    }
    if (doc.categories.empty()) {
        out.push_back({kRows, -1, "The list needs at least one vehicle category."});
    }
    for (size_t i = 0; i < doc.categories.size(); ++i) {
        const VehicleCategoryDefinition &c = doc.categories[i];
        const int row = static_cast<int>(i);
        // A category name is refused when it holds a blank, comma, semicolon or tab.
        if (!goodName(c.name) || c.name.find_first_of(" ,;\t") != std::string::npos) {
            out.push_back(
                {kRows, row, "A category needs a short name without blanks, commas or semicolons."});
        }
        if (!storable(c.longName)) {
            out.push_back({kRows, row, "The long name of " + quotedText(c.name) + " holds a double quote."});
        }
        if (c.lengthClass != 1 && c.lengthClass != 2) {
            out.push_back({kRows, row,
                           "The length class of " + quotedText(c.name) + " must be 1 (light) or 2 (heavy)."});
        }
        if (!goodName(c.factorClass) || !goodName(c.fuel)) {
            out.push_back({kRows, row, quotedText(c.name) + " needs a factor class and a fuel."});
        }
        // Each row is compared only with the rows before it, so a repeat is reported on the later
        // row. A name given three times reports once on its second row and twice on its third.
        for (size_t j = 0; j < i; ++j) {
            if (iequals(doc.categories[j].name, c.name)) {
                out.push_back({kRows, row, "The category " + quotedText(c.name) + " is listed twice."});
            }
        }
        // A category with no shares is always reported. Otherwise the sum must lie within the
        // tolerance of 100. For example, shares of 60 and 30 give "90 % instead of 100 %".
        const auto shares = doc.sharesOf(c.name);
        const double total = doc.shareSum(c.name);
        if (shares.empty() || std::fabs(total - 100.0) > kFleetShareTolerance_percent) {
            out.push_back({kRows, row,
                           "The fleet shares of " + quotedText(c.name) + " add up to " + formatNumber(total) +
                               " % instead of 100 %."});
        }
    }
    // A fleet share whose category appears in no category row is reported. The category match
    // ignores letter case.
    for (size_t i = 0; i < doc.fleet.size(); ++i) {
        const FleetShareDefinition &s = doc.fleet[i];
        const int row = static_cast<int>(i);
        bool known = false;
        for (const auto &c : doc.categories) {
            known = known || iequals(c.name, s.category);
        }
        if (!known) {
            out.push_back({kSubRows, row,
                           "The category " + quotedText(s.category) + " of a fleet share is not listed."});
        }
        if (!goodName(s.technology)) {
            out.push_back({kSubRows, row, "A technology of " + quotedText(s.category) + " has no name."});
        }
        if (!number(s.percent, 0, 100)) {
            out.push_back({kSubRows, row,
                           "The share of " + quotedText(s.technology) + " in " + quotedText(s.category) +
                               " must lie from 0 to 100 %."});
        }
        // A technology may repeat across categories, but not within one category.
        for (size_t j = 0; j < i; ++j) {
            if (iequals(doc.fleet[j].category, s.category) &&
                iequals(doc.fleet[j].technology, s.technology)) {
                out.push_back({kSubRows, row,
                               "The technology " + quotedText(s.technology) + " of " +
                                   quotedText(s.category) + " is listed twice."});
            }
        }
    }
    return out;
}

// Each fuel name must be unique ignoring letter case, and each content must name a listed fuel.
std::vector<ListProblem> checkFuelList(const FuelListDocument &doc) {
    std::vector<ListProblem> out;
    checkHead(out, &doc.country, doc.headerLines);
    if (doc.fuels.empty()) {
        out.push_back({kRows, -1, "The list needs at least one fuel."});
    }
    for (size_t i = 0; i < doc.fuels.size(); ++i) {
        const int row = static_cast<int>(i);
        if (!goodName(doc.fuels[i].name) || !storable(doc.fuels[i].longName)) {
            out.push_back({kRows, row, "A fuel needs a name; names hold no double quotes."});
        }
        for (size_t j = 0; j < i; ++j) {
            if (iequals(doc.fuels[j].name, doc.fuels[i].name)) {
                out.push_back(
                    {kRows, row, "The fuel " + quotedText(doc.fuels[i].name) + " is listed twice."});
            }
        }
    }
    for (size_t i = 0; i < doc.contents.size(); ++i) {
        const FuelContentDefinition &c = doc.contents[i];
        const int row = static_cast<int>(i);
        bool known = false;
        for (const auto &f : doc.fuels) {
            known = known || iequals(f.name, c.fuel);
        }
        if (!known) {
            out.push_back({kSubRows, row, "The fuel " + quotedText(c.fuel) + " of a content is not listed."});
        }
        if (!goodName(c.substance) || !storable(c.unit)) {
            out.push_back({kSubRows, row, "A content needs a substance; texts hold no double quotes."});
        }
        // Contents run from 0 to the largest single-precision value.
        if (!number(c.content, 0, kMaxSingle)) {
            out.push_back(
                {kSubRows, row,
                 "The " + c.substance + " content of " + quotedText(c.fuel) + " must be 0 or more."});
        }
        // A substance may appear once per fuel, with letter case ignored on both.
        for (size_t j = 0; j < i; ++j) {
            if (iequals(doc.contents[j].fuel, c.fuel) && iequals(doc.contents[j].substance, c.substance)) {
                out.push_back(
                    {kSubRows, row,
                     "The " + c.substance + " content of " + quotedText(c.fuel) + " is given twice."});
            }
        }
    }
    return out;
}

// Factor tables have no country code, so only the header lines are checked.
std::vector<ListProblem> checkFactorTable(const FactorTableDocument &doc) {
    std::vector<ListProblem> out;
    checkHead(out, nullptr, doc.headerLines);
    if (doc.speeds.empty()) {
        out.push_back({kWhole, -1, "The table needs at least one speed."});
    }
    for (size_t i = 0; i < doc.speeds.size(); ++i) {
        // The speeds must rise strictly and lie above 0, which number alone would allow. For
        // example, 10, 20, 20 fails at the third speed. The break reports the speeds only once.
        if (!number(doc.speeds[i], 0, kMaxSpeed) || doc.speeds[i] <= 0 ||
            (i > 0 && doc.speeds[i] <= doc.speeds[i - 1])) {
            out.push_back(
                {kWhole, -1,
                 "The speeds must increase and lie above 0 and up to " + formatNumber(kMaxSpeed) + " km/h."});
            break;
        }
    }
    for (size_t i = 0; i < doc.rows.size(); ++i) {
        const FactorRow &r = doc.rows[i];
        const int row = static_cast<int>(i);
        const std::string what =
            visibleText(r.pollutant) + " of " + quotedText(r.factorClass) + ", " + quotedText(r.technology);
        if (!goodName(r.factorClass) || !goodName(r.technology) || !goodName(r.pollutant)) {
            out.push_back({kFactorRows, row, "A factor row needs a class, a technology and a pollutant."});
        }
        for (size_t j = 0; j < i; ++j) {
            const FactorRow &o = doc.rows[j];
            if (iequals(o.factorClass, r.factorClass) && iequals(o.technology, r.technology) &&
                iequals(o.pollutant, r.pollutant)) {
                out.push_back({kFactorRows, row, "The factors of " + what + " are given twice."});
            }
        }
        // A share row takes its value as a fraction from 0 to 1 of another named pollutant. The
        // continue skips the cold ratio and factor checks, so such a row needs no factors.
        if (r.isShare) {
            if (!goodName(r.shareOf) || iequals(r.shareOf, r.pollutant) || !number(r.share, 0, 1)) {
                out.push_back(
                    {kFactorRows, row,
                     "The factor of " + what + " must be a share from 0 to 1 of another pollutant."});
            }
            continue;
        }
        if (!number(r.coldRatio, 0, kMaxColdRatio) || !number(r.fuelReference, 0, kMaxSingle)) {
            out.push_back({kFactorRows, row,
                           "The cold ratio of " + what + " must lie from 0 to " +
                               formatNumber(kMaxColdRatio) + " and its fuel reference be 0 or more."});
        }
        // A row with a different count from the speed list is reported even when each of its
        // factors is in range.
        if (r.factors.size() != doc.speeds.size()) {
            out.push_back({kFactorRows, row, what + " needs one factor per speed."});
        }
        // The break keeps this to one message per row, however many factors are out of range.
        for (double f : r.factors) {
            if (!number(f, 0, kMaxEmissionFactor)) {
                out.push_back({kFactorRows, row,
                               "The factors of " + what + " must lie from 0 to " +
                                   formatNumber(kMaxEmissionFactor) + " g/km."});
                break;
            }
        }
    }
    return out;
}

} // namespace vesk
