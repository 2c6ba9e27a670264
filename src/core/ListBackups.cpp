/*
 * Keeps two copies beside each list file: a first-save backup that is written only when none
 * exists, and a previous version refreshed before each write. listFileNames derives the three
 * names, and each operation resolves them in the list directory through listFilePath. Copies are
 * staged through StagedFile and written by commit. Every failure returns false with its reason in
 * error. readListFileBytes and putBackListFile let a caller keep a list's bytes and later write
 * them back, or remove the file.
 */
#include "core/ListBackups.h"

#include "core/Paths.h"
#include "core/StagedFile.h"
#include "core/TextIO.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vesk {

namespace fs = std::filesystem;

// Example: Streets.lst gives Streets.bak and Streets.ls0; a name with no dot keeps all of it as
// its base.
ListFileNames listFileNames(const std::string &listName) {
    if (iequals(listName, "MetBack.fmt")) {
        return {listName, "MetBackFormat.bak", "MetBack.fm0"};
    }
    const auto dot = listName.rfind('.');
    const std::string base = dot == std::string::npos ? listName : listName.substr(0, dot);
    return {listName, base + ".bak", base + ".ls0"};
}

std::string listFilePath(const std::string &dir, const std::string &name) {
    return findExisting(joinPath(dir, name));
}

bool listFileExists(const std::string &dir, const std::string &name) {
    std::error_code ec;
    return fs::is_regular_file(listFilePath(dir, name), ec);
}

// error must point to a string, as each failure writes its reason there.
bool copyFileAtomically(const std::string &from, const std::string &to, std::string *error) {
    std::string why;
    if (!isRegularFile(from, &why)) {
        *error = why;
        return false;
    }
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        *error = "The file " + from + " cannot be read.";
        return false;
    }
    StagedFile out;
    if (!out.open(to, error)) {
        return false;
    }
    out.stream() << in.rdbuf();
    // Only a bad input stream counts as a read failure, and the staged copy is then discarded.
    if (in.bad()) {
        out.discard();
        *error = "The file " + from + " cannot be read.";
        return false;
    }
    return out.commit(error);
}

bool readListFileBytes(const std::string &dir, const std::string &name, std::string *bytes,
                       std::string *error) {
    const std::string path = listFilePath(dir, name);
    std::string why;
    if (!isRegularFile(path, &why)) {
        *error = why;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in || in.bad()) {
        *error = "The file " + path + " cannot be read.";
        return false;
    }
    *bytes = std::move(content).str();
    return true;
}

bool putBackListFile(const std::string &dir, const std::string &name, const std::optional<std::string> &bytes,
                     std::string *error) {
    const std::string path = listFilePath(dir, name);
    if (bytes) {
        return writeFileAtomically(path, *bytes, error);
    }
    // An empty optional removes the file. A file already absent is no error, since fs::remove sets
    // no error code then.
    std::error_code ec;
    if (fs::remove(path, ec); ec) {
        *error = "The file " + path + " cannot be removed: " + ec.message() + ".";
        return false;
    }
    return true;
}

bool makeFirstSaveBackup(const std::string &dir, const ListFileNames &names, std::string *error) {
    // An existing backup is kept, so it holds the list as it was before its first save.
    if (listFileExists(dir, names.backup)) {
        return true;
    }
    return copyFileAtomically(listFilePath(dir, names.list), joinPath(dir, names.backup), error);
}

bool writeListFile(const std::string &dir, const ListFileNames &names, const std::string &text,
                   std::string *error) {
    const std::string list = listFilePath(dir, names.list);
    // If copying the current list to the previous version fails, nothing is written; a list not
    // yet present is written with no previous version.
    if (listFileExists(dir, names.list) && !copyFileAtomically(list, joinPath(dir, names.previous), error)) {
        return false;
    }
    return writeFileAtomically(list, text, error);
}

RestoreResult restoreFirstSaveBackup(const std::string &dir, const ListFileNames &names, std::string *error) {
    if (!listFileExists(dir, names.backup)) {
        return RestoreResult::NoBackup;
    }
    return copyFileAtomically(listFilePath(dir, names.backup), listFilePath(dir, names.list), error)
               ? RestoreResult::Restored
               : RestoreResult::Failed;
}

bool restorePreviousVersion(const std::string &dir, const ListFileNames &names, std::string *error) {
    if (!listFileExists(dir, names.previous)) {
        *error = "There is no " + names.previous + " in " + dir + ".";
        return false;
    }
    return copyFileAtomically(listFilePath(dir, names.previous), listFilePath(dir, names.list), error);
}

} // namespace vesk
