#pragma once

// Shared by the reference-list readers: opening a list file, the failures a
// load can end with, and their error numbers and texts.
//
// A reader throws; the entry points (start-up, the country-list load, the
// limit-value reader) catch and turn the failure into the program's messages
// or ErrorCode. The numbers are the ones the rest of the program knows:
// 62 reading past the end of a file, 53 a missing file, 75 a name that is
// no regular file, 13 a field of the wrong type, 457 a duplicate key, 5
// anything else.

#include "core/RecordIO.h"
#include "core/TextIO.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace vesk {

inline constexpr int kErrEndOfFile = 62;
inline constexpr int kErrFileMissing = 53;
inline constexpr int kErrTypeMismatch = 13;
inline constexpr int kErrOverflow = 6; // a count or size beyond what its field can hold
inline constexpr int kErrDuplicateKey = 457;
inline constexpr int kErrPathAccess = 75; // a name that is no regular file (a folder, a pipe)
inline constexpr int kErrOther = 5;

inline const char *const kDuplicateKeyText =
    "This key is already associated with an element of this collection";

class MissingFileError : public std::runtime_error {
public:
    explicit MissingFileError(const std::string &path)
        : std::runtime_error("The file " + visibleText(path) + " is missing!") {}
};

class ListLoadError : public std::runtime_error {
public:
    ListLoadError(int number, const std::string &text) : std::runtime_error(text), m_number(number) {}
    int number() const { return m_number; }

private:
    int m_number;
};

// Opens path (the exact name first, then one that matches without regard to
// letter case), reads it whole and stores the path in *listFileName. Throws
// MissingFileError when there is no such file, ListLoadError kErrPathAccess
// when the name is a folder, a device or a pipe, and ListLoadError when it
// cannot be read.
RecordReader openListFile(const std::string &path, std::string *listFileName);

// The same for a list whose texts go into the results of a run (the
// country's lists and the variable catalogue): a text in double quotes that
// holds a line break is refused as it is read (RecordReader::keepTextsOnOneLine).
RecordReader openResultsList(const std::string &path, std::string *listFileName);

// "<file>, line n: ", the start of a message about line n of the list r
// reads, its path shown visible (visibleText).
std::string atLine(const RecordReader &r, int line);

// Reads a text that becomes part of the names of statistics, variables or
// results columns (a pollutant, a percentile definition, a unit, a heading
// or column name of the limit values) or describes one (a long name, a
// description): what (for the message, "the pollutant name") holds at most
// most characters (kMaxNameText, kMaxDescriptionText). Throws ListLoadError
// kErrOverflow naming the file and the line otherwise.
std::string readName(RecordReader &r, const char *what, std::size_t most);

// Reads a number the program keeps in single precision: what (for the
// message, "the limit value") must round to a finite single, and to one
// other than 0 unless it is 0. Throws ListLoadError kErrOverflow naming the
// file and the line otherwise.
float readSingle(RecordReader &r, const char *what);

struct ListFailure {
    int number = kErrOther;
    std::string text; // the failure's own text
};

// Describes the exception being handled (call inside a catch block).
ListFailure currentListFailure();

// Replaces every occurrence of what (letter case ignored) by with.
std::string replaceAllNoCase(const std::string &text, const std::string &what, const std::string &with);

// True when part occurs in text, letter case ignored.
bool containsNoCase(const std::string &text, const std::string &part);

} // namespace vesk
