// The new project's street (a single street's configuration, a route file or
// a set of streets with its map) and its regional context: country, scenario
// year and city size.

#include "ui/inputdef/frmNewStreet.h"

#include "calc/FleetGeneration.h"
#include "core/Interaction.h"
#include "core/Paths.h"
#include "core/TextIO.h"
#include "run/State.h"
#include "ui/common/DisplayText.h"
#include "ui/common/DriveLetterNames.h"
#include "ui/inputdef/frmStreetConfig.h"
#include "ui/inputdef/frmStreetSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace vesk::ui {

namespace {

// The path of a stored streets or map file name, as the run finds it. A name
// on a drive of Windows stays as stored: the dialogs refuse it.
std::string inWorkDir(const std::string &stored, const State &s) {
    // An empty stored name stays empty, so the set dialog opens with no file; any other name
    // without a drive letter is looked up through findStoredInput in the work directory and then
    // the application directory.
    return stored.empty() || hasDriveLetter(stored) ? stored
                                                    : findStoredInput(stored, s.WorkDir, s.WorkDir, s.AppDir);
}
} // namespace

// The branch is chosen by the mode flags: neither flag edits one street, RouteMode picks a route
// file (it wins if both flags are set), and MultiStreetMode alone edits a set of streets.
// StreetConfigDefined only ever turns true here, so a cancelled edit never undoes a street defined
// earlier.
void frmNewStreet::btnStreetConf_Click() {
    State &s = m_state;
    if (!s.RouteMode && !s.MultiStreetMode) {
        // The editors run while the model environment still holds the previous work directory
        // unless it is copied first.
        s.ModelEnv.WorkDir = s.WorkDir;
        bool accepted = false;
        if (editStreet) {
            accepted = editStreet();
        } else {
            int defined = 0;
            // Acceptance needs both the dialog's true result and a non-zero defined flag.
            accepted = EditSingleStreet(this, s, defined) && defined != 0;
        }
        StreetConfigDefined = StreetConfigDefined || accepted;
    } else if (s.RouteMode) {
        FileChoice choice;
        choice.title = "Open Route Data File";
        choice.field = "the route file";
        choice.folder = s.WorkDir;
        choice.filters = {"Route data (*.dat)|*.dat|*.txt|*.txt|All (*.*)|*.*"};
        if (const std::optional<std::string> path = m_interaction.chooseFile(choice);
            path && !path->empty()) {
            // The route file is kept as its stored name, and the street name comes from the file's
            // project name, so both name fields hold the same text.
            s.RouteFile = storedNameFor(*path, s.WorkDir);
            s.StreetName = projectNameOfFile(*path);
            s.StoredStreetName = s.StreetName;
            s.ProjectChanged = true;
            StreetConfigDefined = true;
        }
    } else {
        s.ModelEnv.WorkDir = s.WorkDir;
        StreetSetChoice choice;
        // Both names are resolved first, so the set dialog opens the files the run would read.
        choice.streetsFile = inWorkDir(s.StreetsFile, s);
        choice.mapFile = inWorkDir(s.MapFile, s);
        choice.mapCoord = {s.MapCoord1, s.MapCoord2, s.MapCoord3, s.MapCoord4};
        if (editStreetSet) {
            editStreetSet(choice);
        } else {
            StreetSetContext context;
            context.workDir = s.WorkDir;
            context.trafficDir = s.TrafficDir;
            frmStreetSet::edit(choice, context, m_interaction, this);
        }
        // frmStreetSet::edit clears streetsFile on Cancel, so an empty name means nothing is
        // stored and the map is left alone.
        if (!choice.streetsFile.empty()) {
            s.StreetsFile = storedNameFor(choice.streetsFile, s.WorkDir);
            s.StreetName = projectNameOfFile(choice.streetsFile);
            s.StoredStreetName = s.StreetName;
            s.ProjectChanged = true;
            StreetConfigDefined = true;
            showMap(choice);
        }
    }
    if (StreetConfigDefined) {
        chkStreetConf->setChecked(true);
        txtStreetName->setText(QString::fromStdString(s.StreetName));
        // Focus moves only when the traffic-type box can take it and the form is shown.
        if (cmbTrfType->isEnabled() && isVisible()) {
            cmbTrfType->setFocus();
        }
    }
}

// The title is the elided caption set by showMap, or "Map Data" when there is no map.
QString frmNewStreet::MapCaption() const {
    return FrameMap->title();
}

// An empty map name clears the stored map and shows the placeholder label. A refused or unreadable
// file keeps the previous map, its coordinates and its picture.
void frmNewStreet::showMap(const StreetSetChoice &choice) {
    State &s = m_state;
    if (choice.mapFile.empty()) {
        s.MapFile.clear();
        FrameMap->setTitle(QStringLiteral("Map Data"));
        Image1->clear();
        lblMap->show();
        return;
    }
    if (refuseDriveLetterName(m_interaction, choice.mapFile, "the map file")) {
        return; // the previous map stays
    }
    QPixmap picture;
    if (!picture.load(QString::fromStdString(choice.mapFile)) || picture.isNull()) {
        // The previous map stays.
        m_interaction.message("The map file " + choice.mapFile + " cannot be shown as a picture." + kCrLf +
                                  "The previous map is kept.",
                              Icon::Exclamation);
        return;
    }
    lblMap->hide();
    // The name and the four coordinates are stored only after the picture has loaded, so the state
    // never names a map the box does not show.
    s.MapFile = storedNameFor(choice.mapFile, s.WorkDir);
    s.MapCoord1 = choice.mapCoord[0];
    s.MapCoord2 = choice.mapCoord[1];
    s.MapCoord3 = choice.mapCoord[2];
    s.MapCoord4 = choice.mapCoord[3];
    const QString caption = QStringLiteral("Map Data [") + displayText(s.MapFile) + QLatin1Char(']');
    // The caption is elided in the middle to the box width less 20 pixels, but never below 120. A
    // 100-pixel box therefore still gets 120.
    FrameMap->setTitle(
        FrameMap->fontMetrics().elidedText(caption, Qt::ElideMiddle, std::max(FrameMap->width() - 20, 120)));
    FrameMap->setToolTip(caption);
    // Scaled to the box, keeping its proportions, centred.
    Image1->setPixmap(picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Changes made before DialogReady, and index -1 from a cleared combo, are ignored.
void frmNewStreet::cmbYear_Click(int index) {
    if (!DialogReady || index < 0) {
        return;
    }
    m_comboChosen = true;
    // The choice is marked as made even if the year is then declined.
    const YearChoice choice = chooseScenarioYear(m_state, m_interaction, cmbYear->itemText(index).toInt());
    if (choice == YearChoice::Declined || choice == YearChoice::Failed) {
        // A declined or failed change puts the combo back on the year still loaded.
        cmbYear->setCurrentIndex(cmbYear->findText(QString::number(m_state.LoadedScenarioYear)));
    }
}

void frmNewStreet::cmbCitySize_Click(int index) {
    if (!DialogReady || index < 0) {
        return;
    }
    // The stored size is one-based: the first entry (index 0) stores 1.
    m_state.CitySize = index + 1;
    m_comboChosen = true;
}

// Only the message is shown, and no country value changes. Focus then leaves the combo, going to
// the street name or, when that box is disabled, to the street button.
void frmNewStreet::cmbCountry_DropDown() {
    m_interaction.message(
        std::string("The Country settings cannot be changed when a New Project is initiated!") + kCrLf +
            "You must close the project in order to be able to change the Country settings.",
        Icon::Information);
    if (txtStreetName->isEnabled()) {
        txtStreetName->setFocus();
    } else {
        btnStreetConf->setFocus();
    }
}

} // namespace vesk::ui
