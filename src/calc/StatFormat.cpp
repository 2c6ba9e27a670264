/*
 * Turns named statistics into text. Each Format function looks a value up by name in the
 * calculation state and writes it through a CompiledFormat. Every Format function has a pattern
 * overload that compiles the pattern and passes it on.
 */
#include "calc/StatFormat.h"

#include "calc/CalcState.h"
#include "core/Interaction.h"
#include "core/TextIO.h"

namespace vesk {

// The cell's kind picks the format overload: Single is narrowed to float, Whole is cast to long
// (dropping any fraction toward zero), Double passes the number as it is, and Text passes a view
// of the cell's text.
std::string formatStatCell(const StatCell &cell, const CompiledFormat &format) {
    switch (cell.kind) {
    case StatCell::Kind::Single:
        return format.format(static_cast<float>(cell.number));
    case StatCell::Kind::Double:
        return format.format(cell.number);
    case StatCell::Kind::Whole:
        return format.format(static_cast<long>(cell.number));
    case StatCell::Kind::Text:
        return format.format(std::string_view(cell.text));
    }
    // Reached only for a kind outside the enumeration; it gives an empty text.
    return {};
}

// An unknown name shows a critical message and returns an empty text in place of a value.
std::string FormatStatValue(const CalcState &state, const std::string &name, const CompiledFormat &format,
                            Interaction &interaction) {
    float value = 0.0f;
    if (!statCellValue(state, name, &value, nullptr)) {
        interaction.message("Invalid variable name in the output list!\r\n\r\n" + visibleText(name),
                            Icon::Critical);
        return {};
    }
    return format.format(value);
}

std::string FormatStatValue(const CalcState &state, const std::string &name, std::string_view pattern,
                            Interaction &interaction) {
    // The pattern is compiled anew on every call.
    return FormatStatValue(state, name, CompiledFormat(pattern), interaction);
}

// When the lookup fails it returns false and leaves text as it was. A null text only tests whether
// the name resolves.
bool FormatDailyValue(const CalcState &state, int day, const std::string &name, const CompiledFormat &format,
                      int pollutant, std::string *text, std::string *error) {
    StatCell cell;
    if (!dailyCellValue(state, day, name, pollutant, &cell, error)) {
        return false;
    }
    if (text != nullptr) {
        *text = formatStatCell(cell, format);
    }
    return true;
}

bool FormatDailyValue(const CalcState &state, int day, const std::string &name, std::string_view pattern,
                      int pollutant, std::string *text, std::string *error) {
    return FormatDailyValue(state, day, name, CompiledFormat(pattern), pollutant, text, error);
}

bool FormatStreetValue(const CalcState &state, const StreetCellValues &street, const std::string &name,
                       const CompiledFormat &format, std::string *text, std::string *error) {
    StatCell cell;
    if (!streetCellValue(state, street, name, &cell, error)) {
        return false;
    }
    if (text != nullptr) {
        *text = formatStatCell(cell, format);
    }
    return true;
}

bool FormatStreetValue(const CalcState &state, const StreetCellValues &street, const std::string &name,
                       std::string_view pattern, std::string *text, std::string *error) {
    return FormatStreetValue(state, street, name, CompiledFormat(pattern), text, error);
}

} // namespace vesk
