/*
 * Reads and writes the program's comma-separated record text. RecordReader walks one in-memory
 * string with a position and a line counter. Each typed read goes through readField, which skips
 * blanks and line ends, takes a quoted, #-delimited or plain field, and then lets skipTerminator
 * note whether a comma or a line end followed. RecordLine wraps a reader and uses that ended-line
 * flag to count the items of one physical line. RecordWriter and PrintLine build output strings,
 * the first with commas and CRLF record ends, the second with column tracking, and both format
 * numbers through the shortest-form helper.
 */
#include "core/RecordIO.h"

#include "core/KeptSizes.h"
#include "core/Numbers.h"
#include "core/TextIO.h"

#include <charconv>
#include <cmath>

namespace vesk {

namespace {

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte character
// counts once and PrintLine columns follow characters rather than bytes.
int utf8Length(std::string_view s) {
    int n = 0;
    for (char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

// Builds both the fixed form and the shortest round-trip form, and keeps the fixed one unless it
// is more than six characters longer. For 1e-05 the fixed 0.00001 (7 characters against 5) wins;
// for 1e20 the fixed form has 21 characters against 5, so 1e+20 is written.
template <typename T> std::string shortest(T v) {
    if (std::isnan(v)) {
        return "0";
    }
    // Also catches -0.0, so a negative zero is written as 0, never -0.
    if (v == 0) {
        return "0";
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string fixed(buf, res.ptr);
    res = std::to_chars(buf, buf + sizeof buf, v);
    std::string general(buf, res.ptr);
    // Prefer the plain form unless it is much longer than the exponent form.
    return fixed.size() <= general.size() + 6 ? fixed : general;
}

} // namespace

RecordReader::RecordReader(std::string text, std::string fileName)
    : m_text(std::move(text)), m_fileName(std::move(fileName)) {}

// On failure *reader is left untouched and error holds readTextFile's message. On success the
// reader is replaced whole, so position, line and the one-line setting all start fresh.
bool RecordReader::open(const std::string &path, RecordReader *reader, std::string *error) {
    std::string text;
    if (!readTextFile(path, &text, error)) {
        return false;
    }
    *reader = RecordReader(std::move(text), path);
    return true;
}

// Only looks ahead and never moves the position, so it can be asked between any two reads.
bool RecordReader::atEnd() const {
    for (size_t i = m_pos; i < m_text.size(); ++i) {
        if (!isBlank(m_text[i]) && !isLineEnd(m_text[i])) {
            return false;
        }
    }
    return true;
}

// Counts line ends over the blanks before the next field, a CRLF pair as one. With m_line 4 and
// the rest "\r\n  \n x" it returns 6. When only blanks and line ends remain it returns m_line, not
// the counted value.
int RecordReader::nextFieldLine() const {
    int line = m_line;
    for (size_t i = m_pos; i < m_text.size(); ++i) {
        const char c = m_text[i];
        if (isLineEnd(c)) {
            if (c == '\r' && i + 1 < m_text.size() && m_text[i + 1] == '\n') {
                ++i;
            }
            ++line;
        } else if (!isBlank(c)) {
            return line;
        }
    }
    return m_line;
}

// Takes everything up to the line end, commas and quotes included, and steps over one CR, LF or
// CRLF. A last line without a line end is still returned. The flags are reset as after a field
// that ended its line, so the next read starts a fresh line and does not see an empty field.
std::string RecordReader::readHeaderLine() {
    if (m_pos >= m_text.size()) {
        throw EndOfFileError("Unexpected End of File in " + visibleText(m_fileName));
    }
    const size_t start = m_pos;
    while (m_pos < m_text.size() && !isLineEnd(m_text[m_pos])) {
        ++m_pos;
    }
    // Checked before substr, so an overlong line is refused before it is copied.
    checkFieldLength(m_pos - start, m_line);
    std::string line = m_text.substr(start, m_pos - start);
    if (m_pos < m_text.size()) {
        if (m_text[m_pos] == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n') {
            ++m_pos;
        }
        ++m_pos;
        ++m_line;
    }
    m_afterComma = false;
    m_endedLine = true;
    return line;
}

// Runs after each field. It passes blanks, then consumes at most one comma or one line end. Any
// other character is left in place with both flags false: a numeric read of "1 2" stops at the
// blank, so 2 is the next item on the same line.
void RecordReader::skipTerminator() {
    while (m_pos < m_text.size() && isBlank(m_text[m_pos])) {
        ++m_pos;
    }
    if (m_pos >= m_text.size()) {
        m_afterComma = false;
        m_endedLine = true;
        return;
    }
    if (m_text[m_pos] == ',') {
        ++m_pos;
        m_afterComma = true;
        m_endedLine = false;
        return;
    }
    m_endedLine = isLineEnd(m_text[m_pos]);
    if (m_endedLine) {
        if (m_text[m_pos] == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n') {
            ++m_pos;
        }
        ++m_pos;
        ++m_line;
    }
    m_afterComma = false;
}

std::string RecordReader::readField(bool numeric, Kind *kind) {
    // Skip blanks, and line ends unless a comma has just opened an empty field at the line's end.
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos];
        if (isBlank(c)) {
            ++m_pos;
        } else if (isLineEnd(c)) {
            // After a comma, a line end is an empty field. "a,\r\n" yields "a" and then "", and
            // skipTerminator consumes the CRLF, so the empty field ends the line.
            if (m_afterComma) {
                *kind = Kind::Plain;
                skipTerminator();
                return {};
            }
            if (c == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n') {
                ++m_pos;
            }
            ++m_pos;
            ++m_line;
        } else {
            break;
        }
    }
    // Data that ends right after a comma gives a final empty field instead of an end-of-file
    // error.
    if (m_pos >= m_text.size()) {
        if (m_afterComma) {
            m_afterComma = false;
            m_endedLine = true;
            *kind = Kind::Plain;
            return {};
        }
        throw EndOfFileError("Unexpected End of File in " + visibleText(m_fileName));
    }

    std::string field;
    // Set before a quoted text counts its inner line ends, so error messages name the line the
    // field begins on.
    m_fieldLine = m_line;
    const char first = m_text[m_pos];
    if (first == '"' || first == '#') {
        *kind = first == '"' ? Kind::Quoted : Kind::Hashed;
        // The closing mark is the next same character anywhere ahead, across line ends. With none,
        // the field runs to the end of the data. Inner LFs advance m_line so later line numbers
        // stay right.
        const size_t close = m_text.find(first, m_pos + 1);
        const size_t end = close == std::string::npos ? m_text.size() : close;
        checkFieldLength(end - m_pos - 1, m_fieldLine);
        if (m_textsOnOneLine) {
            checkOneLine(std::string_view(m_text).substr(m_pos + 1, end - m_pos - 1));
        }
        field = m_text.substr(m_pos + 1, end - m_pos - 1);
        for (char c : field) {
            if (c == '\n') {
                ++m_line;
            }
        }
        m_pos = close == std::string::npos ? m_text.size() : close + 1;
        // Anything up to the comma or line end after a closing quote is ignored.
        while (m_pos < m_text.size() && m_text[m_pos] != ',' && !isLineEnd(m_text[m_pos])) {
            ++m_pos;
        }
        skipTerminator();
        return field;
    }

    *kind = Kind::Plain;
    const size_t start = m_pos;
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos];
        // A plain string field keeps inner blanks ("New York"), and trim removes them at the ends.
        // A numeric field stops at the first blank.
        if (c == ',' || isLineEnd(c) || (numeric && isBlank(c))) {
            break;
        }
        ++m_pos;
    }
    checkFieldLength(m_pos - start, m_fieldLine);
    field = trim(std::string_view(m_text).substr(start, m_pos - start));
    skipTerminator();
    return field;
}

std::string fieldTooLongText(const std::string &fileName, int line, std::size_t length) {
    return (fileName.empty() ? std::string("Line ") : visibleText(fileName) + ", line ") +
           std::to_string(line) + ": a field holds " + std::to_string(length) +
           " characters; the program takes texts of at most " + std::to_string(kMaxFieldText) +
           " characters.";
}

void RecordReader::checkFieldLength(size_t length, int line) const {
    if (length <= kMaxFieldText) {
        return;
    }
    throw FieldTooLongError(fieldTooLongText(m_fileName, line, length));
}

void RecordReader::checkOneLine(std::string_view text) const {
    if (text.find_first_of("\r\n") == std::string_view::npos) {
        return;
    }
    throw TextLineBreakError(
        (m_fileName.empty() ? std::string("Line ") : visibleText(m_fileName) + ", line ") +
        std::to_string(m_fieldLine) +
        ": a text in double quotes holds a line break, or its closing quote is "
        "missing; every text of the list ends on the line it begins on.");
}

// Names m_fieldLine, the line the offending field began on. The file part is left out when the
// reader has no file name.
void RecordReader::failField(const std::string &what, const std::string &field) const {
    std::string where = m_fileName.empty() ? std::string() : " in " + visibleText(m_fileName);
    throw RecordError("Expected " + what + " but found " + quotedText(field) + where + ", line " +
                      std::to_string(m_fieldLine));
}

std::string RecordReader::readString() {
    Kind kind;
    return readField(false, &kind);
}

// #TRUE# reads as -1 and #FALSE# as 0; any other #...# field fails and is shown with its # marks
// restored. A quoted field is parsed like a plain one, and an empty or blank one reads as 0.
double RecordReader::readDouble() {
    Kind kind;
    const std::string field = readField(true, &kind);
    if (kind == Kind::Hashed) {
        if (iequals(field, "TRUE")) {
            return -1.0;
        }
        if (iequals(field, "FALSE")) {
            return 0.0;
        }
        failField("a number", "#" + field + "#");
    }
    if (trim(field).empty()) {
        return 0.0;
    }
    const auto v = parseNumber(field);
    if (!v) {
        failField("a number", field);
    }
    return *v;
}

// Rounds the double result, so #TRUE# gives -1 and, by the half-even rule, 2.5 gives 2.
long RecordReader::readLong() {
    return roundHalfEven(readDouble());
}

// TRUE and FALSE are taken in any case, whether hashed, quoted or plain. A plain or quoted number
// is true when non-zero, so -1 and 0.5 are true, while #1# fails.
bool RecordReader::readBool() {
    Kind kind;
    const std::string field = readField(true, &kind);
    if (iequals(field, "TRUE")) {
        return true;
    }
    if (iequals(field, "FALSE")) {
        return false;
    }
    if (kind != Kind::Hashed) {
        if (const auto v = parseNumber(field)) {
            return *v != 0.0;
        }
    }
    failField("#TRUE# or #FALSE#", field);
}

RecordLineError::RecordLineError(const std::string &fileName, int line, int held, int expected)
    : RecordError(visibleText(fileName) + ", line " + std::to_string(line) + ": the line holds " +
                  std::to_string(held) + (held == 1 ? " item" : " items") + ", not " +
                  std::to_string(expected)),
      m_fileName(fileName), m_line(line), m_held(held), m_expected(expected) {}

std::string RecordLineError::describe(const std::string &what, const std::string &rule) const {
    return visibleText(m_fileName) + ", line " + std::to_string(m_line) + ": the line " +
           (what.empty() ? "" : "of " + what + " ") + "holds " + std::to_string(m_held) +
           (m_held == 1 ? " item" : " items") + ", but " + rule;
}

// With 3 items expected and the line "1,2\r\n", the second item ends the line. The third call then
// fails at once with 2 held, so it never takes an item from the next line.
template <typename Read> auto RecordLine::item(Read read) {
    if (m_read > 0 && m_f.fieldEndedLine()) {
        fail(m_read); // the line is cut short: the next item lies on another line
    }
    // Value-initialised so the try block can assign it and the type follows the read's result.
    decltype(read()) value{};
    try {
        value = read();
    } catch (const EndOfFileError &) {
        throw;
    } catch (const FieldTooLongError &) {
        throw; // the fault whatever the line holds: its items are not read on
    } catch (const RecordError &) {
        // Counts the items read before, the bad one, and those after it on the line. With 3
        // expected and "1,x,2,3", reading x fails and held = 1 + 1 + 2 = 4, so the wrong count is
        // reported instead of the bad number.
        if (const int held = m_read + 1 + itemsLeft(); held != m_items) {
            fail(held);
        }
        throw;
    }
    // Keeps the first item's line so every later failure names where the line began; before that,
    // fail falls back on the reader's fieldLine.
    if (m_read == 0) {
        m_line = m_f.fieldLine();
    }
    // With 2 expected and "1,2,3", the second item leaves the line open, so itemsLeft reads "3"
    // and the error reports 3 items.
    if (++m_read == m_items && !m_f.fieldEndedLine()) {
        fail(m_read + itemsLeft());
    }
    return value;
}

void RecordLine::fail(int held) const {
    throw RecordLineError(m_f.fileName(), m_line != 0 ? m_line : m_f.fieldLine(), held, m_items);
}

// Reads as strings so any field counts whatever its kind. The rest of the line is consumed,
// leaving the reader at the next line.
int RecordLine::itemsLeft() {
    int n = 0;
    while (!m_f.fieldEndedLine()) {
        m_f.readString();
        ++n;
    }
    return n;
}

std::string RecordLine::readString() {
    return item([this] { return m_f.readString(); });
}

double RecordLine::readDouble() {
    return item([this] { return m_f.readDouble(); });
}

bool RecordLine::readBool() {
    return item([this] { return m_f.readBool(); });
}

// Puts a comma before every field but the first of a record.
void RecordWriter::separate() {
    if (m_fieldWritten) {
        m_out += ',';
    }
    m_fieldWritten = true;
}

// s goes between the quotes unchanged; the format has no escape for a quote inside it.
RecordWriter &RecordWriter::string(std::string_view s) {
    separate();
    m_out += '"';
    m_out += s;
    m_out += '"';
    return *this;
}

RecordWriter &RecordWriter::number(double v) {
    separate();
    m_out += formatNumber(v);
    return *this;
}

RecordWriter &RecordWriter::single(float v) {
    separate();
    m_out += formatSingle(v);
    return *this;
}

RecordWriter &RecordWriter::integer(long v) {
    separate();
    m_out += std::to_string(v);
    return *this;
}

RecordWriter &RecordWriter::boolean(bool v) {
    separate();
    m_out += v ? "#TRUE#" : "#FALSE#";
    return *this;
}

RecordWriter &RecordWriter::endRecord() {
    m_out += "\r\n";
    m_fieldWritten = false;
    return *this;
}

// A record left open is ended first, so the text starts its own line. Afterwards the field flag is
// false, so the next field starts without a comma.
RecordWriter &RecordWriter::line(std::string_view text) {
    if (m_fieldWritten) {
        endRecord();
    }
    m_out += text;
    m_out += "\r\n";
    return *this;
}

PrintLine &PrintLine::text(std::string_view s) {
    m_out += s;
    m_width += utf8Length(s);
    return *this;
}

// 5 is written " 5 " and -5 "-5 ": the leading blank stands where a minus sign would.
PrintLine &PrintLine::number(double v) {
    return text((v >= 0 ? " " : "") + formatNumber(v) + " ");
}

PrintLine &PrintLine::single(float v) {
    return text((v >= 0 ? " " : "") + formatSingle(v) + " ");
}

// Always moves at least one column. Width 13 pads to 14, and width 14 pads to 28, so an item that
// fills its zone still gets a blank after it.
PrintLine &PrintLine::zone() {
    const int target = (m_width / 14 + 1) * 14;
    return spc(target - m_width);
}

// Zero or negative n adds nothing.
PrintLine &PrintLine::spc(int n) {
    if (n > 0) {
        m_out.append(static_cast<size_t>(n), ' ');
        m_width += n;
    }
    return *this;
}

// At width 5 the next column is 6, so tab(10) adds 4 blanks. When the line already reaches or
// passes the column, one blank is added only if the last character is not one, so items never run
// together.
PrintLine &PrintLine::tab(int column) {
    const int current = m_width + 1;
    if (current < column) {
        return spc(column - current);
    }
    if (!m_out.empty() && m_out.back() != ' ') {
        spc(1);
    }
    return *this;
}

std::string formatNumber(double v) {
    return shortest(v);
}

std::string formatSingle(float v) {
    return shortest(v);
}

// Writes the float in its shortest round-trip decimal and reads that text back as a double. If
// from_chars fails, value keeps the plain widened float.
double singleAsWritten(float v) {
    if (!std::isfinite(v)) {
        return v;
    }
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, v);
    double value = v;
    std::from_chars(buf, written.ptr, value);
    return value;
}

} // namespace vesk
