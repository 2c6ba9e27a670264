// The results window's result files: save, open and the Window menu.

#include "core/Interaction.h"
#include "core/Paths.h"
#include "core/TextIO.h"
#include "ui/common/DisplayText.h"
#include "ui/common/EngineState.h"
#include "ui/results/frmShowResults.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QPlainTextEdit>

namespace vesk::ui {

namespace {

const char *const kResultFilter = "VESK results (*.res)|*.res|Text (*.txt)|*.txt|All (*.*)|*.*";
constexpr long kCancelled = 32755;

// Removes every square bracket, e.g. "a[b]c" becomes "abc"; the caption shows the file name
// between brackets, so names are compared and proposed without any of their own.
std::string withoutBrackets(const std::string &name) {
    std::string out;
    for (char c : name) {
        if (c != '[' && c != ']') {
            out += c;
        }
    }
    return out;
}

// True when both names lead to the same file (or, for a file not there, are the same name).
bool sameFile(const std::string &a, const std::string &b) {
    // Files that exist are compared by canonical path, so two names reaching one file through
    // links match; otherwise the absolute paths are compared as text.
    const QFileInfo fa(QString::fromStdString(a)), fb(QString::fromStdString(b));
    if (fa.exists() && fb.exists()) {
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    }
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

} // namespace

// Checks the item at index and unchecks the other visible items; hidden items are left as they
// are, and an index no item has unchecks them all.
void frmShowResults::checkWindowItem(int index) {
    for (int k = 0; k < static_cast<int>(menNewFile.size()); ++k) {
        if (menNewFile[static_cast<std::size_t>(k)]->isVisible()) {
            menNewFile[static_cast<std::size_t>(k)]->setChecked(k == index);
        }
    }
}

// Saves what the window shows (the key information text, the comments and every page of the page
// list), so for a file opened from disk it writes that file's pages again, not the run.
void frmShowResults::menSave_Click() {
    FileChoice choice;
    choice.title = "Save Results";
    choice.field = "the results file";
    choice.folder = m_state.WorkDir;
    // An untitled run proposes no file name; any other name is proposed without its brackets.
    choice.fileName =
        iequals(m_state.ResultFileName, "untitled") ? std::string() : withoutBrackets(m_state.ResultFileName);
    choice.filters = {kResultFilter};
    choice.save = true;
    const std::optional<std::string> path = m_interaction.chooseFile(choice);
    // A cancelled or empty choice changes nothing.
    if (!path || path->empty()) {
        return;
    }

    results::ResultFileContents contents;
    contents.keyInfo = splitLines(txtKeyInfo->toPlainText().toStdString());
    contents.comments = commentsText();
    // Pages are written in page-list order, and pageNames, rowKinds and pages grow together so
    // each index names one page; fileTexts fills the row kinds only for a page of the run.
    for (int p = 0; p < cmbPage->count(); ++p) {
        contents.pageNames.push_back(entryText(cmbPage, p));
        contents.rowKinds.emplace_back();
        contents.pages.push_back(fileTexts(p, &contents.rowKinds.back()));
    }
    std::string error;
    // On a failed write the state, caption and Window menu keep the old name.
    if (!results::writeResultFile(*path, contents, &error)) {
        m_interaction.message("The results could not be saved.\r\n" + error, Icon::Critical);
        return;
    }

    // The old name is needed to find it between the caption's brackets below.
    const std::string oldName = m_state.ResultFileName;
    m_state.ResultFileName = *path;
    // Only results of a run record their file as LastResultFile; saving a file opened from disk
    // leaves it unchanged.
    if (!m_state.ResultsFromFile) {
        m_state.LastResultFile = *path;
    }
    // If the caption holds "[old]", it becomes "[new]"; if it does not, the caption stays as it
    // is.
    QString caption = windowTitle();
    caption.replace(QStringLiteral("[") + displayText(withoutBrackets(oldName)) + QStringLiteral("]"),
                    QStringLiteral("[") + displayText(withoutBrackets(*path)) + QStringLiteral("]"));
    setWindowTitle(caption);
    // The item of the results shown takes the new path, so the Window menu lists what was saved.
    if (OpenedItem >= 0 && static_cast<std::size_t>(OpenedItem) < menNewFile.size()) {
        nameWindowItem(menNewFile[static_cast<std::size_t>(OpenedItem)], *path);
    }
}

void frmShowResults::menOpen_Click() {
    // OpenError and OpenErrorText are cleared first so they describe only this open.
    OpenError = 0;
    OpenErrorText.clear();
    // OpenNamedFile is reset before use, so it holds for one open only and later opens ask for a
    // file.
    const bool named = OpenNamedFile;
    OpenNamedFile = false;
    if (named) {
        openResultFile(m_state.ResultFileName, true);
        return;
    }
    FileChoice choice;
    choice.title = "Open Saved Results File";
    choice.field = "the results file";
    choice.folder = LastResultFolder;
    choice.filters = {kResultFilter};
    const std::optional<std::string> chosen = m_interaction.chooseFile(choice);
    if (!chosen || chosen->empty()) {
        // The cancel value lets a caller of Form_Load tell a cancelled dialog from a file that
        // could not be read (OpenError 1).
        OpenError = kCancelled;
        return;
    }
    // A file the Window menu already lists is shown through its item, not listed twice.
    for (std::size_t k = 0; k < menNewFile.size(); ++k) {
        if (menNewFile[k]->isVisible() && sameFile(windowItemPath(k), *chosen)) {
            // Item 0 is the current run, which is never read again as a file.
            if (static_cast<int>(k) == ShownItem && k != 0) {
                openResultFile(*chosen, true); // read again: the file may have changed
            } else {
                menNewFile_Click(static_cast<int>(k));
            }
            return;
        }
    }
    openResultFile(*chosen, false);
}

// named is true when the file already has a Window menu item, so no item is added; it is then up
// to the caller to have set OpenedItem.
bool frmShowResults::openResultFile(const std::string &path, bool named) {
    // Read first: a file that cannot be read changes nothing in the window.
    results::ResultFileContents contents;
    std::string error;
    if (!results::readResultFile(path, &contents, &error)) {
        OpenError = 1;
        OpenErrorText = error;
        // When the window opens a saved file on start, the caller reports the error through
        // OpenError and OpenErrorText; otherwise it is shown here and OpenError is reset to 0.
        if (!m_state.OpenSavedResults) {
            m_interaction.message(
                "It's not an VESK Single Street Result File or the file is corrupted\r\n\r\n"
                "Can't open the file!\r\n\r\n" +
                    error,
                Icon::Critical);
            OpenError = 0;
        }
        return false;
    }

    // A new file gets the next item number and is checked, e.g. with FileItemCount 2 it becomes
    // item 3.
    if (!named) {
        LastResultFolder = folderPart(path);
        ++FileItemCount;
        OpenedItem = FileItemCount;
        addWindowItem(path);
        checkWindowItem(OpenedItem);
    }
    m_state.ResultFileName = path;
    std::string street, calcTime;
    // The first key information line holds the street and the calculation time, both used in the
    // caption.
    results::splitFirstKeyInfoLine(contents.keyInfo.front(), &street, &calcTime);
    m_streetShown = street;
    setWindowTitle(QString::fromStdString(results::resultsCaption(displayText(street).toStdString(),
                                                                  displayText(calcTime).toStdString(),
                                                                  displayText(path).toStdString())));
    QStringList lines;
    for (const std::string &line : contents.keyInfo) {
        lines << displayText(line, kDisplayLineChars);
    }
    txtKeyInfo->setPlainText(lines.join(QLatin1Char('\n')));
    ResultComments = contents.comments;
    // The comments box is refilled only while Frame1 is shown; ResultComments holds the comments
    // either way.
    if (!Frame1->isHidden()) {
        txtComments->setPlainText(
            QString::fromStdString(ResultComments).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    // The index of the last page, e.g. 2 for a file of three pages.
    LastPageIndex = static_cast<int>(contents.pages.size()) - 1;
    // contents is moved only after its last use above.
    PageLines = std::move(contents);
    m_state.ResultsFromFile = true;
    fillPageList(PageLines.pageNames);
    // CurrentPage is reset because the new file may have fewer pages than the one shown before.
    CurrentPage = 0;
    ShowNew();
    // ShownItem follows OpenedItem: the new item, or the item menNewFile_Click chose.
    ShownItem = OpenedItem;
    return true;
}

void frmShowResults::menNewFile_Click(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= menNewFile.size()) {
        return;
    }
    if (index == ShownItem) {
        // Choosing the item shown again rebuilds nothing; it stays checked.
        menNewFile[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    // Kept so the name can be restored if the chosen file can no longer be read.
    const std::string shownName = m_state.ResultFileName;
    m_state.ResultFileName = windowItemPath(static_cast<std::size_t>(index));
    checkWindowItem(index);
    // An item above 0 is read again from its file each time it is chosen; item 0 is rebuilt from
    // the current run through ReLoad.
    if (index != 0) {
        OpenedItem = index;
        if (!openResultFile(m_state.ResultFileName, true)) {
            // The results shown before stay, and so does their menu item.
            m_state.ResultFileName = shownName;
            OpenedItem = ShownItem;
            checkWindowItem(ShownItem);
            return;
        }
    } else {
        ReLoad();
        menColumns->setEnabled(true);
    }
    // Both point at the chosen item only once it is shown.
    OpenedItem = ShownItem = index;
}

} // namespace vesk::ui
