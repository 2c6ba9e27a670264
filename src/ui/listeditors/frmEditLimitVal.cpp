/*
 * Edits the limit values of each pollutant: a block per pollutant holds rows with a title and
 * three families of numbers (hourly, running average and daily), each family shown on its own tab
 * through a RowsTableModel that reads the rows of the entry chosen in cmbPollut. buildEntries
 * turns the stored blocks and the Pollutants List into m_entries. fillCombo lists the entries not
 * removed, with each entry's index as item data, and cmbPollut_Click turns that data into
 * m_current, which rows() and every model depend on. m_selecting silences cmbPollut_Click while
 * the combo is changed from code, and m_activated holds back the removal question until
 * Form_Activate has run. saveLists writes only the unmarked entries still in the combo.
 */
#include "ui/listeditors/frmEditLimitVal.h"

#include "core/CountryLists.h"
#include "core/Interaction.h"
#include "core/KeptSizes.h"
#include "core/Numbers.h"
#include "core/RecordIO.h"
#include "core/TextIO.h"
#include "ui/common/DisplayText.h"
#include "ui/common/EngineState.h"
#include "ui/editors/RowsTableModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace vesk::ui {

namespace {

// Title given to each new row, and put back in place of a title cell that is cleared.
const char *const kNewTitle = "Add Title text";

// "(µg/m³)" for a pollutant whose default output unit is a keyword, else "".
QString unitLabel(const std::string &unit) {
    // Labels pair by position with unitKeywords(): a unit that matches the k-th keyword, ignoring
    // case, gets the k-th label in parentheses.
    const char *names[] = {"ng/m³", "µg/m³", "mg/m³", "ppt", "ppb", "ppm"};
    const auto &keywords = unitKeywords();
    for (std::size_t k = 0; k < keywords.size(); ++k) {
        if (iequals(unit, keywords[k])) {
            return QStringLiteral("(%1)").arg(QString::fromUtf8(names[k]));
        }
    }
    // When no keyword matches, lblUnits stays blank.
    return {};
}

} // namespace

// Builds the column titles, one model and grid per family, and the buttons, then fills the entries
// and the combo. The combo's signal is connected last and fillCombo calls cmbPollut_Click itself,
// so the first selection runs the handler once, before activation.
frmEditLimitVal::frmEditLimitVal(State &state, Interaction &ui, HelpSystem *help, QWidget *parent)
    : ListEditorFrame(state, ui, help, 403, parent) {
    setObjectName(QStringLiteral("frmEditLimitVal"));
    setWindowTitle(QStringLiteral("Edit Limit Values"));

    cmbPollut = new QComboBox(this);
    cmbPollut->setObjectName(QStringLiteral("cmbPollut"));
    cmbPollut->setMinimumContentsLength(24);
    lblUnits = new QLabel(this);
    lblUnits->setObjectName(QStringLiteral("lblUnits"));
    lblInfo =
        new QLabel(QStringLiteral("One or more of the pollutants, refered to in the Limit Values List, is "
                                  "not in the Pollutants List!"),
                   this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    // Shown or hidden by markedCount() in fillCombo and again after a removal in cmbPollut_Click.
    lblInfo->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));

    // Column names by the percentile display mode of each family.
    const State &s = m_state;
    // Appends count titles for j = 1..count, taken from the nth-highest names when mode is 0 and
    // from the percentile names otherwise; index 0 of each list is never used, and a missing index
    // gives an empty title. Example: count 2 and mode 1 give perc[1] and perc[2].
    auto percentileNames = [](const std::vector<std::string> &nth, const std::vector<std::string> &perc,
                              int count, int mode, std::vector<QString> &out) {
        for (int j = 1; j <= count; ++j) {
            const auto &names = mode == 0 ? nth : perc;
            const auto i = static_cast<std::size_t>(j);
            out.push_back(QString::fromStdString(i < names.size() ? names[i] : std::string()));
        }
    };
    auto name = [](const std::string &t) { return QString::fromStdString(t); };
    // Column c of family k, for c of 1 or more, shows values(row, k)[c - 1], so each value vector
    // must follow this order: for hourly, index 0 is the average column and 1 the maximum, then
    // come the percentiles and lastly the DC column; the other families start at the maximum.
    m_columnNames[0] = {QStringLiteral("Limit Value Title"), name(s.LimValColAvHourly),
                        name(s.LimValColMaxHourly)};
    percentileNames(s.LimValColNthHourly, s.LimValColPercHourly, s.NumPercHourly, s.PercMode,
                    m_columnNames[0]);
    m_columnNames[0].push_back(name(s.LimValColDCHourly));
    m_columnNames[1] = {QStringLiteral("Limit Value Title"), name(s.LimValColMaxRun8)};
    percentileNames(s.LimValColNthRun8, s.LimValColPercRun8, s.NumPercRun8, s.Run8PercMode, m_columnNames[1]);
    m_columnNames[1].push_back(name(s.LimValColDCRun8));
    m_columnNames[2] = {QStringLiteral("Limit Value Title"), name(s.LimValColMaxDaily)};
    percentileNames(s.LimValColNthDaily, s.LimValColPercDaily, s.NumPercDaily, s.DailyPercMode,
                    m_columnNames[2]);
    m_columnNames[2].push_back(name(s.LimValColDCDaily));

    // The tab index k is also the family index passed to values(): 0 is hourly, 1 running average
    // and 2 daily.
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    const char *tabs[] = {"Hourly Averages", " Running Averages", "Daily Averages"};
    for (int k = 0; k < 3; ++k) {
        std::vector<RowsTableModel::Column> columns;
        for (std::size_t c = 0; c < m_columnNames[static_cast<std::size_t>(k)].size(); ++c) {
            RowsTableModel::Column column;
            column.title = m_columnNames[static_cast<std::size_t>(k)][c];
            if (c == 0) {
                column.get = [this](int r) {
                    return QVariant(QString::fromStdString(rows()[static_cast<std::size_t>(r)].title));
                };
                // An empty title is refused with a message, but the edit is still accepted with
                // kNewTitle stored in its place, so no row is left without a title.
                column.set = [this](int r, const QVariant &v) {
                    std::string title = v.toString().trimmed().toStdString();
                    if (title.empty()) {
                        m_ui.message(
                            "Whenever a Limit Value is specified, the Limit Value Title text must be "
                            "provided too!",
                            Icon::Exclamation);
                        title = kNewTitle;
                    }
                    std::string &cell = rows()[static_cast<std::size_t>(r)].title;
                    if (title != cell) {
                        cell = title;
                        ListChanged = true;
                    }
                    // The title column appears on all three tabs, so every model is told to
                    // redraw, not only the one edited.
                    for (RowsTableModel *m : m_models) {
                        m->valuesChanged();
                    }
                    return true;
                };
            } else {
                column.number = true;
                // Missing and negative values both show as an empty cell; all other values are
                // formatted as single precision.
                column.get = [this, k, c](int r) {
                    const double v = values(rows()[static_cast<std::size_t>(r)], k)[c - 1];
                    return isMissing(v) || v < 0
                               ? QVariant()
                               : QVariant(QString::fromStdString(formatSingle(static_cast<float>(v))));
                };
                // Empty text stores kMissing. Text that is not a number, or is below 0, is refused
                // and the cell keeps its value.
                column.set = [this, k, c](int r, const QVariant &v) {
                    double value = kMissing;
                    if (!v.toString().trimmed().isEmpty()) {
                        const auto number = typedNumber(v);
                        if (!number || *number < 0) {
                            dataError(QStringLiteral("The value %1 is not a limit value (a number of 0 or "
                                                     "more; an empty cell gives none).")
                                          .arg(v.toString()));
                            return false;
                        }
                        value = static_cast<float>(*number); // as the list keeps it
                    }
                    // The comparison uses the float-rounded value, so typing a number that rounds
                    // to the same float as a stored value does not set ListChanged.
                    double &cell = values(rows()[static_cast<std::size_t>(r)], k)[c - 1];
                    if (value != cell) {
                        cell = value;
                        ListChanged = true;
                    }
                    return true;
                };
            }
            columns.push_back(std::move(column));
        }
        // The row count is 0 while no entry is selected, so no model calls rows(), which indexes
        // m_entries by m_current without a check.
        m_models[static_cast<std::size_t>(k)] = new RowsTableModel(
            [this] { return m_current < 0 ? 0 : static_cast<int>(rows().size()); }, std::move(columns), this);
        auto *grid = makeGrid(QStringLiteral("DataGrid1_%1").arg(k).toLatin1().constData());
        grid->setModel(m_models[static_cast<std::size_t>(k)]);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Tall enough for seven rows of the default height.
        grid->setMinimumHeight(grid->verticalHeader()->defaultSectionSize() * 7);
        DataGrid1[static_cast<std::size_t>(k)] = grid;
        SSTab1->addTab(grid, QString::fromLatin1(tabs[k]));
    }

    btnAddRow = new QPushButton(QStringLiteral("&Add Limit Value"), this);
    btnDeleteRow = new QPushButton(QStringLiteral("&Delete Limit Value"), this);
    btnAddRow->setObjectName(QStringLiteral("btnAddRow"));
    btnDeleteRow->setObjectName(QStringLiteral("btnDeleteRow"));
    connect(btnAddRow, &QPushButton::clicked, this, &frmEditLimitVal::btnAddRow_Click);
    connect(btnDeleteRow, &QPushButton::clicked, this, &frmEditLimitVal::btnDeleteRow_Click);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(cmbPollut);
    top->addWidget(lblUnits);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(lblInfo);
    layout->addWidget(SSTab1, 1);
    auto *rowButtons = new QHBoxLayout;
    rowButtons->addWidget(btnAddRow);
    rowButtons->addWidget(btnDeleteRow);
    rowButtons->addStretch();
    layout->addLayout(rowButtons);
    layout->addLayout(frameButtons());

    // The entries are built before the combo, because fillCombo reads them and points m_current at
    // one of them.
    buildEntries();
    fillCombo();
    connect(cmbPollut, &QComboBox::currentIndexChanged, this, &frmEditLimitVal::cmbPollut_Click);
    resize(900, 420);
}

// Precondition: m_current is 0 or more. Each caller here checks it first, or runs only when the
// model reports rows.
std::vector<LimitValueRow> &frmEditLimitVal::rows() {
    return m_entries[static_cast<std::size_t>(m_current)].block.rows;
}

// Returns a static empty list when nothing is selected, so callers need no check.
const std::vector<LimitValueRow> &frmEditLimitVal::currentRows() const {
    static const std::vector<LimitValueRow> none;
    return m_current < 0 ? none : m_entries[static_cast<std::size_t>(m_current)].block.rows;
}

// Type 0 selects hourly, 1 running average, and any other value daily.
std::vector<double> &frmEditLimitVal::values(LimitValueRow &row, int type) const {
    return type == 0 ? row.hourly : type == 1 ? row.run8 : row.daily;
}

// Rebuilds m_entries in two passes: first one entry per stored block, in list order, then one
// entry for each pollutant in the Pollutants List that no unmarked entry names.
void frmEditLimitVal::buildEntries() {
    m_entries.clear();
    for (LimitValueBlock &block : limitValueBlocks(m_state)) {
        Entry e;
        const Pollutant *p = m_state.PollutantList.find(block.name);
        // A block whose pollutant is not in the Pollutants List is marked and shown by its own
        // name with " - !" appended.
        e.marked = p == nullptr;
        e.text = e.marked ? displayText(block.name) + QStringLiteral(" - !") : displayText(p->LongName);
        e.block = std::move(block);
        m_entries.push_back(std::move(e));
    }
    for (const Pollutant &p : m_state.PollutantList) {
        bool listed = false;
        for (const Entry &e : m_entries) {
            // Names are compared ignoring case, and a marked entry never counts as listing a
            // pollutant.
            listed = listed || (!e.marked && iequals(e.block.name, p.Name));
        }
        if (!listed) {
            // The added entry has an empty block, so it has no rows until some are added; its
            // added flag makes Form_Activate report it.
            Entry e;
            e.block.name = p.Name;
            e.text = displayText(p.LongName);
            e.added = true;
            m_entries.push_back(std::move(e));
        }
    }
}

// Item data holds the index into m_entries, because once entries are removed a combo position no
// longer matches it.
void frmEditLimitVal::fillCombo() {
    // Set while items are cleared and added, so the signals they raise do not run cmbPollut_Click
    // on a half-built list.
    m_selecting = true;
    cmbPollut->clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].removed) {
            cmbPollut->addItem(m_entries[i].text, static_cast<int>(i));
        }
    }
    cmbPollut->setCurrentIndex(cmbPollut->count() > 0 ? 0 : -1);
    m_selecting = false;
    lblInfo->setVisible(markedCount() > 0);
    // Runs the handler once by hand for the chosen item, or with -1 when the combo is empty.
    cmbPollut_Click(cmbPollut->currentIndex());
}

// Counts entries still marked and not removed. The count drives lblInfo and the question in
// saveLists.
int frmEditLimitVal::markedCount() const {
    int n = 0;
    for (const Entry &e : m_entries) {
        n += e.marked && !e.removed ? 1 : 0;
    }
    return n;
}

// Form_Activate runs on the first show only; restoreLists clears m_activated and calls
// Form_Activate directly.
void frmEditLimitVal::showEvent(QShowEvent *event) {
    ListEditorFrame::showEvent(event);
    if (!m_activated) {
        Form_Activate();
    }
}

void frmEditLimitVal::Form_Activate() {
    if (m_activated) {
        return;
    }
    // Set before selectFirstMarked, so that the selection it makes reaches the removal question in
    // cmbPollut_Click.
    m_activated = true;
    selectFirstMarked();
    for (const Entry &e : m_entries) {
        if (!e.added) {
            continue;
        }
        // Each added pollutant sets ListChanged, so that a save writes it into the list.
        ListChanged = true;
        m_ui.message("The pollutant " + e.block.name + " has been added to the Limit Values List." + kCrLf +
                         "If you wish to define any limit values for this pollutant, you should select this "
                         "pollutant from the drop-down list and add the appropriate limit values." +
                         kCrLf + kCrLf +
                         "Next time you save the List, this pollutant will be added to the List.",
                     Icon::Information);
    }
    const State &s = m_state;
    // These flags come from State and are only reported here; setting ListChanged marks the list
    // as needing a save.
    if (s.LimHourlyCountDiff || s.LimRunAvgCountDiff || s.LimDailyCountDiff) {
        ListChanged = true;
        m_ui.message(
            std::string("The number of Percentile values in the Limit Values List is different from the "
                        "number of Percentile values in the Percentiles Definition List!") +
                kCrLf + "The extra values provided in the Limit Values List will be ignored." + kCrLf +
                "Relevant limit values might need to be specified for the missing percentile values." +
                kCrLf + kCrLf + "This error will be corrected upon saving the List.",
            Icon::Information);
    }
    if (s.LimHourlyValueDiff || s.LimRunAvgValueDiff || s.LimDailyValueDiff) {
        ListChanged = true;
        m_ui.message(
            std::string("One or more of the Percentile values refered to in the Limit Values List is "
                        "different from the values specified in the Percentiles Definition List!") +
                kCrLf + "The values provided in the Percentiles Definition List will be used." + kCrLf +
                kCrLf + "This error will be corrected upon saving the List.",
            Icon::Information);
    }
}

// Selects the first marked entry still in the combo, or else the first item.
void frmEditLimitVal::selectFirstMarked() {
    for (int i = 0; i < cmbPollut->count(); ++i) {
        const Entry &e = m_entries[static_cast<std::size_t>(cmbPollut->itemData(i).toInt())];
        if (e.marked && !e.removed) {
            // setCurrentIndex raises no change signal when the item is already current, so the
            // handler is called directly.
            if (cmbPollut->currentIndex() == i) {
                cmbPollut_Click(i);
            } else {
                cmbPollut->setCurrentIndex(i);
            }
            return;
        }
    }
    if (cmbPollut->count() > 0) {
        cmbPollut->setCurrentIndex(0);
    }
}

void frmEditLimitVal::cmbPollut_Click(int index) {
    if (m_selecting) {
        return;
    }
    lblUnits->clear();
    // m_current is the entry index taken from item data, not the combo position.
    m_current = index < 0 ? -1 : cmbPollut->itemData(index).toInt();
    // All three tabs show rows of the same entry, so each model recounts its rows.
    for (RowsTableModel *m : m_models) {
        m->refresh();
    }
    if (m_current < 0) {
        return;
    }
    Entry &e = m_entries[static_cast<std::size_t>(m_current)];
    if (const Pollutant *p = m_state.PollutantList.find(e.block.name)) {
        // The pollutant's Index picks its default output unit from DefOutputUnits.
        lblUnits->setText(unitLabel(m_state.DefOutputUnits[static_cast<std::size_t>(p->Index)]));
        return;
    }
    // No question is asked before Form_Activate has run (during construction or a restore), or for
    // an entry already removed.
    if (!m_activated || e.removed) {
        return;
    }
    const Answer a = m_ui.question("The pollutant " + e.block.name + " is not in the Pollutants List!" +
                                       kCrLf + "This pollutant must be deleted from the Limit Values List.",
                                   Buttons::OkCancel, Icon::Critical, Answer::Cancel);
    if (a != Answer::Ok) {
        return; // it stays, marked, and is left out of a save
    }
    ListChanged = true;
    e.removed = true;
    // With the handler silenced, removing the item and clearing the selection leave m_current
    // unchanged until selectFirstMarked picks the next entry. That selection asks about the next
    // marked pollutant in turn.
    m_selecting = true;
    cmbPollut->removeItem(index);
    cmbPollut->setCurrentIndex(-1);
    m_selecting = false;
    lblInfo->setVisible(markedCount() > 0);
    selectFirstMarked();
}

// Inserts after the current row of the visible tab, or at the end when no row is current. Example:
// with three rows and row 1 current, the new row goes to index 2 and then becomes current.
void frmEditLimitVal::btnAddRow_Click() {
    if (m_current < 0) {
        return;
    }
    if (rows().size() >= static_cast<std::size_t>(kMaxLimitValueRows)) {
        m_ui.message("A pollutant holds at most " + std::to_string(kMaxLimitValueRows) +
                         " limit values: delete one before adding another.",
                     Icon::Information);
        return;
    }
    const auto k = static_cast<std::size_t>(SSTab1->currentIndex());
    const QModelIndex current = DataGrid1[k]->currentIndex();
    const int at = current.isValid() ? current.row() + 1 : static_cast<int>(rows().size());
    rows().insert(rows().begin() + at, emptyLimitValueRow(m_state, kNewTitle));
    // Every tab shows the same rows, so all models refresh.
    for (RowsTableModel *m : m_models) {
        m->refresh();
    }
    DataGrid1[k]->setCurrentIndex(m_models[k]->index(at, 0));
    ListChanged = true;
}

// A row holds all three families, so deleting it from the visible tab deletes it from every tab.
void frmEditLimitVal::btnDeleteRow_Click() {
    if (m_current < 0) {
        return;
    }
    const auto k = static_cast<std::size_t>(SSTab1->currentIndex());
    const QModelIndex current = DataGrid1[k]->currentIndex();
    if (!current.isValid()) {
        return;
    }
    const int row = current.row();
    rows().erase(rows().begin() + row);
    for (RowsTableModel *m : m_models) {
        m->refresh();
    }
    // The selection stays at the same index, or moves to the last row. Example: deleting row 2 of
    // three selects row 1.
    if (!rows().empty()) {
        DataGrid1[k]->setCurrentIndex(
            m_models[k]->index(std::min(row, static_cast<int>(rows().size()) - 1), 0));
    }
    ListChanged = true;
}

// Walks the combo rather than m_entries, so removed entries are left out; marked ones are skipped
// too. Added entries are kept even when they have no rows.
std::vector<LimitValueBlock> frmEditLimitVal::blocksToSave() const {
    std::vector<LimitValueBlock> blocks;
    for (int i = 0; i < cmbPollut->count(); ++i) {
        const Entry &e = m_entries[static_cast<std::size_t>(cmbPollut->itemData(i).toInt())];
        if (!e.marked) {
            blocks.push_back(e.block);
        }
    }
    return blocks;
}

// The list is checked before the question about marked pollutants, and declining either one stops
// the save with false.
bool frmEditLimitVal::saveLists() {
    const std::vector<LimitValueBlock> blocks = blocksToSave();
    if (refuseProblem(limitValueListProblem(blocks, m_state))) {
        return false;
    }
    if (markedCount() > 0 &&
        m_ui.question(
            std::string("One or more of the pollutants refered to in the Limit Values List is not in the "
                        "Pollutants List!") +
                kCrLf + "When saved, these pollutants will be removed from the Limit Values List." + kCrLf +
                "Do you want to continue with saving the List?",
            Buttons::YesNo, Icon::Information, Answer::No) != Answer::Yes) {
        return false;
    }
    return saveOneList("Limit Values List", listFileNames("LimValDef.lst"), std::string(),
                       limitValueListText(blocks, m_state));
}

// The entries are rebuilt whatever restoreOneList returns. m_activated is cleared so that
// Form_Activate reports added pollutants and differences again and asks again about marked ones,
// which can set ListChanged once more.
void frmEditLimitVal::restoreLists() {
    if (m_ui.question("This will restore the limit values settings to the original values.",
                      Buttons::OkCancel, Icon::Information, Answer::Cancel) != Answer::Ok) {
        return;
    }
    if (restoreOneList(listFileNames("LimValDef.lst"))) {
        ReadLimitValues(m_state, m_ui);
    }
    buildEntries();
    fillCombo();
    ListChanged = false;
    m_activated = false;
    Form_Activate();
}

} // namespace vesk::ui
