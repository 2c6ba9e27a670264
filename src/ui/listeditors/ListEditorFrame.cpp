/*
 * The shared frame of the list editors: the four frame buttons, the close question, and the save
 * and restore steps that subclasses chain through saveOneList and restoreOneList. Each write of a
 * list calls noteReplaced first, which records in m_replaced what that file held at the last load.
 * After a good reload that record is cleared; after a failed one it is used to put every written
 * file back before loading again. putBackPreviousVersions undoes the lists already written by one
 * save or restore when a later list of it fails.
 */
#include "ui/listeditors/ListEditorFrame.h"

#include "core/Interaction.h"
#include "core/Paths.h"
#include "core/TextIO.h"
#include "project/ProjectCountry.h"
#include "ui/common/EngineState.h"
#include "ui/common/HelpSystem.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <filesystem>

namespace vesk::ui {

// Creates the four frame buttons, none of them auto-default; they are placed only when the
// subclass calls frameButtons.
ListEditorFrame::ListEditorFrame(State &state, Interaction &ui, HelpSystem *help, int helpContext,
                                 QWidget *parent)
    : QDialog(parent), m_state(state), m_ui(ui), m_help(help), m_helpContext(helpContext) {
    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnSave = button("btnSave", "&Save");
    btnRestore = button("btnRestore", "&Restore");
    btnHelp = button("btnHelp", "&Help");
    btnClose = button("btnClose", "&Close");
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSave_Click(); });
    connect(btnRestore, &QPushButton::clicked, this, &ListEditorFrame::btnRestore_Click);
    connect(btnHelp, &QPushButton::clicked, this, &ListEditorFrame::btnHelp_Click);
    connect(btnClose, &QPushButton::clicked, this, &ListEditorFrame::btnClose_Click);
}

// Must be called after the subclass has made its own buttons, so that the loop clears auto-default
// on those too.
QHBoxLayout *ListEditorFrame::frameButtons() {
    // Enter belongs to the grids: a grid that is not editing passes it on to
    // the dialog, which would press its first auto-default button (Add Row).
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
    }
    auto *row = new QHBoxLayout;
    row->addWidget(btnSave);
    row->addWidget(btnRestore);
    row->addStretch();
    row->addWidget(btnHelp);
    row->addWidget(btnClose);
    return row;
}

const std::string &ListEditorFrame::listsDir() const {
    return m_state.ListsDir;
}

bool ListEditorFrame::btnSave_Click() {
    return saveLists();
}

void ListEditorFrame::btnRestore_Click() {
    restoreLists();
}

void ListEditorFrame::btnHelp_Click() {
    if (m_help) {
        m_help->showContext(this, m_helpContext);
    }
}

void ListEditorFrame::btnClose_Click() {
    reject();
}

// m_closing blocks re-entry: while mayClose shows its question or saves, another reject (a second
// Escape, for example) returns at once. QDialog::reject runs only when mayClose allows it.
void ListEditorFrame::reject() {
    if (m_closing) {
        return;
    }
    m_closing = true;
    const bool close = mayClose();
    m_closing = false;
    if (close) {
        QDialog::reject();
    }
}

bool ListEditorFrame::mayClose() {
    // An unchanged list closes at once; otherwise the answer to askToSaveList decides.
    return !ListChanged || askToSaveList("Changes have been made to the " + unloadText() + ".");
}

// Cancel is the default, so Enter keeps the editor open. No closes without saving; Yes closes only
// when saveLists reports that the save went through.
bool ListEditorFrame::askToSaveList(const std::string &changesText) {
    const Answer a = m_ui.question(changesText + kCrLf + "Do you want to save the List now?",
                                   Buttons::YesNoCancel, Icon::Question, Answer::Cancel);
    if (a == Answer::Cancel) {
        return false;
    }
    return a == Answer::No || saveLists();
}

// True after a message when the writer's check found a problem; an empty problem lets the save go
// on.
bool ListEditorFrame::refuseProblem(const std::string &problem) {
    if (problem.empty()) {
        return false;
    }
    m_ui.message(problem + kCrLf + kCrLf + "The list was not saved.", Icon::Critical);
    return true;
}

void ListEditorFrame::saveFailed(const std::string &why) {
    m_ui.message(std::string("An error occured when saving the file!") + kCrLf + why, Icon::Critical);
}

// Any error of makeFirstSaveBackup ends the save with the saveFailed message.
bool ListEditorFrame::makeBackup(const ListFileNames &names) {
    std::string error;
    if (!makeFirstSaveBackup(listsDir(), names, &error)) {
        saveFailed(error);
        return false;
    }
    return true;
}

// True only for OK; the message names the file the current list will be renamed to.
bool ListEditorFrame::confirmSave(const std::string &listWord, const ListFileNames &names) {
    return m_ui.question("A new " + listWord + " will be created in the National Lists Folder." + kCrLf +
                             "The actual " + listWord + " will be renamed as: " + names.previous,
                         Buttons::OkCancel, Icon::Information, Answer::Ok) == Answer::Ok;
}

// The file's content is noted before it is written, so a failed reload can put it back.
bool ListEditorFrame::writeList(const ListFileNames &names, const std::string &text) {
    noteReplaced(names.list);
    std::string error;
    if (!writeListFile(listsDir(), names, text, &error)) {
        saveFailed(error);
        return false;
    }
    return true;
}

// The check and all the backups come before the question, so a refused or cancelled save writes
// nothing. The main list is written before its companions, and each written list joins written so
// that a failing companion can undo them. ListChanged is cleared only after the reload succeeds.
bool ListEditorFrame::saveOneList(const std::string &listWord, const ListFileNames &names,
                                  const std::string &problem, const std::string &text,
                                  const std::vector<CompanionList> &companions) {
    if (refuseProblem(problem) || !makeBackup(names)) {
        return false;
    }
    for (const CompanionList &c : companions) {
        if (!makeBackup(c.names)) {
            return false;
        }
    }
    if (!confirmSave(listWord, names) || !writeList(names, text)) {
        return false;
    }
    // written starts with the main list, because writeList has already replaced it.
    std::vector<ListFileNames> written = {names};
    for (const CompanionList &c : companions) {
        std::string error;
        noteReplaced(c.names.list);
        if (!writeListFile(listsDir(), c.names, c.text, &error)) {
            // The lists written before go back to what they were, so that they still agree.
            saveFailed(error + putBackPreviousVersions(written, "this save"));
            return false;
        }
        written.push_back(c.names);
    }
    // A list whose load failed stays marked changed, so closing asks again.
    if (!reloadLists("this save")) {
        return false;
    }
    ListChanged = false;
    return true;
}

void ListEditorFrame::backupUnreadable(const ListFileNames &names, const std::string &error) {
    m_ui.message(names.backup + " cannot be read:" + kCrLf + error + kCrLf + kCrLf + "Nothing was restored.",
                 Icon::Critical);
}

// Each list is put back on its own, and one failure does not stop the others. Each line starts
// with CRLF, so the result can be appended straight to a message. Example: two lists written gives
// two lines, each either the put-back sentence or restorePreviousVersion's reason.
std::string ListEditorFrame::putBackPreviousVersions(const std::vector<ListFileNames> &written,
                                                     const std::string &when) {
    std::string text;
    for (const ListFileNames &w : written) {
        std::string why;
        text += kCrLf + (restorePreviousVersion(listsDir(), w, &why)
                             ? w.list + " was put back as it was before " + when + "."
                             : why);
    }
    return text;
}

// Without a backup it returns false and touches nothing. Companions are backed up and written
// first, and the main list's copy from its backup comes last, so a failure at any step can undo
// the companions already written. No reload happens here.
bool ListEditorFrame::restoreOneList(const ListFileNames &names,
                                     const std::vector<CompanionList> &companions) {
    if (!listFileExists(listsDir(), names.backup)) {
        return false;
    }
    for (const CompanionList &c : companions) {
        if (!makeBackup(c.names)) {
            return false;
        }
    }
    std::vector<ListFileNames> written;
    for (const CompanionList &c : companions) {
        std::string error;
        noteReplaced(c.names.list);
        if (!writeListFile(listsDir(), c.names, c.text, &error)) {
            m_ui.message("Nothing was restored: " + c.names.list + " could not be written." + kCrLf + error +
                             putBackPreviousVersions(written, "the restore"),
                         Icon::Critical);
            return false;
        }
        written.push_back(c.names);
    }
    std::string error;
    noteReplaced(names.list);
    if (restoreFirstSaveBackup(listsDir(), names, &error) != RestoreResult::Restored) {
        m_ui.message("The list could not be restored from " + names.backup + ":" + kCrLf + error +
                         putBackPreviousVersions(written, "the restore"),
                     Icon::Critical);
        return false;
    }
    return true;
}

// Only the first write after a load is recorded, matching names without regard to case, so the
// record keeps the content from that load rather than from a later write. A missing file leaves
// before as nullopt; a file that cannot be read keeps the reason in unreadable.
void ListEditorFrame::noteReplaced(const std::string &list) {
    for (const ReplacedList &r : m_replaced) {
        if (iequals(r.list, list)) {
            return; // its content at the last load is noted already
        }
    }
    ReplacedList r{list, std::nullopt, {}};
    if (listFileExists(listsDir(), list)) {
        std::string bytes;
        if (readListFileBytes(listsDir(), list, &bytes, &r.unreadable)) {
            r.before = std::move(bytes);
        }
    }
    m_replaced.push_back(std::move(r));
}

// On success listsLoaded clears the record. On failure each recorded list is put back, the lists
// are loaded once more, and one message reports each outcome. The result is false in each failure
// case, even when the second load works.
bool ListEditorFrame::reloadLists(const std::string &when) {
    std::string listFile, error;
    if (ReloadCountryListsKeepingProject(m_state, m_ui, &listFile, &error)) {
        listsLoaded();
        return true;
    }
    m_state.ErrorCode = 0;
    // The program starts with the lists on disk: those that no longer load
    // go back to what loaded before.
    std::string text =
        "The lists of the country could not be loaded again:" + std::string(kCrLf) + error + kCrLf;
    std::vector<ReplacedList> replaced;
    // The swap empties m_replaced before the put-backs, so the record is not used twice whatever
    // the second load does.
    replaced.swap(m_replaced);
    for (const ReplacedList &r : replaced) {
        // A file whose earlier content could not be read is not overwritten; the reason is
        // reported instead.
        std::string why = r.unreadable;
        if (why.empty() && putBackListFile(listsDir(), r.list, r.before, &why)) {
            text += kCrLf + r.list + " was put back as it was before " + when + ".";
        } else {
            text += kCrLf + r.list + " could not be put back: " + why;
        }
    }
    // A second load is tried only when something was recorded to put back.
    if (!replaced.empty() && !ReloadCountryListsKeepingProject(m_state, m_ui, &listFile, &error)) {
        m_state.ErrorCode = 0;
        text += kCrLf + std::string("The lists still cannot be loaded: ") + error;
    }
    m_ui.message(text + kCrLf + "The program goes on with the lists loaded before.", Icon::Critical);
    return false;
}

// Returns true both when a copy was made and when the user gave no new name, in which case *name
// holds the file already in the folder. The loop runs until the name is free or the user agrees to
// replace.
bool ListEditorFrame::copyIntoFolder(const std::string &sourcePath, const std::string &folder,
                                     std::string *name) {
    const std::string source = sourcePath; // name may be the caller's variable of the source
    *name = fileNamePart(source);
    if (sameFile(source, joinPath(folder, *name))) {
        return true;
    }
    std::error_code ec;
    while (std::filesystem::exists(joinPath(folder, *name), ec)) {
        if (m_ui.question(joinPath(folder, *name) + " already exists." + kCrLf + "Do you want to replace it?",
                          Buttons::YesNo, Icon::Exclamation, Answer::No) == Answer::Yes) {
            break;
        }
        const auto typed = m_ui.inputBox("Type the new file name.", "New File Name", *name);
        const std::string answer = typed ? trim(*typed) : std::string();
        if (answer.empty()) {
            return true; // nothing copied: the list names the file of the folder
        }
        // A refused name asks again, and so does a name holding a slash or backslash, since the
        // file must land directly in folder.
        if (std::string refusal; !typedNamePath(answer, "the new file", &refusal)) {
            m_ui.message(refusal, Icon::Exclamation);
            continue;
        }
        if (answer.find_first_of("\\/") != std::string::npos) {
            m_ui.message("The new file name must not name a folder.", Icon::Exclamation);
            continue;
        }
        *name = answer;
    }
    std::string error;
    // A failed copy shows the saveFailed message and returns false.
    if (!copyFileAtomically(source, joinPath(folder, *name), &error)) {
        saveFailed(error);
        return false;
    }
    return true;
}

void ListEditorFrame::dataError(const QString &text) {
    m_ui.message(text.toStdString(), Icon::None, "Error entering data");
}

// Cells are edited by double click, the edit key or simply typing; the row height is fixed and the
// last column fills the width.
QTableView *ListEditorFrame::makeGrid(const char *name) {
    auto *grid = new QTableView(this);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    return grid;
}

} // namespace vesk::ui
