// The four file lists: what they show and the Add, Change, Remove, Move and
// check commands. The tables behind them are the engine's.

#include "ui/common/DisplayText.h"
#include "ui/common/EngineState.h"

#include "calc/DayCases.h"
#include "core/Interaction.h"
#include "project/FileLists.h"
#include "ui/inputdef/frmFormatFile.h"
#include "ui/inputdef/frmNewFileName.h"
#include "ui/mainwindow/FileCheckList.h"
#include "ui/mainwindow/frmRun.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vesk::ui {

namespace {
// Fills the main window's four file lists (kinds 1 to 4, with List1 indexed from 1) and runs their
// Add, Change, Remove, View/Format, Move and tick commands against the engine's file tables in
// m_state. Each command reads the list from SelectedFileKind and the row from that list's
// selection. It calls an engine function such as addFile, changeFile, removeFile, moveFile or
// setFileChecked, then rebuilds the list with fillFileList. It then selects the resulting row,
// replays List1_Click to set its colour and the buttons, and clears the selection. Kind 3 is the
// traffic file: changing it reads the traffic properties again through the traffic editor handler
// and refreshes the project display. Changes to kind 1 re-apply the Run button rule.
QColor qtColour(FileColour c) {
    switch (c) {
    case FileColour::Red:
        return FileCheckList::red();
    case FileColour::Grey:
        return FileCheckList::grey();
    case FileColour::Black:
        break;
    }
    return FileCheckList::black();
}
} // namespace

void frmRun::readTrafficProperties() {
    // A traffic file just named shows its kind, traffic and speed at once: a
    // standard profile for a project without traffic of its own shows the
    // profile's figures, ready to be changed; counted traffic shows none. A
    // file that cannot be read is named with the reader's reason.
    if (m_state.TrafficFile.empty()) {
        return;
    }
    // The editor handler runs with ReadTrafficOnly raised. TrafficFileLoaded is false both before
    // and after the call, so this read never leaves that flag set.
    m_state.TrafficFileLoaded = false;
    m_state.ReadTrafficOnly = true;
    menEditTrf_Click();
    m_state.TrafficFileLoaded = false;
}

// Rebuilds one list from the engine's table for that kind. An empty table shows only the
// placeholder row. Otherwise each file is inserted in table order with its tick and its colour,
// and qtColour turns Black, or any value it does not name, into the list's black.
void frmRun::fillFileList(int kind) {
    FileCheckList *list = List1[kind];
    const int count = fileCount(m_state, kind);
    list->clear();
    if (count == 0) {
        list->showPlaceholder();
        return;
    }
    for (int i = 0; i < count; ++i) {
        list->insertFile(i, QString::fromStdString(fileNameAt(m_state, kind, i)),
                         fileChecked(m_state, kind, i));
        list->setColour(i, qtColour(fileColour(m_state, kind, i)));
    }
}

// After the four lists, the red-name note and the traffic display are brought up to date from the
// same state.
void frmRun::fillFileLists() {
    for (int kind = 1; kind <= 4; ++kind) {
        fillFileList(kind);
    }
    TestVariableList();
    trafficRefresh();
}

void frmRun::TestVariableList() {
    // The note under the lists is shown exactly when the engine's check of the same name returns
    // true.
    Label22->setVisible(vesk::TestVariableList(m_state));
}

bool frmRun::listTakesFiles(int kind) const {
    // True for kinds 1 to 4 whose list is enabled, both itself and every parent up to Frame7. Add,
    // Change, a click and defineStatTable ask this first; Remove and Move check only the range.
    return kind >= 1 && kind <= 4 && List1[kind]->isEnabledTo(Frame7);
}

void frmRun::List1_Click(int kind) {
    if (!listTakesFiles(kind)) {
        return;
    }
    // Only one list keeps a selection, so SelectedFileKind and the buttons set below refer to the
    // clicked list.
    for (int k = 1; k <= 4; ++k) {
        if (k != kind) {
            List1[k]->setCurrentRow(-1);
        }
    }
    FileCheckList *list = List1[kind];
    int i = list->currentRow();
    if (i < 0) {
        return;
    }
    // A click may have toggled the row's tick box. When the list's tick differs from the engine's,
    // the engine is told. For the traffic list, the list is refilled and the traffic view
    // refreshed, and the properties are read again only when setFileChecked reports a traffic
    // change.
    if (!list->onlyPlaceholder() && i < fileCount(m_state, kind)) {
        const bool checked = list->isChecked(i);
        if (checked != fileChecked(m_state, kind, i)) {
            const bool trafficChanged = setFileChecked(m_state, kind, i, checked);
            if (kind == 3) {
                fillFileList(3);
                // After a tick the selection moves to row 0 of the refilled list; after an untick
                // it stays on the same row, so the colour below is set on that row.
                i = checked ? 0 : i;
                list->setCurrentRow(i);
                trafficRefresh();
                if (trafficChanged) {
                    readTrafficProperties();
                    UpdateProjectDisplay();
                }
            }
        }
        list->setColour(i, qtColour(fileColour(m_state, kind, i)));
        if (kind == 1) {
            applyRunButtonRule();
        }
    }
    // From here the buttons follow the selection: Add is always allowed, Change needs a real file
    // rather than the placeholder, and Remove needs a row with text.
    m_state.SelectedFileKind = kind;
    btnAddFile->setEnabled(true);
    btnChangeFile->setEnabled(!list->onlyPlaceholder());
    btnRemove->setEnabled(!list->text(i).isEmpty());
    // Kind 3 opens the traffic editor.
    const bool checkedFile = !list->onlyPlaceholder() && list->isChecked(i);
    // View/Format is offered only for a ticked file; for the traffic list it also needs the
    // editor's menu action to be enabled.
    btnFormatFile->setEnabled(checkedFile &&
                              (kind != 3 || action(QStringLiteral("menEditTrf"))->isEnabled()));
    // The traffic list is never reordered. Up needs a row above and Down a row below: with 3
    // files, row 0 offers only Down and row 2 only Up.
    MoveUpDown[1]->setEnabled(i > 0 && kind != 3);
    MoveUpDown[2]->setEnabled(i < list->count() - 1 && kind != 3 && !list->onlyPlaceholder());
    Label2[1]->setEnabled(MoveUpDown[1]->isEnabled());
    Label2[2]->setEnabled(MoveUpDown[2]->isEnabled());
    TestVariableList();
}

void frmRun::List1_LostFocus(int kind) {
    // Focus leaving for one of the file buttons keeps the selection, so that button acts on it.
    // Any other destination clears it, and once lists 1, 2 and 4 all lack a selection, every file
    // button and move label is disabled; list 3's selection is not consulted.
    QWidget *to = QApplication::focusWidget();
    for (QWidget *w : std::initializer_list<QWidget *>{btnAddFile, btnChangeFile, btnRemove, btnFormatFile,
                                                       MoveUpDown[1], MoveUpDown[2]}) {
        if (to == w) {
            return;
        }
    }
    List1[kind]->setCurrentRow(-1);
    if (List1[1]->currentRow() < 0 && List1[2]->currentRow() < 0 && List1[4]->currentRow() < 0) {
        for (QWidget *w :
             std::initializer_list<QWidget *>{btnAddFile, btnChangeFile, btnRemove, btnFormatFile,
                                              MoveUpDown[1], MoveUpDown[2], Label2[1], Label2[2]}) {
            w->setEnabled(false);
        }
    }
}

namespace {
bool anyCurrent(const std::array<FileCheckList *, 5> &lists) {
    // True when any of lists 1 to 4 has a selected row; index 0 of the array is never read.
    for (int k = 1; k <= 4; ++k) {
        if (lists[k]->currentRow() >= 0) {
            return true;
        }
    }
    return false;
}
} // namespace

std::string frmRun::askFileName(int kind, const QString &caption, const QString &infoLine, int openListKind,
                                const QString &preset) {
    FileChooserContext context;
    context.SelectedFileKind = kind;
    context.OpenListKind = openListKind;
    context.CitySize = m_state.CitySize;
    context.WorkDir = m_state.WorkDir;
    context.MetBackDir = m_state.MetBackDir;
    context.TrafficDir = m_state.TrafficDir;
    context.ListsDir = m_state.ListsDir;
    context.AppDir = m_state.AppDir;
    context.LastInputDir = m_state.LastInputDir;
    context.LastTrafficDir = m_state.LastTrafficDir;
    // With the chooseFileName hook set, no dialog is shown and the preset name is not used. Both
    // paths pass the raw choice through storedFileChoice with the same context.
    if (chooseFileName) {
        return storedFileChoice(context, chooseFileName(kind, caption, infoLine));
    }
    frmNewFileName dialog(context, m_interaction, this);
    dialog.setWindowTitle(caption);
    if (!infoLine.isEmpty()) {
        dialog.setInfoLine(infoLine);
    }
    if (!preset.isEmpty()) {
        dialog.setName(preset);
    }
    dialog.exec();
    // The last-used folders the dialog may have changed in the context are copied back into the
    // project state.
    m_state.LastInputDir = context.LastInputDir;
    m_state.LastTrafficDir = context.LastTrafficDir;
    return storedFileChoice(context, dialog.NewFileName);
}

void frmRun::btnAddFile_Click() {
    const int kind = m_state.SelectedFileKind;
    if (!listTakesFiles(kind)) {
        m_interaction.message("No File List is selected", Icon::Information);
        return;
    }
    // While the dialog is in use, having files in lists 1, 2 or 4 but no row selected anywhere
    // refuses the command.
    if (!anyCurrent(List1) && (List1[1]->count() > 0 || List1[2]->count() > 0 || List1[4]->count() > 0) &&
        m_state.ShowFileDialog) {
        m_interaction.message("No File List is selected", Icon::Critical);
        return;
    }
    std::string name = m_state.NewFileName;
    // With ShowFileDialog off, no dialog appears and the NewFileName set beforehand is added. With
    // it on, the chosen name is written back to NewFileName, where menModBackg_Click reads it.
    if (m_state.ShowFileDialog) {
        name = askFileName(kind, QStringLiteral("Add New File"), QString());
        m_state.NewFileName = name;
    }
    if (!name.empty()) {
        FileCheckList *list = List1[kind];
        // The new file goes at the selected row. A placeholder-only list, or a row past the
        // table's end, uses count - 1 instead, which is -1 for an empty table: with 3 files and
        // row 5 selected, position becomes 2.
        int position = list->currentRow();
        if (list->onlyPlaceholder() || position >= fileCount(m_state, kind)) {
            position = fileCount(m_state, kind) - 1;
        }
        std::string error;
        // addFile returns the new file's row, or a negative value with the reason in error.
        const int added = addFile(m_state, kind, position, name, &error);
        if (added < 0) {
            m_interaction.message(error, Icon::Critical);
        } else {
            fillFileList(kind);
            applyRunButtonRule();
            trafficRefresh();
            if (kind == 3) {
                readTrafficProperties();
                UpdateProjectDisplay();
            }
            // Selecting the new row and replaying the click sets its colour and the buttons; then
            // the selection is dropped again.
            list->setCurrentRow(added);
            List1_Click(kind);
            list->setCurrentRow(-1);
            m_state.ProjectChanged = true;
            TestVariableList();
        }
    }
    if (Frame0->isEnabled()) {
        List1[kind]->setFocus();
    }
}

void frmRun::btnChangeFile_Click() {
    const int kind = m_state.SelectedFileKind;
    if (!listTakesFiles(kind)) {
        m_interaction.message("No File List is selected", Icon::Information);
        return;
    }
    FileCheckList *list = List1[kind];
    const int position = list->currentRow();
    if (position < 0 || list->onlyPlaceholder()) {
        m_interaction.message("No File is selected", Icon::Critical);
        return;
    }
    // An opened traffic file with unsaved edits is offered for saving first. Cancel, or a Yes
    // whose save fails, leaves the list unchanged.
    if (kind == 3 && !m_state.TrafficFileSaved && m_state.TrafficFileOpened) {
        const Answer a =
            m_interaction.question("Do you want to save changes you made to the current traffic file?",
                                   Buttons::YesNoCancel, Icon::Information, Answer::Yes);
        if (a == Answer::Cancel) {
            return;
        }
        if (a == Answer::Yes && !saveTrafficFileThroughEditor()) {
            return; // not saved: the edited traffic is not given up
        }
    }
    std::string name = m_state.NewFileName;
    if (m_state.ShowFileDialog) {
        // The current file's name is shown as the dialog's info line.
        name = askFileName(kind, QStringLiteral("Change File"), list->text(position));
        m_state.NewFileName = name;
    }
    if (name.empty()) {
        return;
    }
    std::string error;
    if (!changeFile(m_state, kind, position, name, &error)) {
        m_interaction.message(error, Icon::Critical);
        return;
    }
    fillFileList(kind);
    if (kind == 3) {
        readTrafficProperties();
        UpdateProjectDisplay();
    }
    trafficRefresh();
    // The replayed click uses row 0 for the traffic list and the changed row for the others.
    const int shown = kind == 3 ? 0 : position;
    list->setCurrentRow(shown);
    List1_Click(kind);
    list->setCurrentRow(-1);
    m_state.ProjectChanged = true;
    TestVariableList();
    applyRunButtonRule();
}

bool frmRun::defineStatTable(int k) {
    // k counts statistics files from 1: k = 1 selects row 0 of list 4, runs Change File on it and
    // clears the selection. Returns false when k is outside 1..count or the list is disabled.
    if (k < 1 || k > fileCount(m_state, 4) || !listTakesFiles(4)) {
        return false;
    }
    List1[4]->setCurrentRow(k - 1);
    List1_Click(4);
    btnChangeFile_Click();
    List1[4]->setCurrentRow(-1);
    return true;
}

void frmRun::btnRemove_Click() {
    const int kind = m_state.SelectedFileKind;
    if (kind <= 0 || kind > 4) {
        m_interaction.message("No File List is selected", Icon::Information);
        return;
    }
    FileCheckList *list = List1[kind];
    const int position = list->currentRow();
    if (position < 0) {
        m_interaction.message("No File is selected", Icon::Critical);
        return;
    }
    // A row without text has nothing to remove.
    if (list->text(position).isEmpty()) {
        return;
    }
    // Whether the removed row was the ticked traffic file must be read before removal, while the
    // row still exists.
    const bool trafficInUse = kind == 3 && list->isChecked(position);
    std::string error;
    if (!removeFile(m_state, kind, position, &error)) {
        m_interaction.message(error, Icon::Critical);
        return;
    }
    // With the traffic in use gone, or no traffic file left, the daily traffic and speed boxes are
    // emptied and disabled.
    if (trafficInUse || (kind == 3 && m_state.TrafficFile.empty())) {
        for (QLineEdit *box : {txtADT, txtSpeed}) {
            box->setEnabled(false);
            box->clear();
        }
    }
    fillFileList(kind);
    trafficRefresh();
    applyRunButtonRule();
    const int count = list->count();
    // The selection stays on the same index, or moves one up when the last row went: removing row
    // 2 of 3 leaves 2 rows and selects row 1.
    list->setCurrentRow(position < count ? position : position - 1);
    List1_Click(kind);
    list->setCurrentRow(-1);
    m_state.ProjectChanged = true;
    TestVariableList();
}

void frmRun::btnFormatFile_Click() {
    if (m_state.SelectedFileKind <= 0) {
        m_interaction.message("No File List is selected", Icon::Information);
        return;
    }
    // View/Format acts exactly as a double-click on the selected list.
    List1_DblClick(m_state.SelectedFileKind);
}

void frmRun::List1_DblClick(int kind) {
    // Nothing opens while the start/end date or hour is flagged as wrong.
    if (m_state.DateError || m_state.HourError || kind < 1 || kind > 4) {
        return;
    }
    FileCheckList *list = List1[kind];
    const int position = list->currentRow();
    if (position < 0) {
        m_interaction.message("No File List is selected", Icon::Critical);
        return;
    }
    if (list->onlyPlaceholder() || !list->isChecked(position)) {
        return; // only a file in use is formatted
    }
    m_state.SelectedFileKind = kind;
    m_state.SelectedFileIndex = position;
    // The traffic file is shown in the traffic editor, reached through its menu action only when
    // that action is enabled.
    if (kind == 3) {
        QAction *traffic = action(QStringLiteral("menEditTrf"));
        if (traffic->isEnabled()) {
            traffic->trigger();
        }
        return;
    }
    // The format dialog returns new lists only when accepted. They are then stored on the file,
    // the list is refilled, and the same row is clicked again to refresh its colour and buttons.
    const auto lists =
        frmFormatFile::edit(m_state, formatDialogInput(m_state, kind, position), m_interaction, m_help, this);
    if (lists) {
        setFileFormatLists(m_state, kind, position, *lists);
        fillFileList(kind);
        list->setCurrentRow(position);
        List1_Click(kind);
    }
    TestVariableList();
}

void frmRun::MoveUpDown_Click(int index) {
    const int kind = m_state.SelectedFileKind;
    if (kind <= 0 || kind > 4) {
        return;
    }
    FileCheckList *list = List1[kind];
    const int p = list->currentRow();
    if (p < 0 || list->onlyPlaceholder()) {
        return;
    }
    // Index 1 moves up and 2 down. moveFile returns the file's new row, which is the same row when
    // it could not move, as when moving up from row 0.
    const int q = moveFile(m_state, kind, p, index == 1);
    if (q == p) {
        return;
    }
    fillFileList(kind);
    list->setFocus();
    list->setCurrentRow(q);
    List1_Click(kind);
}

} // namespace vesk::ui

#include "core/Paths.h"
#include "project/FormatFiles.h"
#include "ui/inputdef/frmViewFile.h"

namespace vesk::ui {

void frmRun::menModBackg_Click() {
    QAction *inp = action(QStringLiteral("menInpBackg"));
    QAction *mod = action(QStringLiteral("menModBackg"));
    if (!mod->isChecked()) { // it was checked already: the click toggled it off
        mod->setChecked(true);
        return;
    }
    inp->setChecked(false);
    // When the city-size box is already enabled, the click only swaps the two ticks.
    if (cmbCitySize->isEnabled()) {
        return;
    }
    cmbCitySize->setEnabled(true);
    const Answer a = m_interaction.question("Rural Background Concentrations must be available as input\n"
                                            "Do you want to select the Regional Background Data now?",
                                            Buttons::YesNoCancel, Icon::Question, Answer::Yes);
    if (a == Answer::Cancel) {
        cmbCitySize->setEnabled(false);
        inp->setChecked(true);
        mod->setChecked(false);
        return;
    }
    // Yes forces the file dialog to add a regional background file to list 1 with CitySize 1. When
    // no name was chosen or list 1 did not grow, CitySize goes back to -1 and the ticks return to
    // input background. ShowFileDialog is restored either way.
    if (a == Answer::Yes) {
        m_state.CitySize = 1;
        m_state.SelectedFileKind = 1;
        const int before = fileCount(m_state, 1);
        const bool show = m_state.ShowFileDialog;
        m_state.ShowFileDialog = true;
        m_state.NewFileName.clear();
        btnAddFile_Click();
        m_state.ShowFileDialog = show;
        if (m_state.NewFileName.empty() || fileCount(m_state, 1) == before) {
            m_state.CitySize = -1;
            cmbCitySize->setEnabled(false);
            inp->setChecked(true);
            mod->setChecked(false);
            return;
        }
        // The regional background file takes the national background format.
        FileFormatLists lists;
        std::string error;
        if (readMetBackFormat(m_state.ListsDir, &lists, &error)) {
            // The added file is found by name, and only the first match receives the format.
            for (int position = 0; position < fileCount(m_state, 1); ++position) {
                if (fileNameAt(m_state, 1, position) == m_state.NewFileName) {
                    setFileFormatLists(m_state, 1, position, lists);
                    fillFileList(1);
                    break;
                }
            }
        } else {
            m_interaction.message(error, Icon::Exclamation);
        }
    } else if (m_state.CitySize == -1) {
        m_state.CitySize = 1;
    }
    // CityListFilling is true only while the box is refilled. Names start at index 1 of
    // CitySizeNames, so CitySize n is box index n - 1: size 1 shows entry 0.
    CityListFilling = true;
    cmbCitySize->clear();
    for (std::size_t n = 1; n < m_state.CitySizeNames.size(); ++n) {
        addFileEntry(cmbCitySize, m_state.CitySizeNames[n]);
    }
    CityListFilling = false;
    cmbCitySize->setCurrentIndex(m_state.CitySize - 1);
    m_state.ProjectChanged = true;
    TestVariableList();
}

void frmRun::menLastResults_Click() {
    // In mode 0, VESKout.dat is read from SpecialResultsDir, or from WorkDir when that is empty.
    // ViewFilePath holds the path only while the viewer is open.
    if (m_state.CalcMode == 0) {
        // The summary of the run that made the results, wherever the project has been saved since.
        const std::string &folder =
            m_state.SpecialResultsDir.empty() ? m_state.WorkDir : m_state.SpecialResultsDir;
        m_state.ViewFilePath = findExisting(joinPath(folder, "VESKout.dat"));
        frmViewFile::view(m_state.ViewFilePath, m_state.DecimalSeparator, m_interaction, this);
        m_state.ViewFilePath.clear();
        return;
    }
    showResultsSummary();
}

} // namespace vesk::ui
