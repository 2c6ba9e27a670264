/*
 * A dialog that shows a vehicle category's emission factors per technology, and the fleet average
 * worked out from them, as a table and as a plot. The user can edit factors in memory and save
 * them only to a separate file. The constructor reads the vehicle list, fuel list and factor
 * table; setUpComponent then initialises the fleet-average calculation, and showFactors rebuilds
 * the model and plot for the chosen category, pollutant and cold-start share. A table edit arrives
 * through the model's factorEdited callback, changes m_factors, sets the component up again and
 * redraws through a queued call. Closing compares the table's text with the last saved text and
 * offers to save a copy first.
 */
#include "ui/tools/frmEmissionFactors.h"

#include "core/Interaction.h"
#include "core/Paths.h"
#include "core/TextIO.h"
#include "platform/emission/FactorCurves.h"
#include "ui/common/DisplayText.h"
#include "ui/common/NamedButton.h"
#include "ui/editors/CurvePlot.h"
#include "ui/tools/EmissionFactorModel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace vesk::ui {

namespace {

QString qs(const std::string &s) {
    return QString::fromStdString(s);
}

// A read-only label for a file path; the user can select its text to copy it.
QLabel *fileLabel(QWidget *parent, const char *name) {
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Hands each pollutant's name, index and emitter flag to the component, in the environment's
// order.
std::vector<EmissionPollutant> componentPollutants(const ModelEnvironment &env) {
    std::vector<EmissionPollutant> out;
    for (const Pollutant &p : env.Pollutants) {
        out.push_back({p.Name, p.Index, p.Emitter});
    }
    return out;
}

} // namespace

frmEmissionFactors::frmEmissionFactors(Setup setup, Interaction &ui, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_env(setup.env), m_vehicleListPath(setup.vehicleListPath),
      m_fuelListPath(setup.fuelListPath) {
    setObjectName(QStringLiteral("frmEmissionFactors"));
    setWindowTitle(
        QStringLiteral("Emission Factors - %1 %2").arg(displayText(setup.country)).arg(setup.year));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    // The layout comes first because readFiles and the code after it write into the labels and
    // boxes that buildLayout creates.
    buildLayout();
    readFiles(setup);
    // Both snapshots start as the table as read, so closing straight away asks nothing.
    m_readText = factorTableText(m_factors);
    m_savedText = m_readText;
    lblVehicleList->setText(m_vehicleListPath.empty() ? QStringLiteral("(none)")
                                                      : displayText(m_vehicleListPath));
    lblFuelList->setText(m_fuelListPath.empty() ? QStringLiteral("(none)") : displayText(m_fuelListPath));
    lblFactorFile->setText(m_factorPath.empty() ? QStringLiteral("(none)") : displayText(m_factorPath));
    lblCopy->setText(QStringLiteral("Edits change a copy only: the table the program reads is not written."));
    // The boxes are already connected in buildLayout, so adding the first item fires
    // currentIndexChanged and runs showFactors before setUpComponent. The call at the end draws
    // again once the component is set up.
    for (const auto &c : m_vehicles.categories) {
        cmbCategory->addItem(displayText(c.name + " - " + c.longName), qs(c.name));
    }
    for (const Pollutant &p : m_env.Pollutants) {
        if (p.Emitter) {
            // Only emitting pollutants are offered. The item data is the pollutant's index, which
            // showFactors maps back to its name.
            cmbPollutant->addItem(displayText(p.Name), p.Index);
        }
    }
    setUpComponent();
    showFactors();
}

frmEmissionFactors::~frmEmissionFactors() = default;

void frmEmissionFactors::buildLayout() {
    auto *top = new QVBoxLayout(this);
    auto *files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("Vehicle List:"), this), 0, 0);
    lblVehicleList = fileLabel(this, "lblVehicleList");
    files->addWidget(lblVehicleList, 0, 1);
    files->addWidget(new QLabel(QStringLiteral("Fuel List:"), this), 1, 0);
    lblFuelList = fileLabel(this, "lblFuelList");
    files->addWidget(lblFuelList, 1, 1);
    files->addWidget(new QLabel(QStringLiteral("Emission Factors:"), this), 2, 0);
    lblFactorFile = fileLabel(this, "lblFactorFile");
    files->addWidget(lblFactorFile, 2, 1);
    files->setColumnStretch(1, 1);
    top->addLayout(files);

    auto *choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("Vehicle category:"), this));
    cmbCategory = new QComboBox(this);
    cmbCategory->setObjectName(QStringLiteral("cmbCategory"));
    cmbCategory->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    choice->addWidget(cmbCategory);
    choice->addSpacing(12);
    choice->addWidget(new QLabel(QStringLiteral("Pollutant:"), this));
    cmbPollutant = new QComboBox(this);
    cmbPollutant->setObjectName(QStringLiteral("cmbPollutant"));
    choice->addWidget(cmbPollutant);
    choice->addSpacing(12);
    choice->addWidget(new QLabel(QStringLiteral("Cold starts (%):"), this));
    spnColdStart = new QDoubleSpinBox(this);
    spnColdStart->setObjectName(QStringLiteral("spnColdStart"));
    spnColdStart->setRange(0, 100);
    spnColdStart->setDecimals(0);
    spnColdStart->setToolTip(QStringLiteral("The share of cold-started vehicles in the fleet average"));
    choice->addWidget(spnColdStart);
    choice->addStretch();
    top->addLayout(choice);

    auto *split = new QSplitter(Qt::Horizontal, this);
    tblFactors = new QTableView(split);
    tblFactors->setObjectName(QStringLiteral("tblFactors"));
    tblFactors->verticalHeader()->setVisible(false);
    // Each row is six pixels taller than the font.
    tblFactors->verticalHeader()->setDefaultSectionSize(tblFactors->fontMetrics().height() + 6);
    tblFactors->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    m_model = new EmissionFactorModel(this);
    // The model's edits reach m_factors only through this callback.
    m_model->factorEdited = [this](int t, int row, double v) { return factorEdited(t, row, v); };
    tblFactors->setModel(m_model);
    tblFactors->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    picFactors = new CurvePlot(split);
    picFactors->setObjectName(QStringLiteral("picFactors"));
    picFactors->setAxisTitles(QStringLiteral("Speed (km/h)"), QStringLiteral("g/km per vehicle"));
    split->addWidget(tblFactors);
    split->addWidget(picFactors);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({660, 460}); // the table's columns all in sight for a fleet of four technologies
    top->addWidget(split, 1);

    lblProblem = new QLabel(this);
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    lblProblem->setWordWrap(true);
    lblProblem->setStyleSheet(QStringLiteral("color: rgb(180, 0, 0);"));
    top->addWidget(lblProblem);
    auto *buttons = new QHBoxLayout;
    lblCopy = new QLabel(this);
    lblCopy->setObjectName(QStringLiteral("lblCopy"));
    buttons->addWidget(lblCopy, 1);
    btnSaveCopy = namedButton(this, "btnSaveCopy", QStringLiteral("Save &Copy As..."));
    btnClose = namedButton(this, "btnClose", QStringLiteral("&Close"));
    buttons->addWidget(btnSaveCopy);
    buttons->addWidget(btnClose);
    top->addLayout(buttons);

    connect(cmbCategory, &QComboBox::currentIndexChanged, this, &frmEmissionFactors::showFactors);
    connect(cmbPollutant, &QComboBox::currentIndexChanged, this, &frmEmissionFactors::showFactors);
    // Any change of category, pollutant or cold-start share rebuilds the whole model and plot.
    connect(spnColdStart, &QDoubleSpinBox::valueChanged, this, &frmEmissionFactors::showFactors);
    connect(btnSaveCopy, &QPushButton::clicked, this, &frmEmissionFactors::btnSaveCopy_Click);
    connect(btnClose, &QPushButton::clicked, this, &frmEmissionFactors::btnClose_Click);
    resize(1140, 640);
}

void frmEmissionFactors::readFiles(const Setup &setup) {
    std::string error;
    // Without a vehicle list nothing else is read, because the factor path depends on the list's
    // factorFile. m_factors stays empty, and setUpComponent then reports that the factors could
    // not be read.
    if (!readVehicleListDocument(m_vehicleListPath, &m_vehicles, &error)) {
        m_ui.message(error, Icon::Critical);
        m_vehicles = {};
        return;
    }
    // A failing fuel list is reported, but the factor table is still read with empty fuels; the
    // component's own error then says why the averages fail.
    if (!readFuelListDocument(m_fuelListPath, &m_fuels, &error)) {
        m_ui.message(error, Icon::Critical);
        m_fuels = {};
    }
    const EmissionFolders folders{setup.env.WorkDir, setup.env.TrafficDir, setup.env.EmissionDir,
                                  setup.env.SharedEmissionDir};
    // The factor file named in the vehicle list is resolved against the list's own path and the
    // work, traffic, emission and shared emission folders.
    m_factorPath = EmissionFactorFilePath(m_vehicles.factorFile, m_vehicleListPath, folders);
    if (!readFactorTableDocument(m_factorPath, &m_factors, &error)) {
        m_ui.message(error, Icon::Critical);
        m_factors = {};
    }
}

void frmEmissionFactors::setUpComponent() {
    std::vector<int> emitters;
    std::string error;
    // The short circuit leaves the component uninitialised when no factor table was read. emitters
    // is filled but not looked at here.
    m_componentReady =
        !m_factors.speeds.empty() &&
        m_component.InitialiseFromDocuments(m_vehicles, m_vehicleListPath, m_fuels, m_fuelListPath, m_factors,
                                            m_factorPath, componentPollutants(m_env), &emitters, &error);
    // An unread table gets its own message. Otherwise the component's error is shown, and an empty
    // problem clears the label.
    if (m_factors.speeds.empty()) {
        m_problem = QStringLiteral("The emission factors could not be read.");
    } else {
        m_problem = m_componentReady
                        ? QString()
                        : QStringLiteral("The fleet averages cannot be worked out: ") + qs(error);
    }
    lblProblem->setText(m_problem);
}

bool frmEmissionFactors::edited() const {
    // Compares serialised text rather than values, so an edit back to the old number counts as no
    // change.
    return factorTableText(m_factors) != m_readText;
}

void frmEmissionFactors::showFactors() {
    const std::string category = cmbCategory->currentData().toString().toStdString();
    const int index = cmbPollutant->currentData().toInt();
    std::string pollutant; // as the list names it: the box shows it visible
    // The last pollutant with this index gives the name; if none matches, the name stays empty.
    for (const Pollutant &p : m_env.Pollutants) {
        if (p.Index == index) {
            pollutant = p.Name;
        }
    }
    const CategoryFactorCurves curves =
        categoryFactorCurves(m_vehicles, m_factors, category, pollutant,
                             m_componentReady ? &m_component : nullptr, index, spnColdStart->value() / 100.0);
    m_model->setCurves(curves);
    std::vector<PlotCurve> plotted;
    // Technology curves take colours by position, which matches the table's column order. The
    // fleet average is added last, in black.
    for (size_t t = 0; t < curves.technologies.size(); ++t) {
        const TechnologyCurve &c = curves.technologies[t];
        plotted.push_back({displayText(c.technology), CurvePlot::colour(static_cast<int>(t)),
                           curves.speeds_kmh, c.hot_gkm});
    }
    plotted.push_back(
        {QStringLiteral("Fleet average"), Qt::black, curves.speeds_kmh, curves.fleetAverage_gkm, true});
    picFactors->setCurves(std::move(plotted));
    picFactors->setAxisTitles(QStringLiteral("Speed (km/h)"),
                              displayText(pollutant) + QStringLiteral(" g/km per vehicle"));
}

// technology is an index into the shown curves, and each curve holds its row in m_factors. A row
// below zero or a share row has no factors of its own to change, which matches the model's
// editable rule.
bool frmEmissionFactors::factorEdited(int technology, int speedRow, double factor_gkm) {
    const CategoryFactorCurves &curves = m_model->curves();
    if (technology < 0 || technology >= static_cast<int>(curves.technologies.size())) {
        return false;
    }
    const int row = curves.technologies[static_cast<size_t>(technology)].row;
    if (row < 0 || row >= static_cast<int>(m_factors.rows.size())) {
        return false;
    }
    FactorRow &r = m_factors.rows[static_cast<size_t>(row)];
    if (r.isShare || speedRow < 0 || speedRow >= static_cast<int>(r.factors.size())) {
        return false;
    }
    r.factors[static_cast<size_t>(speedRow)] = factor_gkm;
    r.source.clear(); // no longer the line as read
    // Setting the component up again lets the fleet average take in the new factor, and refreshes
    // the problem label.
    setUpComponent();
    // The model is reset after the edit has returned to the view.
    QMetaObject::invokeMethod(this, &frmEmissionFactors::showFactors, Qt::QueuedConnection);
    return true;
}

bool frmEmissionFactors::btnSaveCopy_Click() {
    // Without a read table there is nothing to save.
    if (m_factors.speeds.empty()) {
        return false;
    }
    FileChoice choice;
    choice.title = "Save a Copy of the Emission Factors";
    choice.field = "the emission-factor file";
    // The first save offers the home folder and the read file's name with " copy" before the
    // extension, so Factors.eft gives Factors copy.eft. Later saves offer the last copy's folder
    // and name. A name without a dot is kept whole, since rfind then returns npos.
    choice.folder = m_copyPath.empty() ? QDir::homePath().toStdString() : folderPart(m_copyPath);
    const std::string name =
        fileNamePart(m_factorPath.empty() ? std::string("EmissionFactors.eft") : m_factorPath);
    const size_t dot = name.rfind('.');
    choice.fileName = m_copyPath.empty() ? name.substr(0, dot) + " copy.eft" : fileNamePart(m_copyPath);
    choice.filters = {"Emission factors (*.eft)|*.eft|All (*.*)|*.*"};
    choice.save = true;
    const auto picked = m_ui.chooseFile(choice);
    if (!picked) {
        return false;
    }
    // The table the program reads is never overwritten, so picking that same file is refused.
    if (!m_factorPath.empty() && sameFile(*picked, m_factorPath)) {
        m_ui.message("The emission factors the program reads are not changed here.\r\n"
                     "Save the copy under another name.",
                     Icon::Exclamation);
        return false;
    }
    std::string error;
    if (!writeFactorTableFile(*picked, m_factors, &error)) {
        m_ui.message("The copy could not be saved.\r\n" + error, Icon::Critical);
        return false;
    }
    m_copyPath = *picked;
    // From now on, closing asks only about edits made after this save.
    m_savedText = factorTableText(m_factors);
    lblCopy->setText(QStringLiteral("Copy saved as ") + displayText(m_copyPath));
    return true;
}

bool frmEmissionFactors::askBeforeClosing() {
    // No question is asked when nothing changed since the last save, or when no table was read.
    if (factorTableText(m_factors) == m_savedText || m_factors.speeds.empty()) {
        return true;
    }
    const Answer a = m_ui.question("Do you want to save the changed emission factors to a copy?",
                                   Buttons::YesNoCancel, Icon::Question, Answer::Yes);
    if (a == Answer::Cancel) {
        return false;
    }
    // Yes closes only if the save succeeds; a cancelled or failed save keeps the dialog open.
    return a == Answer::No || btnSaveCopy_Click();
}

void frmEmissionFactors::btnClose_Click() {
    if (askBeforeClosing()) {
        // Records that the user has already answered, so a reject or close event that follows does
        // not ask again.
        m_closing = true;
        accept();
    }
}

void frmEmissionFactors::reject() {
    // Escape comes through here; the question is asked unless closing was already agreed.
    if (m_closing || askBeforeClosing()) {
        m_closing = true;
        QDialog::reject();
    }
}

void frmEmissionFactors::closeEvent(QCloseEvent *event) {
    // The window's close button lands here; ignoring the event keeps the dialog open.
    if (m_closing || askBeforeClosing()) {
        m_closing = true;
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace vesk::ui
