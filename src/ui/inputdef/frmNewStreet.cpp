// The "New Project" dialog: its set-up for the project kind, the number
// boxes, help, and the way it ends (OK after the checks, or no project).
// The traffic, meteorology and file choices are in frmNewStreetChoices.cpp,
// the street, map, year and country boxes in frmNewStreetStreet.cpp.

#include "ui/inputdef/frmNewStreet.h"

#include "calc/FleetGeneration.h"
#include "core/Interaction.h"
#include "run/State.h"
#include "ui/common/DesktopDocuments.h"
#include "ui/common/DisplayText.h"
#include "ui/common/HelpSystem.h"
#include "ui/common/ScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>

namespace vesk::ui {

// Builds the widgets and installs this dialog as event filter on the two number boxes and the five
// choice boxes, so that Enter and focus loss go through eventFilter. It then wires the signals and
// runs Form_Load, which sets CloseOnActivate when a standard list cannot be read.
frmNewStreet::frmNewStreet(State &state, Interaction &interaction, HelpSystem *help, QWidget *parent)
    : QDialog(parent), m_state(state), m_interaction(interaction), m_help(help) {
    setObjectName(QStringLiteral("frmNewStreet"));
    setWindowTitle(QStringLiteral("New Project"));
    setupUi();
    for (QWidget *box : std::initializer_list<QWidget *>{txtADT, txtTrfSpeed, cmbTrfType, cmbMetBack, cmbYear,
                                                         cmbCitySize, cmbCountry}) {
        box->installEventFilter(this);
    }
    connect(Check1, &QCheckBox::clicked, this, &frmNewStreet::Check1_Click);
    // Option2 is indexed 1..3 and Option3 1..2. Only the toggle that turns a button on calls the
    // handler, so one change of radio button runs the handler once, for the newly checked option.
    for (int i = 1; i <= 3; ++i) {
        connect(Option2[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                Option2_Click(i);
            }
        });
    }
    for (int i = 1; i <= 2; ++i) {
        connect(Option3[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                Option3_Click(i);
            }
        });
    }
    // activated is emitted only for a choice made by the user, not for setCurrentIndex from code,
    // so the index changes in Form_Load do not load or drop any file.
    connect(cmbTrfType, &QComboBox::activated, this, &frmNewStreet::cmbTrfType_Click);
    connect(cmbMetBack, &QComboBox::activated, this, &frmNewStreet::cmbMetBack_Click);
    connect(cmbYear, &QComboBox::activated, this, &frmNewStreet::cmbYear_Click);
    connect(cmbCitySize, &QComboBox::activated, this, &frmNewStreet::cmbCitySize_Click);
    // btnLoadFile runs 1..4 and btnRemove 1..3. The handlers map the index to a file kind and a
    // list.
    for (int i = 1; i <= 4; ++i) {
        connect(btnLoadFile[i], &QPushButton::clicked, this, [this, i] { btnLoadFile_Click(i); });
    }
    for (int i = 1; i <= 3; ++i) {
        connect(btnRemove[i], &QPushButton::clicked, this, [this, i] { btnRemove_Click(i); });
    }
    connect(btnEditTraffic, &QPushButton::clicked, this, &frmNewStreet::btnEditTraffic_Click);
    connect(btnStreetConf, &QPushButton::clicked, this, &frmNewStreet::btnStreetConf_Click);
    // textEdited follows typing only, so the names set from code in Form_Load ("Route Mode",
    // "Multi Streets") are never written into StreetName.
    connect(txtStreetName, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_state.StreetName = text.toStdString(); });
    connect(txtStreetName, &QLineEdit::returnPressed, this, [this] {
        if (cmbYear->isEnabled()) {
            cmbYear->setFocus();
        }
    });
    connect(txtTrafficFile, &QLineEdit::textChanged, this, [this](const QString &text) {
        // A name cut off by the box can be read in full by pointing at it.
        txtTrafficFile->setToolTip(
            txtTrafficFile->fontMetrics().horizontalAdvance(text) > txtTrafficFile->width() ? text
                                                                                            : QString());
    });
    connect(btnOK, &QPushButton::clicked, this, &frmNewStreet::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmNewStreet::btnCancel_Click);
    connect(btnHelp, &QPushButton::clicked, this, &frmNewStreet::btnHelp_Click);
    Form_Load();
}

// Returns true only when OK passed the checks. When Form_Load failed, the dialog is rejected
// without being shown. reject then skips its question because CloseOnActivate is set, but still
// marks the project type as cancelled.
bool frmNewStreet::create(State &state, Interaction &interaction, HelpSystem *help, QWidget *parent) {
    frmNewStreet dialog(state, interaction, help, parent);
    if (dialog.CloseOnActivate) {
        dialog.reject();
        return false;
    }
    dialog.exec();
    return dialog.NewProjectAccepted;
}

void frmNewStreet::setBoxEnabled(QWidget *box, bool on) {
    box->setEnabled(on);
}

// Resets the state for a new project, fills every box and then picks the first options. The Option
// toggles near the end run their handlers through the signals wired in the constructor, so they
// are placed after DialogReady is set and load the project's files just as a click would.
void frmNewStreet::Form_Load() {
    State &s = m_state;
    s.NewProjectPending = true;
    s.UnitsConfirmed = false;
    s.InputUnitsEditable = false;
    s.ScenarioYear = s.LoadedScenarioYear = s.CurrentYear;
    s.ScenarioYearText = std::to_string(s.CurrentYear);
    s.FleetDataUnsaved = false;
    DialogReady = false;
    NewProjectAccepted = false;
    CloseOnActivate = false;
    // Zero stands for "not entered". btnEditTraffic_Click refuses to show the traffic while it
    // requires both numbers and either is still zero.
    EnteredADT = EnteredSpeed = 0;

    setWindowTitle(QStringLiteral("New Project - Single Street"));
    FrameMap->hide();
    if (m_help) {
        const QString file = QString::fromStdString(m_help->HelpFileName);
        // The help menu's second item (index 1) is checked when the help file name contains "_dk"
        // in any case, and the first item otherwise.
        menHelpL[0]->setChecked(!file.contains(QLatin1String("_dk"), Qt::CaseInsensitive));
        menHelpL[1]->setChecked(file.contains(QLatin1String("_dk"), Qt::CaseInsensitive));
    } else {
        menHelpL[0]->setChecked(true);
    }

    // The year box: the item of the current year is chosen.
    cmbYear->clear();
    for (const ScenarioYearItem &item : scenarioYearItems(s)) {
        cmbYear->addItem(QString::number(item.year));
        cmbYear->setItemData(cmbYear->count() - 1, displayText(item.tip), Qt::ToolTipRole);
    }
    // findText gives -1 when the current year is not offered. The box then has no selection,
    // LoadedScenarioYear becomes 0 and ScenarioYearText becomes empty.
    const int year = cmbYear->findText(QString::number(s.ScenarioYear));
    cmbYear->setCurrentIndex(year);
    s.LoadedScenarioYear = year >= 0 ? s.ScenarioYear : 0;
    s.ScenarioYearText = cmbYear->currentText().toStdString();
    // The lists of the year shown (the template's may be another year's).
    s.VehicleListFile = s.DefaultVehicleListFile;
    s.FuelListFile = s.DefaultFuelListFile;
    s.EmissionReady = false;

    cmbCountry->clear();
    for (const CountryItem &c : s.CountryList) {
        addFileEntry(cmbCountry, c.Name);
    }
    cmbCountry->setCurrentIndex(findEntry(cmbCountry, s.CurrentCountry));

    txtStreetName->setText(QString::fromStdString(s.StreetName));
    chkStreetConf->setChecked(false);

    // The standard traffic list is read only for a single street. Route and multi-street projects
    // are forced to hourly traffic files below.
    const bool single = !s.RouteMode && !s.MultiStreetMode;
    std::string error;
    StdTraffic.clear();
    StdMetBack.clear();
    // The checks stop at the first failing read, and its error is shown. The rest of the form is
    // then left unfilled and CloseOnActivate makes create and Form_Activate close the dialog.
    if ((single && !readStandardFileList(s.ListsDir + "StrTrf.lst", &StdTraffic, &error)) ||
        !readStandardFileList(s.ListsDir + "MetBack.lst", &StdMetBack, &error) ||
        !readMetBackFormat(s.ListsDir, &MetBackLists, &error)) {
        m_interaction.message(error, Icon::Critical);
        CloseOnActivate = true;
        return;
    }
    cmbTrfType->clear();
    // Item 0 is "(none)", so combo index i stands for StdTraffic[i - 1] in cmbTrfType_Click. The
    // meteorology box follows the same rule.
    cmbTrfType->addItem(QStringLiteral("(none)"));
    for (const StandardFile &f : StdTraffic) {
        addFileEntry(cmbTrfType, f.name);
        cmbTrfType->setItemData(cmbTrfType->count() - 1, displayText(f.helpText), Qt::ToolTipRole);
    }
    // With no pre-defined traffic files, the file chooser starts in the work folder.
    if (StdTraffic.empty()) {
        s.LastTrafficDir = s.WorkDir;
    }
    cmbMetBack->clear();
    cmbMetBack->addItem(QStringLiteral("(none)"));
    for (const StandardFile &f : StdMetBack) {
        addFileEntry(cmbMetBack, f.name);
        cmbMetBack->setItemData(cmbMetBack->count() - 1, displayText(f.helpText), Qt::ToolTipRole);
    }
    if (StdMetBack.empty()) {
        s.LastInputDir = s.WorkDir;
    }

    cmbCitySize->clear();
    if (s.NoUrbEmiData) {
        setBoxEnabled(cmbCitySize, false);
    } else {
        // CitySizeNames[0] is not offered, so combo index i shows CitySizeNames[i + 1].
        // Option3_Click stores index + 1 as CitySize: the second entry, index 1, gives CitySize 2.
        for (std::size_t i = 1; i < s.CitySizeNames.size(); ++i) {
            addFileEntry(cmbCitySize, s.CitySizeNames[i]);
        }
        // No city size is chosen yet, so formState passes empty text for the checks to catch.
        cmbCitySize->setCurrentIndex(-1);
    }
    cmbTrfType->setCurrentIndex(0);
    cmbMetBack->setCurrentIndex(0);
    UserMetBackFiles.clear();
    s.TrafficFile.clear();
    txtTrafficFile->clear();
    StreetConfigDefined = false;
    for (int i = 1; i <= 3; ++i) {
        btnRemove[i]->setEnabled(false);
    }
    btnEditTraffic->setEnabled(false);

    DialogReady = true;
    // With m_comboChosen false, the first Enter in a choice box opens its list instead of moving
    // on.
    m_comboChosen = false;

    // The pre-defined choices come first when the country has them.
    if (StdTraffic.empty()) {
        // Checking the button runs Option2_Click(2). Disabling the standard option keeps the user
        // off an empty list.
        Option2[2]->setChecked(true);
        Option2[1]->setEnabled(false);
    } else {
        Option2[1]->setChecked(true);
    }
    if (StdMetBack.empty()) {
        Option3[2]->setChecked(true);
        Option3[1]->setEnabled(false);
    } else {
        Option3[1]->setChecked(true);
    }

    // TrafficFile was cleared above, so Option2_Click(3), run by this check, does not ask whether
    // to keep a traffic file.
    if (s.RouteMode || s.MultiStreetMode) {
        Option2[3]->setChecked(true);
        for (int i = 1; i <= 3; ++i) {
            Option2[i]->setEnabled(false);
        }
        txtTrafficFile->hide();
        for (QWidget *w : std::initializer_list<QWidget *>{FrameSetTraffic, FrameADT, FrameTrafficFile,
                                                           FrameSpeed, lblVehDay, lblNB, lblKmh, Check1}) {
            w->setEnabled(false);
        }
    }
    if (s.RouteMode) {
        // Route mode turns off the fourth Add button, the third Remove button and the third list,
        // which btnLoadFile_Click and btnRemove_Click map to the statistics file kind.
        // Multi-street mode turns off the output file controls.
        for (QWidget *w : std::initializer_list<QWidget *>{btnLoadFile[4], btnRemove[3], Frame10, Frame11}) {
            w->setEnabled(false);
        }
        lstFileNames[3]->hide();
        Label1->setText(QStringLiteral("Route Data"));
        btnStreetConf->setText(QStringLiteral("Set &Route Data"));
        txtStreetName->setText(QStringLiteral("Route Mode"));
        txtStreetName->setEnabled(false);
        setWindowTitle(QStringLiteral("New Project - Route Mode"));
    } else if (s.MultiStreetMode) {
        FrameSetTraffic->hide();
        FrameMap->show();
        for (QWidget *w : std::initializer_list<QWidget *>{btnLoadFile[3], btnRemove[2], Frame8, Frame9}) {
            w->setEnabled(false);
        }
        lstFileNames[2]->hide();
        Label1->setText(QStringLiteral("Street Collection"));
        btnStreetConf->setText(QStringLiteral("Set &Street Collection"));
        txtStreetName->setText(QStringLiteral("Multi Streets"));
        txtStreetName->setEnabled(false);
        setWindowTitle(QStringLiteral("New Project - Multi Streets"));
    }
}

// Spontaneous show events come from the window system, for example on restoring a minimised
// window. Only a show requested by the program resizes the dialog.
void frmNewStreet::showEvent(QShowEvent *event) {
    if (!event->spontaneous()) {
        // As large as the contents, but never larger than the screen's room:
        // the viewport then scrolls. Sized before the dialog is centred over
        // the window that opened it and fitted to the screen, as every window
        // is as it is shown: once on the screen it is not moved, for the
        // window system frames it only then, and a window moved before its
        // frame is known ends with its title bar above the screen's edge.
        resize((FrameMain->sizeHint() + QSize(40, 110)).boundedTo(roomForWindow(this)));
    }
    QDialog::showEvent(event);
    // Queued so that it runs once control is back in the event loop, after the dialog is on
    // screen. Each show queues one call.
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

// Closes a dialog whose lists failed to load if it is shown at all. reject skips its question in
// this case.
void frmNewStreet::Form_Activate() {
    if (CloseOnActivate) {
        reject();
    }
}

// Checking the box sets CalcMode 0, leaves route mode and sets CitySize to -1. Unchecking only
// sets CalcMode 1; RouteMode and CitySize are not restored.
void frmNewStreet::Check1_Click() {
    if (Check1->isChecked()) {
        m_state.CalcMode = 0;
        m_state.RouteMode = false;
        m_state.CitySize = -1;
    } else {
        m_state.CalcMode = 1;
    }
}

// ---- The daily traffic and speed boxes ---------------------------------------------

bool frmNewStreet::takeNumber(QLineEdit *box) {
    std::string message;
    // On bad text newProjectNumber returns no value and a message. The message is shown and the
    // focus goes back to the box. A good value goes to EnteredADT or EnteredSpeed, depending on
    // which box was read.
    const std::optional<double> value = newProjectNumber(box->text().toStdString(), &message);
    if (!value) {
        m_interaction.message(message, Icon::Critical);
        box->setFocus();
        return false;
    }
    (box == txtADT ? EnteredADT : EnteredSpeed) = *value;
    return true;
}

// Only after a valid number does the focus move on: from daily traffic to speed, and from speed to
// the meteorology box. When that box is disabled (user input files chosen), it moves to their Add
// button.
bool frmNewStreet::txtNumber_Enter(QLineEdit *box) {
    if (!takeNumber(box)) {
        return false;
    }
    if (box == txtADT) {
        if (txtTrfSpeed->isEnabled()) {
            txtTrfSpeed->setFocus();
        }
    } else if (!cmbMetBack->isEnabled()) {
        btnLoadFile[2]->setFocus();
    } else {
        cmbMetBack->setFocus();
    }
    return true;
}

bool frmNewStreet::txtNumber_LostFocus(QLineEdit *box, QWidget *focusTo) {
    // An empty box, or a move to Cancel, skips the check, so the user can leave or cancel without
    // an error. A null focusTo, as from btnEditTraffic_Click, always checks.
    if (box->text().trimmed().isEmpty() || focusTo == btnCancel) {
        return true;
    }
    return takeNumber(box);
}

bool frmNewStreet::eventFilter(QObject *watched, QEvent *event) {
    if (watched == txtADT || watched == txtTrfSpeed) {
        auto *box = static_cast<QLineEdit *>(watched);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                txtNumber_Enter(box);
                // Consuming Enter keeps it from reaching the dialog, where it would press the
                // default button.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // After the focus has settled, so that a message does not fight the focus change.
            QTimer::singleShot(0, this, [this, box] {
                // Skipped once OK has been accepted or the dialog has closed, so a deferred check
                // cannot raise a message after the project is made.
                if (isVisible() && !NewProjectAccepted) {
                    txtNumber_LostFocus(box, QApplication::focusWidget());
                }
            });
        }
    }
    // The two number boxes are line edits, so the cast yields null for them and only the five
    // choice boxes reach comboEnter.
    auto *combo = qobject_cast<QComboBox *>(watched);
    if (combo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            comboEnter(combo);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Enter in a choice box: its list opens until an item has been clicked (or
// while it shows "(none)"); after a choice the focus moves on to the next entry.
void frmNewStreet::comboEnter(QComboBox *box) {
    const bool none = box->currentIndex() < 0 ||
                      box->currentText().compare(QStringLiteral("(none)"), Qt::CaseInsensitive) == 0;
    // m_comboChosen is set by the choice handlers, for example cmbTrfType_Click and
    // cmbMetBack_Click. It is cleared after moving on, so each box needs its own choice before
    // Enter leaves it.
    if (!m_comboChosen || none) {
        box->showPopup();
        return;
    }
    m_comboChosen = false;
    // The focus chain runs from traffic type to daily traffic, from meteorology to city size, from
    // year to the street button, and from city size to OK. Any other box (the country) leads to
    // the street name.
    QWidget *next = box == cmbTrfType    ? static_cast<QWidget *>(txtADT)
                    : box == cmbMetBack  ? static_cast<QWidget *>(cmbCitySize)
                    : box == cmbYear     ? static_cast<QWidget *>(btnStreetConf)
                    : box == cmbCitySize ? static_cast<QWidget *>(btnOK)
                                         : static_cast<QWidget *>(txtStreetName);
    if (next->isEnabled()) {
        next->setFocus();
    }
}

// ---- OK, Cancel and closing ----------------------------------------------------------

NewProjectForm frmNewStreet::formState() const {
    // A snapshot of the widgets and state for checkNewProject; nothing is changed here.
    NewProjectForm f;
    f.routeMode = m_state.RouteMode;
    f.multiStreetMode = m_state.MultiStreetMode;
    f.streetConfigDefined = StreetConfigDefined;
    f.specialMode = Check1->isChecked();
    f.yearText = cmbYear->currentIndex() >= 0 ? cmbYear->currentText().toStdString() : std::string();
    // None is left when no traffic option is checked.
    f.traffic = Option2[1]->isChecked()   ? TrafficOption::Standard
                : Option2[2]->isChecked() ? TrafficOption::UserFile
                : Option2[3]->isChecked() ? TrafficOption::HourlyFiles
                                          : TrafficOption::None;
    f.trafficTypeText = entryText(cmbTrfType, cmbTrfType->currentIndex());
    f.trafficFileText = fileText(txtTrafficFile);
    f.stdTrafficChosen = StdTrafficChosen;
    f.adtText = txtADT->text().toStdString();
    f.speedText = txtTrfSpeed->text().toStdString();
    f.adtEnabled = txtADT->isEnabled();
    f.speedEnabled = txtTrfSpeed->isEnabled();
    f.metBack = Option3[1]->isChecked()   ? MetBackOption::Standard
                : Option3[2]->isChecked() ? MetBackOption::UserFiles
                                          : MetBackOption::None;
    f.metBackFileCount = lstFileNames[1]->count();
    f.citySizeText =
        cmbCitySize->currentIndex() >= 0 ? entryText(cmbCitySize, cmbCitySize->currentIndex()) : "";
    f.noUrbEmiData = m_state.NoUrbEmiData;
    return f;
}

// Scrolls the Picture1 area until the target is visible, then focuses it. None, or a disabled
// target, leaves the focus where it is.
void frmNewStreet::focusOn(NewProjectFocus focus) {
    QWidget *target = nullptr;
    switch (focus) {
    case NewProjectFocus::StreetConf:
        target = btnStreetConf;
        break;
    case NewProjectFocus::Year:
        target = cmbYear;
        break;
    case NewProjectFocus::TrafficType:
        target = cmbTrfType;
        break;
    case NewProjectFocus::ADT:
        target = txtADT;
        break;
    case NewProjectFocus::Speed:
        target = txtTrfSpeed;
        break;
    case NewProjectFocus::MetBack:
        target = cmbMetBack;
        break;
    case NewProjectFocus::CitySize:
        target = cmbCitySize;
        break;
    case NewProjectFocus::None:
        break;
    }
    if (target && target->isEnabled()) {
        Picture1->ensureWidgetVisible(target);
        target->setFocus();
    }
}

void frmNewStreet::btnOK_Click() {
    // On failure, every message is shown with a beep and the field named by the check gets the
    // focus. On success, the numbers are collected and completeNewProject applies them to the
    // state.
    const NewProjectCheck check = checkNewProject(formState());
    if (!check.accepted()) {
        for (const std::string &message : check.messages) {
            QApplication::beep();
            m_interaction.message(message, Icon::Critical);
        }
        if (check.scrollToLeft) {
            Picture1->horizontalScrollBar()->setValue(0);
        }
        focusOn(check.focus);
        return;
    }
    NewProjectAcceptance a;
    a.specialMode = Check1->isChecked();
    a.stdMetBackChosen = StdMetBackChosen;
    a.metBackLayout = MetBackLists;
    std::string unused;
    // A disabled box counts as 0, for example under a counted traffic file. Text that cannot be
    // read also gives 0.
    auto value = [&unused](QLineEdit *box) {
        if (!box->isEnabled()) {
            return 0.0;
        }
        return newProjectNumber(box->text().toStdString(), &unused).value_or(0.0);
    };
    a.adt = value(txtADT);
    a.speed = value(txtTrfSpeed);
    // toInt returns 0 for an empty or non-numeric year text.
    a.year = cmbYear->currentText().toInt();
    completeNewProject(m_state, a);
    // Set before accept, so reject's question and any pending focus-out check are skipped.
    NewProjectAccepted = true;
    btnOK->setEnabled(false);
    accept();
}

void frmNewStreet::btnCancel_Click() {
    reject();
}

// Reached by Cancel, Escape, closing the window and create. The user is asked to confirm unless
// the project was accepted or the lists failed to load. Cancel in that question keeps the dialog
// open.
void frmNewStreet::reject() {
    if (!NewProjectAccepted && !CloseOnActivate &&
        m_interaction.question("No new project will be created", Buttons::OkCancel, Icon::Information,
                               Answer::Ok) == Answer::Cancel) {
        return; // the dialog stays with every entry
    }
    m_state.ProjectTypeCancelled = true;
    m_state.ProjectChanged = false;
    QDialog::reject();
}

// ---- Help ---------------------------------------------------------------------------

void frmNewStreet::btnHelp_Click() {
    if (m_help) {
        // The help context number depends only on whether a multi-street project is being made.
        m_help->showContext(this, m_state.MultiStreetMode ? 98 : 1);
    }
}

// index must be 0 or 1; the other item is unchecked. The help file is switched only once Form_Load
// has finished.
void frmNewStreet::menHelpL_Click(int index) {
    menHelpL[index]->setChecked(true);
    menHelpL[1 - index]->setChecked(false);
    if (DialogReady && m_help) {
        m_help->SetHelpFile(index);
    }
}

void frmNewStreet::menUserGuide_Click() {
    // The user guide's language follows the help menu's second item.
    showUserGuide(userGuidePath(m_state.AppDir, menHelpL[1]->isChecked()), m_interaction);
}

} // namespace vesk::ui
