// Calculation and Special Mode, and run control.

#include "core/Interaction.h"
#include "core/Paths.h"
#include "ui/common/DisplayText.h"
#include "ui/common/EngineState.h"
#include "ui/mainwindow/FileCheckList.h"
#include "ui/mainwindow/frmRun.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>

namespace vesk::ui {

// Handles pending events of any kind for at most 50 milliseconds and then returns, so a caller's
// loop cannot be held up for longer than that.
void frmRun::doEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// An empty stored traffic name gives an empty string. Otherwise the name is resolved through
// findStoredInput with the work directory, the traffic directory and the application directory,
// and the result is shortened to kDisplayLineChars for display.
QString frmRun::trafficPath() const {
    const std::string &t = m_state.TrafficFile;
    if (t.empty()) {
        return {};
    }
    return displayText(findStoredInput(t, m_state.WorkDir, trafficDir(), m_state.AppDir), kDisplayLineChars);
}

// Resolves like trafficPath but passes the work directory as both search places. There is no early
// return on an empty name here, so callers get whatever findStoredInput and displayText make of
// it.
QString frmRun::workInputLabel(const std::string &stored) const {
    return displayText(findStoredInput(stored, m_state.WorkDir, m_state.WorkDir, m_state.AppDir),
                       kDisplayLineChars);
}

void frmRun::trafficRefresh() {
    // Label4 is rewritten only outside Route and Multi-street modes. In those modes
    // btnSeries_Click fills it with the route or streets file name, and that text must stay.
    if (!m_state.RouteMode && !m_state.MultiStreetMode) {
        Label4->setText(m_state.TrafficFile.empty() ? QStringLiteral("(none)") : trafficPath());
        Label4->setToolTip(Label4->text());
    }
    // The TrafficNow key and the traffic editor command are updated in every mode. Both follow
    // only whether a traffic file name is set.
    enableKey(QStringLiteral("TrafficNow"), !m_state.TrafficFile.empty());
    enableCommand(action(QStringLiteral("menEditTrf")), !m_state.TrafficFile.empty());
}

void frmRun::applyRunButtonRule() {
    bool any = false;
    // At least one checked row among the first NumInputFiles rows of List1[1] is needed. The
    // count() bound keeps the index inside the list: with NumInputFiles 3 and only 2 rows, only
    // rows 0 and 1 are read.
    for (int i = 0; i < m_state.NumInputFiles && i < List1[1]->count(); ++i) {
        if (List1[1]->isChecked(i)) {
            any = true;
            break;
        }
    }
    // An empty runCalculation entry converts to false. The tooltip then explains only that case,
    // not a missing checked file or a run in progress.
    const bool haveRun = static_cast<bool>(runCalculation);
    btnRun->setEnabled(any && haveRun && !isRunning());
    btnRun->setToolTip(
        haveRun ? QString()
                : QStringLiteral("The calculation is not available in this version of the program."));
}

// ---- Mode switches ----------------------------------------------------------

void frmRun::btnGeneric_Click() {
    // Special Mode exists only outside Route and Multi-street modes. Otherwise the click changes
    // nothing at all.
    if (!specialModeAllowed()) {
        return;
    }
    QString caption = windowTitle();
    caption.replace(QStringLiteral("Calculation"), QStringLiteral("Special Mode"), Qt::CaseInsensitive);
    setWindowTitle(caption);

    QAction *results = action(QStringLiteral("menLastResults"));
    // The two results flags are swapped here and in btnSeries_Click. Each mode thus keeps its own
    // enabled state of Last Results across switches: Calculation's state is saved and Special
    // Mode's is restored.
    CalcResultsEnabled = results->isEnabled();
    enableCommand(results, SpecialResultsEnabled);
    enableKey(QStringLiteral("Results"), SpecialResultsEnabled);

    // CalcMode 0 is Special Mode and 1 is Calculation. btnReturnStd_Click, btnRun_Click,
    // runFinished and unlockAfterRun all branch on these two values.
    m_state.CalcMode = 0;

    // Frames go away before others appear, so the window never has to grow for a moment.
    FrameStartEnd->setVisible(false);
    FrameEmitters->setVisible(false);
    Frame7->setVisible(false);
    Frame12->setVisible(false);
    FrameConcUnits->setVisible(false);
    m_streetRow->setVisible(false);
    // The same Frame1 serves both modes under different titles. In Calculation it holds the date
    // and hour, and btnRun_Click shows it during a run.
    Frame1->setTitle(QStringLiteral("Wind speed and Wind direction"));
    Frame1->setVisible(true);
    Frame5->setVisible(true);
    Frame5->setEnabled(true);
    frmboxStreet3D->setEnabled(true);
    placeStreetFrame(true);
    placeFrame3(true);
    showTrafficOfMode();

    action(QStringLiteral("btnGeneric"))->setChecked(true);
    action(QStringLiteral("btnSeries"))->setChecked(false);
    // In Special Mode the Run button depends only on whether a runSpecialMode entry exists. The
    // file checks of applyRunButtonRule are not applied here.
    btnRun->setEnabled(static_cast<bool>(runSpecialMode));
    btnRun->setToolTip(
        runSpecialMode
            ? QString()
            : QStringLiteral("Special Mode runs are not available in this version of the program."));
    btnEditWind->setEnabled(true);
    btnEndEditWind->setEnabled(false);
    btnCancelEditWind->setEnabled(false);
    frmboxStreet3D->setVisible(true);

    // File and list commands that only Calculation uses are hidden, and the traffic, Tarvik and
    // emission commands are shown. Settings stay disabled in both modes.
    for (const char *name : {"menNewTrfFile", "menOpenVehicleList", "menOpenFuelList", "menConcUnit"}) {
        action(QString::fromLatin1(name))->setVisible(false);
    }
    setMenuVisible(menu(QStringLiteral("menBackground")), false);
    setMenuVisible(menu(QStringLiteral("menView")), false);
    for (const char *name : {"menOpenTrf", "menEditTarvik", "menEmission"}) {
        action(QString::fromLatin1(name))->setVisible(true);
    }
    enableCommand(action(QStringLiteral("menGraphic")), true);
    setMenuEnabled(menu(QStringLiteral("menSettings")), false);
    cmbCountry->setVisible(false);

    // These keys mirror the menu changes above. TrafficNow is disabled here even when a traffic
    // file is set; btnSeries_Click enables it again.
    enableKey(QStringLiteral("Graph"), true);
    enableKey(QStringLiteral("Fleet"), false);
    enableKey(QStringLiteral("Fuel"), false);
    enableKey(QStringLiteral("Tarvik"), true);
    enableKey(QStringLiteral("VLF"), false);
    enableKey(QStringLiteral("FLF"), false);
    enableKey(QStringLiteral("Units"), false);
    enableKey(QStringLiteral("Traffic"), true);
    enableKey(QStringLiteral("TrafficNow"), false);
    enableKey(QStringLiteral("SetTRF"), false);

    // The button caption names the switch it will perform next. btnReturnStd_Click reads CalcMode
    // to choose that direction.
    btnReturnStd->setText(QStringLiteral("Close Special"));
    btnReturnStd->setVisible(true);
    Form_Resize(); // the frame holds other frames, and the mode button another caption
    refreshDisabledReasons();
}

void frmRun::btnSeries_Click() {
    QString caption = windowTitle();
    caption.replace(QStringLiteral("Special Mode"), QStringLiteral("Calculation"), Qt::CaseInsensitive);
    setWindowTitle(caption);
    // CalcMode is set before the results swap and the layout calls below, unlike btnGeneric_Click,
    // which sets it after its own swap.
    m_state.CalcMode = 1;

    QAction *results = action(QStringLiteral("menLastResults"));
    SpecialResultsEnabled = results->isEnabled();
    enableCommand(results, CalcResultsEnabled);
    enableKey(QStringLiteral("Results"), CalcResultsEnabled);

    // With the automatic start or end box ticked, the matching date and hour boxes cannot be
    // edited.
    const bool startAuto = chkStartAuto->isChecked();
    setBoxEnabled(mEditStart, !startAuto);
    setBoxEnabled(txtHourStart, !startAuto);
    const bool endAuto = chkEndAuto->isChecked();
    setBoxEnabled(mEditEnd, !endAuto);
    setBoxEnabled(txtHourEnd, !endAuto);

    // As in btnGeneric_Click, the frames of the other mode are hidden before this mode's frames
    // are shown.
    Frame1->setVisible(false);
    Frame5->setVisible(false);
    Frame5->setEnabled(false);
    frmboxStreet3D->setVisible(false);
    frmboxStreet3D->setEnabled(false);
    Frame1->setTitle(QStringLiteral("Date and hour"));
    placeStreetFrame(false);
    placeFrame3(false);
    showTrafficOfMode();
    FrameStartEnd->setVisible(true);
    FrameEmitters->setVisible(true);
    Frame7->setVisible(true);
    Frame12->setVisible(true);
    FrameConcUnits->setVisible(true);
    m_streetRow->setVisible(true);

    // trafficRefresh is only called outside Route and Multi-street modes. The next line sets
    // TrafficNow in those modes too.
    if (!m_state.RouteMode && !m_state.MultiStreetMode) {
        trafficRefresh();
    }
    enableKey(QStringLiteral("TrafficNow"), !m_state.TrafficFile.empty());

    action(QStringLiteral("btnSeries"))->setChecked(true);
    action(QStringLiteral("btnGeneric"))->setChecked(false);
    // The 3D street frame is hidden and disabled a second time, after placeStreetFrame and
    // showTrafficOfMode have run.
    frmboxStreet3D->setVisible(false);
    frmboxStreet3D->setEnabled(false);

    // In Calculation the Run button needs a checked input file, a runCalculation entry and no run
    // in progress.
    applyRunButtonRule();

    action(QStringLiteral("menNewTrfFile"))->setVisible(true);
    action(QStringLiteral("menConcUnit"))->setVisible(true);
    setMenuVisible(menu(QStringLiteral("menBackground")), true);
    // Modifying the background is only offered when noUrbEmiData reports false.
    enableCommand(action(QStringLiteral("menModBackg")), !noUrbEmiData());
    action(QStringLiteral("menOpenVehicleList"))->setVisible(true);
    action(QStringLiteral("menOpenFuelList"))->setVisible(true);
    setMenuVisible(menu(QStringLiteral("menView")), true);
    action(QStringLiteral("menEmission"))->setVisible(false);
    action(QStringLiteral("menOpenTrf"))->setVisible(true);
    action(QStringLiteral("menEditTarvik"))->setVisible(true);
    // The graphs plot the Special Mode results of the project's one street.
    enableCommand(action(QStringLiteral("menGraphic")), specialModeAllowed());
    cmbCountry->setVisible(true);
    cmbCountry->locked = true;
    setMenuEnabled(menu(QStringLiteral("menSettings")), false);

    enableKey(QStringLiteral("Graph"), specialModeAllowed());
    // The Fleet and Fuel keys need a vehicle list or fuel list file name to be set.
    enableKey(QStringLiteral("Fleet"), !m_state.VehicleListFile.empty());
    enableKey(QStringLiteral("Fuel"), !m_state.FuelListFile.empty());
    enableKey(QStringLiteral("Tarvik"), true);
    enableKey(QStringLiteral("VLF"), true);
    enableKey(QStringLiteral("FLF"), true);
    enableKey(QStringLiteral("Units"), true);
    enableKey(QStringLiteral("Traffic"), true);
    enableKey(QStringLiteral("SetTRF"), true);
    btnReturnStd->setText(QStringLiteral("Start Special"));
    btnReturnStd->setVisible(true);

    // All four file buttons start disabled whenever Calculation is entered.
    btnFormatFile->setEnabled(false);
    btnAddFile->setEnabled(false);
    btnChangeFile->setEnabled(false);
    btnRemove->setEnabled(false);
    enableModeMenu(true);
    // In Route or Multi-street mode both ways into Special Mode are disabled.
    btnReturnStd->setEnabled(specialModeAllowed());
    action(QStringLiteral("btnGeneric"))->setEnabled(specialModeAllowed());
    Label3->setText(QStringLiteral("Trf.File:"));
    // All three lists are enabled first. The mode blocks below disable List1[4] for Route mode,
    // List1[2] for Multi-street mode and List1[3] for both.
    for (int k : {2, 3, 4}) {
        List1[k]->setEnabled(true);
    }
    enableCommand(action(QStringLiteral("menNewTrfFile")), true);

    QAction *street = action(QStringLiteral("menEditStreetConfiguration"));
    QAction *streetKey = toolbarKey(QStringLiteral("Street"));
    // The single-street captions are set only when neither special data mode is on.
    if (!m_state.RouteMode && !m_state.MultiStreetMode) {
        street->setText(QStringLiteral("Set Street Configuration"));
        streetKey->setText(QStringLiteral("Street"));
        setCommandTip(streetKey, QStringLiteral("Set Street Configuration"));
    }
    QString shown;
    // Route mode clears the percentile, Run8, daily and automatic results options in the state.
    // This happens on every switch to Calculation, so those options never stay on in Route mode.
    if (m_state.RouteMode) {
        m_state.CalcPerc = false;
        m_state.CalcRun8 = false;
        m_state.CalcDaily = false;
        m_state.ShowResultsAuto = false;
        street->setText(QStringLiteral("Set Route Data File"));
        setCommandTip(streetKey, QStringLiteral("Set Route Data File"));
        streetKey->setText(QStringLiteral("Route"));
        Label3->setText(QStringLiteral("Route File:"));
        List1[4]->setEnabled(false);
        shown = workInputLabel(m_state.RouteFile);
    }
    // This block runs after the Route block, so if both modes were set, its captions and the
    // streets file name in shown would win.
    if (m_state.MultiStreetMode) {
        street->setText(QStringLiteral("Set Streets Data File"));
        setCommandTip(streetKey, QStringLiteral("Set Streets Data File"));
        streetKey->setText(QStringLiteral("Streets"));
        Label3->setText(QStringLiteral("Streets File:"));
        List1[2]->setEnabled(false);
        shown = workInputLabel(m_state.StreetsFile);
    }
    // In either data mode the mode menu, the return button and new traffic files are locked.
    // Label4 shows the route or streets file instead of a traffic file.
    if (m_state.RouteMode || m_state.MultiStreetMode) {
        setMenuEnabled(menu(QStringLiteral("menMode")), false);
        btnReturnStd->setEnabled(false);
        enableCommand(action(QStringLiteral("menNewTrfFile")), false);
        enableKey(QStringLiteral("SetTRF"), false);
        List1[3]->setEnabled(false);
        Label4->setText(shown);
        Label4->setToolTip(shown);
    }
    // The resize and the refresh of disabled reasons come after all visibility changes are made.
    Form_Resize();
    refreshDisabledReasons();
}

bool frmRun::specialModeAllowed() const {
    return !m_state.RouteMode && !m_state.MultiStreetMode;
}

void frmRun::enableModeMenu(bool on) {
    // The Mode menu can only be turned on where Special Mode is allowed.
    setMenuEnabled(menu(QStringLiteral("menMode")), on && specialModeAllowed());
}

void frmRun::btnReturnStd_Click() {
    // Any CalcMode other than 0 or 1 leaves the mode unchanged.
    if (m_state.CalcMode == 1) {
        btnGeneric_Click();
    } else if (m_state.CalcMode == 0) {
        btnSeries_Click();
    }
}

// ---- Run control ----------------------------------------------------------------

bool frmRun::isRunning() const {
    // A run counts as in progress while the thread pointer is set. runFinished clears it.
    return m_runThread != nullptr;
}

void frmRun::btnRun_Click() {
    // A second click during a run is ignored.
    if (isRunning()) {
        return;
    }
    // The boxes are checked again before anything starts: a wrong value never runs as 0
    // or as the last valid value of its box.
    if (m_state.CalcMode == 0 && m_state.WindEditMode != 0) {
        m_interaction.message("The calculation cannot start while the wind values are edited: press End Edit "
                              "or Cancel first.",
                              Icon::Exclamation);
        return;
    }
    QLineEdit *invalid = nullptr;
    // invalidBoxBeforeRun sets the pointer to the first bad box and returns the refusal text. The
    // focus moves to that box so it can be corrected.
    const QString refusal = invalidBoxBeforeRun(&invalid);
    if (invalid) {
        m_interaction.message(refusal.toStdString(), Icon::Critical);
        invalid->setFocus();
        return;
    }
    m_state.DateError = false;
    m_state.HourError = false;
    // A missing entry or an unknown mode ends the click silently. The date and hour error flags
    // have already been cleared by then.
    const RunEntry &entry = m_state.CalcMode == 0 ? runSpecialMode : runCalculation;
    if (!entry || (m_state.CalcMode != 0 && m_state.CalcMode != 1)) {
        return;
    }
    // Only Calculation calls copyPeriodToState, and it does so before any control is locked or the
    // thread is created with m_state.
    if (m_state.CalcMode == 1) {
        copyPeriodToState();
    }

    // Menus, toolbar and inputs are locked so nothing can change while the thread computes. Only
    // Pause and Stop stay active.
    btnRun->setEnabled(false);
    btnPause->setEnabled(true);
    btnStop->setEnabled(true);
    setMenuEnabled(menu(QStringLiteral("menMode")), false);
    setMenuEnabled(menu(QStringLiteral("menFile")), false);
    setMenuEnabled(menu(QStringLiteral("menProject")), false);
    if (m_state.CalcMode == 1) {
        setMenuEnabled(menu(QStringLiteral("menBackground")), false);
        setMenuEnabled(menu(QStringLiteral("menView")), false);
        FrameStartEnd->setVisible(false);
        Frame1->setVisible(true);
    }
    setMenuEnabled(menu(QStringLiteral("menTools")), false);
    Toolbar1->setEnabled(false);
    lockRunInputs(true);
    setCursor(Qt::BusyCursor); // busy, yet Pause and Stop answer
    // The wind edit buttons are locked in Special Mode only.
    if (m_state.CalcMode == 0) {
        btnEditWind->setEnabled(false);
        btnEndEditWind->setEnabled(false);
    }

    // The two value boxes are shown in both modes during a run. unlockAfterRun hides them again
    // after a Calculation run.
    Text0[1]->setVisible(true);
    Text0[2]->setVisible(true);
    // Control and flags are reset so a pause or stop left from an earlier run cannot reach this
    // one.
    m_control.reset();
    PauseRequested = false;
    StopRequested = false;
    clearRunStatus();
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    lblProgress->setText(QStringLiteral("Running..."));
    // The thread gets the entry, the state, the run control and the interaction, and the window is
    // its parent.
    m_runThread = new RunThread(entry, m_state, m_control, m_interaction, this);
    // The thread can ask the window for a new statistics table through defineStatTable.
    m_runThread->changeStatFile = [this](int k) { return defineStatTable(k); };
    // Queued connections make these slots run on the window's thread. runFinished therefore runs
    // from the event loop, not from the worker thread.
    connect(m_runThread, &RunThread::progressed, this, &frmRun::showProgress, Qt::QueuedConnection);
    connect(m_runThread, &RunThread::hourShown, this, &frmRun::showHour, Qt::QueuedConnection);
    connect(m_runThread, &QThread::finished, this, &frmRun::runFinished, Qt::QueuedConnection);
    m_runThread->start();
    refreshDisabledReasons();
}

void frmRun::showProgress(double fraction, const QString &text) {
    // The fraction is clamped and scaled to thousandths. For example, 0.4567 gives 457 and 1.2
    // gives 1000.
    ProgressBar1->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000)));
    // A text "speed<tab>direction" goes into the two value boxes; a day
    // report "date|hour" moves only the bar (the boxes follow showHour); any
    // other text (the street being calculated) goes into the status line.
    const QStringList parts = text.split(QLatin1Char('\t'));
    // "3.5<tab>270" splits into two parts and fills both boxes. An empty text splits into one part
    // and changes nothing.
    if (parts.size() == 2) {
        Text0[1]->setText(parts[0]);
        Text0[2]->setText(parts[1]);
    } else if (!text.isEmpty() && !text.contains(QLatin1Char('|'))) {
        lblProgress->setText(displayText(text));
    }
}

void frmRun::showHour(int day, int month, int hour) {
    // Day 5, month 3 and hour 14 show as "5/3" and "14".
    Text0[1]->setText(QStringLiteral("%1/%2").arg(day).arg(month));
    Text0[2]->setText(QString::number(hour));
}

void frmRun::clearRunStatus() {
    lblProgress->clear();
    Text0[1]->clear();
    Text0[2]->clear();
}

void frmRun::runFinished() {
    RunThread *thread = m_runThread;
    // A second finished notification, arriving after the pointer was cleared, does nothing.
    if (!thread) {
        return;
    }
    // The finished signal arrives queued. Waiting ensures the thread has fully returned before its
    // results are read.
    thread->wait();
    const bool ok = thread->succeeded();
    const std::string error = thread->error();
    const bool stopped = thread->stopped();
    const std::string lastDone = thread->lastDone();
    // The pointer is cleared before deletion is scheduled, so isRunning is false from here on.
    // deleteLater frees the thread later from the event loop.
    m_runThread = nullptr;
    thread->deleteLater();

    unlockAfterRun();
    PauseRequested = false;
    StopRequested = false;
    m_control.reset();
    // A stop is checked before success, so a stopped run is never reported as having ended.
    if (stopped) {
        // A stopped run is never mistaken for a full one: the status names
        // the last hour computed (or says that nothing was written).
        lblProgress->setText(
            lastDone.empty()
                ? QStringLiteral("The calculation was stopped while paused; no result file was changed.")
                : QStringLiteral("The calculation was stopped after %1.").arg(displayText(lastDone)));
    } else if (ok) {
        lblProgress->setText(QStringLiteral("The calculation has ended."));
        QApplication::beep();
        if (m_state.CalcMode == 0) {
            // The Special Mode results are there to be looked at.
            enableCommand(action(QStringLiteral("menLastResults")), true);
            enableKey(QStringLiteral("Results"), true);
        }
    } else {
        // The error text is shown in a dialog only when the thread gave one.
        lblProgress->setText(QStringLiteral("The calculation did not reach its end."));
        if (!error.empty()) {
            m_interaction.message(error, Icon::Critical);
        }
    }
    if (m_state.CalcMode == 0) {
        // Its summary and graphs stay where it wrote them, even if the project is saved elsewhere.
        m_state.SpecialResultsDir = m_state.WorkDir;
    }
    refreshGraphs(); // also after a failed run: what it rewrote is drawn again
    // unlockAfterRun turned Run on unconditionally. applyRunButtonRule then applies the file rule
    // again for Calculation.
    if (m_state.CalcMode == 1) {
        UpdateProjectDisplay();
        applyRunButtonRule();
        if (ok) {
            resultsAfterRun();
        }
    }
    refreshDisabledReasons();
}

void frmRun::waitForRun() {
    // runFinished is what clears the pointer, and it only arrives through the event loop. The loop
    // therefore keeps processing events and sleeps 2 ms between rounds.
    while (m_runThread) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

void frmRun::btnPause_Click() {
    // While paused, View becomes usable, but Last Results stays off until the run has ended.
    PauseRequested = true;
    m_control.requestPause();
    btnContinue->setEnabled(true);
    setMenuEnabled(menu(QStringLiteral("menView")), true);
    enableCommand(action(QStringLiteral("menLastResults")), false);
    enableKey(QStringLiteral("Results"), false);
    lblProgress->setText(QStringLiteral("Paused"));
}

void frmRun::btnContinue_Click() {
    PauseRequested = false;
    m_control.requestContinue();
    btnContinue->setEnabled(false);
    // View is locked again only in Calculation, matching btnRun_Click, which locked it only in
    // that mode.
    if (m_state.CalcMode == 1) {
        setMenuEnabled(menu(QStringLiteral("menView")), false);
    }
    lblProgress->setText(QStringLiteral("Running..."));
}

void frmRun::btnStop_Click() {
    StopRequested = true;
    m_control.requestStop();
    // After a stop request, Pause, Continue and Stop are all disabled and cannot be pressed again.
    btnStop->setEnabled(false);
    btnPause->setEnabled(false);
    btnContinue->setEnabled(false);
    if (isRunning()) {
        // The run finishes its hour and writes its files (a paused one ends at
        // once) on its own thread: the window stays locked until it has
        // returned, so that nothing changes what it is still writing.
        lblProgress->setText(QStringLiteral("Stopping..."));
        return;
    }
    // Without a running thread, the window is unlocked at once.
    unlockAfterRun();
}

void frmRun::lockRunInputs(bool locked) {
    // With locked false, the list editor commands come back only when their list file name is set.
    cmbCountry->setEnabled(!locked);
    Frame7->setEnabled(!locked);
    Frame12->setEnabled(!locked);
    m_streetTraffic->setEnabled(!locked);
    // A list editor may save a list and make it the project's, which sets the
    // emissions up again: not under a run that computes with them, paused or not.
    enableCommand(action(QStringLiteral("menEditVehicleList")), !locked && !m_state.VehicleListFile.empty());
    enableCommand(action(QStringLiteral("menEditFuelList")), !locked && !m_state.FuelListFile.empty());
}

void frmRun::unlockAfterRun() {
    // Whichever way the run ended (at its end, stopped, stopped while paused
    // or failed), every control it locked is given back.
    btnStop->setEnabled(false);
    // Run is turned on here whatever the mode or file selection. runFinished calls
    // applyRunButtonRule afterwards for Calculation.
    btnRun->setEnabled(true);
    btnPause->setEnabled(false);
    btnContinue->setEnabled(false);
    enableModeMenu(true);
    // Calculation swaps Frame1 back out for the start and end frame that btnRun_Click hid.
    if (m_state.CalcMode == 1) {
        Frame1->setVisible(false);
        FrameStartEnd->setVisible(true);
    }
    // The two value boxes stay visible after a run only in Special Mode.
    Text0[1]->setVisible(m_state.CalcMode == 0);
    Text0[2]->setVisible(m_state.CalcMode == 0);
    btnEditWind->setEnabled(true);
    setMenuEnabled(menu(QStringLiteral("menFile")), true);
    setMenuEnabled(menu(QStringLiteral("menProject")), true);
    setMenuEnabled(menu(QStringLiteral("menView")), true);
    setMenuEnabled(menu(QStringLiteral("menTools")), true);
    // Background is enabled in both modes, even where btnGeneric_Click has hidden it.
    setMenuEnabled(menu(QStringLiteral("menBackground")), true);
    Toolbar1->setEnabled(true);
    lockRunInputs(false);
    ProgressBar1->setVisible(false);
    // This undoes the busy cursor set in btnRun_Click.
    unsetCursor();
}

} // namespace vesk::ui
