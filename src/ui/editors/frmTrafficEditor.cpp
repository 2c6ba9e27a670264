/*
 * Edits one traffic document held in m_doc through tables for categories, day cases and one day
 * case's period profile, along with description, type, period count, averages and a check of the
 * categories against a vehicle list. Each edit calls a free function on m_doc and then
 * documentChanged, which re-runs checkTrafficDocument, passes the problems to the three table
 * models, sets the save buttons and redraws the averages, the fleet check and the plot. Three
 * saved states are kept: m_startText for changed(), m_savedText for saved(), and m_cleanText with
 * m_cleanDoc as the state a user can fall back to; saving or opening a file resets the saved and
 * clean states. Every way of leaving runs through askBeforeLeaving, and m_closing stops the
 * question being asked twice.
 */
#include "ui/editors/frmTrafficEditor.h"

#include "core/Interaction.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/TextIO.h"
#include "platform/emission/ListDocuments.h"
#include "ui/common/DisplayText.h"
#include "ui/editors/CurvePlot.h"
#include "ui/editors/TrafficTableModels.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <cmath>

namespace vesk::ui {

namespace {

const char *const kTrafficFilter = "Traffic data (*.trf)|*.trf|All (*.*)|*.*";

// Trims the line and strips one pair of surrounding double quotes only when both ends carry one;
// e.g. `  "Main road"  ` gives `Main road`, while `"x` is kept as it stands.
QString unquotedLine(const std::string &line) {
    std::string t = trim(line);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
        t = t.substr(1, t.size() - 2);
    }
    return QString::fromStdString(t);
}

std::optional<double> typed(const QLineEdit *box) {
    // A comma is turned into a dot before parsing, so "12,5" reads as 12.5; the result is empty
    // when parseNumber refuses the text.
    return parseNumber(box->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toStdString());
}

} // namespace

frmTrafficEditor::frmTrafficEditor(Setup setup, Interaction &ui, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_env(std::move(setup.env)), m_data(setup.data), m_doc(std::move(setup.doc)),
      m_path(std::move(setup.path)), m_vehicleList(std::move(setup.vehicleListFile)),
      m_fuelList(std::move(setup.fuelListFile)), m_year(setup.scenarioYear), m_streetSpeed(setup.streetSpeed),
      m_streetADT(setup.streetADT) {
    setObjectName(QStringLiteral("frmTrafficEditor"));
    // m_startText is the text at opening; changed() compares the current text against it.
    m_startText = trafficFileText(m_doc);
    // A document that did not come from a file gets an empty saved text, so saved() stays false
    // until a save.
    m_savedText = setup.fromFile ? m_startText : std::string();
    m_cleanText = m_startText;
    m_cleanDoc = m_doc;
    buildLayout();
    connectControls();
    // Signals are blocked while the list is filled so that cmbYear_Click does not run and replace
    // the vehicle and fuel lists given in setup.
    cmbYear->blockSignals(true);
    // Index 0 of ScenarioYears is skipped, so combo item i shows ScenarioYears[i+1], matching the
    // +1 in cmbYear_Click; the loop stops at ScenarioCount or at the end of the vector, whichever
    // comes first.
    for (int k = 1; k <= m_env.ScenarioCount && k < static_cast<int>(m_env.ScenarioYears.size()); ++k) {
        cmbYear->addItem(QString::number(m_env.ScenarioYears[static_cast<size_t>(k)]));
    }
    // findText gives -1 when the year is not in the list, which leaves the combo without a
    // selection.
    cmbYear->setCurrentIndex(cmbYear->findText(QString::number(m_year)));
    cmbYear->blockSignals(false);
    setEditable(!m_data.ReadOnly);
    btnOpen->setVisible(m_data.AllowOtherFile && !m_data.ReadOnly);
    btnSaveAs->setVisible(m_data.AllowOtherFile && !m_data.ReadOnly);
    btnSave->setVisible(!m_data.ReadOnly);
    showDocument();
    showFleet();
    // The first day case is selected so the profile table and the plot have content from the
    // start.
    if (!m_doc.dayCases.empty()) {
        tblDayCases->selectRow(0);
        dayCaseChosen(0);
    }
}

frmTrafficEditor::~frmTrafficEditor() = default;

bool frmTrafficEditor::changed() const {
    return trafficFileText(m_doc) != m_startText;
}

bool frmTrafficEditor::saved() const {
    // True only with a path, a non-empty saved text, and a current text equal to that saved text.
    return !m_path.empty() && !m_savedText.empty() && trafficFileText(m_doc) == m_savedText;
}

void frmTrafficEditor::setEditable(bool on) {
    for (TrafficTableModel *m :
         std::initializer_list<TrafficTableModel *>{m_categories, m_dayCases, m_profile}) {
        m->setReadOnly(!on);
    }
    for (QWidget *w :
         std::initializer_list<QWidget *>{txtDescription, cmbType, cmbPeriods, txtADT, txtSpeed, cmbYear,
                                          btnVehicleList, btnFuelList, btnAddCategory, btnRemoveCategory,
                                          btnAddDayCase, btnRemoveDayCase, btnDayCaseUp, btnDayCaseDown}) {
        w->setEnabled(on);
    }
}

void frmTrafficEditor::showDocument() {
    const QString name = m_path.empty() ? QStringLiteral("(not saved yet)") : displayText(m_path);
    lblFile->setText(name);
    setWindowTitle(QStringLiteral("Traffic Data - ") +
                   (m_path.empty() ? QStringLiteral("New File") : displayText(fileNamePart(m_path))) +
                   (m_data.ReadOnly ? QStringLiteral(" (view only)") : QString()));
    QStringList description;
    // The first header line is skipped; the remaining lines are unquoted and joined with spaces
    // into the one-line description box.
    for (size_t i = 1; i < m_doc.headerLines.size(); ++i) {
        description << unquotedLine(m_doc.headerLines[i]);
    }
    txtDescription->setText(description.join(QLatin1Char(' ')));
    txtDescription->setCursorPosition(0);
    // Type 1 shows as index 0; any other type shows as index 1.
    cmbType->setCurrentIndex(m_doc.type == 1 ? 0 : 1);
    // Only 48 periods selects index 1; any other count shows as index 0, the 24-period entry.
    cmbPeriods->setCurrentIndex(m_doc.periods == 48 ? 1 : 0);
    // The street note appears only for type 2 when the street gives an ADT or a speed; a value the
    // street does not give shows as "(own)".
    const bool scaled = m_doc.type == 2 && (m_streetADT > 0 || m_streetSpeed > 0);
    lblStreet->setText(
        scaled ? QStringLiteral("Scaled for the street to %1 vehicles/day, %2 km/h")
                     .arg(m_streetADT > 0 ? QString::number(m_streetADT) : QStringLiteral("(own)"),
                          m_streetSpeed > 0 ? QString::number(m_streetSpeed) : QStringLiteral("(own)"))
               : QString());
    m_categories->refresh();
    m_dayCases->refresh();
    m_dayCases->countDays();
    // A profile with no day case (-1) is set to 0.
    m_profile->setDayCase(m_profile->dayCase() < 0 ? 0 : m_profile->dayCase());
    // Called with false because the tables were refreshed just above.
    documentChanged(false);
}

void frmTrafficEditor::showAverages() {
    const TrafficAverages a = trafficFileAverages(m_doc);
    // A box with focus is skipped so text being typed is not overwritten; txtADT_Apply and
    // txtSpeed_Apply rewrite their boxes after applying.
    if (!txtADT->hasFocus()) {
        txtADT->setText(QString::number(a.dailyTraffic, 'f', 0));
    }
    if (!txtSpeed->hasFocus()) {
        txtSpeed->setText(QString::number(a.speed, 'f', 1));
    }
}

void frmTrafficEditor::documentChanged(bool reshaped) {
    // Reshaped means row or column counts may have changed, so the models are refreshed and
    // setDayCase with the same index reloads the profile rows.
    if (reshaped) {
        m_categories->refresh();
        m_dayCases->refresh();
        m_profile->setDayCase(m_profile->dayCase());
    }
    const std::vector<TrafficProblem> problems = checkTrafficDocument(m_doc);
    for (TrafficTableModel *m :
         std::initializer_list<TrafficTableModel *>{m_categories, m_dayCases, m_profile}) {
        m->setProblems(problems);
    }
    m_dayCases->countDays();
    // Only the first problem is shown; a non-empty m_problem disables both save buttons and is
    // read by askBeforeLeaving and conditionTyped.
    m_problem = problems.empty() ? QString() : QString::fromStdString(problems.front().message);
    lblProblem->setText(m_problem);
    btnSave->setEnabled(m_problem.isEmpty() && !m_data.ReadOnly);
    btnSave->setToolTip(m_problem);
    btnSaveAs->setEnabled(m_problem.isEmpty() && !m_data.ReadOnly);
    showAverages();
    showFleet();
    plotProfile();
}

void frmTrafficEditor::showFleet() {
    lblVehicleList->setText(m_vehicleList.empty() ? QStringLiteral("(none)") : displayText(m_vehicleList));
    lblFuelList->setText(m_fuelList.empty() ? QStringLiteral("(none)") : displayText(m_fuelList));
    QString check;
    bool good = false;
    std::string name = m_vehicleList;
    // A trailing "!" on the stored name is ignored for the check.
    if (!name.empty() && name.back() == '!') {
        name.pop_back();
    }
    if (name.empty()) {
        check = QStringLiteral("No vehicle list: the categories cannot be checked.");
    } else if (name.find('[') != std::string::npos) {
        check = QStringLiteral(
            "The fleet data are not saved to a permanent file: the categories cannot be checked.");
    } else if (hasDriveLetter(name)) {
        check = QString::fromStdString(driveLetterRefusal(name, "the vehicle list"))
                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    } else {
        VehicleListDocument fleet;
        std::string error;
        // The name is resolved against the work, lists and application folders before reading; a
        // failed read shows its error text in red.
        if (!readVehicleListDocument(resolveEditorPath(name, m_env.WorkDir, m_env.ListsDir, m_env.AppDir),
                                     &fleet, &error)) {
            check = QString::fromStdString(error);
        } else {
            std::vector<std::string> names;
            for (const auto &c : fleet.categories) {
                names.push_back(c.name);
            }
            // good is true only for an empty mismatch text, which turns the label green.
            const std::string mismatch = trafficCategoryMismatch(m_doc, names);
            good = mismatch.empty();
            check =
                good ? QStringLiteral("The categories match those of the vehicle list.")
                     : QString::fromStdString(mismatch).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
    }
    lblFleetCheck->setText(check);
    lblFleetCheck->setStyleSheet(good ? QStringLiteral("color: rgb(0, 110, 0);")
                                      : QStringLiteral("color: rgb(180, 0, 0);"));
}

void frmTrafficEditor::plotProfile() {
    std::vector<PlotCurve> curves;
    const int d = m_profile->dayCase();
    // Without a valid day case the plot gets no curves but still gets its x range.
    if (d >= 0 && d < static_cast<int>(m_doc.dayCases.size())) {
        const auto &periods = m_doc.dayCases[static_cast<size_t>(d)].periods;
        for (size_t c = 0; c < m_doc.categories.size(); ++c) {
            PlotCurve curve{
                displayText(m_doc.categories[c].name), CurvePlot::colour(static_cast<int>(c)), {}, {}};
            for (size_t h = 0; h < periods.size(); ++h) {
                // x runs 1..n over the periods; a period holding fewer flows than there are
                // categories gets NaN for each missing category.
                curve.x.push_back(static_cast<double>(h + 1));
                curve.y.push_back(c < periods[h].flows.size() ? periods[h].flows[c] : NAN);
            }
            curves.push_back(std::move(curve));
        }
    }
    picProfile->setXRange(1, m_doc.periods);
    picProfile->setCurves(std::move(curves));
}

void frmTrafficEditor::dayCaseChosen(int row) {
    m_profile->setDayCase(row);
    plotProfile();
    btnRemoveDayCase->setEnabled(!m_data.ReadOnly && row >= 0);
    btnDayCaseUp->setEnabled(!m_data.ReadOnly && row > 0);
    // Down needs a row after the current one; with 3 day cases only rows 0 and 1 enable it.
    btnDayCaseDown->setEnabled(!m_data.ReadOnly && row >= 0 &&
                               row + 1 < static_cast<int>(m_doc.dayCases.size()));
}

void frmTrafficEditor::conditionTyped(const QString &text) {
    // The sending box turns red with the problem as its tooltip, and the problem label shows the
    // condition error in place of m_problem until the text is valid again.
    const std::string problem = conditionProblem(text.toStdString());
    if (auto *box = qobject_cast<QLineEdit *>(sender())) {
        box->setStyleSheet(problem.empty() ? QString()
                                           : QStringLiteral("background-color: rgb(255, 200, 200);"));
        box->setToolTip(QString::fromStdString(problem));
    }
    lblProblem->setText(problem.empty() ? m_problem
                                        : QStringLiteral("This condition is not valid: ") +
                                              QString::fromStdString(problem));
}

// ---- Editing

void frmTrafficEditor::btnAddCategory_Click() {
    // Inserts after the selected row, or appends when none is selected; the name uses count+1, so
    // 3 categories give "New4".
    const int row = tblCategories->currentIndex().isValid() ? tblCategories->currentIndex().row() + 1
                                                            : static_cast<int>(m_doc.categories.size());
    insertTrafficCategory(m_doc, row,
                          {"New" + std::to_string(m_doc.categories.size() + 1), "New category", {}, {}});
    documentChanged(true);
    tblCategories->selectRow(row);
}

void frmTrafficEditor::btnRemoveCategory_Click() {
    const QModelIndex current = tblCategories->currentIndex();
    if (!current.isValid()) {
        return;
    }
    removeTrafficCategory(m_doc, current.row());
    documentChanged(true);
}

void frmTrafficEditor::btnAddDayCase_Click() {
    const int current = m_profile->dayCase();
    // Inserts at the current day case's row, pushing it down, or appends when none is chosen; the
    // current index is also handed to insertTrafficDayCase.
    const int row = current >= 0 ? current : static_cast<int>(m_doc.dayCases.size());
    insertTrafficDayCase(m_doc, row, "Day case " + std::to_string(m_doc.dayCases.size() + 1), current);
    documentChanged(true);
    tblDayCases->selectRow(row);
    dayCaseChosen(row);
}

void frmTrafficEditor::btnRemoveDayCase_Click() {
    const int current = m_profile->dayCase();
    if (current < 0) {
        return;
    }
    removeTrafficDayCase(m_doc, current);
    // The profile is cleared before documentChanged so it does not reload the removed row.
    m_profile->setDayCase(-1);
    documentChanged(true);
    // Selects the row that took the removed one's place, or the new last row; removing row 2 of 3
    // selects row 1, and removing the last day case gives -1, which disables the day case buttons.
    const int next = std::min(current, static_cast<int>(m_doc.dayCases.size()) - 1);
    tblDayCases->selectRow(next);
    dayCaseChosen(next);
}

// step is -1 for up and +1 for down; a move out of the list does nothing.
void frmTrafficEditor::btnDayCaseMove_Click(int step) {
    const int from = m_profile->dayCase();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= static_cast<int>(m_doc.dayCases.size())) {
        return;
    }
    moveTrafficDayCase(m_doc, from, to);
    documentChanged(true);
    tblDayCases->selectRow(to);
    dayCaseChosen(to);
}

void frmTrafficEditor::txtADT_Apply() {
    const auto v = typed(txtADT);
    const double now = trafficFileAverages(m_doc).dailyTraffic;
    // Flows are scaled by typed/present ADT only when both are positive and differ by more than
    // 0.5; 12000 typed against 10000 scales by 1.2. The box is then rewritten from the document,
    // so refused input is replaced.
    if (v && *v > 0 && now > 0 && std::fabs(*v - now) > 0.5) {
        scaleTrafficFlows(m_doc, *v / now);
        documentChanged(true);
    }
    txtADT->setText(QString::number(trafficFileAverages(m_doc).dailyTraffic, 'f', 0));
}

void frmTrafficEditor::txtSpeed_Apply() {
    const auto v = typed(txtSpeed);
    const double now = trafficFileAverages(m_doc).speed;
    // Same as for the ADT with a 0.05 threshold; 55 typed against 50 scales the speeds by 1.1.
    if (v && *v > 0 && now > 0 && std::fabs(*v - now) > 0.05) {
        scaleTrafficSpeeds(m_doc, *v / now);
        documentChanged(true);
    }
    txtSpeed->setText(QString::number(trafficFileAverages(m_doc).speed, 'f', 1));
}

void frmTrafficEditor::cmbType_Click(int index) {
    m_doc.type = index == 0 ? 1 : 2;
    // showDocument is used because the type also changes the combo and the street note.
    showDocument();
}

void frmTrafficEditor::cmbPeriods_Click(int index) {
    setTrafficPeriods(m_doc, index == 1 ? 48 : 24);
    documentChanged(true);
}

void frmTrafficEditor::cmbYear_Click(int index) {
    // Combo index i maps to scenario k = i + 1 as filled in the constructor; when a scenario has
    // no vehicle or fuel entry that list is cleared.
    const size_t k = static_cast<size_t>(index) + 1;
    if (index < 0 || k >= m_env.ScenarioYears.size()) {
        return;
    }
    m_year = m_env.ScenarioYears[k];
    m_vehicleList = k < m_env.ScenarioVehicleFiles.size() ? m_env.ScenarioVehicleFiles[k] : std::string();
    m_fuelList = k < m_env.ScenarioFuelFiles.size() ? m_env.ScenarioFuelFiles[k] : std::string();
    showFleet();
}

void frmTrafficEditor::btnVehicleList_Click() {
    FileChoice choice;
    choice.title = "Set the Vehicle List File";
    choice.field = "the vehicle list";
    choice.folder = m_env.ListsDir;
    choice.filters = {"Vehicle List Files (*.vlf)|*.vlf|All (*.*)|*.*"};
    if (auto picked = m_ui.chooseFile(choice)) {
        // The chosen path is kept in the form storedNameFor gives for the work and lists folders.
        m_vehicleList = storedNameFor(*picked, m_env.WorkDir, m_env.ListsDir);
        showFleet();
    }
}

void frmTrafficEditor::btnFuelList_Click() {
    FileChoice choice;
    choice.title = "Set the Fuel List File";
    choice.field = "the fuel list";
    choice.folder = m_env.ListsDir;
    choice.filters = {"Fuel List Files (*.flf)|*.flf|All (*.*)|*.*"};
    if (auto picked = m_ui.chooseFile(choice)) {
        m_fuelList = storedNameFor(*picked, m_env.WorkDir, m_env.ListsDir);
        showFleet();
    }
}

// ---- Files

bool frmTrafficEditor::saveTo(const std::string &path) {
    std::string error;
    // On failure the paths and saved states stay as they were and the error is shown.
    if (!writeTrafficFile(path, m_doc, &error)) {
        m_ui.message("The traffic file could not be saved.\r\n" + error, Icon::Critical);
        return false;
    }
    // After a save the saved and clean states both become the written text, so askBeforeLeaving no
    // longer asks.
    m_path = path;
    m_savedText = trafficFileText(m_doc);
    m_cleanText = m_savedText;
    m_cleanDoc = m_doc;
    showDocument();
    return true;
}

bool frmTrafficEditor::btnSave_Click() {
    if (m_data.ReadOnly) {
        return false;
    }
    // Without a path the save falls to Save As, which gives false when other files are not
    // allowed.
    return m_path.empty() ? btnSaveAs_Click() : saveTo(m_path);
}

bool frmTrafficEditor::btnSaveAs_Click() {
    if (m_data.ReadOnly || !m_data.AllowOtherFile) {
        return false;
    }
    FileChoice choice;
    choice.title = "Save the Traffic File";
    choice.field = "the traffic file";
    choice.folder =
        m_path.empty() ? (m_env.WorkDir.empty() ? m_env.TrafficDir : m_env.WorkDir) : folderPart(m_path);
    choice.fileName = m_path.empty() ? "Traffic.trf" : fileNamePart(m_path);
    choice.filters = {kTrafficFilter};
    choice.save = true;
    const auto picked = m_ui.chooseFile(choice);
    return picked && saveTo(*picked);
}

void frmTrafficEditor::btnOpen_Click() {
    // Unsaved changes are dealt with first; a cancel keeps the current document.
    if (!m_data.AllowOtherFile || m_data.ReadOnly || !askBeforeLeaving(false)) {
        return;
    }
    FileChoice choice;
    choice.title = "Open Traffic File";
    choice.field = "the traffic file";
    choice.folder = m_path.empty() ? m_env.TrafficDir : folderPart(m_path);
    choice.filters = {kTrafficFilter};
    const auto picked = m_ui.chooseFile(choice);
    if (!picked) {
        return;
    }
    TrafficDocument doc;
    std::string error;
    // A failed read leaves the current document and path untouched.
    if (!readTrafficDocument(*picked, &doc, &error)) {
        m_ui.message(error, Icon::Critical);
        return;
    }
    m_doc = std::move(doc);
    m_path = *picked;
    m_savedText = trafficFileText(m_doc);
    m_cleanText = m_savedText;
    m_cleanDoc = m_doc;
    // The day case is reset before showDocument, which then sets it to 0.
    m_profile->setDayCase(-1);
    showDocument();
    tblDayCases->selectRow(0);
    dayCaseChosen(m_doc.dayCases.empty() ? -1 : 0);
}

// Asked before the traffic shown is left: closing (where the project may keep
// unsaved changes) or opening another file. True when the editor may go on.
bool frmTrafficEditor::askBeforeLeaving(bool closing) {
    // Read-only views and texts equal to the clean state leave without a question.
    if (m_data.ReadOnly || trafficFileText(m_doc) == m_cleanText) {
        return true;
    }
    // With an error saving is disabled, so the only choices are to drop the changes or to stay.
    if (!m_problem.isEmpty()) {
        const Answer a = m_ui.question("The traffic data hold an error and cannot be saved or used:\r\n" +
                                           m_problem.toStdString() + "\r\nDo you want to drop the changes?",
                                       Buttons::YesNo, Icon::Exclamation, Answer::No);
        if (a != Answer::Yes) {
            return false;
        }
        m_doc = m_cleanDoc;
        return true;
    }
    // Only when closing and not working on the file itself does No keep the edited m_doc for the
    // project; otherwise No reverts to m_cleanDoc.
    const bool mayKeep = closing && !m_data.WorkOnFile;
    const std::string question =
        mayKeep ? "Do you want to save the changes you made to the traffic file?\r\n"
                  "No keeps them for the calculations of this project without saving them."
                : "Do you want to save the changes you made to the traffic file?";
    const Answer a = m_ui.question(question, Buttons::YesNoCancel, Icon::Question, Answer::Yes);
    if (a == Answer::Cancel) {
        return false;
    }
    if (a == Answer::Yes) {
        // The save's result decides; a failed or cancelled save keeps the dialog open.
        return btnSave_Click();
    }
    if (!mayKeep) {
        m_doc = m_cleanDoc;
    }
    return true;
}

void frmTrafficEditor::btnClose_Click() {
    if (askBeforeLeaving(true)) {
        // m_closing is set before accept so a following reject or close event does not ask again.
        m_closing = true;
        accept();
    }
}

void frmTrafficEditor::reject() {
    // Escape and the window close take the same path; m_closing skips a second question.
    if (m_closing || askBeforeLeaving(true)) {
        m_closing = true;
        QDialog::reject();
    }
}

void frmTrafficEditor::closeEvent(QCloseEvent *event) {
    if (m_closing || askBeforeLeaving(true)) {
        m_closing = true;
        event->accept();
        QDialog::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the dialog open.
    event->ignore();
}

} // namespace vesk::ui
