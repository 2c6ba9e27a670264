/*
 * Checks a list of standard files, each with a name, a file name and a help text, and writes it as
 * a text list whose quoted columns line up. The check returns the first problem as a message; the
 * writer pads the columns to the longest name and file name, in one of two spacings chosen by the
 * list kind.
 */
#include "project/StandardFileList.h"

#include "core/ListWriters.h"
#include "core/RecordIO.h"
#include "core/TextIO.h"

#include <algorithm>
#include <set>

namespace vesk {

namespace {

// Counts UTF-8 code points rather than bytes, so a name with accented letters lines up by the
// characters shown.
int length(const std::string &text) {
    return static_cast<int>(utf8CodePoints(text).size());
}

} // namespace

// Gives the index of the first file whose name is blank after trimming, or -1 when there is none.
int blankShowName(const std::vector<StandardFile> &files) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (trim(files[i].name).empty()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string standardFileListProblem(const std::vector<StandardFile> &files) {
    std::set<std::string> names;
    for (const StandardFile &f : files) {
        for (const auto &[what, text] : {std::pair<const char *, const std::string &>{"The name", f.name},
                                         {"The file name", f.fileName},
                                         {"The help text", f.helpText}}) {
            // Each field's quoting problem is reported before the file-name and duplicate checks
            // of the same file.
            if (std::string p = quotedTextProblem(what, text); !p.empty()) {
                return p;
            }
        }
        if (trim(f.fileName).empty()) {
            return "The file of " + visibleText(f.name) + " has no name.";
        }
        // Names are compared trimmed and in lower case, so "Road" and " road " count as the same
        // name.
        if (!names.insert(toLower(trim(f.name))).second) {
            return "Two files are shown as " + visibleText(f.name) + ": every file needs a name of its own.";
        }
    }
    // An empty message means the list has no problem.
    return {};
}

std::string standardFileListText(const std::vector<StandardFile> &files, StandardListKind kind) {
    const bool met = kind == StandardListKind::MetBack;
    std::string out = met ? "Name,              FileName,              HelpText"
                          : "Name,         FileName,        HelpText";
    out += "\r\n";
    int w1 = 0, w2 = 0;
    for (const StandardFile &f : files) {
        w1 = std::max(w1, length(f.name));
        w2 = std::max(w2, length(f.fileName));
    }
    // A quoted name and its comma take its length plus 3. The file name column at w1 + a therefore
    // leaves a − 3 blanks after the longest name: one for MetBack, two otherwise. Likewise b − 3
    // blanks follow the longest file name: none, or two.
    const int a = met ? 4 : 5, b = met ? 3 : 5;
    for (const StandardFile &f : files) {
        ColumnLine line;
        line.text("\"" + f.name + "\",").at(w1 + a).text("\"" + f.fileName + "\",").at(w1 + a + w2 + b);
        line.text("\"" + f.helpText + "\"");
        out += line.str() + "\r\n";
    }
    return out;
}

} // namespace vesk
