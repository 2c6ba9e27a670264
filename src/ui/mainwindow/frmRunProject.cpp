// New, Open, Save, Close and Exit: the window's part of going from one
// project to the next. The questions and the file work are the engine's.

#include "ui/common/DisplayText.h"
#include "ui/common/EngineState.h"

#include "core/CountryLists.h"
#include "core/Interaction.h"
#include "project/Lifecycle.h"
#include "project/OptionFile.h"
#include "project/ProjectFolder.h"
#include "project/ProjectReader.h"
#include "project/ProjectWriter.h"
#include "project/RecentFiles.h"
#include "ui/inputdef/frmNewFileName.h"
#include "ui/inputdef/frmNewStreet.h"
#include "ui/inputdef/frmTextEditor.h"
#include "ui/mainwindow/FileCheckList.h"
#include "ui/mainwindow/frmRun.h"
#include "ui/settings/frmProjectType.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace vesk::ui {

namespace {
// The answer Yes to the traffic-file question: the traffic editor, where the user saves it.
TrafficFileSaver trafficSaver(frmRun *window) {
    // The saver ignores the state it is passed and returns what the editor's save reports.
    return [window](ProjectState &) { return window->saveTrafficFileThroughEditor(); };
}
} // namespace

void frmRun::forgetResults() {
    // The results of a run belong to the project that ran: another project
    // shows none, nor the run's last word in the status line, until it has run.
    clearRunStatus();
    // Both result flags and the special results folder are cleared, so the Last Results command
    // and the Results key stay off until the next run.
    CalcResultsEnabled = false;
    SpecialResultsEnabled = false;
    m_state.SpecialResultsDir.clear();
    enableCommand(action(QStringLiteral("menLastResults")), false);
    enableKey(QStringLiteral("Results"), false);
}

void frmRun::closeToEmptyState() {
    // Puts the window into the no-project layout that Form_Load also sets. The project menus are
    // hidden, the project commands and keys are off, the Tarvik editor stays available, and the
    // country box and Settings menu are open again.
    closeProjectWindows();
    forgetResults();
    // TrailingValue goes back to -1, the value Form_Load gives it before reading the command line.
    m_state.TrailingValue = -1;
    setWindowTitle(QStringLiteral("WinVESK"));
    Frame0->setVisible(false);
    boxLabel->setVisible(true);
    setMenuVisible(menu(QStringLiteral("menProject")), false);
    setMenuVisible(menu(QStringLiteral("menView")), false);
    setMenuVisible(menu(QStringLiteral("menBackground")), false);
    for (const char *name :
         {"menSave", "menSaveAs", "menEditVehicleList", "menEditFuelList", "menEditTrf", "menGraphic"}) {
        enableCommand(action(QString::fromLatin1(name)), false);
    }
    enableCommand(action(QStringLiteral("menEditTarvik")), true);
    for (const char *key : {"Fleet", "Fuel", "SetTRF", "VLF", "FLF", "Units", "TrafficNow", "Save", "Graph",
                            "Street", "Results"}) {
        enableKey(QString::fromLatin1(key), false);
    }
    enableKey(QStringLiteral("Tarvik"), true);
    Frame0->setVisible(false);
    btnReturnStd->setEnabled(false);
    setMenuEnabled(menu(QStringLiteral("menMode")), false);
    enableCommand(action(QStringLiteral("menClose")), false);
    cmbCountry->setEnabled(true);
    cmbCountry->setVisible(true);
    // showProjectLoaded sets locked to true, and it stays so until this reset.
    cmbCountry->locked = false;
    setMenuEnabled(menu(QStringLiteral("menSettings")), true);
    lstEmitters->clear();
    for (int k = 1; k <= 4; ++k) {
        // List1 is used from index 1 to index 4.
        List1[k]->showPlaceholder();
    }
    Label22->setVisible(false);
    btnRun->setEnabled(false);
    // This runs last, after every enabled state above has been set.
    refreshDisabledReasons();
}

bool frmRun::editDamagedProject(const LoadResult &result) {
    // Returns true only when the load asked for an edit, a view path is known and the editor
    // reports success. Callers then load again, so their retry loops end when the user declines or
    // the edit fails.
    if (!result.editRequested || m_state.ViewFilePath.empty()) {
        return false;
    }
    const std::string path = m_state.ViewFilePath;
    return frmTextEditor::edit(path, m_interaction, this);
}

void frmRun::showStoredNames(const StoredFileNames &shown) {
    // Nothing is redrawn when no project is open or the stored names are as they were before. When
    // a save has changed them, for example by moving the project to another folder, the file lists
    // and the work-input label are rebuilt.
    if (m_state.ProjectFile.empty() || storedFileNames(m_state) == shown) {
        return;
    }
    fillFileLists();
    showListFiles();
    if (m_state.RouteMode || m_state.MultiStreetMode) {
        // The label shows the route file in route mode and the streets file in multi-street mode.
        Label4->setText(workInputLabel(m_state.RouteMode ? m_state.RouteFile : m_state.StreetsFile));
        Label4->setToolTip(Label4->text());
    }
}

void frmRun::menClose_Click() {
    const StoredFileNames shown = storedFileNames(m_state);
    // A false return means a question cancelled the close, so the project stays open.
    if (!askSaveQuestions(m_state, m_interaction, ProjectCommand::Close, trafficSaver(this))) {
        showStoredNames(shown); // saved, then a later question cancelled closing
        return;
    }
    // The engine state is closed before the window switches to its empty layout.
    closeProject(m_state);
    closeToEmptyState();
}

// Open asks about a changed option file too, as New and Close do: changes
// made to the options of the open project are not lost by opening another
// one. With no project open there is nothing to ask about: a No at Close
// settled it for the project closed.
bool frmRun::askOptionFileBeforeOpen() {
    if (!m_state.OptionFileChanged || m_state.ProjectFile.empty()) {
        return true;
    }
    // NoLocalOptionFile chooses between offering to generate a new local file and offering to save
    // changes to the existing one.
    const bool generate = m_state.NoLocalOptionFile;
    const std::string text =
        generate
            ? "Do you want to generate and save a local Option File in the current Working Directory?\r\n"
              "This Option File will be used for all projects in this Directory."
            : "Do you want to save the changes you made to the local Option File ?";
    // The default answer is No, and any answer but Yes lets the open continue without saving.
    if (m_interaction.question(text, Buttons::YesNo, Icon::Question, Answer::No) != Answer::Yes) {
        return true;
    }
    std::string error;
    if (!SaveOptionFile(m_state, localOptionFilePath(m_state), &error)) {
        m_interaction.message("The option file could not be saved.\r\n" + error, Icon::Critical);
        // A failed save stops the open, and the flags keep their values so that the question comes
        // again next time.
        return false;
    }
    m_state.OptionFileChanged = false;
    m_state.NoLocalOptionFile = false;
    return true;
}

void frmRun::menOpen_Click() {
    const StoredFileNames shown = storedFileNames(m_state);
    // NewProjectPending is cleared so that UpdateProjectDisplay draws the project once it is
    // opened.
    m_state.NewProjectPending = false;
    const bool questionsDone =
        askSaveQuestions(m_state, m_interaction, ProjectCommand::Open, trafficSaver(this));
    // A save may have given the project another folder; the project stays if no other is opened.
    showStoredNames(shown);
    if (!questionsDone || !askOptionFileBeforeOpen()) {
        return;
    }
    std::string path;
    // A recent-file path is used as given, without the existence check that a picked file gets
    // below.
    if (m_state.OpenFromRecent) {
        path = m_state.RecentFilePath;
    } else {
        FileChoice choice;
        choice.title = "Open Project";
        choice.field = "the project file";
        choice.folder = startFolder(m_state, m_settings);
        choice.filters = {
            "VESK Project (*.vkp)|*.vkp|VESK Multi Streets Project (*.vkm)|*.vkm|Text (*.txt)|*.txt|"
            "All (*.*)|*.*"};
        const auto picked = m_interaction.chooseFile(choice);
        if (!picked) {
            return;
        }
        // A missing file is refused before the current project's windows and results are torn
        // down.
        if (!QFileInfo::exists(QString::fromStdString(*picked))) {
            m_interaction.message("Can´t open the file", Icon::Critical);
            return;
        }
        path = *picked;
    }
    // From here on, the previous project's windows, emitter list and results are gone, whether or
    // not the load succeeds.
    closeProjectWindows();
    lstEmitters->clear();
    forgetResults();
    LoadResult result = openProject(m_state, m_interaction, path);
    // Each pass lets the user fix the damaged file in the editor and then loads it again. The loop
    // stops on a successful load or when editDamagedProject returns false.
    while (result.outcome != LoadOutcome::Loaded && editDamagedProject(result)) {
        result = openProject(m_state, m_interaction, path);
    }
    // The menu is refreshed before the outcome is checked, so it shows the recent list as
    // openProject left it in either case.
    refreshMRUMenu();
    if (result.outcome != LoadOutcome::Loaded) {
        // A failed load ends in the empty layout with the change flag cleared, so no save question
        // follows.
        m_state.ProjectChanged = false;
        closeToEmptyState();
        return;
    }
    doEvents();
    showProjectLoaded();
    setUpEmissions();
    // The flag is cleared after the display and emission setup, so the opened project starts out
    // unchanged.
    m_state.ProjectChanged = false;
}

void frmRun::menNew_Click() {
    m_state.NewProjectPending = false;
    const StoredFileNames shown = storedFileNames(m_state);
    const bool questionsDone =
        askSaveQuestions(m_state, m_interaction, ProjectCommand::New, trafficSaver(this));
    showStoredNames(shown); // the project stays until the new one is made
    if (!questionsDone) {
        return;
    }
    std::string folder;
    // The folder choice repeats until checkWorkingFolder accepts it. An empty choice, such as a
    // cancelled dialog, leaves with the current project kept.
    for (;;) {
        FileChooserContext context;
        context.SelectedFileKind = 0;
        context.WorkDir = m_state.WorkDir;
        context.LastPath = startFolder(m_state, m_settings);
        std::string chosen;
        // When a chooseFileName hook is set, it replaces the frmNewFileName dialog.
        if (chooseFileName) {
            chosen = chooseFileName(0, QStringLiteral("Select Working Directory"), QString());
        } else {
            frmNewFileName dialog(context, m_interaction, this);
            dialog.setWindowTitle(QStringLiteral("Select Working Directory"));
            dialog.setName(QString::fromStdString(context.LastPath));
            dialog.exec();
            chosen = dialog.NewFileName;
        }
        if (chosen.empty()) {
            return;
        }
        // A folder typed without its path lies in the folder the field offered.
        if (checkWorkingFolder(chosen, context.LastPath, m_interaction, &folder) == FolderCheck::Accepted) {
            break;
        }
    }
    closeProjectWindows();
    const LoadResult result = newProjectFromTemplate(m_state, m_interaction, folder);
    // The kept values are zeroed so that the previous project's traffic cannot fill the new
    // project's boxes in UpdateProjectDisplay.
    KeptTrafficValues = {0, 0}; // the traffic boxes start from the template's values too
    Frame0->setVisible(false);
    // The new project counts as cancelled when the template fails, no project file results, the
    // project type dialog is cancelled or the street dialog is refused.
    bool cancelled = result.outcome != LoadOutcome::Loaded || m_state.ProjectFile.empty();
    if (!cancelled) {
        setWindowTitle(QStringLiteral("WinVESK Calculation [untitled]"));
        forgetResults();
        m_state.MultiStreetMode = false;
        m_state.RouteMode = false;
        frmProjectType kind(m_state.MultiStreetMode, m_state.RouteMode, m_state.ProjectTypeCancelled, m_help,
                            this);
        kind.exec();
        // The outcome of the project type dialog is read from ProjectTypeCancelled after it
        // closes, and the street dialog opens only when that is false.
        cancelled = m_state.ProjectTypeCancelled;
        if (!cancelled) {
            cancelled = showNewStreetDialog ? !showNewStreetDialog()
                                            : !frmNewStreet::create(m_state, m_interaction, m_help, this);
        }
    }
    // Both traffic flags are reset whether the new project goes ahead or is dropped.
    m_state.TrafficFileLoaded = false;
    m_state.TrafficReloadNeeded = false;
    if (cancelled) {
        // While NewProjectPending is true, UpdateProjectDisplay returns at once. The next New or
        // Open clears it.
        m_state.NewProjectPending = true;
        closeProject(m_state);
        closeToEmptyState();
        return;
    }
    showProjectLoaded();
    setUpEmissions();
    setWindowTitle(displayText(windowCaption(m_state)));
}

void frmRun::menSave_Click() {
    const StoredFileNames shown = storedFileNames(m_state);
    if (saveProject(m_state, m_interaction) == SaveResult::Saved) {
        // ProjectName follows the saved file, so the caption built next and the recent menu show
        // the new name.
        m_state.ProjectName = m_state.ProjectFile;
        setWindowTitle(displayText(windowCaption(m_state)));
        refreshMRUMenu();
    }
    // This is called whether or not the save succeeded, and it redraws only when the stored names
    // differ from those before the save.
    showStoredNames(shown);
}

void frmRun::menSaveAs_Click() {
    const StoredFileNames shown = storedFileNames(m_state);
    if (saveProjectAs(m_state, m_interaction) == SaveResult::Saved) {
        m_state.ProjectName = m_state.ProjectFile;
        setWindowTitle(displayText(windowCaption(m_state)));
        refreshMRUMenu();
    }
    showStoredNames(shown);
}

void frmRun::menExit_Click() {
    close();
}

bool frmRun::Form_Unload() {
    const StoredFileNames shown = storedFileNames(m_state);
    // The countries are written through SaveCountriesIni. A false return means the exit was
    // cancelled, so the window stays open.
    const bool unloaded =
        unloadProgram(m_state, m_interaction, m_settings, trafficSaver(this),
                      [](ProjectState &s, std::string *error) { return SaveCountriesIni(s, error); });
    if (!unloaded) {
        showStoredNames(shown); // the window stays
    }
    return unloaded;
}

} // namespace vesk::ui
