/*
 * Turns each pollutant's unit texts (ppb, ppm, ppt, microg, milig, nanog, or a plain number) into
 * single-precision conversion factors stored in CalcState, and checks the microgram-to-ppb factors
 * those conversions rely on. classify maps a text to a Unit. toPpbOf and microgToUnit give the
 * factor to ppb and from micrograms for that unit. divide records a zero or non-finite divisor in
 * a Problems and returns 1 instead of failing. SetUnitFactors fills empty units from the standard
 * ones, computes each pollutant's factors, and leaves factors of 1 for any pollutant with a
 * problem; it then derives the NO2, O3, NOx and pollutant 0–2 ppb factors. CheckPpbFactors and
 * concentrationUnitFactor are separate entry points over the same unit rules.
 */
#include "calc/UnitFactors.h"

#include "calc/CalcState.h"
#include "core/Numbers.h"
#include "core/RecordIO.h"
#include "core/TextIO.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vesk {

namespace {

// Number covers every text that is not one of the six keywords; its parsed value travels in
// UnitValue::number.
enum class Unit { Ppb, Ppm, Ppt, Microg, Milig, Nanog, Number };

struct UnitValue {
    Unit unit = Unit::Number;
    double number = 0; // for Unit::Number
};

// Matching is on the trimmed, lowercased text, so " PPM " gives Ppm; any other text becomes a
// Number whose value callers must still check to be above 0.
UnitValue classify(const std::string &text) {
    const std::string t = toLower(trim(text));
    static const std::pair<const char *, Unit> keywords[] = {{"ppb", Unit::Ppb},     {"ppm", Unit::Ppm},
                                                             {"ppt", Unit::Ppt},     {"microg", Unit::Microg},
                                                             {"milig", Unit::Milig}, {"nanog", Unit::Nanog}};
    for (const auto &[word, unit] : keywords) {
        if (t == word) {
            return {unit, 0};
        }
    }
    return {Unit::Number, typedNumber(t)};
}

// Collects the first problem; later ones are not reported.
struct Problems {
    std::string first;
    bool failed = false;
    void add(const std::string &text) {
        if (!failed) {
            first = text;
        }
        // Set on every call, so a second add leaves the first text in place but still marks
        // failure.
        failed = true;
    }
};

// a / b, or 1 with a problem noted when b is 0 (or not finite).
double divide(double a, double b, Problems *problems, const std::string &what) {
    // Returning 1 lets the caller go on computing the other factors; only the noted problem marks
    // the result as unusable.
    if (b == 0.0 || !std::isfinite(b)) {
        problems->add(what);
        return 1.0;
    }
    return a / b;
}

// Where the pollutant list gives pollutant i's factor: "<list>, line <n>",
// or "The pollutant list" when the state holds no line of it.
std::string factorPlace(const CalcState &s, int i) {
    const auto k = static_cast<std::size_t>(i);
    // PollutantLines is indexed like the pollutants; without a list file name or a line for i,
    // only the generic place is given.
    if (s.PollutantListFile.empty() || k >= s.PollutantLines.size()) {
        return "The pollutant list";
    }
    return visibleText(s.PollutantListFile) + ", line " + std::to_string(s.PollutantLines[k]);
}

// The microgram-to-ppb factors the run takes: it converts in single
// precision, multiplying and dividing by them and by the units' factors
// (up to a million) and values; within these bounds none of that leaves
// the range a Single holds (about 1e-38 to 3e+38).
constexpr double kSmallestPpbFactor = 1e-20;
constexpr double kLargestPpbFactor = 1e20;

// A factor of 0, or an index past MicrogToPpb, gives the "not given" wording; any other value
// gives the precision wording. The place and value are appended only when the list file and line
// are known.
std::string noPpbText(const CalcState &s, int i) {
    const auto k = static_cast<std::size_t>(i);
    const double factor = k < s.MicrogToPpb.size() ? s.MicrogToPpb[k] : 0.0;
    std::string text = "The units of " + visibleText(s.PollutantNames[i]) + " need a microgram-to-ppb factor";
    text += factor == 0.0 ? ", which the pollutant list does not give"
                          : " that the run can convert with in single precision";
    if (!s.PollutantListFile.empty() && k < s.PollutantLines.size()) {
        text += " (" + factorPlace(s, i) + ": " + formatNumber(factor) + ")";
    }
    return text + ".";
}

// The factor from a value in the unit to ppb.
double toPpbOf(const UnitValue &u, double microgToPpb) {
    switch (u.unit) {
    case Unit::Ppb:
        return 1;
    case Unit::Ppm:
        return 1000;
    case Unit::Ppt:
        return 0.001;
    case Unit::Microg:
        return microgToPpb;
    case Unit::Milig:
        return microgToPpb * 1000;
    case Unit::Nanog:
        return microgToPpb / 1000;
    case Unit::Number:
        return u.number * microgToPpb; // micrograms per unit
    }
    // Reached only for a value outside the enumerators; 1 keeps it neutral.
    return 1;
}

// The factor from micrograms per cubic metre to the unit.
double microgToUnit(const UnitValue &u, double microgToPpb) {
    switch (u.unit) {
    case Unit::Ppb:
        return microgToPpb;
    case Unit::Ppm:
        return microgToPpb / 1000;
    case Unit::Ppt:
        return microgToPpb * 1000;
    case Unit::Microg:
        return 1;
    case Unit::Milig:
        return 0.001;
    case Unit::Nanog:
        return 1000;
    case Unit::Number:
        return u.number;
    }
    return 1;
}

} // namespace

// Both units are measured against micrograms, and the ratio is what a value in from is multiplied
// by to get to. Example: from ppm to ppb with equal factor f gives f / (f/1000) = 1000. Numeric
// units yield nullopt.
std::optional<double> concentrationUnitFactor(const std::string &from, double fromMicrogToPpb,
                                              const std::string &to, double toMicrogToPpb) {
    const UnitValue a = classify(from);
    const UnitValue b = classify(to);
    if (a.unit == Unit::Number || b.unit == Unit::Number) {
        return std::nullopt;
    }
    const double fromFactor = microgToUnit(a, fromMicrogToPpb);
    const double toFactor = microgToUnit(b, toMicrogToPpb);
    // Written as !(x > 0) so that NaN is rejected too, for example a ppb unit whose microgToPpb
    // factor is 0 or NaN.
    if (!(fromFactor > 0) || !std::isfinite(fromFactor) || !(toFactor > 0) || !std::isfinite(toFactor)) {
        return std::nullopt;
    }
    return toFactor / fromFactor;
}

// n is capped by NPol+1 and by both vector sizes, so every index below stays in range. The result
// is false with the text of the first offending pollutant.
bool CheckPpbFactors(const CalcState &s, std::string *error) {
    const int n =
        std::min(s.NPol + 1, static_cast<int>(std::min(s.MicrogToPpb.size(), s.PollutantNames.size())));
    // Emitting pollutants whose urban background a city type models from
    // their urban emission file.
    std::vector<bool> urban(static_cast<std::size_t>(std::max(n, 0)), false);
    // Urban backgrounds exist only with a city type; EmitterIndex is read from entry 1 up to
    // EmitterCount, so entry 0 is skipped.
    if (s.CitySize > 0) {
        for (std::size_t e = 1; e < s.EmitterIndex.size() && static_cast<int>(e) <= s.EmitterCount; ++e) {
            const int p = s.EmitterIndex[e];
            if (p >= 0 && p < n && static_cast<std::size_t>(p) < s.UrbEmiFileNames.size() &&
                !trim(s.UrbEmiFileNames[static_cast<std::size_t>(p)]).empty()) {
                urban[static_cast<std::size_t>(p)] = true;
            }
        }
    }
    // With a city type, a missing benzene background is CO's times the
    // benzene content of petrol, converted with CO's factor and benzene's
    // (where benzene's is above 0).
    const int co = s.IndexCO, bnz = s.IndexBNZ;
    // Index 0 is excluded for both CO and benzene, and benzene's own factor must be positive. Only
    // then does a zero CO factor become an error.
    const bool benzeneFromCO = s.CitySize > 0 && co > 0 && bnz > 0 && co < n && bnz < n &&
                               s.MicrogToPpb[static_cast<std::size_t>(bnz)] > 0;
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const double factor = s.MicrogToPpb[k];
        // Pollutants 0 to 3 never accept a zero factor, whatever else holds.
        const bool chemistry = i <= 3;
        const bool benzene = benzeneFromCO && i == co;
        // Example: 1e-25 for pollutant 5 fails as too small, while exactly 0 for pollutant 5
        // passes when nothing converts with it. NaN fails both tests, because its comparisons are
        // false.
        if ((factor >= kSmallestPpbFactor && factor <= kLargestPpbFactor) ||
            (factor == 0 && !chemistry && !urban[k] && !benzene)) {
            continue;
        }
        const std::string name = visibleText(s.PollutantNames[k]);
        std::string text = factorPlace(s, i) + ": the microgram-to-ppb factor ";
        // Negative values and NaN share the "below 0" message.
        if (factor < 0 || std::isnan(factor)) {
            text += formatNumber(factor) + " of " + name + " lies below 0.";
        } else if (factor != 0) {
            text += formatNumber(factor) + " of " + name + " is too " + (factor < 1 ? "small" : "large") +
                    ": the run converts with it in single precision, which takes factors from " +
                    formatNumber(kSmallestPpbFactor) + " to " + formatNumber(kLargestPpbFactor) + ".";
        } else if (chemistry) {
            text +=
                "of " + name + " is 0; the NO2 chemistry of the run converts with it and needs it above 0.";
        } else if (urban[k]) {
            text += "of " + name +
                    " is 0; the urban background of the city type converts with it and needs "
                    "it above 0.";
        } else {
            text += "of " + name + " is 0; the benzene background that the city type derives from " + name +
                    "'s converts with it and needs it above 0.";
        }
        if (error) {
            *error = text;
        }
        // Checking stops at the first bad pollutant.
        return false;
    }
    return true;
}

// With n <= 0 nothing is touched. Otherwise every pollutant's factors are recomputed from scratch
// on each call.
bool SetUnitFactors(CalcState &s, std::string *error) {
    const int n = s.NPol + 1;
    if (n <= 0) {
        return true;
    }
    // Grows a vector to n entries with the given fill value, and never shrinks it.
    auto sized = [n](auto &v, auto fill) {
        if (static_cast<int>(v.size()) < n) {
            v.resize(static_cast<size_t>(n), fill);
        }
    };
    sized(s.InputUnit, std::string());
    sized(s.OutputUnit, std::string());
    sized(s.StdInputUnits, std::string());
    sized(s.StdInputUnitsCopy, std::string());
    sized(s.DefOutputUnits, std::string());
    sized(s.MicrogToPpb, 0.0);
    sized(s.PpbToMicrog, 0.0);
    sized(s.PollutantNames, std::string());
    // Resetting to 1 here is what leaves a failed pollutant with neutral factors.
    s.InputUnitFactor.assign(n, 1.0f);
    s.OutputUnitFactor.assign(n, 1.0f);
    s.InputToModelFactor.assign(n, 1.0f);
    s.PpbToInputFactor.assign(n, 1.0f);
    s.InputToPpbFactor.assign(n, 1.0f);
    s.NO2ToPpbFactor = s.O3ToPpbFactor = 1.0f;

    Problems problems;
    for (int i = 0; i < n; ++i) {
        Problems own;
        const std::string &name = s.PollutantNames[i];
        // An empty output unit takes StdInputUnitsCopy, while an empty input unit takes
        // StdInputUnits.
        if (trim(s.OutputUnit[i]).empty()) {
            s.OutputUnit[i] = s.StdInputUnitsCopy[i];
        }
        if (trim(s.InputUnit[i]).empty()) {
            s.InputUnit[i] = s.StdInputUnits[i];
        }
        const double toPpb = s.MicrogToPpb[i];
        // A zero factor gives a zero reciprocal instead of dividing by 0. The ppb-family input
        // units are then caught below.
        const double fromPpb = toPpb != 0.0 ? 1.0 / toPpb : 0.0;
        const UnitValue out = classify(s.OutputUnit[i]);
        const UnitValue in = classify(s.InputUnit[i]);
        const UnitValue def = classify(s.DefOutputUnits[i]);
        const UnitValue stdIn = classify(s.StdInputUnits[i]);
        auto badUnit = [&](const char *role, const std::string &unit) {
            return "The " + std::string(role) + " unit " + quotedText(unit) + " of " + visibleText(name) +
                   " is neither ppb, ppm, ppt, microg, milig, nanog nor a number above 0.";
        };
        // !(x > 0) also rejects a NaN parse.
        if (out.unit == Unit::Number && !(out.number > 0)) {
            own.add(badUnit("output", s.OutputUnit[i]));
        }
        if (in.unit == Unit::Number && !(in.number > 0)) {
            own.add(badUnit("input", s.InputUnit[i]));
        }
        if (def.unit == Unit::Number && !(def.number > 0)) {
            own.add(badUnit("default output", s.DefOutputUnits[i]));
        }
        if (stdIn.unit == Unit::Number && !(stdIn.number > 0)) {
            own.add(badUnit("standard input", s.StdInputUnits[i]));
        }
        const std::string noPpb = noPpbText(s, i);

        // Micrograms per cubic metre to the output unit.
        const double iuf = microgToUnit(out, toPpb);

        // Output unit to the default output unit.
        double ouf = 1;
        // ouf is micrograms-to-default divided by micrograms-to-output. Example: output ppb (iuf =
        // f) with default ppm gives f*0.001/f = 0.001. An iuf of 0, such as output ppb with a zero
        // factor, notes noPpb. A numeric default is taken as ouf directly.
        switch (def.unit) {
        case Unit::Ppb:
            ouf = divide(toPpb, iuf, &own, noPpb);
            break;
        case Unit::Ppm:
            ouf = divide(toPpb * 0.001, iuf, &own, noPpb);
            break;
        case Unit::Ppt:
            ouf = divide(toPpb * 1000, iuf, &own, noPpb);
            break;
        case Unit::Microg:
            ouf = divide(1, iuf, &own, noPpb);
            break;
        case Unit::Milig:
            ouf = divide(0.001, iuf, &own, noPpb);
            break;
        case Unit::Nanog:
            ouf = divide(1000, iuf, &own, noPpb);
            break;
        case Unit::Number:
            ouf = def.number;
            break;
        }

        // Input unit to output unit, input unit to ppb (pollutants 2 and 3)
        // and ppb to input unit (the others).
        double model = 1, inToPpb = 1, ppbToIn = 1;
        // model is iuf times micrograms per input unit. Example: input ppm is 1000 ppb, i.e.
        // 1000/f µg, so model = iuf*fromPpb*1000. A Number input is taken as micrograms per unit.
        switch (in.unit) {
        case Unit::Ppb:
            model = iuf * fromPpb;
            inToPpb = 1;
            ppbToIn = 1;
            break;
        case Unit::Ppm:
            model = iuf * fromPpb * 1000;
            inToPpb = 1000;
            ppbToIn = 0.001;
            break;
        case Unit::Ppt:
            model = iuf * fromPpb / 1000;
            inToPpb = 0.001;
            ppbToIn = 1000;
            break;
        case Unit::Microg:
            model = iuf;
            inToPpb = toPpb;
            ppbToIn = fromPpb;
            break;
        case Unit::Milig:
            model = iuf * 1000;
            inToPpb = toPpb * 1000;
            ppbToIn = fromPpb / 1000;
            break;
        case Unit::Nanog:
            model = iuf / 1000;
            inToPpb = toPpb / 1000;
            ppbToIn = fromPpb * 1000;
            break;
        case Unit::Number:
            model = iuf * in.number;
            inToPpb = toPpbOf(in, toPpb);
            ppbToIn = in.number > 0 ? fromPpb / in.number : 1;
            break;
        }
        // With a zero factor the ppb-family cases give model 0 through fromPpb, so they must fail
        // here rather than store 0.
        if (toPpb == 0.0 && (in.unit == Unit::Ppb || in.unit == Unit::Ppm || in.unit == Unit::Ppt)) {
            own.add(noPpb);
        }

        // Only this pollutant's first problem is forwarded. Later pollutants still get their
        // factors, but only the first problem overall is reported.
        if (own.failed) {
            problems.add(own.first);
            continue; // the pollutant keeps the neutral factors 1
        }
        s.InputUnitFactor[i] = static_cast<float>(iuf);
        s.OutputUnitFactor[i] = static_cast<float>(ouf);
        s.InputToModelFactor[i] = static_cast<float>(model);
        // Pollutants 2 and 3 keep their input-to-ppb factor in dedicated fields. Their
        // PpbToInputFactor is set after the loop as its reciprocal.
        if (i == 2) {
            s.NO2ToPpbFactor = static_cast<float>(inToPpb);
        } else if (i == 3) {
            s.O3ToPpbFactor = static_cast<float>(inToPpb);
        } else {
            s.PpbToInputFactor[i] = static_cast<float>(ppbToIn);
        }
        // The regional and background values it converts are read in the
        // project's input unit, which need not be the list's standard one.
        s.InputToPpbFactor[i] = static_cast<float>(toPpbOf(in, toPpb));
    }

    // If pollutant 2 failed, its factor is still 1, so the reciprocal is 1 as well.
    if (n > 2) {
        s.PpbToInputFactor[2] = static_cast<float>(divide(1, s.NO2ToPpbFactor, &problems, noPpbText(s, 2)));
    }
    if (n > 3) {
        s.PpbToInputFactor[3] = static_cast<float>(divide(1, s.O3ToPpbFactor, &problems, noPpbText(s, 3)));
    }
    // n > 0 here, so index 0 exists. The result is ppb per output unit: with output microg (iuf 1)
    // it equals MicrogToPpb[0].
    s.NOxToPpbFactor =
        static_cast<float>(divide(s.MicrogToPpb[0], s.InputUnitFactor[0], &problems, noPpbText(s, 0)));
    if (n > 1) {
        s.OutputToPpbFactor1 =
            static_cast<float>(divide(s.MicrogToPpb[1], s.InputUnitFactor[1], &problems, noPpbText(s, 1)));
    }
    // These are recomputed from the unit texts, so they are set even for a pollutant whose other
    // factors stayed 1.
    float *polToPpb[3] = {&s.Pol0ToPpbFactor, &s.Pol1ToPpbFactor, &s.Pol2ToPpbFactor};
    for (int i = 0; i < 3 && i < n; ++i) {
        *polToPpb[i] = static_cast<float>(toPpbOf(classify(s.InputUnit[i]), s.MicrogToPpb[i]));
    }

    if (problems.failed && error) {
        *error = problems.first;
    }
    // Factors already written stay in place when this returns false.
    return !problems.failed;
}

} // namespace vesk
