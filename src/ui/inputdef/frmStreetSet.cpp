/*
 * Edits a set of streets, held in a StreetSetModel, together with a map picture and four map
 * coordinates. A streets file is loaded into the model by openStreetsFile, and each street's
 * geometry is edited in a frmStreetConfig. Every change reaches valuesChanged, which joins the
 * model's cell refusal, streetSetProblem and mapProblem to enable or disable Save. Save writes the
 * file, asking for a name when the set is new, and only after a successful write fills m_result
 * and accepts. edit() copies that result back to the caller, or clears the streets name when the
 * dialog is cancelled.
 */
#include "ui/inputdef/frmStreetSet.h"

#include "core/Interaction.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/RecordIO.h"
#include "ui/common/DisplayText.h"
#include "ui/common/DriveLetterNames.h"
#include "ui/common/NamedButton.h"
#include "ui/inputdef/StreetSetModel.h"
#include "ui/inputdef/frmStreetConfig.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vesk::ui {

namespace {

// Caption and pattern alternate between the bars; the list goes to chooseFile for both Open and
// Save.
const char *const kStreetsFilter = "Streets (*.txt)|*.txt|(*.dat)|*.dat|All (*.*)|*.*";

} // namespace

frmStreetSet::frmStreetSet(const StreetSetChoice &choice, const StreetSetContext &context,
                           Interaction &interaction, QWidget *parent)
    : QDialog(parent), m_context(context), m_interaction(interaction) {
    setObjectName(QStringLiteral("frmStreetSet"));
    setWindowTitle(QStringLiteral("Street Collection"));
    setupUi();
    // A streets file on a drive of Windows is read nowhere: the dialog starts
    // as for a file it cannot load, with a new set, and another file may be opened.
    if (!choice.streetsFile.empty() &&
        !refuseDriveLetterName(m_interaction, choice.streetsFile, "the streets file")) {
        // If loading fails, a message is shown, the model keeps its empty set and the file box
        // stays blank, so Save will ask for a new name.
        openStreetsFile(choice.streetsFile);
    }
    txtMapFile->setText(QString::fromStdString(choice.mapFile));
    for (int i = 0; i < 4; ++i) {
        // Coordinates are shown through formatNumber even when there is no map name.
        txtMapCoord[i]->setText(QString::fromStdString(formatNumber(choice.mapCoord[i])));
    }
    // Sets the first state of Save, the problem label and the street buttons.
    valuesChanged();
}

// On Cancel only the streets name is cleared; the map name and coordinates stay as passed in, and
// callers test the empty name.
void frmStreetSet::edit(StreetSetChoice &choice, const StreetSetContext &context, Interaction &interaction,
                        QWidget *parent) {
    frmStreetSet dialog(choice, context, interaction, parent);
    if (dialog.exec() == QDialog::Accepted) {
        choice = dialog.result();
    } else {
        choice.streetsFile.clear();
    }
}

void frmStreetSet::setupUi() {
    auto *form = new QVBoxLayout(this);
    auto *file = new QHBoxLayout;
    txtStreetsFile = new QLineEdit;
    txtStreetsFile->setObjectName(QStringLiteral("txtStreetsFile"));
    txtStreetsFile->setReadOnly(true);
    // An empty box is how btnOK_Click knows the set has no file yet.
    txtStreetsFile->setPlaceholderText(QStringLiteral("(a new streets file: Save asks for its name)"));
    btnOpen = namedButton(QStringLiteral("btnOpen"), QStringLiteral("&Open Streets File..."));
    file->addWidget(new QLabel(QStringLiteral("Streets File")));
    file->addWidget(txtStreetsFile, 1);
    file->addWidget(btnOpen);
    form->addLayout(file);

    m_model = new StreetSetModel(this);
    tblStreets = new QTableView;
    tblStreets->setObjectName(QStringLiteral("tblStreets"));
    tblStreets->setModel(m_model);
    tblStreets->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblStreets->setSelectionMode(QAbstractItemView::SingleSelection);
    tblStreets->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tblStreets->setMinimumSize(900, 220);
    form->addWidget(tblStreets, 1);

    auto *streetButtons = new QHBoxLayout;
    btnAddStreet = namedButton(QStringLiteral("btnAddStreet"), QStringLiteral("&Add Street"));
    btnDeleteStreet = namedButton(QStringLiteral("btnDeleteStreet"), QStringLiteral("&Delete Street"));
    btnEditStreet = namedButton(QStringLiteral("btnEditStreet"), QStringLiteral("&Edit Geometry..."));
    btnEditStreet->setToolTip(QStringLiteral("Name, building heights, width, lengths, orientation, wind "
                                             "sectors and receptors of the selected street"));
    streetButtons->addWidget(btnAddStreet);
    streetButtons->addWidget(btnDeleteStreet);
    streetButtons->addWidget(btnEditStreet);
    streetButtons->addStretch();
    form->addLayout(streetButtons);

    auto *map = new QGroupBox(QStringLiteral("Map Data"));
    map->setObjectName(QStringLiteral("FrameMap"));
    auto *grid = new QGridLayout(map);
    txtMapFile = new QLineEdit;
    txtMapFile->setObjectName(QStringLiteral("txtMapFile"));
    btnMapFile = namedButton(QStringLiteral("btnMapFile"), QStringLiteral("&Browse..."));
    grid->addWidget(new QLabel(QStringLiteral("Map picture")), 0, 0);
    grid->addWidget(txtMapFile, 0, 1, 1, 6);
    grid->addWidget(btnMapFile, 0, 7);
    const char *captions[4] = {"Left (x)", "Top (y)", "Right (x)", "Bottom (y)"};
    for (int i = 0; i < 4; ++i) {
        txtMapCoord[i] = new QLineEdit;
        txtMapCoord[i]->setObjectName(QStringLiteral("txtMapCoord_%1").arg(i + 1));
        grid->addWidget(new QLabel(QString::fromLatin1(captions[i])), 1, 2 * i);
        grid->addWidget(txtMapCoord[i], 1, 2 * i + 1);
        // Each coordinate edit re-runs the checks, since mapProblem requires numbers.
        connect(txtMapCoord[i], &QLineEdit::textChanged, this, &frmStreetSet::valuesChanged);
    }
    form->addWidget(map);

    lblProblem = new QLabel;
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    lblProblem->setStyleSheet(QStringLiteral("color: red"));
    lblProblem->setWordWrap(true); // a long refusal does not widen the dialog beyond the screen
    form->addWidget(lblProblem);
    auto *buttons = new QHBoxLayout;
    btnOK = namedButton(QStringLiteral("btnOK"), QStringLiteral("&Save"));
    btnCancel = namedButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    form->addLayout(buttons);

    connect(btnOpen, &QPushButton::clicked, this, &frmStreetSet::btnOpen_Click);
    connect(btnAddStreet, &QPushButton::clicked, this, &frmStreetSet::btnAddStreet_Click);
    connect(btnDeleteStreet, &QPushButton::clicked, this, &frmStreetSet::btnDeleteStreet_Click);
    connect(btnEditStreet, &QPushButton::clicked, this, &frmStreetSet::btnEditStreet_Click);
    connect(btnMapFile, &QPushButton::clicked, this, &frmStreetSet::btnMapFile_Click);
    connect(btnOK, &QPushButton::clicked, this, &frmStreetSet::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmStreetSet::btnCancel_Click);
    connect(txtMapFile, &QLineEdit::textChanged, this, &frmStreetSet::valuesChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &frmStreetSet::valuesChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &frmStreetSet::valuesChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &frmStreetSet::valuesChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &frmStreetSet::valuesChanged);
    // A refused cell entry changes no data, so this signal is what shows its refusal.
    connect(m_model, &StreetSetModel::entryRefused, this, &frmStreetSet::valuesChanged);
    // A change of current row updates the Delete and Edit buttons, which need a row.
    connect(tblStreets->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmStreetSet::valuesChanged);
    connect(tblStreets, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // Only the sectors column opens the geometry editor on a double click.
        if (index.column() == StreetSetModel::ColSectors) {
            btnEditStreet_Click();
        }
    });
}

// The file is read through findExisting, but the box shows the path as given. On failure the model
// and the box keep their previous contents. After a load the first street is made current.
bool frmStreetSet::openStreetsFile(const std::string &path) {
    StreetSet set;
    std::string error;
    if (!readStreetSet(findExisting(path), &set, &error)) {
        m_interaction.message("The streets file cannot be loaded.\r\n" + error, Icon::Critical);
        return false;
    }
    m_model->setStreets(set);
    setFileText(txtStreetsFile, path);
    if (m_model->rowCount() > 0) {
        tblStreets->selectRow(0);
    }
    return true;
}

int frmStreetSet::currentRow() const {
    const QModelIndex current = tblStreets->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// With no map name the coordinates are not checked at all; btnOK_Click then stores unparsable ones
// as 0.
QString frmStreetSet::mapProblem() const {
    const std::string map = txtMapFile->text().trimmed().toStdString();
    if (map.empty()) {
        return {};
    }
    // A drive of Windows names no picture here (the run refuses it too).
    if (const std::string typed = typedDriveLetterName(map); !typed.empty()) {
        return QString::fromStdString(driveLetterRefusal(typed, "the map file"));
    }
    // All four boxes must parse, so one blank box refuses the whole map.
    for (QLineEdit *box : txtMapCoord) {
        if (!parseNumber(box->text().toStdString())) {
            return QStringLiteral("The map coordinates must be numbers.");
        }
    }
    return {};
}

void frmStreetSet::valuesChanged() {
    // A streets problem is shown first; the map is checked only once the streets are fine.
    m_problem = QString::fromStdString(streetSetProblem(m_model->streets()));
    if (m_problem.isEmpty()) {
        m_problem = mapProblem();
    }
    btnOK->setEnabled(m_problem.isEmpty());
    btnOK->setToolTip(m_problem);
    // An entry a cell refused first (it kept its value), until the streets change.
    QStringList lines;
    // The cell refusal comes first, then the blocking problem, one per line; empty parts are
    // skipped.
    for (const QString &line : {m_model->refusal(), m_problem}) {
        if (!line.isEmpty()) {
            lines << line;
        }
    }
    lblProblem->setText(lines.join(QLatin1Char('\n')));
    btnDeleteStreet->setEnabled(currentRow() >= 0);
    btnEditStreet->setEnabled(currentRow() >= 0);
}

void frmStreetSet::btnOpen_Click() {
    FileChoice choice;
    choice.title = "Open Streets File";
    choice.field = "the streets file";
    choice.folder = m_context.workDir;
    choice.filters = {kStreetsFilter};
    if (const auto path = m_interaction.chooseFile(choice); path && !path->empty()) {
        openStreetsFile(*path);
    }
}

// The traffic file comes from the last row, not from the selected row. The name uses the row
// count, so three rows give "Street 4".
void frmStreetSet::btnAddStreet_Click() {
    // A new street takes the traffic file of the street before it.
    const std::string traffic =
        m_model->rowCount() > 0 ? m_model->streets().streets.back().trafficFile : std::string();
    const int row =
        m_model->addStreet(newStreetSetEntry("Street " + std::to_string(m_model->rowCount() + 1), traffic));
    tblStreets->selectRow(row);
    // Making the name cell current means keyboard editing starts at the new street's name.
    tblStreets->setCurrentIndex(m_model->index(row, StreetSetModel::ColName));
}

void frmStreetSet::btnDeleteStreet_Click() {
    const int row = currentRow();
    if (row >= 0) {
        m_model->removeStreet(row);
        valuesChanged();
    }
}

void frmStreetSet::btnEditStreet_Click() {
    const int row = currentRow();
    if (row < 0) {
        return;
    }
    // A copy is taken, and the model changes only through setStreet after an accepted edit.
    StreetSetEntry entry = m_model->streets().streets[static_cast<std::size_t>(row)];
    frmStreetConfig editor(entry.street, entry.street.StreetName, SketchView{1.0, 30.0}, this);
    const int result = runStreetEditor ? runStreetEditor(editor) : editor.exec();
    if (result != QDialog::Accepted || !editor.problem().isEmpty()) {
        return;
    }
    StreetConfig edited = editor.config();
    // The sector column count follows the edited number of sectors.
    edited.SectorColumns = edited.NumWindSectors;
    // Any non-zero receptor value counts as present. A refused edit is thrown away whole, and the
    // entry keeps its earlier geometry.
    if (!edited.Receptor1 && !edited.Receptor2) {
        m_interaction.message("At least one side of the street must have a receptor.", Icon::Exclamation);
        return;
    }
    entry.street = edited;
    m_model->setStreet(row, entry);
}

void frmStreetSet::btnMapFile_Click() {
    FileChoice choice;
    choice.title = "Map Picture";
    choice.field = "the map file";
    choice.folder = m_context.workDir;
    choice.filters = {
        "Pictures (*.png *.jpg *.jpeg *.bmp *.gif)|*.png;*.jpg;*.jpeg;*.bmp;*.gif|All (*.*)|*.*"};
    const auto path = m_interaction.chooseFile(choice);
    if (!path || path->empty()) {
        return;
    }
    // A name typed with a drive letter comes back behind the dialog's folder.
    if (const std::string typed = typedDriveLetterName(*path); !typed.empty()) {
        m_interaction.message(driveLetterRefusal(typed, "the map file"), Icon::Critical);
        return;
    }
    // canRead checks only that the file's format is known, and a refused file leaves the map box
    // as it was.
    QImageReader reader(QString::fromStdString(*path));
    if (!reader.canRead()) {
        m_interaction.message("The map file " + *path +
                                  " cannot be shown as a picture.\r\nThe previous map is kept.",
                              Icon::Exclamation);
        return;
    }
    txtMapFile->setText(QString::fromStdString(*path));
}

// The problem is also shown as a message, since Save can be reached with the keyboard. A cancelled
// name choice or a failed write keeps the dialog open with m_result unchanged.
void frmStreetSet::btnOK_Click() {
    valuesChanged();
    if (!m_problem.isEmpty()) {
        m_interaction.message(m_problem.toStdString(), Icon::Critical);
        return;
    }
    std::string path = fileText(txtStreetsFile);
    if (path.empty()) {
        FileChoice choice;
        choice.title = "Save Streets File";
        choice.field = "the streets file";
        choice.folder = m_context.workDir;
        choice.filters = {kStreetsFilter};
        choice.save = true;
        const auto picked = m_interaction.chooseFile(choice);
        if (!picked || picked->empty()) {
            return;
        }
        path = *picked;
    }
    // The file is written before m_result is filled, so an accepted dialog always names a saved
    // file.
    const FileSaveResult saved = writeStreetSet(path, m_model->streets());
    if (!saved.ok()) {
        m_interaction.message("The streets file could not be saved.\r\n" + saved.message, Icon::Critical);
        return;
    }
    setFileText(txtStreetsFile, path);
    m_result.streetsFile = path;
    m_result.mapFile = txtMapFile->text().trimmed().toStdString();
    for (int i = 0; i < 4; ++i) {
        // When a map is named, mapProblem has already required numbers; a 0 here comes only from
        // coordinates left unchecked because no map was named.
        m_result.mapCoord[i] = parseNumber(txtMapCoord[i]->text().toStdString()).value_or(0);
    }
    accept();
}

void frmStreetSet::btnCancel_Click() {
    // Rejecting makes edit() clear the streets name, so the caller stores nothing, even after Open
    // loaded another file.
    reject();
}

} // namespace vesk::ui
