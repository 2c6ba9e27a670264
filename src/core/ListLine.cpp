#include "core/ListLine.h"

#include "core/TextIO.h"

#include <cstring>

namespace vesk {

namespace {

// How the items of a line were separated.
struct Separations {
    bool cell = false;       // a semicolon or a tab separated two items
    bool comma = false;      // a comma did
    bool blankOnly = false;  // blanks alone did
    bool digitComma = false; // a comma separated two digits ("14,2")
    bool trailing = false;   // the line ends with a separator other than blanks
};

// The list-line rule (see ReadListLine), telling in *seen (when given) how
// the items were separated.
std::vector<std::string> splitLine(std::string_view line, bool commaSeparates, Separations *seen) {
    const std::string_view separators = commaSeparates ? std::string_view(" ,;\t") : std::string_view(" ;\t");
    std::vector<std::string> fields;

    // Leading and trailing blanks go; one blank ends the last field.
    std::string_view view = line;
    while (!view.empty() && (view.front() == ' ')) {
        view.remove_prefix(1);
    }
    while (!view.empty() && (view.back() == ' ' || view.back() == '\r' || view.back() == '\n')) {
        view.remove_suffix(1);
    }
    std::string text(view);
    text += ' ';

    // The rest of the line is a view that only moves forward: every
    // character is looked at a bounded number of times, so the time grows
    // with the length of the line, however many fields it holds.
    std::string_view s = text;
    auto skipBlanks = [&s] {
        std::size_t i = 0;
        while (i < s.size() && s[i] == ' ') {
            ++i;
        }
        s.remove_prefix(i);
    };
    auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
    while (s.size() >= 2) {
        // Positions below are 0-based; npos means "not found".
        std::size_t searchStart = 0;
        if (s[0] == '"') {
            const std::size_t close = s.find('"', 1);
            searchStart = close == std::string_view::npos ? s.size() - 2 : close;
        }
        // The first separator from there on (the rest always ends in a blank).
        std::size_t p = s.find_first_of(separators, searchStart);
        if (p == std::string_view::npos) {
            p = s.size() - 1; // cannot happen: s ends in a blank
        }
        const char sep = s[p];
        if (seen != nullptr && sep == ',' && p > 0 && isDigit(s[p - 1]) && p + 1 < s.size() &&
            isDigit(s[p + 1])) {
            seen->digitComma = true;
        }

        fields.push_back(p == 0 ? std::string(" ") : std::string(s.substr(0, p)));
        s.remove_prefix(p + 1);
        skipBlanks();

        // A further separator right after this one belongs to the same separation.
        char further = 0;
        if (!s.empty()) {
            const char c = s[0];
            const bool isFurther = (c == ';' || c == '\t' || (commaSeparates && c == ','));
            if (isFurther && c != sep) {
                further = c;
                s.remove_prefix(1);
                skipBlanks();
            }
        }
        if (seen != nullptr) {
            for (const char used : {sep, further}) {
                seen->cell = seen->cell || used == ';' || used == '\t';
                seen->comma = seen->comma || used == ',';
            }
            const bool blanks = sep == ' ' && further == 0;
            seen->blankOnly = seen->blankOnly || (blanks && !s.empty());
            seen->trailing = s.empty() && !blanks;
        }
    }
    return fields;
}

} // namespace

std::vector<std::string> ReadListLine(std::string_view line, std::string_view decimalSeparator) {
    return splitLine(line, decimalSeparator != ",", nullptr);
}

DataLine ReadDataLine(std::string_view line, std::string_view decimalSeparator) {
    DataLine d;
    Separations seen;
    d.commaSeparates = decimalSeparator != ",";
    d.fields = splitLine(line, d.commaSeparates, &seen);
    if (d.commaSeparates && seen.cell && seen.comma) {
        // Semicolons or tabs separate the items: a comma is a decimal mark.
        d.commaSeparates = false;
        seen = Separations{};
        d.fields = splitLine(line, false, &seen);
    }
    d.commaAmbiguous = d.commaSeparates && seen.digitComma && seen.blankOnly && !seen.cell;
    if (seen.trailing) {
        d.fields.emplace_back(" ");
    }
    return d;
}

int16_t PeekInteger(const void *address) {
    int16_t v = 0;
    std::memcpy(&v, address, sizeof v);
    return v;
}

std::string TrimNull(std::string_view text) {
    const size_t nul = text.find('\0');
    return std::string(nul == std::string_view::npos ? text : text.substr(0, nul));
}

} // namespace vesk
