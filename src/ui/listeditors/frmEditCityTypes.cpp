/*
 * The editor for standard urban data: a table of city types (population text, radius, average
 * building height) and, for each emitting pollutant, an urban emission data file. The grid's
 * columns read and write m_cities and set CityTypesChanged, while the frame's buttons edit
 * m_dataFiles, indexed by pollutant number, and set UrbEmiFilesChanged. buildCityTypeGrid fills
 * both from the state. saveLists checks the city types, backs up the lists that exist, writes the
 * city types list and then the urban files list, and reloads when either was written. mayClose
 * asks about unsaved changes to each list before the editor closes.
 */
#include "ui/listeditors/frmEditCityTypes.h"

#include "core/Interaction.h"
#include "core/Paths.h"
#include "core/RecordIO.h"
#include "core/TextIO.h"
#include "ui/common/DisplayText.h"
#include "ui/common/DriveLetterNames.h"
#include "ui/common/EngineState.h"
#include "ui/editors/RowsTableModel.h"
#include "ui/inputdef/frmViewFile.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vesk::ui {

namespace {

// Shown in the data file box when the selected pollutant has no file.
const char *const kNoData = "No data available";
// The population text of a new row, and of a cell that is set to blank text.
const char *const kPopulationDefault = "City Population text";

// True when the name holds a separator of either kind; a name without one is taken as a file in
// the MetBackDir folder (see btnView_Click and saveUrbanFiles).
bool hasFolder(const std::string &name) {
    return name.find_first_of("\\/") != std::string::npos;
}

} // namespace

frmEditCityTypes::frmEditCityTypes(State &state, Interaction &ui, HelpSystem *help, QWidget *parent)
    : ListEditorFrame(state, ui, help, 404, parent) {
    setObjectName(QStringLiteral("frmEditCityTypes"));
    setWindowTitle(QStringLiteral("Standard Urban Data"));

    // Builds the setter of a numeric column for the given member. A value typedNumber cannot read
    // is refused with a message and leaves the cell as it was. The flag is set only when the
    // stored float really differs, so entering the same value again does not mark the list
    // changed.
    auto number = [this](float CityTypeRow::*field) {
        return [this, field](int r, const QVariant &v) {
            const auto value = typedNumber(v);
            if (!value) {
                dataError(QStringLiteral("The value %1 is not a number.").arg(v.toString()));
                return false;
            }
            float &cell = m_cities[static_cast<std::size_t>(r)].*field;
            if (static_cast<float>(*value) != cell) {
                cell = static_cast<float>(*value);
                CityTypesChanged = true;
            }
            return true;
        };
    };
    // Builds the display of a numeric column: the member is formatted with formatSingle.
    auto show = [this](float CityTypeRow::*field) {
        return [this, field](int r) {
            return QVariant(
                QString::fromStdString(formatSingle(m_cities[static_cast<std::size_t>(r)].*field)));
        };
    };
    std::vector<RowsTableModel::Column> columns;
    // The Index column shows the 1-based row number and has no setter, so it cannot be edited.
    columns.push_back({QStringLiteral("Index"), [](int r) { return QVariant(r + 1); }, nullptr, true});
    columns.push_back({QStringLiteral("Population"),
                       [this](int r) {
                           return QVariant(
                               QString::fromStdString(m_cities[static_cast<std::size_t>(r)].population));
                       },
                       [this](int r, const QVariant &v) {
                           // A population that trims to empty becomes kPopulationDefault, so no
                           // row keeps a blank population.
                           std::string text = v.toString().toStdString();
                           if (trim(text).empty()) {
                               text = kPopulationDefault;
                           }
                           std::string &cell = m_cities[static_cast<std::size_t>(r)].population;
                           if (text != cell) {
                               cell = text;
                               CityTypesChanged = true;
                           }
                           return true;
                       },
                       false});
    columns.push_back(
        {QStringLiteral("Radius (m)"), show(&CityTypeRow::radius_m), number(&CityTypeRow::radius_m), true});
    columns.push_back({QStringLiteral("Average Building Height (m)"), show(&CityTypeRow::buildingHeight_m),
                       number(&CityTypeRow::buildingHeight_m), true});
    // The row count is read live from m_cities, so every insert or erase must be followed by
    // refresh.
    m_model =
        new RowsTableModel([this] { return static_cast<int>(m_cities.size()); }, std::move(columns), this);
    DataGrid1 = makeGrid("DataGrid1");
    DataGrid1->setModel(m_model);
    DataGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The minimum height leaves room for about nine rows.
    DataGrid1->setMinimumHeight(DataGrid1->verticalHeader()->defaultSectionSize() * 9);
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmEditCityTypes::updateMoveButtons);

    auto *gridCaption = new QLabel(QStringLiteral("Standard City Types"), this);
    // Slot 0 of these arrays is unused; the buttons are 1 (up) and 2 (down), the same index that
    // MoveUpDown_Click receives.
    const char *arrows[] = {"", "/\\", "\\/"};
    const char *moves[] = {"", "Move Up", "Move Down"};
    auto *moveColumn = new QVBoxLayout;
    for (int i = 1; i <= 2; ++i) {
        MoveUpDown[static_cast<std::size_t>(i)] = new QPushButton(QString::fromLatin1(arrows[i]), this);
        MoveUpDown[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("MoveUpDown_%1").arg(i));
        MoveUpDown[static_cast<std::size_t>(i)]->setFixedWidth(40);
        lblUpDown[static_cast<std::size_t>(i)] = new QLabel(QString::fromLatin1(moves[i]), this);
        lblUpDown[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("lblUpDown_%1").arg(i));
        connect(MoveUpDown[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { MoveUpDown_Click(i); });
        auto *row = new QHBoxLayout;
        row->addWidget(MoveUpDown[static_cast<std::size_t>(i)]);
        row->addWidget(lblUpDown[static_cast<std::size_t>(i)]);
        moveColumn->addLayout(row);
    }
    moveColumn->addStretch();

    btnAddRow = new QPushButton(QStringLiteral("&Add Row"), this);
    btnDeleteRow = new QPushButton(QStringLiteral("Delete Ro&w"), this);
    btnAddRow->setObjectName(QStringLiteral("btnAddRow"));
    btnDeleteRow->setObjectName(QStringLiteral("btnDeleteRow"));
    connect(btnAddRow, &QPushButton::clicked, this, &frmEditCityTypes::btnAddRow_Click);
    connect(btnDeleteRow, &QPushButton::clicked, this, &frmEditCityTypes::btnDeleteRow_Click);

    FrameUrbEmi = new QGroupBox(QStringLiteral("Urban Emission Data"), this);
    FrameUrbEmi->setObjectName(QStringLiteral("FrameUrbEmi"));
    cmbPollutants = new QComboBox(FrameUrbEmi);
    cmbPollutants->setObjectName(QStringLiteral("cmbPollutants"));
    txtDataFile = new QLineEdit(FrameUrbEmi);
    txtDataFile->setObjectName(QStringLiteral("txtDataFile"));
    txtDataFile->setReadOnly(true);
    btnChange = new QPushButton(QStringLiteral("Cha&nge"), FrameUrbEmi);
    btnView = new QPushButton(QStringLiteral("&View"), FrameUrbEmi);
    btnDelete = new QPushButton(QStringLiteral("&Delete"), FrameUrbEmi);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnView->setObjectName(QStringLiteral("btnView"));
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto *urban = new QGridLayout(FrameUrbEmi);
    urban->addWidget(new QLabel(QStringLiteral("Pollutant"), FrameUrbEmi), 0, 0);
    urban->addWidget(cmbPollutants, 0, 1);
    urban->addWidget(new QLabel(QStringLiteral("Data File"), FrameUrbEmi), 1, 0);
    urban->addWidget(txtDataFile, 1, 1, 1, 3);
    auto *fileButtons = new QHBoxLayout;
    fileButtons->addWidget(btnChange);
    fileButtons->addWidget(btnView);
    fileButtons->addWidget(btnDelete);
    fileButtons->addStretch();
    urban->addLayout(fileButtons, 2, 1, 1, 3);
    connect(cmbPollutants, &QComboBox::currentIndexChanged, this, &frmEditCityTypes::cmbPollutants_Click);
    connect(btnChange, &QPushButton::clicked, this, &frmEditCityTypes::btnChange_Click);
    connect(btnView, &QPushButton::clicked, this, &frmEditCityTypes::btnView_Click);
    connect(btnDelete, &QPushButton::clicked, this, &frmEditCityTypes::btnDelete_Click);
    // The default viewer uses the state's decimal separator; it is called only with a full path
    // (see btnView_Click).
    viewFile = [this](const std::string &path) {
        frmViewFile::view(path, m_state.DecimalSeparator, m_ui, this);
    };

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gridCaption);
    auto *gridRow = new QHBoxLayout;
    gridRow->addWidget(DataGrid1, 1);
    gridRow->addLayout(moveColumn);
    layout->addLayout(gridRow, 1);
    auto *rowButtons = new QHBoxLayout;
    rowButtons->addWidget(btnAddRow);
    rowButtons->addWidget(btnDeleteRow);
    rowButtons->addStretch();
    layout->addLayout(rowButtons);
    layout->addWidget(FrameUrbEmi);
    layout->addLayout(frameButtons());

    // This runs last because it fills cmbPollutants and sets the enabled state of controls that
    // are created above.
    buildCityTypeGrid();
    resize(640, 520);
}

void frmEditCityTypes::buildCityTypeGrid() {
    m_cities = cityTypeRows(m_state);
    m_model->refresh();
    // One slot for each pollutant number from 0 to NPol. A number that has no entry in
    // UrbEmiFileNames gets "", which counts as no file.
    m_dataFiles.assign(static_cast<std::size_t>(m_state.NPol + 1), std::string());
    NumDataFilesAtLoad = 0;
    // Signals are blocked so that clearing and refilling the combo does not call
    // cmbPollutants_Click part-way through.
    cmbPollutants->blockSignals(true);
    cmbPollutants->clear();
    for (int k = 0; k <= m_state.NPol; ++k) {
        const auto i = static_cast<std::size_t>(k);
        m_dataFiles[i] = i < m_state.UrbEmiFileNames.size() ? m_state.UrbEmiFileNames[i] : std::string();
        // NumDataFilesAtLoad decides later whether saveLists backs up UrbEmiFiles.lst.
        NumDataFilesAtLoad += m_dataFiles[i].empty() ? 0 : 1;
        // Only emitter pollutants enter the combo, each with its pollutant number as item data.
        // For example, with NPol 3 and emitters 1 and 3, the items carry 1 and 3 while m_dataFiles
        // has 4 slots. Files of other pollutants stay in m_dataFiles, but they are never written,
        // because saveUrbanFiles walks the combo items.
        const Pollutant *p = m_state.PollutantList.find(m_state.PollutantNames[i]);
        if (p != nullptr && p->Emitter) {
            cmbPollutants->addItem(displayText(p->LongName), k);
        }
    }
    // Nothing is selected here; enableUrbanFrame then picks the first pollutant when there are
    // rows.
    cmbPollutants->setCurrentIndex(-1);
    cmbPollutants->blockSignals(false);
    enableUrbanFrame();
    updateMoveButtons();
}

// The frame can be used only while there is at least one city type. With rows and no selection,
// the first pollutant is selected; when the table empties, the selection is cleared, so
// showDataFile shows kNoData.
void frmEditCityTypes::enableUrbanFrame() {
    const bool rows = !m_cities.empty();
    FrameUrbEmi->setEnabled(rows);
    if (rows && cmbPollutants->currentIndex() < 0 && cmbPollutants->count() > 0) {
        cmbPollutants->setCurrentIndex(0);
    } else if (!rows) {
        cmbPollutants->setCurrentIndex(-1);
    }
    showDataFile();
}

void frmEditCityTypes::showEvent(QShowEvent *event) {
    ListEditorFrame::showEvent(event);
    Form_Activate();
}

// Runs once, on the first show; later shows return at once.
void frmEditCityTypes::Form_Activate() {
    if (m_activated) {
        return;
    }
    m_activated = true;
    if (m_state.UrbEmiFilesError) {
        // The files list is marked changed so that mayClose asks to save it, and a save rewrites
        // it without the unknown pollutant.
        UrbEmiFilesChanged = true;
        m_ui.message(
            std::string("One or more of the pollutantants refered to in the Urban Emission Files List, is "
                        "not in the Pollutants List.") +
                kCrLf + "This pollutant should be removed from the List!" + kCrLf +
                "Saving the Urban Emission Files List will correct the error.",
            Icon::Exclamation);
    }
    DataGrid1->setFocus();
}

int frmEditCityTypes::currentRow() const {
    const QModelIndex current = DataGrid1->currentIndex();
    // -1 when the grid has no current cell.
    return current.isValid() ? current.row() : -1;
}

void frmEditCityTypes::selectRow(int row) {
    // A row out of range selects nothing, as after deleting the only row, but the move buttons are
    // still updated.
    if (row >= 0 && row < m_model->rowCount()) {
        DataGrid1->setCurrentIndex(m_model->index(row, Population));
        DataGrid1->selectRow(row);
    }
    updateMoveButtons();
}

void frmEditCityTypes::updateMoveButtons() {
    const int row = currentRow();
    const int n = static_cast<int>(m_cities.size());
    // For example, with 3 rows and row 2 current, only up is enabled; with 1 row, neither is; with
    // no current row, both are off.
    const bool up = row > 0 && n > 1, down = row >= 0 && row < n - 1;
    MoveUpDown[1]->setEnabled(up);
    lblUpDown[1]->setEnabled(up);
    MoveUpDown[2]->setEnabled(down);
    lblUpDown[2]->setEnabled(down);
}

void frmEditCityTypes::btnAddRow_Click() {
    // The new row goes after the current row, or at the end when there is none: with row 1 of 3
    // current, it becomes row 2. It starts with the default population and zero radius and height.
    const int at = currentRow() < 0 ? static_cast<int>(m_cities.size()) : currentRow() + 1;
    m_cities.insert(m_cities.begin() + at, CityTypeRow{kPopulationDefault, 0, 0});
    m_model->refresh();
    selectRow(at);
    CityTypesChanged = true;
    enableUrbanFrame();
}

void frmEditCityTypes::btnDeleteRow_Click() {
    const int row = currentRow();
    if (row < 0) {
        return;
    }
    m_cities.erase(m_cities.begin() + row);
    m_model->refresh();
    // Deleting row 2 of 3 selects the new last row, 1; deleting the only row gives -1, which
    // selects nothing.
    selectRow(std::min(row, static_cast<int>(m_cities.size()) - 1));
    CityTypesChanged = true;
    enableUrbanFrame();
}

void frmEditCityTypes::MoveUpDown_Click(int index) {
    const int row = currentRow();
    // Button 1 swaps with the row above and button 2 with the row below; a swap past either end
    // does nothing.
    const int other = index == 1 ? row - 1 : row + 1;
    if (row < 0 || other < 0 || other >= static_cast<int>(m_cities.size())) {
        return;
    }
    std::swap(m_cities[static_cast<std::size_t>(row)], m_cities[static_cast<std::size_t>(other)]);
    // The row count is unchanged, so the model is only told that values changed; the selection
    // follows the moved row.
    m_model->valuesChanged();
    selectRow(other);
    CityTypesChanged = true;
}

int frmEditCityTypes::selectedPollutant() const {
    // The pollutant number kept as item data, not the combo position; -1 when nothing is selected.
    return cmbPollutants->currentIndex() < 0 ? -1 : cmbPollutants->currentData().toInt();
}

void frmEditCityTypes::cmbPollutants_Click() {
    showDataFile();
}

void frmEditCityTypes::showDataFile() {
    const int k = selectedPollutant();
    const std::string file = k < 0 ? std::string() : m_dataFiles[static_cast<std::size_t>(k)];
    const QString text = file.empty() ? QString::fromLatin1(kNoData) : displayText(file, kDisplayLineChars);
    // A name too long for the box is shortened in its middle; the tip holds it whole.
    const int room = std::max(txtDataFile->width() - 12, 200);
    txtDataFile->setText(txtDataFile->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
    // The tooltip is empty when the text fits, and holds the full text when it was shortened.
    txtDataFile->setToolTip(txtDataFile->text() == text ? QString() : text);
    // View and Delete need a file.
    btnView->setEnabled(!file.empty());
    btnDelete->setEnabled(!file.empty());
}

void frmEditCityTypes::btnChange_Click() {
    const int k = selectedPollutant();
    if (k < 0) {
        return;
    }
    FileChoice choice;
    choice.field = "the urban emission file";
    // The chooser starts in the MetBackDir folder.
    choice.folder = m_state.MetBackDir;
    choice.filters = {"Urban Emission data files (*.dat)|*.dat|All (*.*)|*.*"};
    const auto chosen = m_ui.chooseFile(choice);
    // Cancelling, or choosing an empty path, leaves the file as it was.
    if (!chosen || chosen->empty()) {
        return;
    }
    // A file of the folder itself is held by its name; another keeps its path until a save copies it.
    const std::string folder = withTrailingSlash(nativePath(m_state.MetBackDir));
    std::string name = nativePath(*chosen);
    // With folder F, the path F + "city.dat" is stored as "city.dat", while F + "sub/city.dat"
    // keeps its full path because the rest still holds a separator.
    if (startsWithI(name, folder) && !hasFolder(name.substr(folder.size()))) {
        name = name.substr(folder.size());
    }
    m_dataFiles[static_cast<std::size_t>(k)] = name;
    UrbEmiFilesChanged = true;
    showDataFile();
}

void frmEditCityTypes::btnDelete_Click() {
    const int k = selectedPollutant();
    if (k < 0) {
        return;
    }
    // An empty name means that on save this pollutant gets no row.
    m_dataFiles[static_cast<std::size_t>(k)].clear();
    UrbEmiFilesChanged = true;
    showDataFile();
}

void frmEditCityTypes::btnView_Click() {
    const int k = selectedPollutant();
    if (k < 0 || m_dataFiles[static_cast<std::size_t>(k)].empty()) {
        return;
    }
    const std::string &f = m_dataFiles[static_cast<std::size_t>(k)];
    // A name that refuseDriveLetterName rejects is not viewed; that call shows its own message.
    if (refuseDriveLetterName(m_ui, f, "the urban emission file")) {
        return;
    }
    // A bare name is a file of MetBackDir, so it is joined to that folder before viewing.
    viewFile(hasFolder(f) ? f : joinPath(m_state.MetBackDir, f));
}

bool frmEditCityTypes::saveCityTypes(bool *saved) {
    const ListFileNames names = listFileNames("UrbEmi.lst");
    // Declining either question returns true without writing, so saveLists still goes on to the
    // urban files list. *saved is set only when the list was written.
    if (!CityTypesChanged &&
        m_ui.question(std::string("No changes have been made to the List of Standard City Types.") + kCrLf +
                          "Do you want to save this list anyway?",
                      Buttons::YesNo, Icon::Question, Answer::No) != Answer::Yes) {
        return true;
    }
    if (m_ui.question(std::string("A new List with Standard City Types will be created in the National Lists "
                                  "Folder.") +
                          kCrLf + "The actual Standard City Types List will be renamed as: " + names.previous,
                      Buttons::OkCancel, Icon::Information, Answer::Ok) != Answer::Ok) {
        return true;
    }
    if (!writeList(names, cityTypeListText(m_cities))) {
        return false;
    }
    CityTypesChanged = false;
    *saved = true;
    // A backup is made when the state had no urban data before and the new list has rows.
    if (m_state.NoUrbEmiData && !m_cities.empty()) {
        makeBackup(names); // the first list with city types, unless there is a backup already
    }
    return true;
}

bool frmEditCityTypes::saveUrbanFiles(bool *saved) {
    const ListFileNames names = listFileNames("UrbEmiFiles.lst");
    if (!UrbEmiFilesChanged &&
        m_ui.question(std::string("No changes have been made to the List of Urban Emission files.") + kCrLf +
                          "Do you want to save this list anyway?",
                      Buttons::YesNo, Icon::Question, Answer::No) != Answer::Yes) {
        return true;
    }
    if (m_ui.question(std::string("A new List of Urban Emission Files will be created in the National Lists "
                                  "Folder.") +
                          kCrLf +
                          "The actual Urban Emission Files List will be renamed as: " + names.previous,
                      Buttons::OkCancel, Icon::Information, Answer::Ok) != Answer::Ok) {
        return true;
    }
    std::vector<UrbanFileRow> rows;
    std::vector<std::string> files = m_dataFiles;
    // Rows are collected only when there are city types, so an empty city list writes an empty
    // files list.
    if (!m_cities.empty()) {
        for (int i = 0; i < cmbPollutants->count(); ++i) {
            const auto k = static_cast<std::size_t>(cmbPollutants->itemData(i).toInt());
            if (files[k].empty()) {
                continue;
            }
            // A file outside the folder is copied into MetBackDir, and its name is replaced with
            // the one copyIntoFolder returns. A failed copy ends the save before anything is
            // written.
            if (hasFolder(files[k]) && !copyIntoFolder(files[k], m_state.MetBackDir, &files[k])) {
                return false;
            }
            rows.push_back({m_state.PollutantNames[k], files[k]});
        }
    }
    // The rows are checked before anything is written; a problem is shown by refuseProblem and
    // ends the save.
    if (refuseProblem(urbanFileListProblem(rows, m_state)) || !writeList(names, urbanFileListText(rows))) {
        return false;
    }
    // The names of copied files are taken over only after the write succeeded; until then
    // m_dataFiles keeps the full paths.
    m_dataFiles = files;
    showDataFile();
    UrbEmiFilesChanged = false;
    m_state.UrbEmiFilesError = false;
    *saved = true;
    if (!rows.empty()) {
        makeBackup(names);
    }
    return true;
}

bool frmEditCityTypes::saveLists() {
    // The city types are checked before any backup is made or any file is written.
    if (refuseProblem(cityTypeListProblem(m_cities))) {
        return false;
    }
    // Existing lists are backed up before being overwritten. The files list is backed up only when
    // it loaded without error and held at least one file.
    if (!m_state.NoUrbEmiData) {
        if (!makeBackup(listFileNames("UrbEmi.lst"))) {
            return false;
        }
        if (!m_state.UrbEmiFilesError && NumDataFilesAtLoad >= 1 &&
            !makeBackup(listFileNames("UrbEmiFiles.lst"))) {
            return false;
        }
    }
    bool saved = false;
    // saveUrbanFiles runs only when saveCityTypes returned true, which includes a declined
    // question. Both share the saved flag.
    const bool ok = saveCityTypes(&saved) && saveUrbanFiles(&saved);
    // The lists are reloaded when either one was written; a failed reload ends the save.
    if (saved && !reloadLists("this save")) {
        return false;
    }
    // True only when both lists are now saved. A declined question leaves its flag set, so this
    // returns false and mayClose keeps the editor open.
    return ok && !CityTypesChanged && !UrbEmiFilesChanged;
}

void frmEditCityTypes::restoreLists() {
    if (m_ui.question("This will restore the Standard Urban Data settings to the original values at the "
                      "installation time or when the first not empty List was created.",
                      Buttons::OkCancel, Icon::Information, Answer::Cancel) != Answer::Ok) {
        return;
    }
    // Each list is restored on its own, and the state is reloaded if either was restored. The grid
    // is rebuilt from the state, and both flags are cleared, whichever restores succeeded.
    const bool cities = restoreOneList(listFileNames("UrbEmi.lst"));
    const bool files = restoreOneList(listFileNames("UrbEmiFiles.lst"));
    if (cities || files) {
        reloadLists("the restore");
    }
    buildCityTypeGrid();
    CityTypesChanged = false;
    UrbEmiFilesChanged = false;
}

bool frmEditCityTypes::mayClose() {
    if (CityTypesChanged) {
        const Answer a =
            m_ui.question(std::string("Changes have been made to the List of Standard City Types.") + kCrLf +
                              "Do you want to save the List now?",
                          Buttons::YesNoCancel, Icon::Question, Answer::Cancel);
        if (a == Answer::Cancel) {
            return false;
        }
        if (a == Answer::Yes) {
            // Yes saves both lists and returns, so the second question is not asked; No goes on to
            // the urban files list.
            return saveLists();
        }
    }
    if (UrbEmiFilesChanged) {
        const Answer a =
            m_ui.question(std::string("Changes have been made to the List of Urban Emission files.") + kCrLf +
                              "Do you want to save the List now?",
                          Buttons::YesNoCancel, Icon::Question, Answer::Cancel);
        if (a == Answer::Cancel) {
            return false;
        }
        if (a == Answer::Yes) {
            return saveLists();
        }
    }
    return true;
}

} // namespace vesk::ui
