// The new project's traffic, meteorology/background and output files: each
// choice changes the project's file lists at once. A pre-defined
// meteorology file is always the project's only input file; user input files
// replace it and are remembered with their lists, so switching back and
// forth restores them.

#include "ui/inputdef/frmNewStreet.h"

#include "core/Interaction.h"
#include "core/TextIO.h"
#include "platform/emission/TrafficDocument.h"
#include "run/State.h"
#include "ui/common/DisplayText.h"
#include "ui/common/DriveLetterNames.h"
#include "ui/common/HelpSystem.h"
#include "ui/editors/EditorComponents.h"
#include "ui/inputdef/frmNewFileName.h"
#include "ui/settings/frmConcUnits.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace vesk::ui {

namespace {

// A file name in one of the dialog's lists; a name too long for the list is read whole in its tip.
void addFileItem(QListWidget *list, const std::string &name) {
    // The list is given as parent, so it owns the item.
    auto *item = new QListWidgetItem(displayText(name), list);
    item->setToolTip(displayText(name, kDisplayLineChars));
}
} // namespace

// Copies the folders into a chooser context. When the chooseFileName hook is set it replaces the
// dialog, and the last-used folders are then not copied back. btnLoadFile_Click treats an empty
// result as no file chosen.
std::string frmNewStreet::askFileName(int kind, const QString &caption) {
    FileChooserContext context;
    context.SelectedFileKind = kind;
    context.CitySize = m_state.CitySize;
    context.WorkDir = m_state.WorkDir;
    context.MetBackDir = m_state.MetBackDir;
    context.TrafficDir = m_state.TrafficDir;
    context.ListsDir = m_state.ListsDir;
    context.AppDir = m_state.AppDir;
    context.LastInputDir = m_state.LastInputDir;
    context.LastTrafficDir = m_state.LastTrafficDir;
    if (chooseFileName) {
        return storedFileChoice(context, chooseFileName(kind, caption));
    }
    frmNewFileName dialog(context, m_interaction, this);
    dialog.setWindowTitle(caption);
    dialog.exec();
    m_state.LastInputDir = context.LastInputDir;
    m_state.LastTrafficDir = context.LastTrafficDir;
    return storedFileChoice(context, dialog.NewFileName);
}

// ---- Traffic -------------------------------------------------------------------------

void frmNewStreet::updateEditTraffic() {
    // Edit Traffic is offered only while a traffic file name is shown.
    btnEditTraffic->setEnabled(!txtTrafficFile->text().isEmpty());
}

void frmNewStreet::setTrafficFile(const std::string &name) {
    // A drive of Windows names no file here: such a name is refused, and the file kept.
    if (refuseDriveLetterName(m_interaction, name, "the traffic file")) {
        return;
    }
    std::string error;
    // Drops the project's traffic files while a traffic file is still set. An empty name therefore
    // just clears the traffic file.
    while (fileCount(m_state, kTrafficFileKind) > 0 && !m_state.TrafficFile.empty()) {
        removeFile(m_state, kTrafficFileKind, 0, &error);
    }
    if (!name.empty() && addFile(m_state, kTrafficFileKind, -1, name, &error) < 0) {
        m_interaction.message(error, Icon::Critical);
    }
    // Shows whatever TrafficFile holds afterwards, which is empty when adding the file failed.
    setFileText(txtTrafficFile, m_state.TrafficFile);
}

// A counted traffic file carries its own amounts and speeds: the boxes are
// then not used. A standard profile is scaled to what they hold.
void frmNewStreet::trafficBoxesFollowFile() {
    // With no file the boxes stay enabled. A file that cannot be read gives a warning and also
    // leaves them enabled. Only a readable file of type 1 disables them.
    bool ownValues = false;
    if (!m_state.TrafficFile.empty()) {
        TrafficDocument doc;
        std::string error;
        if (readTrafficDocument(trafficFilePath(m_state), &doc, &error)) {
            ownValues = doc.type == 1;
        } else {
            m_interaction.message(error, Icon::Exclamation);
        }
    }
    setBoxEnabled(txtADT, !ownValues);
    setBoxEnabled(txtTrfSpeed, !ownValues);
}

void frmNewStreet::cmbTrfType_Click(int index) {
    if (!DialogReady || index < 0) {
        return;
    }
    // Cleared first, so "(none)" (index 0) leaves the project without a traffic file.
    setTrafficFile({});
    StdTrafficChosen = false;
    cmbTrfType->setToolTip(QString());
    // Example: index 2 loads StdTraffic[1]. StdTrafficChosen becomes true only if the file was
    // actually added.
    if (index > 0 && index <= static_cast<int>(StdTraffic.size())) {
        // The pre-defined files lie in the national traffic folder.
        setTrafficFile(".\\" + StdTraffic[index - 1].fileName);
        StdTrafficChosen = !m_state.TrafficFile.empty();
        UserTrafficChosen = false;
        cmbTrfType->setToolTip(displayText(StdTraffic[index - 1].helpText));
    }
    m_comboChosen = true;
    updateEditTraffic();
}

void frmNewStreet::Option2_Click(int index) {
    // Re-applies the combo's current entry, which reloads its file and resets the number boxes to
    // enabled.
    if (index == 1) {
        setBoxEnabled(cmbTrfType, true);
        btnLoadFile[1]->setEnabled(false);
        setBoxEnabled(txtADT, true);
        setBoxEnabled(txtTrfSpeed, true);
        cmbTrfType_Click(cmbTrfType->currentIndex());
        HourlyTrafficChosen = false;
        if (cmbTrfType->isEnabled() && isVisible()) {
            cmbTrfType->setFocus();
        }
    } else if (index == 2) {
        // Restores the remembered user file, if any. The number boxes stay disabled unless
        // trafficBoxesFollowFile finds that the file lacks its own values.
        txtTrafficFile->clear();
        if (!UserTrafficFile.empty()) {
            setTrafficFile(UserTrafficFile);
        }
        setBoxEnabled(cmbTrfType, false);
        btnLoadFile[1]->setEnabled(true);
        setBoxEnabled(txtADT, false);
        setBoxEnabled(txtTrfSpeed, false);
        if (!UserTrafficFile.empty()) {
            trafficBoxesFollowFile();
        }
        txtTrafficFile->setEnabled(true);
        HourlyTrafficChosen = false;
        if (isVisible()) {
            btnLoadFile[1]->setFocus();
        }
    } else if (index == 3) {
        btnLoadFile[1]->setEnabled(false);
        setBoxEnabled(cmbTrfType, false);
        setBoxEnabled(txtADT, false);
        setBoxEnabled(txtTrfSpeed, false);
        HourlyTrafficChosen = true;
        // Asked only when a traffic file is set and Form_Load has finished. Answering No clears
        // the file through the combo's "(none)" handler.
        if (!m_state.TrafficFile.empty() && DialogReady &&
            m_interaction.question(
                std::string("Do you want to keep the previously set Average Diurnal Traffic "
                            "Data File?") +
                    kCrLf +
                    "If YES, this file will be used in the case of missing Hourly "
                    "Traffic Data",
                Buttons::YesNo, Icon::Information, Answer::Yes) == Answer::No) {
            cmbTrfType->setCurrentIndex(0);
            // DialogReady is forced true so cmbTrfType_Click does not return early, then restored
            // to its earlier value.
            const bool ready = DialogReady;
            DialogReady = true;
            cmbTrfType_Click(0);
            DialogReady = ready;
            UserTrafficChosen = StdTrafficChosen = false;
        }
    }
    updateEditTraffic();
}

void frmNewStreet::btnEditTraffic_Click() {
    for (QLineEdit *box : {txtADT, txtTrfSpeed}) {
        // Each enabled, non-empty number box is checked first. The first bad one stops here, after
        // its message.
        if (box->isEnabled() && !box->text().trimmed().isEmpty() && !txtNumber_LostFocus(box, nullptr)) {
            return;
        }
    }
    if ((Option2[1]->isChecked() || (txtADT->isEnabled() && txtTrfSpeed->isEnabled())) &&
        (EnteredADT == 0 || EnteredSpeed == 0)) {
        m_interaction.message(std::string("The Annual Diurnal Traffic and Traffic Speed") + kCrLf +
                                  "must be set before displying the traffic",
                              Icon::Critical);
    } else {
        State &s = m_state;
        if (s.VehicleListFile.empty()) {
            s.VehicleListFile = s.DefaultVehicleListFile;
        }
        if (s.FuelListFile.empty()) {
            s.FuelListFile = s.DefaultFuelListFile;
        }
        // Passed by reference: the editor may hand back another file name.
        std::string path = s.TrafficFile;
        bool changed = false;
        if (editTraffic) {
            changed = editTraffic(path);
        } else {
            TrafficEditorComponent editor(m_interaction, this);
            TrafficEditorData data;
            data.AllowOtherFile = true;
            data.WorkOnFile = true;
            data.TrafficSpeedDefault = s.TrafficSpeedDefault;
            // Generated fleet data live only in the emission component.
            data.Emission = s.FleetDataUnsaved ? &s.EmissionComponent : nullptr;
            s.ModelEnv.WorkDir = s.WorkDir;
            bool renew = false;
            // The editor may choose another fleet: its lists and its year come back together.
            editor.EditTrafficFile(path, static_cast<float>(EnteredSpeed), static_cast<float>(EnteredADT),
                                   s.VehicleListFile, s.FuelListFile, s.ScenarioYear, s.ModelEnv, data,
                                   renew);
            changed = data.Changed;
        }
        // The year box follows ScenarioYear, which the editor may change. A year that is not
        // offered leaves no selection.
        cmbYear->setCurrentIndex(cmbYear->findText(QString::number(s.ScenarioYear)));
        // Only a changed file with a different name (compared case-insensitively) replaces the
        // traffic file. Its averages fill the boxes when they are positive.
        if (changed && !iequals(path, s.TrafficFile)) {
            setTrafficFile(path);
            TrafficDocument doc;
            std::string error;
            if (readTrafficDocument(trafficFilePath(s), &doc, &error)) {
                const TrafficAverages averages = trafficFileAverages(doc);
                if (averages.speed > 0) {
                    EnteredSpeed = averages.speed;
                    txtTrfSpeed->setText(QString::number(averages.speed, 'g', 6));
                }
                if (averages.dailyTraffic > 0) {
                    EnteredADT = averages.dailyTraffic;
                    txtADT->setText(QString::number(averages.dailyTraffic, 'g', 7));
                }
            }
            // Checking the button runs Option2_Click(2) only if the option was not already on. The
            // steps after it set the text box and the remembered user file in either case.
            Option2[2]->setChecked(true);
            setFileText(txtTrafficFile, s.TrafficFile);
            UserTrafficFile = s.TrafficFile;
            StdTrafficChosen = false;
            UserTrafficChosen = !s.TrafficFile.empty();
            updateEditTraffic();
        }
    }
    // The focus goes to the first empty enabled number box. Failing that, it goes to an unset
    // meteorology box, then to a missing city size, then to OK.
    for (QWidget *target : std::initializer_list<QWidget *>{txtADT, txtTrfSpeed}) {
        if (target->isEnabled() && static_cast<QLineEdit *>(target)->text().isEmpty()) {
            target->setFocus();
            return;
        }
    }
    if (cmbMetBack->isEnabled() && cmbMetBack->currentIndex() == 0) {
        cmbMetBack->setFocus();
    } else if (cmbCitySize->isEnabled() && cmbCitySize->currentIndex() < 0) {
        cmbCitySize->setFocus();
    } else {
        btnOK->setFocus();
    }
}

// ---- Meteorology and background --------------------------------------------------------

void frmNewStreet::rememberUserFileLists() {
    // Copies each user file's current format lists from the project, matching by exact name. The
    // first match wins.
    for (UserFile &f : UserMetBackFiles) {
        for (int i = 0; i < fileCount(m_state, kInputFileKind); ++i) {
            if (fileNameAt(m_state, kInputFileKind, i) == f.name) {
                f.lists = fileFormatLists(m_state, kInputFileKind, i);
                break;
            }
        }
    }
}

void frmNewStreet::removeAllInputFiles() {
    // The lists are saved before the files go, so user files keep their edited lists when switched
    // back in.
    rememberUserFileLists();
    std::string error;
    while (fileCount(m_state, kInputFileKind) > 0) {
        removeFile(m_state, kInputFileKind, 0, &error);
    }
    lstFileNames[1]->clear();
}

void frmNewStreet::cmbMetBack_Click(int index) {
    if (!DialogReady || index < 0) {
        return;
    }
    // Always clears the input files first. Index 0 ("(none)") leaves none and clears
    // StdMetBackChosen.
    removeAllInputFiles();
    cmbMetBack->setToolTip(QString());
    if (index > 0 && index <= static_cast<int>(StdMetBack.size())) {
        // Stored as the list names it: ".\" names the national folder, a bare name the project's.
        const std::string name = StdMetBack[index - 1].fileName;
        std::string error;
        if (addFile(m_state, kInputFileKind, -1, name, &error) < 0) {
            m_interaction.message(error, Icon::Critical);
        } else {
            addFileItem(lstFileNames[1], name);
            StdMetBackChosen = true;
            UserMetBackChosen = false;
        }
        cmbMetBack->setToolTip(displayText(StdMetBack[index - 1].helpText));
    } else {
        StdMetBackChosen = false;
    }
    m_comboChosen = true;
}

void frmNewStreet::Option3_Click(int index) {
    if (index == 1) {
        setBoxEnabled(cmbMetBack, true);
        cmbMetBack_Click(cmbMetBack->currentIndex());
        btnLoadFile[2]->setEnabled(false);
        btnRemove[1]->setEnabled(false);
        if (!m_state.NoUrbEmiData) {
            setBoxEnabled(cmbCitySize, true);
        }
        m_state.InputUnitsEditable = false;
        // CitySize is the combo index plus one, or 0 when no size is chosen. The user-file branch
        // uses -1 instead.
        m_state.CitySize = cmbCitySize->currentIndex() >= 0 ? cmbCitySize->currentIndex() + 1 : 0;
        if (isVisible()) {
            cmbMetBack->setFocus();
        }
        return;
    }
    m_state.InputUnitsEditable = true;
    setBoxEnabled(cmbMetBack, false);
    btnLoadFile[2]->setEnabled(true);
    // The user files come back (with their lists) in place of anything else.
    removeAllInputFiles();
    std::string error;
    for (const UserFile &f : UserMetBackFiles) {
        const int position =
            addFile(m_state, kInputFileKind, fileCount(m_state, kInputFileKind) - 1, f.name, &error);
        if (position >= 0) {
            setFileFormatLists(m_state, kInputFileKind, position, f.lists);
            addFileItem(lstFileNames[1], f.name);
        }
    }
    // Remove is enabled only if at least one file came back.
    btnRemove[1]->setEnabled(lstFileNames[1]->count() > 0);
    UserMetBackChosen = true;
    StdMetBackChosen = false;
    m_state.CitySize = -1;
    setBoxEnabled(cmbCitySize, false);
    if (isVisible()) {
        btnLoadFile[2]->setFocus();
    }
}

// ---- Add File and Remove File --------------------------------------------------------

bool frmNewStreet::askFormat(int kind, int position) {
    // The formatFile hook, when set, replaces the format dialog. No result means cancelled: the
    // lists stay as they were and false is returned.
    FormatDialogInput in = formatDialogInput(m_state, kind, position);
    std::optional<FileFormatLists> lists =
        formatFile ? formatFile(in) : frmFormatFile::edit(m_state, in, m_interaction, m_help, this);
    if (!lists) {
        return false;
    }
    setFileFormatLists(m_state, kind, position, *lists);
    return true;
}

void frmNewStreet::askUnits(bool input) {
    // The flag becomes true only when units are confirmed. Declining leaves it false, so the
    // question comes again with the next file.
    bool &confirmed = input ? InputUnitsConfirmed : OutputUnitsConfirmed;
    if (confirmed) {
        return;
    }
    // Reset so that frmConcUnits can report a confirmation through it.
    m_state.UnitsConfirmed = false;
    const std::string text =
        std::string("If the user ") + (input ? "provided" : "defined") +
        " file includes concentration data, you need also to define the units for each of the components." +
        kCrLf + "Do you want to define these units now?";
    if (m_interaction.question(text, Buttons::YesNo, Icon::Information, Answer::Yes) != Answer::Yes) {
        return;
    }
    if (editUnits) {
        confirmed = editUnits();
        return;
    }
    frmConcUnits units(m_state, m_interaction, this);
    units.exec();
    confirmed = m_state.UnitsConfirmed;
}

void frmNewStreet::btnLoadFile_Click(int index) {
    if (index == 1) {
        // A cancelled choice keeps the current file. UserTrafficFile still takes the current
        // TrafficFile and the boxes follow it.
        const std::string name = askFileName(kTrafficFileKind, QStringLiteral("Add New File"));
        if (!name.empty()) {
            setTrafficFile(name);
        }
        UserTrafficFile = m_state.TrafficFile;
        StdTrafficChosen = false;
        UserTrafficChosen = !m_state.TrafficFile.empty();
        updateEditTraffic();
        trafficBoxesFollowFile();
        return;
    }
    // Index 2 is input, 3 output and 4 statistics. The list and Remove index is index - 1: for
    // example, 3 uses lstFileNames[2] and btnRemove[2].
    const int kind = index == 2 ? kInputFileKind : index == 3 ? kOutputFileKind : kStatFileKind;
    const int list = index - 1;
    // A standard meteorology file is removed before asking, and stays removed even if the user
    // then picks nothing.
    if (index == 2 && StdMetBackChosen) {
        removeAllInputFiles();
    }
    const std::string name = askFileName(kind, QStringLiteral("Add New File"));
    if (index == 2) {
        UserMetBackChosen = true;
        StdMetBackChosen = false;
    }
    if (name.empty()) {
        return;
    }
    std::string error;
    const int position = addFile(m_state, kind, fileCount(m_state, kind) - 1, name, &error);
    if (position < 0) {
        m_interaction.message(error, Icon::Critical);
        return;
    }
    btnRemove[list]->setEnabled(true);
    addFileItem(lstFileNames[list], name);
    if (index == 2) {
        // Remembered with its lists, so Option3_Click can restore it after a switch to the
        // standard file.
        UserMetBackFiles.push_back({name, fileFormatLists(m_state, kind, position)});
    }
    const std::string what = index == 2 ? "Input" : "Output";
    const std::string text = "A List of " + what + " Variables must be specified for user " +
                             (index == 2 ? "providet" : "defined") + " files." + kCrLf +
                             "This List can be specified now or in the Calculation Window." + kCrLf +
                             "Do you want to specify the List of " + what + " Variables now?";
    if (m_interaction.question(text, Buttons::YesNo, Icon::Information, Answer::Yes) == Answer::Yes) {
        askFormat(kind, position);
        if (index == 2) {
            UserMetBackFiles.back().lists = fileFormatLists(m_state, kind, position);
        }
    }
    // Statistics files (index 4) use the output flag here too.
    askUnits(index == 2);
}

void frmNewStreet::btnRemove_Click(int index) {
    QListWidget *list = lstFileNames[index];
    // The same row k is removed from the list and from the project's files, so the list order must
    // match the project's order.
    const int k = list->currentRow();
    if (k < 0) {
        return;
    }
    delete list->takeItem(k);
    if (list->count() == 0) {
        btnRemove[index]->setEnabled(false);
    }
    const int kind = index == 1 ? kInputFileKind : index == 2 ? kOutputFileKind : kStatFileKind;
    std::string error;
    removeFile(m_state, kind, k, &error);
    // Only the input list has remembered entries, and they are removed only while k lies within
    // them.
    if (index == 1 && k < static_cast<int>(UserMetBackFiles.size())) {
        UserMetBackFiles.erase(UserMetBackFiles.begin() + k);
    }
}

} // namespace vesk::ui
