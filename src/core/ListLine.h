#pragma once

// The list-line splitter and four tiny helpers.
//
// ReadListLine takes a line apart at blanks, semicolons, tabs and commas (the
// comma only when the decimal separator is not a comma, so that "2,5" stays
// one field). A quoted field keeps its quote characters and may hold
// separators; an empty field (two separators in a row) becomes a single blank.
// The decimal separator is a parameter: nothing global changes while a line
// is split. ReadDataLine splits the lines of data files.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// Splits one line; returns the fields in order (the first field at index 0).
// A line of blanks gives no field.
std::vector<std::string> ReadListLine(std::string_view line, std::string_view decimalSeparator);

// A line of a data file (an hourly input file) taken apart.
struct DataLine {
    std::vector<std::string> fields; // as ReadListLine gives them, and see ReadDataLine
    bool commaSeparates = true;      // commas separated items (no semicolon or tab did)
    // Commas separated items, blanks alone separated others and a comma
    // stands between two digits: "1 14,2 27,6" may hold decimal commas.
    bool commaAmbiguous = false;
};

// Splits a line of a data file by the list-line rule, with two more that
// spreadsheet exports need: in a line whose items are separated by
// semicolons or tabs a comma is a decimal mark, never a separator (so
// "1;14,2;27,6" gives three items); and a line that ends with a separator
// other than blanks ends with an empty field (" "), as one in the middle of
// the line gives one. With the decimal separator "," commas never separate.
DataLine ReadDataLine(std::string_view line, std::string_view decimalSeparator);

// The 16-bit integer stored at an address.
int16_t PeekInteger(const void *address);

// The part of a text before its first NUL character.
std::string TrimNull(std::string_view text);

inline long MaxLong(long a, long b) {
    return a > b ? a : b;
}
inline long MinLong(long a, long b) {
    return a < b ? a : b;
}

} // namespace vesk
