/*
 * Edits the country's scenario list: a table of scenario years, each with a vehicle list and a
 * fuel list file, plus an optional fleet database with a start and an end year. The constructor
 * builds a RowsTableModel whose getters and setters read and write m_rows directly; the setters
 * check each edit and raise ListChanged. buildScenarioGrid fills m_rows, the database box and the
 * year boxes from scenarioList(m_state), and listToSave gathers them back into the ScenarioList
 * that saveLists checks and writes. LargestYear follows the highest row year for Add Year.
 * LoadedFirstYear and LoadedLastYear let mayClose notice year-box edits, which never raise
 * ListChanged themselves.
 */
#include "ui/listeditors/frmEditScenarios.h"

#include "core/Interaction.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/TextIO.h"
#include "ui/common/DesktopDocuments.h"
#include "ui/common/DisplayText.h"
#include "ui/common/DriveLetterNames.h"
#include "ui/common/EngineState.h"
#include "ui/editors/EditorComponents.h"
#include "ui/editors/RowsTableModel.h"
#include "ui/listeditors/CellDelegates.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace vesk::ui {

namespace {

// Shown in the read-only database box in place of a name while no fleet database is set;
// m_database is empty then.
const char *const kNoScenarioData = "No data available";
// The kinds of table files the program reads.
const char *const kFleetKinds = "Access (.mdb), Excel (.xls) or Lotus (.wk1-.wk4, .wks) file";
// Chooser filter text made of "description|patterns" pairs joined by '|', with ';' between the
// patterns of one entry; btnChange_Click hands it to chooseFile.
const char *const kFleetFilter =
    "Fleet Database File "
    "(*.mdb;*.xls;*.wk1;*.wk2;*.wk3;*.wk4;*.wks)|*.mdb;*.xls;*.wk1;*.wk2;*.wk3;*.wk4;*.wks|"
    "Access (*.mdb)|*.mdb|Excel (*.xls)|*.xls|Lotus (*.wk1;*.wk2;*.wk3;*.wk4;*.wks)|*.wk1;*.wk2;*.wk3;*.wk4;"
    "*.wks|All (*.*)|*.*";
// Shared by the grid's year column and the start and end boxes whenever yearOf rejects the typed
// text.
const char *const kOutsideRange = "The date value is outside the valid range!";

// A typed year: a whole number of the plausible range.
std::optional<int> yearOf(const QString &text) {
    // The trimmed text is parsed as a number; text that is not a number gives no value and is
    // rejected below.
    const auto v = parseNumber(text.trimmed().toStdString());
    // A value counts as whole when a round trip through long leaves it unchanged: 2020.5 becomes
    // 2020 and is rejected, while 2020.0 passes. Both range bounds are inclusive.
    if (!v || *v != static_cast<double>(static_cast<long>(*v)) || *v < kFirstPlausibleYear ||
        *v > kLastPlausibleYear) {
        return std::nullopt;
    }
    return static_cast<int>(*v);
}

} // namespace

// Builds the model, grid, delegates, buttons and year boxes, wires their signals and lays them
// out. buildScenarioGrid comes last because it needs m_model, DataGrid1 and both boxes to exist.
frmEditScenarios::frmEditScenarios(State &state, Interaction &ui, HelpSystem *help, QWidget *parent)
    : ListEditorFrame(state, ui, help, 407, parent) {
    setObjectName(QStringLiteral("frmEditScenarios"));
    setWindowTitle(QStringLiteral("Emission Scenarios"));
    // The file chooser starts in the national lists folder; chooseListFile then moves ListFolder
    // to the folder of each chosen file.
    ListFolder = m_state.ListsDir;

    // Builds the setter for a string member through a pointer to member, so the vehicle and fuel
    // columns share one body. The text is trimmed and ListChanged is raised only when it differs.
    // Because the setter always returns true, any text is accepted, including an empty one.
    auto fileColumn = [this](std::string ScenarioRow::*field) {
        return [this, field](int r, const QVariant &v) {
            const std::string text = v.toString().trimmed().toStdString();
            std::string &cell = m_rows[static_cast<std::size_t>(r)].*field;
            if (text != cell) {
                cell = text;
                ListChanged = true;
            }
            return true;
        };
    };
    std::vector<RowsTableModel::Column> columns;
    columns.push_back({QStringLiteral("ScenarioYear"),
                       [this](int r) { return QVariant(m_rows[static_cast<std::size_t>(r)].year); },
                       [this](int r, const QVariant &v) {
                           // A rejected year leaves the row as it was and returns false, after the
                           // message.
                           const auto year = yearOf(v.toString());
                           if (!year) {
                               m_ui.message(kOutsideRange, Icon::Critical);
                               return false;
                           }
                           ScenarioRow &row = m_rows[static_cast<std::size_t>(r)];
                           // The edited row is skipped, so retyping a row's own year is not a
                           // duplicate. With years 2020 and 2025, typing 2025 into row 0 is
                           // refused; typing 2020 there passes and changes nothing.
                           for (std::size_t i = 0; i < m_rows.size(); ++i) {
                               if (static_cast<int>(i) != r && m_rows[i].year == *year) {
                                   m_ui.message(
                                       std::string("Duplicate Scenario Year value!") + kCrLf +
                                           "The Scenario Year value must be unique within the Scenario "
                                           "List.",
                                       Icon::Critical);
                                   return false;
                               }
                           }
                           if (row.year != *year) {
                               row.year = *year;
                               ListChanged = true;
                               // The edited year may have been the highest or may now exceed it,
                               // so the maximum is recomputed from every row.
                               updateLargestYear();
                           }
                           return true;
                       },
                       true});
    columns.push_back({QStringLiteral("Vehicles List File"),
                       [this](int r) {
                           return QVariant(
                               QString::fromStdString(m_rows[static_cast<std::size_t>(r)].vehicleFile));
                       },
                       fileColumn(&ScenarioRow::vehicleFile), false});
    columns.push_back({QStringLiteral("Fuels List File"),
                       [this](int r) {
                           return QVariant(
                               QString::fromStdString(m_rows[static_cast<std::size_t>(r)].fuelFile));
                       },
                       fileColumn(&ScenarioRow::fuelFile), false});
    // The row count reads m_rows.size() at call time, so every change to m_rows below is followed
    // by refresh().
    m_model =
        new RowsTableModel([this] { return static_cast<int>(m_rows.size()); }, std::move(columns), this);
    DataGrid1 = makeGrid("DataGrid1");
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DataGrid1->setModel(m_model);
    // Every column stretches to share the width except the year column, which fits its contents.
    DataGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DataGrid1->horizontalHeader()->setSectionResizeMode(Year, QHeaderView::ResizeToContents);
    // Tall enough for about nine rows at the default row height.
    DataGrid1->setMinimumHeight(DataGrid1->verticalHeader()->defaultSectionSize() * 9);
    // The callback runs the file chooser for the cell. When a name is accepted, chooseListFile has
    // already written it through setData, so the cell's new edit text is returned; a cancelled or
    // refused choice gives nullopt.
    auto *files = new FileCellDelegate(
        [this](const QModelIndex &index) -> std::optional<QString> {
            if (!chooseListFile(index.row(), index.column())) {
                return std::nullopt;
            }
            return index.data(Qt::EditRole).toString();
        },
        this);
    // One delegate instance serves both file columns.
    DataGrid1->setItemDelegateForColumn(VehicleFile, files);
    DataGrid1->setItemDelegateForColumn(FuelFile, files);
    // The List File button follows the current cell and is enabled only on a file column.
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmEditScenarios::enableListFileButton);
    // A double-click on a file cell opens that file in the list editor. btnListFile_Click reads
    // the current index, which the click has already set.
    connect(DataGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == VehicleFile || index.column() == FuelFile) {
            btnListFile_Click();
        }
    });

    // The buttons are created with autoDefault off, so none of them becomes the default button
    // when it takes focus.
    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnListFile = button("btnListFile", "View/Edit &List File");
    btnAddRow = button("btnAddRow", "&Add Year");
    btnDeleteRow = button("btnDeleteRow", "Delete &Year");
    btnView = button("btnView", "&View");
    btnChange = button("btnChange", "Cha&nge");
    btnDelete = button("btnDelete", "&Delete");
    txtDataFile = new QLineEdit(this);
    txtDataFile->setObjectName(QStringLiteral("txtDataFile"));
    txtDataFile->setReadOnly(true);
    // Slots 1 and 2 hold the start and end boxes; slot 0 is never filled.
    for (int i = 1; i <= 2; ++i) {
        txtStartEnd[static_cast<std::size_t>(i)] = new QLineEdit(this);
        txtStartEnd[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("txtStartEnd_%1").arg(i));
        txtStartEnd[static_cast<std::size_t>(i)]->setMaximumWidth(70);
        // An empty box is left alone. A valid year is rewritten in plain form, e.g. " 2015.0 "
        // becomes "2015". Any other text is cleared after the message.
        connect(txtStartEnd[static_cast<std::size_t>(i)], &QLineEdit::editingFinished, this, [this, i] {
            QLineEdit *box = txtStartEnd[static_cast<std::size_t>(i)];
            if (box->text().trimmed().isEmpty()) {
                return; // the save asks for both years
            }
            if (const auto year = yearOf(box->text())) {
                box->setText(QString::number(*year));
            } else {
                m_ui.message(kOutsideRange, Icon::Critical);
                box->clear();
            }
        });
    }
    connect(btnListFile, &QPushButton::clicked, this, &frmEditScenarios::btnListFile_Click);
    connect(btnAddRow, &QPushButton::clicked, this, &frmEditScenarios::btnAddRow_Click);
    connect(btnDeleteRow, &QPushButton::clicked, this, &frmEditScenarios::btnDeleteRow_Click);
    connect(btnView, &QPushButton::clicked, this, &frmEditScenarios::btnView_Click);
    connect(btnChange, &QPushButton::clicked, this, &frmEditScenarios::btnChange_Click);
    connect(btnDelete, &QPushButton::clicked, this, &frmEditScenarios::btnDelete_Click);
    // The default opener hands the path to openDocumentFile. Each failure outcome becomes a
    // message that shows the path with the platform's separators.
    openDatabase = [this](const std::string &path) {
        const std::string shown = QDir::toNativeSeparators(QString::fromStdString(path)).toStdString();
        switch (openDocumentFile(QString::fromStdString(path))) {
        case DocumentOpening::Opened:
            break;
        case DocumentOpening::FileMissing:
            m_ui.message(std::string("The file was not found.") + kCrLf + shown, Icon::Critical);
            break;
        case DocumentOpening::FolderMissing:
            m_ui.message(std::string("The path was not found.") + kCrLf + shown, Icon::Critical);
            break;
        case DocumentOpening::NoViewer:
            m_ui.message(std::string("No program was found that shows this kind of file.") + kCrLf +
                             "The fleet database is the file" + kCrLf + shown,
                         Icon::Critical);
            break;
        case DocumentOpening::Failed:
            m_ui.message(std::string("The file could not be opened.") + kCrLf + shown, Icon::Critical);
            break;
        }
    };

    // From top to bottom: the grid (which takes any spare height), the row buttons, the fleet
    // database block (name and file kinds on row 0, years and buttons on row 1), then the frame's
    // own buttons.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DataGrid1, 1);
    auto *rowButtons = new QHBoxLayout;
    rowButtons->addWidget(btnAddRow);
    rowButtons->addWidget(btnDeleteRow);
    rowButtons->addStretch();
    rowButtons->addWidget(btnListFile);
    layout->addLayout(rowButtons);
    auto *fleet = new QGridLayout;
    fleet->addWidget(new QLabel(QStringLiteral("Fleet Database File"), this), 0, 0);
    fleet->addWidget(txtDataFile, 0, 1, 1, 4);
    auto *label1 = new QLabel(QString::fromLatin1(kFleetKinds), this);
    label1->setObjectName(QStringLiteral("Label1"));
    fleet->addWidget(label1, 0, 5);
    fleet->addWidget(new QLabel(QStringLiteral("Start Year"), this), 1, 0);
    fleet->addWidget(txtStartEnd[1], 1, 1);
    fleet->addWidget(new QLabel(QStringLiteral("End Year"), this), 1, 2);
    fleet->addWidget(txtStartEnd[2], 1, 3);
    auto *fleetButtons = new QHBoxLayout;
    fleetButtons->addWidget(btnView);
    fleetButtons->addWidget(btnChange);
    fleetButtons->addWidget(btnDelete);
    fleet->addLayout(fleetButtons, 1, 4, 1, 2);
    layout->addLayout(fleet);
    layout->addLayout(frameButtons());

    buildScenarioGrid();
    resize(720, 460);
}

std::string frmEditScenarios::storedIn(const std::string &path, const std::string &folder) const {
    return storedNameFor(path, std::string(), folder); // a country list never names the project's folder
}

// The counterpart of storedIn: the same folder is passed for both base folders when a stored name
// is turned back into a path.
std::string frmEditScenarios::resolvedIn(const std::string &stored, const std::string &folder) const {
    return resolveStoredName(stored, folder, folder);
}

// Besides showing the name, enables View, Delete and both year boxes only while a database is
// named. Change stays enabled so that a database can be chosen.
void frmEditScenarios::showDatabase(const std::string &stored) {
    const bool any = !stored.empty();
    m_database = stored;
    txtDataFile->setText(any ? displayText(stored, kDisplayLineChars) : QString::fromLatin1(kNoScenarioData));
    for (QWidget *w : std::initializer_list<QWidget *>{btnView, btnDelete, txtStartEnd[1], txtStartEnd[2]}) {
        w->setEnabled(any);
    }
}

// Replaces the whole editing state with the list as scenarioList reads it from m_state. The loaded
// years reset to 0 and are set only when a database is named, so mayClose compares against 0 when
// there is none.
void frmEditScenarios::buildScenarioGrid() {
    const ScenarioList list = scenarioList(m_state);
    m_rows = list.rows;
    m_model->refresh();
    LoadedFirstYear = LoadedLastYear = 0;
    showDatabase(list.fleetDatabase.empty() ? std::string()
                                            : storedIn(list.fleetDatabase, m_state.TrafficDir));
    if (!list.fleetDatabase.empty()) {
        txtStartEnd[1]->setText(QString::number(list.firstYear));
        txtStartEnd[2]->setText(QString::number(list.lastYear));
        LoadedFirstYear = list.firstYear;
        LoadedLastYear = list.lastYear;
    } else {
        txtStartEnd[1]->clear();
        txtStartEnd[2]->clear();
    }
    // LargestYear takes the last row's year here; with no rows it keeps whatever it held.
    // Selecting the first cell gives the row buttons a current index.
    if (!m_rows.empty()) {
        LargestYear = m_rows.back().year;
        DataGrid1->setCurrentIndex(m_model->index(0, 0));
    }
    enableListFileButton();
}

// Scans all rows for the highest year. On an empty list LargestYear is left unchanged.
void frmEditScenarios::updateLargestYear() {
    if (!m_rows.empty()) {
        LargestYear = std::max_element(m_rows.begin(), m_rows.end(), [](const auto &a, const auto &b) {
                          return a.year < b.year;
                      })->year;
    }
}

// With no current cell the column is -1 and the button is disabled.
void frmEditScenarios::enableListFileButton() {
    const int column = DataGrid1->currentIndex().column();
    btnListFile->setEnabled(column == VehicleFile || column == FuelFile);
}

// The new year is one past the largest, so it cannot duplicate an existing row: years 2020 and
// 2030 give 2031. Both file names start as placeholders. The current cell moves to the new row's
// vehicle file, which enables List File.
void frmEditScenarios::btnAddRow_Click() {
    m_rows.push_back({LargestYear + 1, kVehicleListPlaceholder, kFuelListPlaceholder});
    updateLargestYear();
    m_model->refresh();
    DataGrid1->setCurrentIndex(m_model->index(static_cast<int>(m_rows.size()) - 1, VehicleFile));
    ListChanged = true;
}

void frmEditScenarios::btnDeleteRow_Click() {
    const QModelIndex current = DataGrid1->currentIndex();
    if (!current.isValid()) {
        return;
    }
    // The list must keep at least one row, so the last row is never removed.
    if (m_rows.size() == 1) {
        m_ui.message(std::string("The Scenario List must contain at least one record!") + kCrLf +
                         "Can't delete the last record.",
                     Icon::Information);
        return;
    }
    const int row = current.row();
    m_rows.erase(m_rows.begin() + row);
    updateLargestYear();
    m_model->refresh();
    // The selection stays on the same row number, or moves to the new last row when the last row
    // was deleted: deleting row 2 of 3 selects row 1.
    DataGrid1->setCurrentIndex(m_model->index(std::min(row, static_cast<int>(m_rows.size()) - 1), Year));
    ListChanged = true;
}

// Out-of-range rows and the year column give false without a dialog. The chosen name is stored
// relative to the national lists folder and written through the model, so the column setter
// updates m_rows and ListChanged. The result is whatever setData returns.
bool frmEditScenarios::chooseListFile(int row, int column) {
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || (column != VehicleFile && column != FuelFile)) {
        return false;
    }
    FileChoice choice;
    choice.folder = ListFolder;
    choice.field = column == VehicleFile ? "the vehicle list" : "the fuel list";
    choice.filters = {column == VehicleFile ? "Vehicle List Files (*.vlf)|*.vlf|All (*.*)|*.*"
                                            : "Fuel List Files (*.flf)|*.flf|All (*.*)|*.*"};
    const auto chosen = m_ui.chooseFile(choice);
    if (!chosen || chosen->empty()) {
        return false;
    }
    ListFolder = folderPart(*chosen);
    return m_model->setData(m_model->index(row, column),
                            QString::fromStdString(storedIn(*chosen, m_state.ListsDir)));
}

void frmEditScenarios::btnListFile_Click() {
    const QModelIndex current = DataGrid1->currentIndex();
    if (!current.isValid() || (current.column() != VehicleFile && current.column() != FuelFile)) {
        return;
    }
    const ScenarioRow &row = m_rows[static_cast<std::size_t>(current.row())];
    // The list editor receives a copy of the cell's stored name; the row is not changed by this
    // call.
    std::string path = current.column() == VehicleFile ? row.vehicleFile : row.fuelFile;
    // The editor works on a copy of the model environment with WorkDir set to the working folder.
    // The copy is written back afterwards, so changes the editor makes to it are kept.
    ModelEnvironment env = m_state.ModelEnv;
    env.WorkDir = m_state.WorkDir;
    ListEditorComponent editor(m_ui, this);
    // The editor's own run is replaced only when runListEditor is set.
    if (runListEditor) {
        editor.run = runListEditor;
    }
    bool saved = false;
    long errorCode = 0;
    editor.EditListFile(path, current.column() == VehicleFile ? kVehicleListKind : kFuelListKind, env,
                        m_state.StVehTypeNames, m_state.StFuelNames, saved, errorCode);
    m_state.ModelEnv = env;
}

void frmEditScenarios::btnView_Click() {
    const std::string &stored = m_database;
    // Nothing happens without a database. A drive-letter name is refused with a message.
    if (stored.empty() || refuseDriveLetterName(m_ui, stored, "the fleet database file")) {
        return;
    }
    // The stored name is resolved against the national traffic folder before findExisting looks
    // for the file.
    const std::string path = findExisting(resolvedIn(stored, m_state.TrafficDir));
    if (!QFileInfo(QString::fromStdString(path)).isFile()) {
        // When no file is found, the message depends on the folder: "file not found" if the folder
        // exists, "path not found" if it does not.
        const bool folder = QFileInfo(QString::fromStdString(path)).absoluteDir().exists();
        m_ui.message(std::string(folder ? "The file was not found." : "The path was not found.") + kCrLf +
                         QDir::toNativeSeparators(QString::fromStdString(path)).toStdString(),
                     Icon::Critical);
        return;
    }
    openDatabase(path);
}

// The chooser starts in the national traffic folder, and the choice is stored relative to it.
void frmEditScenarios::btnChange_Click() {
    FileChoice choice;
    choice.folder = m_state.TrafficDir;
    choice.filters = {kFleetFilter};
    choice.field = "the fleet database file";
    const auto chosen = m_ui.chooseFile(choice);
    if (!chosen || chosen->empty()) {
        return;
    }
    const std::string stored = storedIn(*chosen, m_state.TrafficDir);
    // The comparison ignores case, so choosing the same file with a different case raises no
    // change.
    if (!iequals(stored, m_database)) {
        ListChanged = true;
    }
    showDatabase(stored);
    // The start box now enabled takes the focus with its text selected, ready for typing.
    txtStartEnd[1]->setFocus();
    txtStartEnd[1]->selectAll();
}

// Clears the database and both years and always raises ListChanged, even when no database was set.
void frmEditScenarios::btnDelete_Click() {
    showDatabase(std::string());
    txtStartEnd[1]->clear();
    txtStartEnd[2]->clear();
    ListChanged = true;
}

// Unlike yearOf, this checks neither range nor fraction: it rounds half to even, so 2014.5 gives
// 2014 and 2015.5 gives 2016.
std::optional<int> frmEditScenarios::boxYear(int index) const {
    const auto v = parseNumber(txtStartEnd[static_cast<std::size_t>(index)]->text().trimmed().toStdString());
    if (!v) {
        return std::nullopt;
    }
    return static_cast<int>(roundHalfEven(*v));
}

// Years go into the list only together with a database; an empty or non-numeric box is written as
// 0.
ScenarioList frmEditScenarios::listToSave() const {
    ScenarioList list;
    if (!m_database.empty()) {
        list.fleetDatabase = m_database;
        list.firstYear = boxYear(1).value_or(0);
        list.lastYear = boxYear(2).value_or(0);
    }
    list.rows = m_rows;
    return list;
}

// The list's problem text and its file text both go to saveOneList, which handles the
// Scenarios.lst file names.
bool frmEditScenarios::saveLists() {
    const ScenarioList list = listToSave();
    return saveOneList("Scenarios List", listFileNames("Scenarios.lst"), scenarioListProblem(list),
                       scenarioListText(list));
}

// Cancel is the default answer. After Ok the grid is rebuilt whether or not the restore succeeded,
// and ListChanged is cleared because the grid now shows the file.
void frmEditScenarios::restoreLists() {
    if (m_ui.question("This will restore the Scenarios List to the original conditions.", Buttons::OkCancel,
                      Icon::Information, Answer::Cancel) != Answer::Ok) {
        return;
    }
    if (restoreOneList(listFileNames("Scenarios.lst"))) {
        reloadLists("the restore");
    }
    buildScenarioGrid();
    ListChanged = false;
}

// The year boxes never raise ListChanged on their own, so closing compares them with the loaded
// values while they are enabled. With 2010–2020 loaded and 2022 typed as the end year, the list
// counts as changed; an empty box counts as 0.
bool frmEditScenarios::mayClose() {
    if (txtStartEnd[1]->isEnabled() &&
        (boxYear(1).value_or(0) != LoadedFirstYear || boxYear(2).value_or(0) != LoadedLastYear)) {
        ListChanged = true;
    }
    return ListEditorFrame::mayClose();
}

} // namespace vesk::ui
