/*
 * Builds, writes and reads format files, which hold a data file's variable, format, scaling and,
 * optionally, rows lists, one list per CR LF line, and loads such lines back into a
 * FileFormatLists. readFormatFile returns at most four lines, and applyFormatFileLines then
 * decides which of them reach which list. readMetBackFormat and metBackLayoutForPollutants use the
 * same reader for MetBack.fmt, turning variable items whose pollutant was dropped into "?".
 * readStandardFileList reads a record file through RecordReader into name, file name and help text
 * triples.
 */
#include "project/FormatFiles.h"

#include "core/EmissionLibraryTools.h"
#include "core/RecordIO.h"
#include "core/TextIO.h"

#include <algorithm>

namespace vesk {

std::string formatFileText(const FileFormatLists &lists, bool withRows) {
    // Every list, the last included, ends with CR LF, so an empty list still leaves its own line.
    // For example, "A,B", "" and "1,1" give "A,B\r\n\r\n1,1\r\n".
    std::string text = lists.varList + "\r\n" + lists.formatList + "\r\n" + lists.scalingList + "\r\n";
    if (withRows) {
        text += lists.rowList + "\r\n";
    }
    return text;
}

FileSaveResult writeFormatFile(const std::string &path, const FileFormatLists &lists, bool withRows) {
    return saveFileChecked(path, formatFileText(lists, withRows));
}

bool readFormatFile(const std::string &path, std::vector<std::string> *lines, std::string *error) {
    std::string text;
    if (!readTextFile(path, &text, error)) {
        return false;
    }
    std::vector<std::string> all = splitLines(text);
    // Lines after the fourth are dropped here, so callers never see more than four.
    if (all.size() > 4) {
        all.resize(4);
    }
    *lines = std::move(all);
    return true;
}

FileFormatLists applyFormatFileLines(FileFormatLists lists, const std::vector<std::string> &lines, int kind) {
    // lines[i] goes to targets[i]. The rows list is written only for kind 4; lists without a line
    // keep the text passed in.
    std::string *targets[] = {&lists.varList, &lists.formatList, &lists.scalingList, &lists.rowList};
    for (std::size_t i = 0; i < lines.size() && i < 4; ++i) {
        if (i == 3 && kind != 4) {
            break;
        }
        *targets[i] = lines[i];
    }
    return lists;
}

bool readMetBackFormat(const std::string &listsDir, FileFormatLists *lists, std::string *error) {
    const std::string path = listsDir + "MetBack.fmt";
    std::vector<std::string> lines;
    if (!readFormatFile(path, &lines, error)) {
        return false;
    }
    if (lines.size() < 3) {
        if (error) {
            *error = "The file " + path + " must hold three lines: the variable, format and scaling lists.";
        }
        return false;
    }
    *lists = FileFormatLists{lines[0], lines[1], lines[2], {}};
    return true;
}

std::string unnameVariables(std::string_view text, const std::vector<std::string> &before,
                            const std::vector<std::string> &after, std::vector<std::string> *unnamed) {
    auto named = [](const std::vector<std::string> &names, const std::string &item) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string &n) { return iequals(n, item); });
    };
    unnamed->clear();
    std::vector<std::string> items = SplitList(text);
    for (std::string &item : items) {
        item = trim(item);
        // Empty and quoted items are never renamed. For example, with before {NO2, PM10} and after
        // {NO2}, "NO2, PM10, T" becomes "NO2, ?, T" and *unnamed gets {PM10}.
        if (!item.empty() && item.front() != '"' && named(before, item) && !named(after, item)) {
            unnamed->push_back(item);
            item = "?";
        }
    }
    // With nothing renamed, the original text is returned, so its spacing survives. The trimmed
    // items are joined only when a rename forces a rewrite.
    if (unnamed->empty()) {
        return std::string(text);
    }
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += (i == 0 ? "" : ", ") + items[i];
    }
    return out;
}

bool metBackLayoutForPollutants(const std::string &listsDir, const std::vector<std::string> &before,
                                const std::vector<std::string> &after, FileFormatLists *layout,
                                std::vector<std::string> *unnamed) {
    unnamed->clear();
    std::string error;
    if (!readMetBackFormat(listsDir, layout, &error)) {
        return false;
    }
    // The read error is not passed on, so a false result cannot tell a missing layout from one
    // with nothing to change.
    layout->varList = unnameVariables(layout->varList, before, after, unnamed);
    return !unnamed->empty();
}

bool readStandardFileList(const std::string &path, std::vector<StandardFile> *files, std::string *error) {
    RecordReader reader;
    if (!RecordReader::open(path, &reader, error)) {
        return false;
    }
    // A standard file's name goes into the results of a run (the key information).
    reader.keepTextsOnOneLine();
    std::vector<StandardFile> read;
    try {
        // An empty file gives an empty list instead of failing while reading the header.
        if (!reader.atEnd()) {
            reader.readHeaderLine();
        }
        while (!reader.atEnd()) {
            StandardFile f;
            f.name = reader.readString();
            f.fileName = reader.readString();
            f.helpText = reader.readString();
            read.push_back(std::move(f));
        }
    } catch (const RecordError &e) {
        if (error) {
            *error = "The file " + path + " is damaged near line " + std::to_string(reader.line()) + ": " +
                     e.what();
        }
        return false;
    }
    *files = std::move(read);
    return true;
}

} // namespace vesk
