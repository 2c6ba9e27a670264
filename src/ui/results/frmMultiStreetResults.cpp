/*
 * Lists the streets of a multi-street results store in a sortable table below a key-information
 * box. From it the user can open one street's full results, save the store under a chosen name or
 * open another saved store. setStore is where a store is taken in: it hands the store to
 * StreetListModel with the number format, refills key info and caption, sizes columns and window
 * and enables buttons. Table rows are rows of the sort proxy, so showStreet maps them back to the
 * model before indexing the store's streets. showStreet gives a frmShowResults window its own
 * State copy, and afterwards copies back only the number format and hidden-column flags.
 */
#include "ui/results/frmMultiStreetResults.h"

#include "core/Interaction.h"
#include "run/results/ResultsKeyInfo.h"
#include "run/results/StreetResults.h"
#include "run/results/StreetResultsView.h"
#include "ui/common/DisplayText.h"
#include "ui/common/EngineState.h"
#include "ui/common/NamedButton.h"
#include "ui/common/ScreenFit.h"
#include "ui/results/StreetListModel.h"
#include "ui/results/frmShowResults.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace vesk::ui {

namespace {

// Filter in description|pattern pairs for Interaction::chooseFile, shared by Save and Open.
const char *const kStreetsFilter = "VESK multi-street results (*.msr)|*.msr|All (*.*)|*.*";

} // namespace

frmMultiStreetResults::frmMultiStreetResults(State &state, Interaction &interaction, Settings &settings,
                                             std::shared_ptr<results::StreetResultsStore> store,
                                             QWidget *parent)
    : QDialog(parent), m_state(state), m_interaction(interaction), m_settings(settings) {
    setObjectName(QStringLiteral("frmMultiStreetResults"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    auto *layout = new QVBoxLayout(this);

    txtKeyInfo = new QPlainTextEdit(this);
    txtKeyInfo->setObjectName(QStringLiteral("txtKeyInfo"));
    txtKeyInfo->setReadOnly(true);
    txtKeyInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtKeyInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height holds four text lines plus 14 px for the frame and margins.
    txtKeyInfo->setFixedHeight(txtKeyInfo->fontMetrics().lineSpacing() * 4 + 14);
    layout->addWidget(txtKeyInfo);

    m_model = new StreetListModel(this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    // Sorting compares the UserRole data of StreetListModel rather than the displayed text.
    m_sorted->setSortRole(Qt::UserRole);
    grdStreets = new QTableView(this);
    grdStreets->setObjectName(QStringLiteral("grdStreets"));
    grdStreets->setModel(m_sorted);
    grdStreets->setSortingEnabled(true);
    // The initial order is ascending by the number column.
    grdStreets->sortByColumn(StreetListModel::ColNumber, Qt::AscendingOrder);
    grdStreets->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdStreets->setSelectionMode(QAbstractItemView::SingleSelection);
    grdStreets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdStreets->verticalHeader()->hide();
    grdStreets->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grdStreets->setAlternatingRowColors(true);
    connect(grdStreets, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { showStreet(index.row()); });
    layout->addWidget(grdStreets, 1);

    auto *buttons = new QHBoxLayout;
    btnShowStreet = namedButton(this, "btnShowStreet", QStringLiteral("Show Street &Results"));
    btnShowStreet->setToolTip(QStringLiteral("The full results of the selected street, per side"));
    btnSave = namedButton(this, "btnSave", QStringLiteral("&Save"));
    btnOpen = namedButton(this, "btnOpen", QStringLiteral("&Open"));
    btnClose = namedButton(this, "btnClose", QStringLiteral("Close"));
    btnHelp = namedButton(this, "btnHelp", QStringLiteral("&Help"));
    btnHelp->setShortcut(QKeySequence::HelpContents);
    buttons->addWidget(btnShowStreet);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnClose);
    buttons->addWidget(btnHelp);
    layout->addLayout(buttons);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (showHelp) {
            showHelp(kHelpContext);
        }
    });
    connect(btnShowStreet, &QPushButton::clicked, this, &frmMultiStreetResults::btnShowStreet_Click);
    connect(btnSave, &QPushButton::clicked, this, &frmMultiStreetResults::btnSave_Click);
    connect(btnOpen, &QPushButton::clicked, this, &frmMultiStreetResults::btnOpen_Click);
    // Close accepts at once, with no prompt to save.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // The constructor goes through setStore, so the title, key info and button states are set even
    // when store is null.
    setStore(std::move(store));
}

void frmMultiStreetResults::setStore(std::shared_ptr<results::StreetResultsStore> store) {
    m_model->setStore(std::move(store), m_state.NumberFormat);
    // The store is read back from the model, so every check below refers to what the model now
    // holds.
    const results::StreetResultsStore *s = m_model->store().get();
    QStringList lines;
    // With a null store the key box is cleared and the window title is left as it was.
    if (s != nullptr) {
        for (const std::string &line : results::streetListKeyInfo(*s)) {
            lines << displayText(line, kDisplayLineChars);
        }
        setWindowTitle(QString::fromStdString(results::resultsCaption(
            displayText(s->title()).toStdString(), displayText(s->calcTime()).toStdString(),
            displayText(ResultFileName()).toStdString())));
    }
    txtKeyInfo->setPlainText(lines.join(QLatin1Char('\n')));
    grdStreets->resizeColumnsToContents();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // Room for the sort mark beside the heading.
        grdStreets->setColumnWidth(c, grdStreets->columnWidth(c) + 16);
    }
    grdStreets->resizeRowsToContents();
    if (m_model->rowCount() > 0) {
        // Selecting row 0 gives Show Street Results a target before any click.
        grdStreets->selectRow(0);
    }
    // Showing needs a row, while saving needs only a store, so a store with no streets can still
    // be saved.
    btnShowStreet->setEnabled(m_model->rowCount() > 0);
    btnSave->setEnabled(s != nullptr);
    // Window width is the vertical header's width plus 40 px plus every column, at least 700 and
    // bounded by roomForWindow. For example, a 20 px header and 500 px of columns give 560, which
    // is raised to 700.
    int width = grdStreets->verticalHeader()->width() + 40;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        width += grdStreets->columnWidth(c);
    }
    resize(QSize(std::max(width, 700), 560).boundedTo(roomForWindow(this)));
}

std::string frmMultiStreetResults::ResultFileName() const {
    const results::StreetResultsStore *s = m_model->store().get();
    // With no store or a temporary one, the name is "untitled"; otherwise it is the store's path.
    return s == nullptr || s->isTemporary() ? std::string("untitled") : s->path();
}

void frmMultiStreetResults::btnShowStreet_Click() {
    const QModelIndexList rows = grdStreets->selectionModel()->selectedRows();
    // Without a selected row nothing happens.
    if (!rows.isEmpty()) {
        showStreet(rows.front().row());
    }
}

void frmMultiStreetResults::showStreet(int row) {
    const std::shared_ptr<results::StreetResultsStore> &store = m_model->store();
    // row is a view row, and mapToSource undoes the sort. A row outside the proxy gives an invalid
    // index, and the method returns.
    const QModelIndex source = m_sorted->mapToSource(m_sorted->index(row, 0));
    if (!store || !source.isValid()) {
        return;
    }
    const auto i = static_cast<std::size_t>(source.row());
    // The source row indexes streets() directly, so model rows must be in the store's street
    // order.
    const results::StreetEntry &street = store->streets()[i];
    KeyedList<StatVar> stats;
    std::string error;
    // Statistics are fetched for this street only. On failure the error is shown and no window
    // opens.
    if (!store->streetStatistics(i, &stats, &error)) {
        m_interaction.message(error, Icon::Critical);
        return;
    }
    // The street is shown by what its results keep (the run's options, limit
    // values and facts), in a state of its own: the user's number format,
    // hidden columns and folders are the program's, the run's name and
    // comments stay as they are.
    State shown = m_state;
    // applyView sets the run's options from the store's view and pollutants onto the copy; m_state
    // is untouched.
    results::applyView(store->view(), store->pollutants(), shown);
    shown.OpenSavedResults = false;
    shown.ResultsFromFile = false;
    shown.ResultFileName = "untitled";
    shown.UserComments.clear();
    // run.source holds pointers into stats and the store. Both outlive the window, which is
    // destroyed at the end of the block below.
    RunResults run;
    run.source = results::StatSource{&stats, &store->pollutants(), &store->outputUnitFactor(),
                                     &store->outputUnits(), street.period};
    run.facts = results::streetKeyInfoFacts(*store, i);
    run.recHeight = street.recHeight;
    {
        frmShowResults window(shown, m_interaction, m_settings, this);
        window.setRunResults(run);
        // The street window gets the same help handler.
        window.showHelp = showHelp;
        window.Form_Load();
        // A caller-set showStreetWindow may show the window its own way; otherwise it runs modally
        // here.
        if (showStreetWindow) {
            showStreetWindow(window);
        } else {
            window.exec();
        }
    }
    // What the user chose to see in the street's window.
    m_state.NumberFormat = shown.NumberFormat;
    m_state.HideColAvHourly = shown.HideColAvHourly;
    m_state.HideColMaxHourly = shown.HideColMaxHourly;
    m_state.HideColDCHourly = shown.HideColDCHourly;
    m_state.HideColMaxRun8 = shown.HideColMaxRun8;
    m_state.HideColDCRun8 = shown.HideColDCRun8;
    m_state.HideColMaxDaily = shown.HideColMaxDaily;
    m_state.HideColDCDaily = shown.HideColDCDaily;
}

void frmMultiStreetResults::btnSave_Click() {
    const std::shared_ptr<results::StreetResultsStore> &store = m_model->store();
    if (!store) {
        return;
    }
    FileChoice choice;
    choice.title = "Save Multi-Street Results";
    choice.field = "the results file";
    choice.folder = m_state.WorkDir;
    // A temporary store offers no file name, so the user must choose one.
    choice.fileName = store->isTemporary() ? std::string() : store->path();
    choice.filters = {kStreetsFilter};
    choice.save = true;
    const std::optional<std::string> path = m_interaction.chooseFile(choice);
    // A cancelled or empty choice saves nothing.
    if (!path || path->empty()) {
        return;
    }
    std::string error;
    if (!store->saveAs(*path, &error)) {
        m_interaction.message("The results could not be saved.\r\n" + error, Icon::Critical);
        return;
    }
    // The caption is rebuilt from ResultFileName, so it shows whatever path the store reports
    // after saveAs.
    setWindowTitle(QString::fromStdString(results::resultsCaption(
        displayText(store->title()).toStdString(), displayText(store->calcTime()).toStdString(),
        displayText(ResultFileName()).toStdString())));
}

void frmMultiStreetResults::btnOpen_Click() {
    FileChoice choice;
    choice.title = "Open Saved Results File";
    choice.field = "the results file";
    choice.folder = m_state.WorkDir;
    choice.filters = {kStreetsFilter};
    const std::optional<std::string> path = m_interaction.chooseFile(choice);
    if (!path || path->empty()) {
        return;
    }
    std::string error;
    std::shared_ptr<results::StreetResultsStore> store =
        results::StreetResultsStore::open(*path, m_state, &error);
    // On failure the message carries the store's error, and the store already shown stays in
    // place.
    if (!store) {
        m_interaction.message("Can't open the file!\r\n\r\n" + error, Icon::Critical);
        return;
    }
    // setStore refills the whole window for the new store, with row 0 selected.
    setStore(std::move(store));
}

} // namespace vesk::ui
