/*
 * Edits the list of standard meteorology and background files together with the single Format List
 * (MetBack.fmt), whose variable, format and scaling lines apply to every listed file.
 * StandardFilesEditor, configured by kMetBack, keeps the file list. This class reads the format
 * into m_format, opens it in the format dialog through editFormat, and checks each file against it
 * in fileProblem. A save backs up both lists, then writes the file list and then the format;
 * ListChanged and FormatChanged track the two lists separately, and m_formatReadFailed keeps a
 * format that could not be read from being written over.
 */
#include "ui/listeditors/frmEditMetBackFiles.h"

#include "calc/FormatLists.h"
#include "core/Interaction.h"
#include "core/Paths.h"
#include "core/TextIO.h"
#include "project/FormatFiles.h"
#include "project/Lifecycle.h"
#include "run/InputFileCheck.h"
#include "ui/common/EngineState.h"
#include "ui/inputdef/frmFormatFile.h"

#include <QListWidget>
#include <QPushButton>

namespace vesk::ui {

namespace {

// The strings give the base editor its list file, title, missing-list and restore prompts, and the
// names and text of the list widget and the extra button.
const StandardFilesEditor::Kind kMetBack = {
    StandardListKind::MetBack,
    "MetBack.lst",
    "List of Standard Meteorology and Background Files",
    "Standard Meteorology and Background Files List is missing.\r\n"
    "Do you want an empty List to be created in the National List folder?",
    "This will restore the List of Standard Meteorology and Background Files settings to the original values "
    "at the installation time or when the first not empty List was created.",
    1,
    "lstMetBack",
    "&Format File",
    "btnFormat",
    true}; // the common layout is edited also while no file is listed

// Only the three lines are compared, ignoring case, so an edit that changes nothing but letter
// case does not set FormatChanged.
bool sameLists(const FileFormatLists &a, const FileFormatLists &b) {
    return iequals(a.varList, b.varList) && iequals(a.formatList, b.formatList) &&
           iequals(a.scalingList, b.scalingList);
}

} // namespace

frmEditMetBackFiles::frmEditMetBackFiles(State &state, Interaction &ui, HelpSystem *help, QWidget *parent)
    : StandardFilesEditor(kMetBack, state, ui, help, 405, parent) {
    setObjectName(QStringLiteral("frmEditMetBackFiles"));
    setWindowTitle(QStringLiteral("Standard Meteorology and Background Files"));
    // The base editor's extra button serves as the Format File button; editFormat is the dialog
    // call that btnFormat_Click uses.
    btnFormat = btnSpecial;
    editFormat = [this](const FormatDialogInput &input) {
        return frmFormatFile::edit(m_state, input, m_ui, m_help, this);
    };
    // The file list is read before the format, and either read may ask to create a missing list.
    readList(true);
    showFiles();
    readFormat(true);
    resize(720, 420);
}

void frmEditMetBackFiles::readFormat(bool askForMissing) {
    // Cleared first, so a missing, declined or unreadable format leaves an empty Variable List,
    // which makes fileProblem skip its checks.
    m_format = {};
    m_formatReadFailed = false;
    if (!listFileExists(listsDir(), "MetBack.fmt")) {
        if (!askForMissing ||
            m_ui.question(
                std::string("The Format List for Standard Meteorology and Background Files is missing.") +
                    kCrLf + "Do you want an empty Format List to be created in the National List folder?",
                Buttons::OkCancel, Icon::Critical, Answer::Cancel) != Answer::Ok) {
            return;
        }
        std::string error;
        // A missing format is created by copying the empty one from the application's NewCountry
        // folder.
        if (!copyFileAtomically(m_state.AppDir + "NewCountry/MetBack.fmt",
                                joinPath(listsDir(), "MetBack.fmt"), &error)) {
            m_ui.message(error, Icon::Critical);
            return;
        }
    }
    std::vector<std::string> lines;
    std::string error;
    if (!readFormatFile(listFilePath(listsDir(), "MetBack.fmt"), &lines, &error)) {
        m_ui.message(error + kCrLf + "The Format List cannot be saved from this editor until it can be read.",
                     Icon::Critical);
        // This flag blocks saveFormat, which then succeeds only when the format is unchanged.
        m_formatReadFailed = true;
        return;
    }
    // Pads with empty lines or drops extra ones, so exactly three lines exist. Example: a file
    // with only a variable line gives empty format and scaling lines.
    lines.resize(3);
    m_format = FileFormatLists{lines[0], lines[1], lines[2], {}};
}

// A path inside MetBackDir, matched ignoring case, is stored relative to it as ".\" plus the rest
// of the path with backslashes; any other path is stored as given.
std::string frmEditMetBackFiles::storedName(const std::string &path) const {
    const std::string folder = withTrailingSlash(nativePath(m_state.MetBackDir));
    const std::string native = nativePath(path);
    if (!folder.empty() && startsWithI(native, folder)) {
        std::string rest = native.substr(folder.size());
        for (char &c : rest) {
            c = c == '/' ? '\\' : c;
        }
        return ".\\" + rest;
    }
    return path;
}

// Turns a stored name back into a path, resolved against the work and MetBack folders.
std::string frmEditMetBackFiles::pathOf(const std::string &stored) const {
    return resolveStoredName(stored, m_state.WorkDir, m_state.MetBackDir);
}

std::string frmEditMetBackFiles::fileProblem(const std::string &path) const {
    // With no Variable List, no file is checked.
    if (trim(m_format.varList).empty()) {
        return {};
    }
    std::string problem = hourlyInputFileProblem(m_state, path, m_format);
    if (problem.empty()) {
        return problem;
    }
    // A column the layout names by a variable the country's lists no longer
    // have (a pollutant taken out of the list) fails every file alike.
    const CheckedList checked =
        checkVariableList(m_format.varList, knownVariables(m_state, 1, StatOutputType::SingleStreet));
    if (!checked.unknown.empty()) {
        std::string names;
        for (const UnknownName &n : checked.unknown) {
            // Example: unknown names A and B give "names A, B, which are not variables".
            names += (names.empty() ? "" : ", ") + n.name;
        }
        problem += std::string(kCrLf) + kCrLf + "The Format List of these files (MetBack.fmt) names " +
                   names +
                   (checked.unknown.size() == 1 ? ", which is not a variable" : ", which are not variables") +
                   " of the country's lists: mend it with Format File.";
    }
    return problem;
}

void frmEditMetBackFiles::btnFormat_Click() {
    // Without a file listed, the layout is edited on its own.
    const int row = current();
    // Asks only when the format has already changed and more than one file is listed; Cancel
    // leaves the format as it is.
    if (FormatChanged && m_files.size() > 1 &&
        m_ui.question(
            std::string("Note that the Format List is common for all standard (pre-defined) Meteorology "
                        "and Background input files.") +
                kCrLf + "If you change the Format now, this will affect all these files.",
            Buttons::OkCancel, Icon::Information, Answer::Cancel) != Answer::Ok) {
        return;
    }
    FormatDialogInput input;
    input.kind = 1;
    // With no row selected the file name is empty, so the dialog opens the layout on its own.
    input.fileName = row < 0 ? std::string() : m_files[static_cast<std::size_t>(row)].fileName;
    input.lists = m_format;
    input.workDir = m_state.WorkDir;
    input.printFolder = openProjectFolder(m_state);
    input.metBackDir = m_state.MetBackDir;
    input.listsDir = m_state.ListsDir;
    input.decimalSeparator = m_state.DecimalSeparator;
    const std::optional<FileFormatLists> edited = editFormat(input);
    // A cancelled dialog or an unchanged result keeps m_format and FormatChanged as they are.
    if (edited && !sameLists(*edited, m_format)) {
        m_format = FileFormatLists{edited->varList, edited->formatList, edited->scalingList, {}};
        FormatChanged = true;
    }
}

bool frmEditMetBackFiles::saveLists() {
    // Reset on every save, so callers read only this save's outcome.
    FormatSaveCancelled = false;
    if (refuseBlankName() || refuseProblem(standardFileListProblem(m_files))) {
        return false;
    }
    // A list that could not be read is never written over.
    if (m_readFailed) {
        return false;
    }
    const ListFileNames listNames = listFileNames("MetBack.lst");
    const ListFileNames formatNames = listFileNames("MetBack.fmt");
    // Backups are made only when files were loaded, and the format backup only when MetBack.fmt
    // exists.
    if (LoadedFileCount > 0) {
        if (!makeBackup(listNames)) {
            return false;
        }
        if (listFileExists(listsDir(), "MetBack.fmt") && !makeBackup(formatNames)) {
            return false;
        }
    }
    if (!saveFileList()) {
        return false;
    }
    if (!saveFormat()) {
        return false;
    }
    // True only when both lists end up saved; a declined question leaves its flag set and so gives
    // false.
    return !ListChanged && !FormatChanged;
}

// Writing is skipped, with true, when the empty-Variable-List question gets No, when an unchanged
// format is not to be saved anyway, or when confirmSave declines. Cancel on the first question
// sets FormatSaveCancelled and returns false.
bool frmEditMetBackFiles::saveFormat() {
    if (m_formatReadFailed) {
        return !FormatChanged;
    }
    const ListFileNames names = listFileNames("MetBack.fmt");
    if (!m_files.empty() && trim(m_format.varList).empty()) {
        const Answer a = m_ui.question(
            std::string("The Variable List in the Format List is empty.") + kCrLf +
                "This will prevent using the Standard Meteorology and Background Files in an VESK Project!" +
                kCrLf + "Do you want to continue saving the Format List anyway?" + kCrLf + kCrLf +
                "It's recommended to cancel saving the file and to fill the Variable List.",
            Buttons::YesNoCancel, Icon::Exclamation, Answer::Cancel);
        if (a == Answer::Cancel) {
            FormatSaveCancelled = true;
            return false;
        }
        if (a == Answer::No) {
            return true;
        }
    }
    if (!FormatChanged && m_ui.question(std::string("No changes have been made to the Format List.") + kCrLf +
                                            "Do you want to save this list anyway?",
                                        Buttons::YesNo, Icon::Question, Answer::No) != Answer::Yes) {
        return true;
    }
    if (!confirmSave("Format List", names)) {
        return true;
    }
    if (!writeList(names, formatFileText(m_format, false))) {
        return false;
    }
    FormatChanged = false;
    // When no files were loaded, the first saved format that has variables gets a backup after it
    // is written.
    if (LoadedFileCount == 0 && !trim(m_format.varList).empty()) {
        makeBackup(names);
    }
    return true;
}

void frmEditMetBackFiles::restoreLists() {
    if (m_ui.question(kMetBack.restore, Buttons::OkCancel, Icon::Information, Answer::Cancel) != Answer::Ok) {
        return;
    }
    BlankNameRow = -1;
    // Both lists are restored; the form reloads if either list came back or either had unsaved
    // changes.
    const bool list = restoreOneList(listFileNames("MetBack.lst"));
    const bool format = restoreOneList(listFileNames("MetBack.fmt"));
    if (!list && !format && !ListChanged && !FormatChanged) {
        return;
    }
    // Reread without prompting for missing lists.
    readList(false);
    showFiles();
    readFormat(false);
    ListChanged = false;
    FormatChanged = false;
}

// A Yes to either question returns saveLists' result at once. saveLists handles both lists, so the
// format question is not reached after a Yes to the first. No moves on to the next question, and
// Cancel keeps the form open.
bool frmEditMetBackFiles::mayClose() {
    if (ListChanged) {
        const Answer a = m_ui.question("Changes have been made to the " + unloadText() + "." + kCrLf +
                                           "Do you want to save the List now?",
                                       Buttons::YesNoCancel, Icon::Question, Answer::Cancel);
        if (a == Answer::Cancel) {
            return false;
        }
        if (a == Answer::Yes) {
            return saveLists();
        }
    }
    if (FormatChanged) {
        const Answer a = m_ui.question(std::string("Changes have been made to the Format List.") + kCrLf +
                                           "Do you want to save the List now?",
                                       Buttons::YesNoCancel, Icon::Question, Answer::Cancel);
        if (a == Answer::Cancel) {
            return false;
        }
        if (a == Answer::Yes) {
            return saveLists();
        }
    }
    return true;
}

} // namespace vesk::ui
