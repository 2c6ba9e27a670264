// Start-up of the main window, the display of the open project, the street
// data panel, the recent-files menu and the country box.

#include "ui/common/DisplayText.h"
#include "ui/common/EngineState.h"

#include "calc/DayCases.h"
#include "calc/EmissionSetup.h"
#include "core/CountryLists.h"
#include "core/Interaction.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/RecordIO.h"
#include "project/CommandLine.h"
#include "project/InitProgram.h"
#include "project/ProjectReader.h"
#include "project/ProjectWriter.h"
#include "project/RecentFiles.h"
#include "run/results/ResultsKeyInfo.h"
#include "ui/common/HelpSystem.h"
#include "ui/mainwindow/FileCheckList.h"
#include "ui/mainwindow/StreetSketchPanel.h"
#include "ui/mainwindow/frmRun.h"
#include "ui/settings/frmCountries.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>

namespace vesk::ui {

namespace {
QString numberText(double v) {
    // formatNumber gives the text shown in the traffic boxes.
    return QString::fromStdString(formatNumber(v));
}
} // namespace

namespace {
// The widest a pollutant's name is shown in the units list.
constexpr int kUnitNameWidth_px = 150;
} // namespace

// Matches known codes without regard to case: "MicroG" gives µg/m³, and "PPB" gives "ppb". Any
// other code, including an empty one, passes through displayText unchanged.
QString frmRun::unitCaption(const std::string &unitCode) {
    const QString code = QString::fromStdString(unitCode);
    const QString lower = code.toLower();
    if (lower == QLatin1String("microg")) {
        return QStringLiteral("µg/m³");
    }
    if (lower == QLatin1String("milig")) {
        return QStringLiteral("mg/m³");
    }
    if (lower == QLatin1String("nanog")) {
        return QStringLiteral("ng/m³");
    }
    if (lower == QLatin1String("ppt") || lower == QLatin1String("ppb") || lower == QLatin1String("ppm")) {
        return lower;
    }
    return displayText(unitCode); // a unit code of a file, as it stands
}

bool frmRun::Form_Load(const QStringList &arguments) {
    // ErrorCode 100 marks a failed start. It is set below when InitProgram fails, so a second call
    // returns false at once.
    if (m_state.ErrorCode == 100) {
        return false;
    }
    m_help->setAppDir(m_state.AppDir);
    const int language = m_help->loadHelpFileSetting();
    // Only a setting of 0 or 1 checks a language entry, and any other value leaves both unchecked.
    action(QStringLiteral("menHelpL_0"))->setChecked(language == 0);
    action(QStringLiteral("menHelpL_1"))->setChecked(language == 1);
    m_help->helpFileChanged = [this](const std::string &path) { m_state.ModelEnv.HelpFile = path; };
    m_state.NewProjectPending = false;

    // With m_skipInitProgram set, neither InitProgram nor the country chooser runs.
    if (!m_skipInitProgram) {
        // The chooser builds a CountryEntry for each country, runs frmCountries on them and copies
        // the IsDefault flags back into CountryList by position.
        auto chooser = [this](CoreState &s) {
            std::vector<CountryEntry> entries;
            for (const auto &c : s.CountryList) {
                entries.push_back({c.Name, c.code, c.IsDefault});
            }
            frmCountries dialog(entries, s.CurrentCountry, s.CountryCode, m_help, this);
            dialog.writeCountries = [&s](const std::vector<CountryEntry> &records, std::string *error) {
                // The copy stops at the shorter list, so entries added during the dialog beyond
                // CountryList's size are not written back here.
                for (std::size_t i = 0; i < records.size() && i < s.CountryList.size(); ++i) {
                    s.CountryList.at(i).IsDefault = records[i].IsDefault;
                }
                return SaveCountriesIni(s, error);
            };
            // Adding a country goes through addCountryWithWindows, which may extend entries while
            // the dialog is open.
            dialog.AddNewCountry = [&](const std::string &) {
                return addCountryWithWindows(s, m_settings, m_interaction, m_help, &dialog,
                                             countryAddingWindows, &entries);
            };
            dialog.exec();
            // After the dialog closes, the flags are copied again from entries, by position and up
            // to the shorter list.
            for (std::size_t i = 0; i < entries.size() && i < s.CountryList.size(); ++i) {
                s.CountryList.at(i).IsDefault = entries[i].IsDefault;
            }
        };
        // Either failure leaves ErrorCode at 100, and the start fails.
        if (!InitProgram(m_state, m_state.AppDir, m_interaction, m_settings, chooser) ||
            m_state.ErrorCode == 100) {
            m_state.ErrorCode = 100;
            return false;
        }
        m_help->setAppDir(m_state.AppDir);
    }
    m_state.ModelEnv.HelpFile = m_help->applicationHelpFile();
    m_state.ProjectLoaded = false;

    LoadMRUList(m_state, m_settings);
    refreshMRUMenu();

    // ProjectLoaded is cleared while the country box is refilled so that cmbCountry_Click ignores
    // the index changes. It is then restored to its earlier value.
    const bool was = m_state.ProjectLoaded;
    m_state.ProjectLoaded = false;
    cmbCountry->clear();
    for (const auto &c : m_state.CountryList) {
        addFileEntry(cmbCountry, c.Name);
    }
    // "Add New" always comes last, after the countries, and addNewCountryFromBox inserts new
    // countries just before it.
    cmbCountry->addItem(QStringLiteral("Add New"));
    const int current = findEntry(cmbCountry, m_state.CurrentCountry);
    // If CurrentCountry is not in the box, the selection stays on the first entry, where Qt put it
    // when the first item was added.
    if (current >= 0) {
        cmbCountry->setCurrentIndex(current);
    }
    m_state.ProjectLoaded = was;
    m_state.WindEditMode = 0;
    m_state.TextEditorMaxLines = 100;
    m_state.TrailingValue = -1;

    // The project named on the command line (quotes removed); it is loaded on the first activation.
    if (!arguments.isEmpty()) {
        std::vector<std::string> items;
        for (const QString &a : arguments) {
            items.push_back(a.toStdString());
        }
        CommandLine line;
        std::string error;
        // On a parse error the message is shown and ProjectFile keeps its earlier value.
        // ProjectName is then copied from it below.
        if (parseCommandLine(items, &line, &error)) {
            m_state.ProjectFile = fullProjectPath(line.projectFile);
            m_state.TrailingValue = line.trailingValue;
        } else {
            m_interaction.message(error, Icon::Exclamation);
        }
    }
    m_state.ProjectName = m_state.ProjectFile;
    m_state.ProjectChanged = false;
    m_state.Normalise = false;

    boxLabel->setVisible(true);
    Frame0->setVisible(false);
    for (const char *name : {"menSave", "menSaveAs", "menClose", "menGraphic"}) {
        enableCommand(action(QString::fromLatin1(name)), false);
    }
    setMenuVisible(menu(QStringLiteral("menProject")), false);
    setMenuVisible(menu(QStringLiteral("menView")), false);
    setMenuEnabled(menu(QStringLiteral("menMode")), false);
    btnReturnStd->setEnabled(false);
    for (const char *key : {"Save", "Street", "Results", "Fleet", "Fuel", "SetTRF", "VLF", "FLF", "Units",
                            "TrafficNow", "Graph"}) {
        enableKey(QString::fromLatin1(key), false);
    }
    enableCommand(action(QStringLiteral("menLastResults")), false);
    return true;
}

void frmRun::Form_Activate() {
    // With no project to load, ProjectLoaded is set to true, which lets the handlers of the year
    // and country boxes act from the first activation on.
    if (m_state.ProjectFile.empty()) {
        m_state.ProjectLoaded = true;
        return;
    }
    // Activation happens repeatedly. Once a load has been tried, LoadFailed or ProjectLoaded makes
    // later activations do nothing, so the command-line project is loaded once.
    if (m_state.LoadFailed || m_state.ProjectLoaded) {
        return;
    }
    m_state.ProjectLoaded = true;
    const std::string path = m_state.ProjectFile;
    LoadResult result = LoadProject(m_state, m_interaction);
    while (result.outcome != LoadOutcome::Loaded && editDamagedProject(result)) {
        // The path and the failure flag are restored before each retry, so the reload reads the
        // same file with LoadFailed cleared.
        m_state.ProjectFile = path;
        m_state.LoadFailed = false;
        result = LoadProject(m_state, m_interaction);
    }
    if (result.outcome != LoadOutcome::Loaded) {
        m_state.ProjectChanged = false;
        m_interaction.message("It was not possible to start " + path, Icon::Critical);
        closeToEmptyState();
        return;
    }
    // Only a command-line project that loads successfully is added to the recent list here.
    AddMRUFile(m_state, m_state.ProjectFile);
    refreshMRUMenu();
    showProjectLoaded();
    setUpEmissions();
    m_state.ProjectChanged = false;
}

void frmRun::setUpEmissions() {
    const EmissionSetupResult r = InitEmissions(m_state, m_interaction);
    // The extra year text from InitEmissions is appended with ProjectLoaded cleared, so
    // cmbYear_Click does not react to it.
    if (r.addYearItem) {
        const bool was = m_state.ProjectLoaded;
        m_state.ProjectLoaded = false;
        cmbYear->addItem(QString::fromStdString(r.yearItemText));
        m_state.ProjectLoaded = was;
    }
    // An index outside the box leaves both the selection and ScenarioYearText unchanged.
    if (r.yearListIndex >= 0 && r.yearListIndex < cmbYear->count()) {
        const bool was = m_state.ProjectLoaded;
        m_state.ProjectLoaded = false;
        cmbYear->setCurrentIndex(r.yearListIndex);
        m_state.ScenarioYearText = cmbYear->currentText().toStdString();
        m_state.ProjectLoaded = was;
    }
    if (!r.catalystText.empty()) {
        txtCat->setText(QString::fromStdString(r.catalystText));
    }
    // The emitter list is replaced, possibly with an empty one, when the catalogue was rebuilt or
    // names were returned. Otherwise it keeps its rows.
    if (r.catalogueRebuilt || !r.emitterLongNames.empty()) {
        lstEmitters->clear();
        for (const auto &name : r.emitterLongNames) {
            lstEmitters->addItem(displayText(name));
        }
    }
}

void frmRun::fillYearBox() {
    const bool was = m_state.ProjectLoaded;
    m_state.ProjectLoaded = false;
    cmbYear->clear();
    // ScenarioYears is read from index 1, and the loop stops at StdYearCount or at the end of the
    // vector. For example, StdYearCount 3 with a vector of size 3 adds only the years at indices 1
    // and 2.
    for (int k = 1; k <= m_state.StdYearCount && k < static_cast<int>(m_state.ScenarioYears.size()); ++k) {
        cmbYear->addItem(QString::number(m_state.ScenarioYears[k]));
    }
    // A project year that is not among the standard years is appended as "[year]" after them and
    // selected. That is the entry cmbYear_Click removes and looks up.
    if (m_state.ScenarioYear > 0 && cmbYear->count() > 0) {
        const int found = cmbYear->findText(QString::number(m_state.ScenarioYear));
        if (found >= 0) {
            cmbYear->setCurrentIndex(found);
        } else {
            cmbYear->addItem(QStringLiteral("[%1]").arg(m_state.ScenarioYear));
            cmbYear->setCurrentIndex(cmbYear->count() - 1);
        }
    } else {
        // With no year, or with an empty box, nothing is selected and ScenarioYearText becomes
        // empty.
        cmbYear->setCurrentIndex(-1);
    }
    m_state.ScenarioYearText = cmbYear->currentText().toStdString();
    m_state.ProjectLoaded = was;
}

void frmRun::showProjectLoaded() {
    clearRunStatus();
    setWindowTitle(displayText(windowCaption(m_state)));
    boxLabel->setVisible(false);
    setMenuVisible(menu(QStringLiteral("menProject")), true);
    setMenuVisible(menu(QStringLiteral("menView")), true);
    // The Background menu is shown only for CalcMode 1.
    setMenuVisible(menu(QStringLiteral("menBackground")), m_state.CalcMode == 1);
    for (const char *name : {"menSave", "menSaveAs", "menClose", "menGraphic"}) {
        enableCommand(action(QString::fromLatin1(name)), true);
    }
    enableKey(QStringLiteral("Save"), true);
    enableKey(QStringLiteral("Street"), true);
    showListFiles();
    fillYearBox();
    enableModeMenu(true);

    // The period boxes start automatic after every load.
    for (QCheckBox *c : {chkStartAuto, chkEndAuto}) {
        c->setChecked(true);
    }
    for (QLineEdit *e : {mEditStart, mEditEnd, txtHourStart, txtHourEnd}) {
        e->clear();
        e->setEnabled(false);
    }
    m_state.DateError = false;
    m_state.HourError = false;
    showWindValues();
    fillFileLists();
    // A route or multi-street project opens in Calculation mode whatever the
    // folder's option file says.
    if (m_state.CalcMode == 0 && specialModeAllowed()) {
        btnGeneric_Click();
    } else {
        btnSeries_Click();
    }
    sketchPanel->projectLoaded(); // the view starts again from the values the load set
    UpdateProjectDisplay();
    // Frame0 stays hidden when LoadFailed is set, as UpdateProjectDisplay does for a corrupted
    // urban emissions file.
    Frame0->setVisible(!m_state.LoadFailed);
    // The country box stays locked until closeToEmptyState clears the flag.
    cmbCountry->locked = true;
    refreshDisabledReasons();
}

void frmRun::UpdateProjectDisplay() {
    // While a cancelled new project is pending, nothing is redrawn.
    if (m_state.NewProjectPending) {
        return;
    }
    // Street name, geometry and the sketch.
    showStreetData();

    // Units per pollutant.
    while (QLayoutItem *item = concUnitsGrid->takeAt(3)) {
        if (item->widget() && item->widget()->objectName().startsWith(QLatin1String("lb"))) {
            delete item->widget();
        } else if (item->widget()) {
            delete item->widget();
        }
        delete item;
    }
    // There is one row for each pollutant from 0 to NPol, limited by the name list, and it is
    // placed at grid row i + 1. A missing unit entry shows the caption of an empty code.
    for (int i = 0; i <= m_state.NPol && i < static_cast<int>(m_state.PollutantNames.size()); ++i) {
        QWidget *rows = concUnitsGrid->parentWidget();
        // A name of a pollutant list may be long: cut to a width that keeps
        // the window within a small screen, whole in its tip.
        const QString name = displayText(m_state.PollutantNames[i]);
        auto *pol = new QLabel(rows);
        pol->setTextFormat(Qt::PlainText);
        // Names are shortened to kUnitNameWidth_px, and a tooltip with the full name is added only
        // when the text was shortened.
        pol->setText(pol->fontMetrics().elidedText(name, Qt::ElideRight, kUnitNameWidth_px));
        if (pol->text() != name) {
            pol->setToolTip(name);
        }
        pol->setObjectName(QStringLiteral("lbPOL_%1").arg(i));
        auto *in =
            new QLabel(unitCaption(i < static_cast<int>(m_state.InputUnit.size()) ? m_state.InputUnit[i]
                                                                                  : std::string()),
                       rows);
        in->setObjectName(QStringLiteral("LabelInpUnit_%1").arg(i));
        in->setTextFormat(Qt::PlainText);
        auto *out =
            new QLabel(unitCaption(i < static_cast<int>(m_state.OutputUnit.size()) ? m_state.OutputUnit[i]
                                                                                   : std::string()),
                       rows);
        out->setObjectName(QStringLiteral("LabelOutUnit_%1").arg(i));
        out->setTextFormat(Qt::PlainText);
        concUnitsGrid->addWidget(pol, i + 1, 0);
        concUnitsGrid->addWidget(in, i + 1, 1);
        concUnitsGrid->addWidget(out, i + 1, 2);
    }
    // The list asks for the room of its rows anew (it scrolls beyond some).
    if (auto *units = FrameConcUnits->findChild<QWidget *>(QStringLiteral("concUnitsScroll"))) {
        concUnitsGrid->activate();
        units->updateGeometry();
    }

    // Traffic amount and speed. Code fills the boxes: the project is not changed by that.
    if (txtADT->isEnabled()) {
        KeptTrafficValues[0] = m_state.AnnualDiurnalTraffic;
    }
    if (txtSpeed->isEnabled()) {
        KeptTrafficValues[1] = m_state.AverageTrafficSpeed;
    }
    // 0: a standard profile scaled to the project's traffic; 1: a file of counted traffic.
    const int fileType = results::keyInfoTrafficFileType(m_state.TrafficFileType);
    if (fileType == 0) {
        // A profile is scaled to the street's traffic: without an amount of
        // its own (none kept, or a traffic file without traffic just read
        // while the box was enabled) the street takes 10000 vehicles a day
        // and 40 km/h, shown in the boxes as the run takes them.
        if (KeptTrafficValues[0] == 0) {
            KeptTrafficValues[0] = 10000;
        }
        if (KeptTrafficValues[1] == 0) {
            KeptTrafficValues[1] = 40;
        }
        // A zero amount brings in both kept values, and the speed is overwritten too. For example,
        // with both boxes disabled and nothing kept, an amount of 0 and a speed of 35 become 10000
        // and 40.
        if (m_state.AnnualDiurnalTraffic == 0) {
            m_state.AnnualDiurnalTraffic = KeptTrafficValues[0];
            m_state.AverageTrafficSpeed = KeptTrafficValues[1];
        }
    }
    if (fileType == 1) {
        // With a counted traffic file, both values become 0, so the loop below disables and
        // empties both boxes.
        m_state.AnnualDiurnalTraffic = 0;
        m_state.AverageTrafficSpeed = 0;
    }
    const double values[2] = {m_state.AnnualDiurnalTraffic, m_state.AverageTrafficSpeed};
    QLineEdit *boxes[2] = {txtADT, txtSpeed};
    for (int k = 0; k < 2; ++k) {
        // A negative value leaves its box's enabled state and text as they were. With no traffic
        // file, both boxes are disabled whatever their values.
        if (values[k] > 0) {
            boxes[k]->setEnabled(true);
            boxes[k]->setText(numberText(values[k]));
        } else if (values[k] == 0) {
            boxes[k]->setEnabled(false);
            boxes[k]->clear();
        }
        if (m_state.TrafficFile.empty()) {
            boxes[k]->setEnabled(false);
        }
    }

    // Urban background and city size.
    CityListFilling = true;
    cmbCitySize->clear();
    // A CitySize below 1 means the input background: "Non applicable" is shown and menInpBackg is
    // checked.
    if (m_state.CitySize < 1) {
        action(QStringLiteral("menInpBackg"))->setChecked(true);
        action(QStringLiteral("menModBackg"))->setChecked(false);
        cmbCitySize->addItem(QStringLiteral("Non applicable"));
        cmbCitySize->setCurrentIndex(0);
        cmbCitySize->setEnabled(false);
    } else {
        action(QStringLiteral("menModBackg"))->setChecked(true);
        action(QStringLiteral("menInpBackg"))->setChecked(false);
        cmbCitySize->setEnabled(true);
        // Names are read from index 1, so name n lands at box index n - 1, which matches CitySize
        // - 1 below and index + 1 in cmbCitySize_Click.
        for (std::size_t n = 1; n < m_state.CitySizeNames.size(); ++n) {
            addFileEntry(cmbCitySize, m_state.CitySizeNames[n]);
        }
        // For example, a CitySize of 5 with only 3 names gives the message and sets LoadFailed.
        // The method returns before Frame0 is shown, and CityListFilling is reset first so that
        // the box handler works again.
        if (cmbCitySize->count() < m_state.CitySize) {
            m_interaction.message("Missing or corrupted Urban Emissions File", Icon::Critical);
            m_state.LoadFailed = true;
            m_state.ProjectChanged = false;
            CityListFilling = false;
            return;
        }
        cmbCitySize->setCurrentIndex(m_state.CitySize - 1);
    }
    CityListFilling = false;
    // Without a project file, the frame stays as it is and the placeholder label is not hidden.
    if (m_state.ProjectFile.empty()) {
        return;
    }
    Frame0->setVisible(true);
    boxLabel->setVisible(false);
}

} // namespace vesk::ui
