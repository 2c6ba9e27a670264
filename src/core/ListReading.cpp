/*
 * Opens reference-list files and turns whatever goes wrong while reading them into numbered
 * failures. openListFile uses findExisting to find the name and checks that it is a regular file
 * before RecordReader reads it, so a missing name, a folder and a pipe each end in their own
 * exception. openResultsList adds keepTextsOnOneLine on top of that. readName and readSingle throw
 * ListLoadError, with the position given by atLine. currentListFailure, called inside a catch
 * block, maps each exception type back to its number and text, and the two letter-case helpers
 * compare texts through foldKey.
 */
#include "core/ListReading.h"

#include "core/KeyedList.h"
#include "core/ListWriters.h"
#include "core/Numbers.h"
#include "core/Paths.h"

#include <filesystem>

namespace vesk {

RecordReader openListFile(const std::string &path, std::string *listFileName) {
    // The path is stored as asked for, before any check, so the caller has the name even when
    // opening throws.
    if (listFileName != nullptr) {
        *listFileName = path;
    }
    const std::string found = findExisting(path);
    std::error_code ec;
    // With an error_code, status does not throw: a name that does not exist, or whose status
    // cannot be read, gives a status that exists() reports as false, so both cases end as
    // MissingFileError.
    const std::filesystem::file_status status = std::filesystem::status(found, ec);
    if (!std::filesystem::exists(status)) {
        // The message names the path as asked for, not the one findExisting found.
        throw MissingFileError(path);
    }
    if (!std::filesystem::is_regular_file(status)) {
        // Neither missing nor readable: reading a pipe would wait for a writer.
        throw ListLoadError(kErrPathAccess, "The file " + visibleText(found) + " is not a regular file: " +
                                                (std::filesystem::is_directory(status)
                                                     ? std::string("it is a folder")
                                                     : std::string("it is a device, a pipe or a socket")) +
                                                ", which cannot be read as a list.");
    }
    RecordReader reader;
    std::string error;
    if (!RecordReader::open(found, &reader, &error)) {
        throw ListLoadError(kErrOther, error);
    }
    return reader;
}

RecordReader openResultsList(const std::string &path, std::string *listFileName) {
    RecordReader reader = openListFile(path, listFileName);
    reader.keepTextsOnOneLine();
    return reader;
}

std::string atLine(const RecordReader &r, int line) {
    return visibleText(r.fileName()) + ", line " + std::to_string(line) + ": ";
}

std::string readName(RecordReader &r, const char *what, std::size_t most) {
    std::string text = r.readString();
    // nameLengthProblem returns an empty text when the text fits, and any other text is the
    // message to throw.
    if (std::string problem = nameLengthProblem(what, text, most); !problem.empty()) {
        throw ListLoadError(kErrOverflow, atLine(r, r.fieldLine()) + problem);
    }
    return text;
}

float readSingle(RecordReader &r, const char *what) {
    const double v = r.readDouble();
    if (!fitsSingle(v)) {
        // The message shows the value as it was read, in double precision, before it is narrowed
        // to float.
        throw ListLoadError(kErrOverflow, atLine(r, r.fieldLine()) + what + " " + formatNumber(v) +
                                              " lies beyond " + kSingleRangeText + ".");
    }
    return static_cast<float>(v);
}

ListFailure currentListFailure() {
    // A bare throw rethrows the exception being handled, so this works only inside a catch block.
    // The first handler that matches wins, and std::exception comes last to catch all the rest. An
    // exception that does not derive from std::exception passes through.
    try {
        throw;
    } catch (const EndOfFileError &e) {
        return {kErrEndOfFile, e.what()};
    } catch (const TextLineBreakError &e) {
        return {kErrOther, e.what()};
    } catch (const RecordError &e) {
        return {kErrTypeMismatch, std::string("Type mismatch: ") + e.what()};
    } catch (const MissingFileError &e) {
        return {kErrFileMissing, e.what()};
    } catch (const ListLoadError &e) {
        return {e.number(), e.what()};
    } catch (const std::bad_alloc &) {
        // Running out of memory is reported with the literal number 7, which has no named
        // constant.
        return {7, "Out of memory"};
    } catch (const std::exception &e) {
        return {kErrOther, e.what()};
    }
}

std::string replaceAllNoCase(const std::string &text, const std::string &what, const std::string &with) {
    // An empty what would match at every position without moving forward, so the text is returned
    // unchanged.
    if (what.empty()) {
        return text;
    }
    // Positions found in the folded copy are used to cut the original text, so this relies on
    // foldKey keeping the length and place of each character. For example, "xABy" with what "ab"
    // and with "-" gives a hit at 1; the result is "x" + "-", then "y", which is "x-y".
    const std::string folded = foldKey(text);
    const std::string key = foldKey(what);
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = folded.find(key, pos);
        if (hit == std::string::npos) {
            out.append(text, pos, std::string::npos);
            return out;
        }
        out.append(text, pos, hit - pos);
        out += with;
        // The search resumes after the replaced part, so matches never overlap and the inserted
        // text is never searched again.
        pos = hit + what.size();
    }
}

bool containsNoCase(const std::string &text, const std::string &part) {
    return foldKey(text).find(foldKey(part)) != std::string::npos;
}

} // namespace vesk
