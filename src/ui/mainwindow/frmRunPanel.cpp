// The street data panel, the recent-files menu, the country box and the
// small commands of the Project and Settings menus.

#include "ui/common/DisplayText.h"
#include "ui/common/EngineState.h"

#include "calc/EmissionSetup.h"
#include "core/CountryLists.h"
#include "core/Interaction.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/RecordIO.h"
#include "project/CommandLine.h"
#include "project/InitProgram.h"
#include "project/ProjectCountry.h"
#include "project/ProjectReader.h"
#include "project/ProjectWriter.h"
#include "project/RecentFiles.h"
#include "ui/common/HelpSystem.h"
#include "ui/mainwindow/FileCheckList.h"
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

// ---- Street data panel ---------------------------------------------------------------------

void frmRun::txtTraffic_Edited(int which) {
    // Only a valid value is taken; every user edit marks the project changed.
    QLineEdit *box = which == 0 ? txtADT : txtSpeed;
    // A which of 0 selects the amount box and AnnualDiurnalTraffic, and any other value selects
    // the speed box and AverageTrafficSpeed. The reference is bound to the state, so assigning to
    // it writes the state directly.
    double &value = which == 0 ? m_state.AnnualDiurnalTraffic : m_state.AverageTrafficSpeed;
    m_state.ProjectChanged = true;
    // Only the first edit since the box was last left records the value held before typing. This
    // lets txtTraffic_LostFocus compare against it rather than against a keystroke. For example,
    // with 5000 stored, typing "6000" stores 6, 60, 600 and then 6000, while the recorded
    // before-value stays 5000.
    if (!m_trafficTyped[static_cast<std::size_t>(which)]) {
        m_trafficTyped[static_cast<std::size_t>(which)] = true;
        m_trafficBeforeTyping[static_cast<std::size_t>(which)] = value;
    }
    const auto v = parseNumber(box->text().trimmed().toStdString());
    // Text that is empty, cannot be parsed, is zero or is negative leaves the stored value as it
    // was.
    if (v && *v > 0) {
        value = *v;
    }
}

bool frmRun::txtTraffic_LostFocus(int which) {
    QLineEdit *box = which == 0 ? txtADT : txtSpeed;
    // A disabled box is let go without any check.
    if (!box->isEnabled()) {
        return true;
    }
    const auto v = parseNumber(box->text().trimmed().toStdString());
    if (!v || *v <= 0) {
        // The wrong value is not stored: the last valid one stays.
        if (runWillNameTheBox()) {
            return false;
        }
        m_interaction.message("The value must be > 0", Icon::Critical);
        box->setFocus();
        return false;
    }
    // Leaving the box reads the traffic file again with the new value, the next
    // run only: a box left as it was (the focus moved to a menu, a message or
    // another window, or on) keeps the traffic loaded, and with it what the
    // traffic editor kept for the project's calculations.
    double &value = which == 0 ? m_state.AnnualDiurnalTraffic : m_state.AverageTrafficSpeed;
    const auto w = static_cast<std::size_t>(which);
    // With no edit since the last leave, the before-value is the current value. For example, 5000
    // typed over to 6000 clears TrafficFileLoaded. Typing 6000 and then back to 5000 keeps the
    // loaded traffic.
    const double before = m_trafficTyped[w] ? m_trafficBeforeTyping[w] : value;
    // The flag is reset so that the next round of typing records its own before-value.
    m_trafficTyped[w] = false;
    value = *v;
    if (*v != before) {
        m_state.TrafficFileLoaded = false;
    }
    return true;
}

void frmRun::cmbCitySize_Click(int index) {
    // CityListFilling is set while code refills the box in UpdateProjectDisplay and
    // menInpBackg_Click. This keeps index changes from clear and addItem from being taken as a
    // choice.
    if (CityListFilling || index < 0) {
        return;
    }
    // The box index counts from 0 and CitySize counts from 1. For example, index 2 gives CitySize
    // 3, and UpdateProjectDisplay selects CitySize - 1 again.
    m_state.CitySize = index + 1;
    m_state.ProjectChanged = true;
}

void frmRun::cmbYear_Click(int index) {
    if (!m_state.ProjectLoaded || index < 0) {
        return;
    }
    const YearBoxChange change =
        ChangeScenarioYear(m_state, m_interaction, cmbYear->itemText(index).toStdString(), index);
    // ProjectLoaded is cleared around the edits to the box so that removeItem and setCurrentIndex
    // do not re-enter this handler. It is restored afterwards.
    const bool was = m_state.ProjectLoaded;
    m_state.ProjectLoaded = false;
    // fillYearBox puts the standard years first, so index StdYearCount is the bracketed entry
    // added after them. The count check skips the removal when no such entry exists.
    if (change.removeUserYearEntry && m_state.StdYearCount < cmbYear->count()) {
        cmbYear->removeItem(m_state.StdYearCount);
    }
    if (change.reselectLoadedYear) {
        // The loaded year is looked up in the bracketed form that fillYearBox gives an unlisted
        // year.
        const int found = cmbYear->findText(QStringLiteral("[%1]").arg(m_state.LoadedScenarioYear));
        if (found >= 0) {
            cmbYear->setCurrentIndex(found);
        }
    }
    m_state.ProjectLoaded = was;
    if (change.Changed) {
        // The next run computes the emissions of the year chosen.
        m_state.ProjectChanged = true;
        showListFiles();
        // The chosen year's vehicle and fuel lists are read for the next run.
        m_state.EmissionReady = false;
        // setUpEmissions refills the year box, the catalyst text and the emitter list from what
        // InitEmissions returns.
        setUpEmissions();
        UpdateProjectDisplay();
    }
}

// ---- Recent files ---------------------------------------------------------------------------

void frmRun::refreshMRUMenu() {
    bool any = false;
    // The menu has four fixed entries, menMRU_0 to menMRU_3. Entries past MRULastIndex are hidden,
    // so a MRULastIndex of -1 hides all four and the separator.
    for (int i = 0; i < 4; ++i) {
        QAction *a = action(QStringLiteral("menMRU_%1").arg(i));
        const bool used = i <= m_state.MRULastIndex;
        a->setVisible(used);
        if (used) {
            a->setText(displayText(MRUCaption(m_state, i)));
            any = true;
        }
    }
    action(QStringLiteral("menMRUSeparator"))->setVisible(any);
}

void frmRun::menMRU_Click(int index) {
    if (index < 0 || index > m_state.MRULastIndex) {
        return;
    }
    // The path is copied before MoveMRUToTop reorders MRUFiles, because index may name another
    // entry afterwards.
    const std::string path = m_state.MRUFiles[index];
    MoveMRUToTop(m_state, path, index);
    refreshMRUMenu();
    m_state.RecentFilePath = path;
    // OpenFromRecent makes menOpen_Click take RecentFilePath instead of showing a file dialog. It
    // is cleared afterwards so that a later Open asks again.
    m_state.OpenFromRecent = true;
    menOpen_Click();
    m_state.OpenFromRecent = false;
}

// ---- Country box -----------------------------------------------------------------------------

void frmRun::cmbCountry_DropDownRefused() {
    m_interaction.message("The Country settings cannot be changed when a project is active!\n"
                          "You must close the project in order to be able to change the Country settings.",
                          Icon::Information);
    if (btnHelp->isEnabled()) {
        btnHelp->setFocus();
    }
}

void frmRun::cmbCountry_Click(int index) {
    if (!m_state.ProjectLoaded || index < 0) {
        return;
    }
    // Pending events are processed before the chosen entry is read.
    doEvents();
    const std::string chosen = entryText(cmbCountry, index);
    // reselect puts the box back on LoadedCountry with ProjectLoaded cleared, so that
    // setCurrentIndex does not run this handler again.
    auto reselect = [this] {
        const bool was = m_state.ProjectLoaded;
        m_state.ProjectLoaded = false;
        cmbCountry->setCurrentIndex(findEntry(cmbCountry, m_state.LoadedCountry));
        m_state.ProjectLoaded = was;
    };
    if (!cmbCountry->itemData(index).isValid()) { // "Add New", not a country of that name
        if (!addNewCountryFromBox()) {
            reselect();
        }
    } else {
        std::string listFile;
        // If the chosen country's lists fail to load, the box returns to the loaded country.
        if (!LoadProjectCountryLists(m_state, m_interaction, &listFile, &chosen)) {
            reselect();
        }
    }
    // CountryClicked is set whatever the outcome of the add or the load.
    CountryClicked = true;
}

// ---- Settings and project menu commands --------------------------------------------------------

void frmRun::menRefresh_Click() {
    std::string listFile;
    std::string error;
    // A false return or a nonzero ErrorCode each give the message with the code. The code is then
    // reset to 0 so that a later check does not see it.
    if (!LoadProjectCountryLists(m_state, m_interaction, &listFile, nullptr, &error) ||
        m_state.ErrorCode != 0) {
        m_interaction.message("An error occured during refreshing of the program settings!\n" +
                                  std::to_string(m_state.ErrorCode),
                              Icon::Critical);
        m_state.ErrorCode = 0;
    }
}

void frmRun::menSetCNDFile_Click() {
    FileChoice choice;
    choice.title = "Set Conditions File";
    choice.field = "the conditions file";
    choice.folder = m_state.WorkDir;
    choice.fileName = fileNamePart(m_state.ConditionsFile);
    choice.filters = {"Conditions File (*.cnd)|*.cnd|All (*.*)|*.*"};
    const auto picked = m_interaction.chooseFile(choice);
    if (!picked) {
        return;
    }
    const std::string stored = storedNameFor(*picked, m_state.WorkDir);
    // ProjectChanged is set only when the new stored name differs from the current one. Picking
    // the same file again leaves the project unchanged.
    if (!sameStoredName(stored, m_state.ConditionsFile, m_state.WorkDir)) {
        m_state.ProjectChanged = true;
    }
    m_state.ConditionsFile = stored;
}

void frmRun::menInpBackg_Click() {
    QAction *inp = action(QStringLiteral("menInpBackg"));
    QAction *mod = action(QStringLiteral("menModBackg"));
    // Qt toggles a checkable action before the click handler runs, so unchecked here means the
    // entry was already checked. It is checked again so that one of the two entries stays checked.
    if (!inp->isChecked()) { // it was checked already: the click toggled it off
        inp->setChecked(true);
        return;
    }
    mod->setChecked(false);
    // A disabled city box means the input background is already in use, so no question is needed.
    if (!cmbCitySize->isEnabled()) {
        return;
    }
    const Answer a = m_interaction.question("Urban Background Concentrations must be available as input\n"
                                            "Do you want to continue with this option?",
                                            Buttons::YesNo, Icon::Question, Answer::Yes);
    // Any answer but Yes restores the modelled-background choice.
    if (a != Answer::Yes) {
        inp->setChecked(false);
        mod->setChecked(true);
        return;
    }
    // A CitySize of -1 is below 1, which UpdateProjectDisplay shows as "Non applicable" with
    // menInpBackg checked.
    m_state.CitySize = -1;
    CityListFilling = true;
    cmbCitySize->clear();
    cmbCitySize->addItem(QStringLiteral("Non applicable"));
    cmbCitySize->setCurrentIndex(0);
    cmbCitySize->setEnabled(false);
    CityListFilling = false;
    m_state.ProjectChanged = true;
}

} // namespace vesk::ui
