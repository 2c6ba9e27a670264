/*
 * Edits the pollutants list on a working copy of rows (m_rows) taken from the engine state. A
 * RowsTableModel reads and writes m_rows through per-column getter and setter lambdas, and any
 * real change sets ListChanged. The Add and Delete buttons change m_rows, then refresh the model
 * and move the selection. Saving checks the rows and makes the backup, then collects companion
 * lists (converted limit values, the MetBack.fmt layout) and writes them with the list. Restoring
 * reads the rows from the backup and runs the same two companion steps against them, then rebuilds
 * m_rows from the reloaded state.
 */
#include "ui/listeditors/frmEditPollutants.h"

#include "calc/UnitFactors.h"
#include "core/CountryListReaders.h"
#include "core/Interaction.h"
#include "core/KeptSizes.h"
#include "core/RecordIO.h"
#include "core/RestoredLists.h"
#include "core/TextIO.h"
#include "project/FormatFiles.h"
#include "ui/common/EngineState.h"
#include "ui/editors/RowsTableModel.h"
#include "ui/listeditors/CellDelegates.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace vesk::ui {

namespace {

// Qt reads the bytes of the std::string as UTF-8.
QString text(const std::string &s) {
    return QString::fromStdString(s);
}

// The first concentration limit value (> 0) of the pollutant, for an example.
double firstLimitValue(const std::vector<LimitValueBlock> &blocks, const std::string &name) {
    for (const LimitValueBlock &b : blocks) {
        if (!iequals(trim(b.name), trim(name))) {
            continue;
        }
        for (const LimitValueRow &row : b.rows) {
            for (const std::vector<double> *values : {&row.hourly, &row.run8, &row.daily}) {
                for (std::size_t i = 0; i + 1 < values->size(); ++i) {
                    if ((*values)[i] > 0) {
                        return (*values)[i];
                    }
                }
            }
        }
    }
    // No matching block, or no value above 0, gives 0, so the question then shows "0 … becomes 0".
    return 0;
}

} // namespace

frmEditPollutants::frmEditPollutants(State &state, Interaction &ui, HelpSystem *help, QWidget *parent)
    : ListEditorFrame(state, ui, help, 401, parent) {
    setObjectName(QStringLiteral("frmEditPollutants"));
    setWindowTitle(QStringLiteral("Edit Pollutants List"));
    // The rows are filled before the model is built, so its first row count already sees them.
    buildRows();

    // A typed value that differs from the cell's marks the list changed.
    auto setText = [this](std::string PollutantRow::*field) {
        return [this, field](int row, const QVariant &v) {
            const std::string typed = v.toString().toStdString();
            std::string &cell = m_rows[static_cast<std::size_t>(row)].*field;
            // Typing the same text again leaves ListChanged as it was.
            if (typed != cell) {
                cell = typed;
                ListChanged = true;
            }
            return true;
        };
    };
    std::vector<RowsTableModel::Column> columns;
    columns.push_back({QStringLiteral("Pollutants Name"),
                       [this](int r) { return QVariant(text(m_rows[static_cast<std::size_t>(r)].name)); },
                       setText(&PollutantRow::name), false});
    columns.push_back({QStringLiteral("Pollutants Long Name"),
                       [this](int r) { return QVariant(text(m_rows[static_cast<std::size_t>(r)].longName)); },
                       setText(&PollutantRow::longName), false});
    columns.push_back(
        {QStringLiteral("Default Output Units"),
         [this](int r) { return QVariant(text(m_rows[static_cast<std::size_t>(r)].outputUnit)); },
         setText(&PollutantRow::outputUnit), false});
    columns.push_back(
        {QStringLiteral("Default Input Units"),
         [this](int r) { return QVariant(text(m_rows[static_cast<std::size_t>(r)].inputUnit)); },
         setText(&PollutantRow::inputUnit), false});
    columns.push_back(
        {QStringLiteral("Emitter"),
         [this](int r) {
             // The strings match the choices of the Emitter ChoiceDelegate.
             return QVariant(m_rows[static_cast<std::size_t>(r)].emitter ? QStringLiteral("True")
                                                                         : QStringLiteral("False"));
         },
         [this](int r, const QVariant &v) {
             // Only "True" in any case turns the flag on; any other text, such as "yes", turns it
             // off.
             const bool on = v.toString().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
             bool &cell = m_rows[static_cast<std::size_t>(r)].emitter;
             if (on != cell) {
                 cell = on;
                 ListChanged = true;
             }
             return true;
         },
         false});
    columns.push_back(
        {QStringLiteral("microg_To_ppb"),
         [this](int r) {
             return QVariant(text(formatNumber(m_rows[static_cast<std::size_t>(r)].microgToPpb)));
         },
         [this](int r, const QVariant &v) {
             // A setter that returns false leaves the cell unchanged after the error is shown;
             // "abc" and "-1" are both refused here.
             const auto number = typedNumber(v);
             if (!number) {
                 dataError(QStringLiteral("The value %1 is not a number.").arg(v.toString()));
                 return false;
             }
             // The list is refused on loading with a factor below 0.
             if (*number < 0) {
                 dataError(QStringLiteral("The microgram-to-ppb factor %1 lies below 0.").arg(v.toString()));
                 return false;
             }
             double &cell = m_rows[static_cast<std::size_t>(r)].microgToPpb;
             if (*number != cell) {
                 cell = *number;
                 ListChanged = true;
             }
             return true;
         },
         true});
    // The row count is read from m_rows on every call, so the model must be refreshed after rows
    // are inserted or erased. The frame is the model's Qt parent.
    m_model =
        new RowsTableModel([this] { return static_cast<int>(m_rows.size()); }, std::move(columns), this);
    // The name, the emitter flag and the factor of NO, NOX, NO2 and O3 stay.
    m_model->setCellLock([this](int row, int column) {
        return !isProtectedRow(row) || (column != Name && column != Emitter && column != MicrogToPpb);
    });

    DataGrid1 = makeGrid("DataGrid1");
    DataGrid1->setModel(m_model);
    QStringList units;
    // One delegate, with the unit keywords as its choices, serves both unit columns.
    for (const std::string &u : unitKeywords()) {
        units << text(u);
    }
    auto *unitPicker = new ChoiceDelegate(units, this);
    DataGrid1->setItemDelegateForColumn(OutputUnit, unitPicker);
    DataGrid1->setItemDelegateForColumn(InputUnit, unitPicker);
    DataGrid1->setItemDelegateForColumn(
        Emitter, new ChoiceDelegate({QStringLiteral("True"), QStringLiteral("False")}, this));
    DataGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Leaves room for about ten rows.
    DataGrid1->setMinimumHeight(DataGrid1->verticalHeader()->defaultSectionSize() * 10);

    btnAddRow = new QPushButton(QStringLiteral("&Add Row"), this);
    btnDeleteRow = new QPushButton(QStringLiteral("&Delete Row"), this);
    btnAddRow->setObjectName(QStringLiteral("btnAddRow"));
    btnDeleteRow->setObjectName(QStringLiteral("btnDeleteRow"));
    connect(btnAddRow, &QPushButton::clicked, this, &frmEditPollutants::btnAddRow_Click);
    connect(btnDeleteRow, &QPushButton::clicked, this, &frmEditPollutants::btnDeleteRow_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DataGrid1, 1);
    auto *rowButtons = new QHBoxLayout;
    rowButtons->addWidget(btnAddRow);
    rowButtons->addWidget(btnDeleteRow);
    rowButtons->addStretch();
    layout->addLayout(rowButtons);
    // Each note becomes a word-wrapped label under the row buttons.
    const char *notes[] = {
        "Note 1: The Pollutants List must at least contain NOX, NO, NO2 and O3",
        "Note 2: The Default Output Units refer to the concentration units in the default output result "
        "files",
        "Note 3: The Default Input Units refer to the concentration units in the default input files"};
    for (const char *note : notes) {
        auto *label = new QLabel(QString::fromUtf8(note), this);
        label->setObjectName(QStringLiteral("Label1"));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    layout->addLayout(frameButtons());
    resize(760, 460);
}

void frmEditPollutants::buildRows() {
    // Replaces the working copy and drops any unsaved edits.
    m_rows = pollutantRows(m_state);
}

bool frmEditPollutants::isProtectedRow(int row) const {
    // Bounds are checked first, so -1 or a row past the end counts as unprotected.
    return row >= 0 && row < static_cast<int>(m_rows.size()) &&
           isProtectedPollutant(m_rows[static_cast<std::size_t>(row)].name);
}

int frmEditPollutants::selectedRow() const {
    const QModelIndex current = DataGrid1->currentIndex();
    // -1 when the grid has no current cell.
    return current.isValid() ? current.row() : -1;
}

void frmEditPollutants::selectRow(int row) {
    // An out-of-range row leaves the selection alone. For example, deleting the only row passes -1
    // here.
    if (row >= 0 && row < m_model->rowCount()) {
        DataGrid1->setCurrentIndex(m_model->index(row, 0));
        DataGrid1->selectRow(row);
    }
}

void frmEditPollutants::btnAddRow_Click() {
    // Adding stops at kMaxPollutants rows, and the user is told why.
    if (m_rows.size() >= static_cast<std::size_t>(kMaxPollutants)) {
        m_ui.message("The list holds at most " + std::to_string(kMaxPollutants) +
                         " pollutants: delete one before adding another.",
                     Icon::Information);
        return;
    }
    // With row 2 selected the new row goes to index 3; with no selection and 5 rows it goes to
    // index 5, the end.
    const int at = selectedRow() < 0 ? static_cast<int>(m_rows.size()) : selectedRow() + 1;
    PollutantRow row;
    row.name = "PollutName";
    row.longName = "PollutLongName";
    m_rows.insert(m_rows.begin() + at, row);
    // The refresh comes before selectRow, which checks the model's row count.
    m_model->refresh();
    selectRow(at);
    ListChanged = true;
}

void frmEditPollutants::btnDeleteRow_Click() {
    const int row = selectedRow();
    if (row < 0 || isProtectedRow(row)) {
        return;
    }
    m_rows.erase(m_rows.begin() + row);
    m_model->refresh();
    // The selection stays at the same index, or moves to the new last row: deleting index 4 of 5
    // selects index 3.
    selectRow(std::min(row, static_cast<int>(m_rows.size()) - 1));
    ListChanged = true;
}

bool frmEditPollutants::saveLists() {
    const ListFileNames names = listFileNames("Pollutants.lst");
    // The first-save backup comes before any question.
    if (refuseProblem(pollutantListProblem(m_rows)) || !makeBackup(names)) {
        return false;
    }
    std::vector<CompanionList> companions;
    // Cancelling either step stops the save with nothing written. The companions are written
    // together with the list by saveOneList.
    if (!convertLimitValues(m_rows, &companions) || !carryMetBackLayout(m_rows, false, &companions)) {
        return false;
    }
    return saveOneList("Pollutants List", names, std::string(), pollutantListText(m_rows), companions);
}

bool frmEditPollutants::convertLimitValues(const std::vector<PollutantRow> &rows,
                                           std::vector<CompanionList> *lists) {
    // Without a Limit Values List there is nothing to convert.
    if (!listFileExists(listsDir(), "LimValDef.lst")) {
        return true;
    }
    // The blocks are loaded once, scaled in place for each pollutant the user agrees to convert,
    // and written once at the end.
    std::vector<LimitValueBlock> blocks = limitValueBlocks(m_state);
    bool converted = false;
    for (const PollutantRow &row : rows) {
        // The pollutant as loaded, by its name.
        int k = -1;
        // Searches the loaded names at indices 0 through NPol, inclusive, and stops at the first
        // match. A row not found there, such as a newly added pollutant, has no old unit and is
        // skipped.
        for (int i = 0; i <= m_state.NPol && k < 0; ++i) {
            if (iequals(trim(m_state.PollutantNames[static_cast<std::size_t>(i)]), trim(row.name))) {
                k = i;
            }
        }
        if (k < 0) {
            continue;
        }
        const std::string &oldUnit = m_state.DefOutputUnits[static_cast<std::size_t>(k)];
        const std::string &newUnit = row.outputUnit;
        // Skipped when the unit is unchanged (ignoring case and spaces) or the pollutant has no
        // concentration limits.
        if (iequals(trim(oldUnit), trim(newUnit)) || !hasConcentrationLimits(blocks, row.name)) {
            continue;
        }
        const std::string readInNewUnit =
            "The limit values of " + row.name + " will now be read in " + newUnit + ".";
        // Both the loaded and the edited microg-to-ppb factors are passed. When no factor results,
        // the values stay as they are and the user is told they are now read in the new unit.
        const std::optional<double> factor = concentrationUnitFactor(
            oldUnit, m_state.MicrogToPpb[static_cast<std::size_t>(k)], newUnit, row.microgToPpb);
        if (!factor) {
            m_ui.message("The limit values of " + row.name +
                             " in the Limit Values List cannot be converted from " + oldUnit + " to " +
                             newUnit + "." + kCrLf + readInNewUnit + kCrLf + kCheckLimitValues,
                         Icon::Information);
            continue;
        }
        // The example only shows the conversion in the question: with 10 milig and a factor of
        // 1000 it reads "10 milig becomes 10000 microg".
        const double example = firstLimitValue(blocks, row.name);
        const Answer a = m_ui.question(
            "The Default Output Units of " + row.name + " change from " + oldUnit + " to " + newUnit + "." +
                kCrLf + "The limit values of " + row.name +
                " in the Limit Values List are read in its Default Output Units." + kCrLf + kCrLf +
                "Do you want to convert them to " + newUnit + " (" +
                formatSingle(static_cast<float>(example)) + " " + oldUnit + " becomes " +
                formatSingle(static_cast<float>(example * *factor)) + " " + newUnit + ")?" + kCrLf +
                "Yes: the Limit Values List is saved with the converted values (the actual list is "
                "renamed as: LimValDef.ls0)." +
                kCrLf + "No: the values stay as they are and will be read in " + newUnit + ".",
            Buttons::YesNoCancel, Icon::Question, Answer::Yes);
        // Cancel abandons the whole save or restore, including conversions already agreed for
        // earlier pollutants. Yes is the default answer.
        if (a == Answer::Cancel) {
            return false;
        }
        // Any answer other than Yes keeps the values and tells the user they are now read in the
        // new unit.
        if (a != Answer::Yes) {
            m_ui.message(readInNewUnit, Icon::Information);
            continue;
        }
        scaleConcentrationLimits(blocks, row.name, *factor);
        converted = true;
    }
    // When nothing was converted, no Limit Values companion is added.
    if (!converted) {
        return true;
    }
    // The scaled list is checked before it joins the companions, and a problem stops the save.
    if (refuseProblem(limitValueListProblem(blocks, m_state))) {
        return false;
    }
    lists->push_back({listFileNames("LimValDef.lst"), limitValueListText(blocks, m_state)});
    return true;
}

bool frmEditPollutants::carryMetBackLayout(const std::vector<PollutantRow> &rows, bool restoring,
                                           std::vector<CompanionList> *lists) {
    // The input catalogue as loaded (its first NInputVars names: those an
    // emission setup adds stay out), and as the rows will give it.
    const auto catalogued =
        std::clamp<std::ptrdiff_t>(m_state.NInputVars, 0, std::ssize(m_state.InputVarNames) - 1);
    const std::vector<std::string> before(m_state.InputVarNames.begin() + 1,
                                          m_state.InputVarNames.begin() + 1 + catalogued);
    std::vector<Pollutant> pollutants;
    for (const PollutantRow &r : rows) {
        // Each pollutant's index is its position in the rows.
        pollutants.push_back({r.name, r.longName, static_cast<int>(pollutants.size()), r.emitter});
    }
    std::vector<std::string> after;
    // If the new catalogue cannot be built, the layout is left alone and the save goes on.
    try {
        ListContext c;
        c.sharedListsDir = m_state.SharedListsDir;
        after = inputVariableNames(pollutants, c);
    } catch (...) {
        return true; // the load that follows says what is wrong with the catalogue
    }
    FileFormatLists layout;
    std::vector<std::string> unnamed;
    // When no new layout results, nothing is added and the save goes on.
    if (!metBackLayoutForPollutants(listsDir(), before, after, &layout, &unnamed)) {
        return true;
    }
    std::string names;
    for (const std::string &name : unnamed) {
        // Joins the unnamed pollutants with ", ", for example "CO, SO2".
        names += (names.empty() ? "" : ", ") + name;
    }
    // The wording follows the number of unnamed columns and whether a restore is running.
    const std::string text =
        "The Format List of the Standard Meteorology and Background Files names " + names +
        (unnamed.size() == 1 ? ", a column" : ", columns") + " of pollutants that " +
        (restoring ? "the restored list" : "the list") + " no longer holds. " +
        (restoring ? "Restored with the list" : "Saved with the list") + ", the Format List leaves " +
        (unnamed.size() == 1 ? "this column" : "these columns") +
        " unnamed (\"?\"), so that the files keep their columns and are read without " +
        (unnamed.size() == 1 ? "it." : "them.") + kCrLf + kCrLf +
        "A new Format List will be created in the National Lists Folder too." + kCrLf +
        "The actual Format List will be renamed as: MetBack.fm0";
    // Any answer other than OK cancels the save or restore.
    if (m_ui.question(text, Buttons::OkCancel, Icon::Information, Answer::Ok) != Answer::Ok) {
        return false;
    }
    lists->push_back({listFileNames("MetBack.fmt"), formatFileText(layout, false)});
    return true;
}

void frmEditPollutants::restoreLists() {
    // Cancel is the default, so nothing is restored unless the user picks OK.
    if (m_ui.question("This will restore the pollutants settings to the original values.", Buttons::OkCancel,
                      Icon::Information, Answer::Cancel) != Answer::Ok) {
        return;
    }
    // The limit values that the saves converted to other units go back with
    // the units, and the layout of the standard files follows the pollutants.
    const ListFileNames names = listFileNames("Pollutants.lst");
    std::vector<CompanionList> companions;
    // Companions are worked out only when a backup exists. Without one, restoreOneList runs with
    // none.
    if (listFileExists(listsDir(), names.backup)) {
        std::vector<PollutantRow> restored;
        std::string error;
        // If the backup cannot be read, the error is reported and nothing is restored.
        if (!readPollutantRows(listFilePath(listsDir(), names.backup), &restored, &error)) {
            backupUnreadable(names, error);
            return;
        }
        // The restored rows are compared with the loaded state, so units that come back convert
        // the limit values back, and pollutants that drop out leave their MetBack.fmt columns
        // unnamed.
        if (!convertLimitValues(restored, &companions) || !carryMetBackLayout(restored, true, &companions)) {
            return;
        }
    }
    // The lists are reloaded only after a successful restore.
    if (restoreOneList(names, companions)) {
        reloadLists("the restore");
    }
    // The rows are rebuilt even when the restore failed, which drops any unsaved edits and clears
    // ListChanged.
    buildRows();
    m_model->refresh();
    ListChanged = false;
}

} // namespace vesk::ui
