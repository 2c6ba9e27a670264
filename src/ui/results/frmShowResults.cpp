// The results window: layout, loading from the run, page switching, the
// comments panel and closing. Result files are in frmShowResultsFiles.cpp,
// printing in frmShowResultsPrint.cpp.

#include "ui/results/frmShowResults.h"

#include "core/Interaction.h"
#include "core/Settings.h"
#include "run/results/ResultsChoices.h"
#include "ui/common/DisplayText.h"
#include "ui/common/EngineState.h"
#include "ui/common/ScreenFit.h"
#include "ui/results/ResultsTableModel.h"
#include "ui/results/ResultsTablePainter.h"
#include "ui/results/frmFormatColumns.h"
#include "ui/results/frmFormatNumbers.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace vesk::ui {

namespace {

// Adds an action to the menu and gives it an object name, as the form's other widgets have.
QAction *menuItem(QMenu *menu, const char *name, const QString &caption) {
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

frmShowResults::frmShowResults(State &state, Interaction &interaction, Settings &settings, QWidget *parent)
    : QDialog(parent), m_state(state), m_interaction(interaction), m_settings(settings) {
    setObjectName(QStringLiteral("frmShowResults"));
    // By default the statistics source, key facts and receptor height come from the program state;
    // setRunResults can replace them, as frmMultiStreetResults does for a street.
    m_run.source = results::runStatSource(state);
    m_run.facts = results::keyInfoFactsFrom(state);
    m_run.recHeight = state.RecHeight;
    // The table stays empty until Form_Load or ReLoad fills it.
    setupUi();
}

frmShowResults::~frmShowResults() {
    // Destroying the window runs the same unload as closing it; m_unloaded keeps it to one run.
    Form_Unload();
}

void frmShowResults::setupUi() {
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 8);

    auto *bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("menFile"));
    connect(menuItem(file, "menOpen", QStringLiteral("Open")), &QAction::triggered, this,
            &frmShowResults::menOpen_Click);
    file->addSeparator();
    connect(menuItem(file, "menSave", QStringLiteral("Save")), &QAction::triggered, this,
            &frmShowResults::menSave_Click);
    file->addSeparator();
    connect(menuItem(file, "menPrint", QStringLiteral("Print")), &QAction::triggered, this,
            &frmShowResults::menPrint_Click);
    QMenu *format = bar->addMenu(QStringLiteral("Format"));
    format->setObjectName(QStringLiteral("menFormat"));
    connect(menuItem(format, "menNumbers", QStringLiteral("Numbers")), &QAction::triggered, this,
            &frmShowResults::menNumbers_Click);
    menColumns = menuItem(format, "menColumns", QStringLiteral("Columns"));
    connect(menColumns, &QAction::triggered, this, &frmShowResults::menColumns_Click);
    menWindow = bar->addMenu(QStringLiteral("&Window"));
    menWindow->setObjectName(QStringLiteral("menWindow"));
    // Item 0 of the Window menu stands for the current run's results; Form_Load names it after the
    // result file.
    addWindowItem(std::string());
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menHelp"));
    QAction *helpTopic = menuItem(help, "menHelpResults", QStringLiteral("Results Summary Help"));
    helpTopic->setShortcut(QKeySequence::HelpContents);
    connect(helpTopic, &QAction::triggered, this, [this] {
        if (showHelp) {
            showHelp(kHelpContext);
        }
    });

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(20, 20));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each toolbar key is passed to Toolbar1_ButtonClick, which matches it case-insensitively to
    // Save, Open or Print.
    const struct {
        const char *key, *caption, *tip;
        QStyle::StandardPixmap icon;
    } keys[] = {{"Save", "Save", "Save Results", QStyle::SP_DialogSaveButton},
                {"Open", "Open", "Open Saved Results File", QStyle::SP_DialogOpenButton},
                {"Print", "Print", "Print Results", QStyle::SP_FileDialogDetailedView}};
    for (const auto &k : keys) {
        QAction *a = Toolbar1->addAction(style()->standardIcon(k.icon), QString::fromLatin1(k.caption));
        a->setObjectName(QString::fromLatin1(k.key));
        a->setToolTip(QString::fromLatin1(k.tip));
        const QString key = QString::fromLatin1(k.key);
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    layout->addWidget(Toolbar1);

    txtKeyInfo = new QPlainTextEdit(this);
    txtKeyInfo->setObjectName(QStringLiteral("txtKeyInfo"));
    txtKeyInfo->setReadOnly(true);
    txtKeyInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtKeyInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics metrics(txtKeyInfo->font());
    // The height holds five text lines plus 14 px for frame and margins.
    txtKeyInfo->setFixedHeight(metrics.lineSpacing() * 5 + 14);
    // The filter sees the viewport's resizes, after which the run's key info is laid out again for
    // the new width.
    txtKeyInfo->viewport()->installEventFilter(this);
    layout->addWidget(txtKeyInfo);

    auto *row = new QHBoxLayout;
    auto *pageLabel = new QLabel(QStringLiteral("Page:"), this);
    cmbPage = new QComboBox(this);
    cmbPage->setObjectName(QStringLiteral("cmbPage"));
    cmbPage->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pageLabel->setBuddy(cmbPage);
    // fillPageList sets SuppressPageClick, so clearing and refilling the combo does not redraw for
    // each change.
    connect(cmbPage, &QComboBox::currentIndexChanged, this, &frmShowResults::cmbPage_Click);
    btnComments = new QPushButton(QStringLiteral("&User Comments"), this);
    btnComments->setObjectName(QStringLiteral("btnComments"));
    btnComments->setAutoDefault(false);
    connect(btnComments, &QPushButton::clicked, this, &frmShowResults::btnComments_Click);
    row->addWidget(pageLabel);
    row->addWidget(cmbPage);
    row->addStretch(1);
    row->addWidget(btnComments);
    layout->addLayout(row);

    m_model = new ResultsTableModel(this);
    MSFlexGrid1 = new QTableView(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setModel(m_model);
    MSFlexGrid1->horizontalHeader()->hide();
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setFocusPolicy(Qt::NoFocus);
    MSFlexGrid1->setWordWrap(false);
    MSFlexGrid1->setStyleSheet(QStringLiteral("QTableView { gridline-color: #969696; background: white; }"));
    layout->addWidget(MSFlexGrid1, 1);

    // The notes below the table: one a line, in a box of at most
    // kNoteLines lines that scrolls, so that a page of many notes (a
    // statistic missing from every column of a file) leaves the table its
    // room, and a long text of notes costs no layout of a wrapped label.
    lblNotes = new QPlainTextEdit(this);
    lblNotes->setObjectName(QStringLiteral("lblNotes"));
    lblNotes->setReadOnly(true);
    lblNotes->setFrameShape(QFrame::NoFrame);
    lblNotes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    lblNotes->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    lblNotes->setBackgroundVisible(false);
    lblNotes->viewport()->setAutoFillBackground(false);
    lblNotes->setVisible(false);
    layout->addWidget(lblNotes);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setFrameShadow(QFrame::Raised);
    Frame1->setAutoFillBackground(true);
    auto *panel = new QVBoxLayout(Frame1);
    panel->setContentsMargins(4, 4, 4, 4);
    Frame4 = new QFrame(Frame1);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Frame4->setCursor(Qt::SizeAllCursor);
    // Frame4 is the panel's drag handle; eventFilter moves Frame1 by mouse drags on it.
    Frame4->installEventFilter(this);
    auto *title = new QHBoxLayout(Frame4);
    title->setContentsMargins(4, 0, 0, 0);
    title->addWidget(new QLabel(QStringLiteral("<b>User Comments</b>"), Frame4), 1);
    btnClose = new QPushButton(QStringLiteral("X"), Frame4);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    btnClose->setFixedWidth(28);
    connect(btnClose, &QPushButton::clicked, this, &frmShowResults::btnClose_Click);
    title->addWidget(btnClose);
    panel->addWidget(Frame4);
    txtComments = new QPlainTextEdit(Frame1);
    txtComments->setObjectName(QStringLiteral("txtComments"));
    panel->addWidget(txtComments);
    // Frame1 is not in the layout: it floats over the dialog at 460×220, placed by
    // placeCommentsPanel.
    Frame1->resize(460, 220);
    Frame1->hide();

    resize(1240, 640);
}

QAction *frmShowResults::addWindowItem(const std::string &path) {
    QAction *item = menWindow->addAction(QString());
    nameWindowItem(item, path);
    // The index is the item's position in menNewFile when it is added, and the lambda keeps that
    // number.
    const int index = static_cast<int>(menNewFile.size());
    item->setObjectName(QStringLiteral("menNewFile_%1").arg(index));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, index] { menNewFile_Click(index); });
    menNewFile.push_back(item);
    return item;
}

void frmShowResults::nameWindowItem(QAction *item, const std::string &path) {
    item->setText(displayText(path));
    // The exact path goes into the action's data, which windowItemPath reads back; the text is
    // only its display form.
    item->setData(QString::fromStdString(path));
}

std::string frmShowResults::windowItemPath(std::size_t index) const {
    // index must be below menNewFile.size(); it is not checked here.
    return menNewFile[index]->data().toString().toStdString();
}

bool frmShowResults::Form_Load() {
    FileItemCount = 0;
    // File choices start in the work folder, or else in LastPath from the Files settings section.
    LastResultFolder = m_state.WorkDir;
    if (LastResultFolder.empty()) {
        LastResultFolder = m_settings.value("Files", "LastPath");
    }
    // For saved results, item 0 is hidden because there are no run results, and menOpen_Click
    // loads the file and sets OpenError. The flag is cleared so a later load does not open again.
    // The return value says whether the open succeeded.
    if (m_state.OpenSavedResults) {
        menNewFile[0]->setVisible(false);
        menOpen_Click();
        m_state.OpenSavedResults = false;
        if (OpenError == 0) {
            fitToTable();
        }
        return OpenError == 0;
    }
    // For run results, ReLoad fills the table, then item 0 is named, shown and checked, and both
    // OpenedItem and ShownItem point to it.
    ReLoad();
    nameWindowItem(menNewFile[0], m_state.ResultFileName);
    menNewFile[0]->setVisible(true);
    checkWindowItem(0);
    OpenedItem = ShownItem = 0;
    fitToTable();
    return true;
}

void frmShowResults::fitToTable() {
    // GridWidth is set by FitGrid when a page is shown. If twipsToPixels gives 1000 px, the width
    // is 1000 + 2×8 + 24 = 1040, at least 760 and bounded by roomForWindow.
    const int width = twipsToPixels(GridWidth) + 2 * layout()->contentsMargins().left() + 24;
    resize(QSize(std::max(width, 760), height()).boundedTo(roomForWindow(this)));
}

void frmShowResults::ReLoad() {
    // The percentile hide flags are reset on every reload of the run.
    results::resetPercentileHideFlags(m_state);
    ResultComments = m_state.UserComments;
    // An open comments panel is refreshed with the run's comments, with \r\n turned into \n for
    // the editor.
    if (!Frame1->isHidden()) {
        txtComments->setPlainText(
            QString::fromStdString(ResultComments).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    LastPageIndex = m_state.NumReceptors;
    // With ResultsFromFile off, pageFor and RedrawTable build pages from the run source.
    m_state.ResultsFromFile = false;
    menColumns->setEnabled(true);
    fillPageList(results::resultsPageNames(m_state.NumReceptors, m_run.recHeight));
    m_streetShown = m_run.facts.streetName;
    setWindowTitle(QString::fromStdString(
        results::resultsCaption(displayText(m_run.facts.streetName).toStdString(), m_run.facts.calcTime,
                                displayText(m_state.ResultFileName).toStdString())));
    // Page 0 matches the combo's current index set by fillPageList.
    CurrentPage = 0;
    WriteResults();
    // The key info comes after the table and uses the box's current width.
    showRunKeyInfo();
}

void frmShowResults::showRunKeyInfo() {
    const QFontMetrics metrics(txtKeyInfo->font());
    // The usable width is the viewport minus the document margin on both sides.
    const double width = txtKeyInfo->viewport()->width() - 2 * txtKeyInfo->document()->documentMargin();
    // The street's name as the box shows it: a name of many characters is
    // neither measured nor laid out whole.
    results::KeyInfoFacts facts = m_run.facts;
    facts.streetName = displayText(facts.streetName).toStdString();
    const std::vector<std::string> lines = results::keyInfoLines(
        facts, width, [&](std::string_view t) { return metrics.horizontalAdvance(QString::fromUtf8(t)); });
    QStringList shown;
    for (const std::string &line : lines) {
        shown << displayText(line, kDisplayLineChars);
    }
    txtKeyInfo->setPlainText(shown.join(QLatin1Char('\n')));
}

void frmShowResults::fillPageList(const std::vector<std::string> &names) {
    SuppressPageClick = true;
    cmbPage->clear();
    for (const std::string &name : names) {
        addFileEntry(cmbPage, name);
    }
    cmbPage->setCurrentIndex(0);
    SuppressPageClick = false;
}

results::ResultsPage frmShowResults::pageFor(int page) const {
    if (m_state.ResultsFromFile) {
        // A page outside the stored pages gives an empty page instead of an index out of range.
        if (page < 0 || static_cast<std::size_t>(page) >= PageLines.pages.size()) {
            return {};
        }
        return results::storedResultsPage(
            PageLines.pages[static_cast<std::size_t>(page)], m_state.NumberFormat,
            {m_state.LimValColDCHourly, m_state.LimValColDCRun8, m_state.LimValColDCDaily},
            results::hiddenColumnNames(m_state));
    }
    return results::buildResultsPage(m_state, m_run.source, page);
}

results::PageTexts frmShowResults::fileTexts(int page, std::vector<results::RowKind> *kinds) const {
    // kinds is cleared first and stays empty for file results; only built pages report row kinds.
    kinds->clear();
    if (m_state.ResultsFromFile) {
        // As read: the file's own numbers and columns, whatever the window shows of them.
        return page >= 0 && static_cast<std::size_t>(page) < PageLines.pages.size()
                   ? PageLines.pages[static_cast<std::size_t>(page)]
                   : results::PageTexts();
    }
    // PageUse::File asks for the page as it is written to a file rather than as shown on screen.
    const results::ResultsPage table =
        results::buildResultsPage(m_state, m_run.source, page, results::PageUse::File);
    for (const results::ResultsRow &row : table.rows) {
        kinds->push_back(row.kind);
    }
    return table.texts();
}

void frmShowResults::showPage(results::ResultsPage page) {
    // The first column as wide as its longest text, limit titles included: nothing is cut off.
    widenColumnsToFit(page, MSFlexGrid1->font(), MSFlexGrid1->viewport(), 1.0 / 15.0);
    // Updates are off while the model and layout change, so the table repaints once.
    MSFlexGrid1->setUpdatesEnabled(false);
    m_model->setPage(std::move(page));
    m_model->applyLayout(MSFlexGrid1);
    showNotes(m_model->page().notes);
    MSFlexGrid1->setUpdatesEnabled(true);
    // FitGrid caps the table to the new page's size only after the page is in the model.
    FitGrid();
}

void frmShowResults::showNotes(const std::vector<std::string> &notes) {
    QString text;
    for (const std::string &note : notes) {
        // The first note gets "Notes: " and each further note starts its own line, e.g. two notes
        // give "Notes: a\nb".
        text += (text.isEmpty() ? QStringLiteral("Notes: ") : QStringLiteral("\n")) +
                displayText(note, kDisplayLineChars);
    }
    lblNotes->setPlainText(text);
    fitNotes();
    // With no notes the box is hidden; fitNotes has still set a one-line height.
    lblNotes->setVisible(!notes.empty());
}

void frmShowResults::fitNotes() {
    // As high as its notes (one line each, more where a long one wraps at
    // the box's width), and never more than kNoteLines: the rest scrolls.
    // Only the first kNoteLines notes are measured, however many there are.
    const QFontMetrics metrics(lblNotes->font());
    const int margin = static_cast<int>(lblNotes->document()->documentMargin());
    const int width = lblNotes->viewport()->width() - 2 * margin;
    int lines = 0;
    for (QTextBlock block = lblNotes->document()->begin(); block.isValid() && lines < kNoteLines;
         block = block.next()) {
        const int advance = metrics.horizontalAdvance(block.text());
        // Ceiling division gives the wrapped lines: a 250 px text in a 100 px box counts
        // (250+99)/100 = 3. A box of zero width counts one line per block.
        lines += width > 0 ? std::max(1, (advance + width - 1) / width) : 1;
    }
    // With no text the height is still one line; the cap is kNoteLines.
    lines = std::clamp(lines, 1, kNoteLines);
    // The height is lines × line spacing plus the document margin and the frame on both sides.
    lblNotes->setFixedHeight(metrics.lineSpacing() * lines + 2 * margin + 2 * lblNotes->frameWidth());
}

void frmShowResults::WriteResults() {
    // This always builds from the run source; RedrawTable picks between it and ShowNew by
    // ResultsFromFile.
    showPage(results::buildResultsPage(m_state, m_run.source, CurrentPage));
}

void frmShowResults::ShowNew() {
    // pageFor chooses between the stored page and one built from the run.
    showPage(pageFor(CurrentPage));
}

void frmShowResults::RedrawTable() {
    if (m_state.ResultsFromFile) {
        ShowNew();
    } else {
        WriteResults();
    }
}

void frmShowResults::FitGrid() {
    // The twip sizes are kept so fitToTable can size the window to the table.
    GridWidth = m_model->page().gridWidthTwips();
    GridHeight = m_model->page().gridHeightTwips();
    const int width = twipsToPixels(GridWidth) + 4;
    // Maximum sizes, plus 4 px for the frame, keep the table as small as its page instead of
    // filling the window.
    MSFlexGrid1->setMaximumWidth(width);
    MSFlexGrid1->setMaximumHeight(twipsToPixels(GridHeight) + 4);
}

void frmShowResults::cmbPage_Click(int index) {
    // A negative index comes from clearing the combo.
    if (SuppressPageClick || index < 0) {
        return;
    }
    CurrentPage = index;
    RedrawTable();
}

void frmShowResults::menNumbers_Click() {
    frmFormatNumbers dialog(
        m_state, [this] { RedrawTable(); }, this);
    dialog.exec();
    RedrawTable();
}

void frmShowResults::menColumns_Click() {
    frmFormatColumns dialog(
        m_state, [this] { RedrawTable(); }, this);
    dialog.exec();
    RedrawTable();
}

void frmShowResults::Toolbar1_ButtonClick(const QString &key) {
    if (key.compare(QLatin1String("Save"), Qt::CaseInsensitive) == 0) {
        menSave_Click();
    } else if (key.compare(QLatin1String("Print"), Qt::CaseInsensitive) == 0) {
        menPrint_Click();
    } else if (key.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0) {
        menOpen_Click();
    }
}

// ---- Comments panel -----------------------------------------------------------

std::string frmShowResults::commentsText() const {
    // While the panel is open, the editor holds the newest text; otherwise ResultComments does.
    return !Frame1->isHidden() ? txtComments->toPlainText().toStdString() : ResultComments;
}

void frmShowResults::btnComments_Click() {
    // The button toggles the panel: a second press closes it and stores the text.
    if (!Frame1->isHidden()) {
        btnClose_Click();
        return;
    }
    txtComments->setPlainText(
        QString::fromStdString(ResultComments).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    placeCommentsPanel();
    Frame1->show();
    Frame1->raise();
    txtComments->setFocus();
}

void frmShowResults::btnClose_Click() {
    ResultComments = txtComments->toPlainText().toStdString();
    // Only the comments of item 0, the run's results, return to the program state; other items
    // keep theirs in ResultComments.
    if (!menNewFile.empty() && menNewFile[0]->isChecked()) {
        m_state.UserComments = ResultComments;
    }
    Frame1->hide();
}

void frmShowResults::placeCommentsPanel() {
    const QPoint below = MSFlexGrid1->geometry().topLeft();
    // The panel is centred across the dialog, never left of 0, and 20 px below the table's top.
    Frame1->move(std::max(0, (width() - Frame1->width()) / 2), below.y() + 20);
}

bool frmShowResults::eventFilter(QObject *watched, QEvent *event) {
    // Only the run's results in item 0 are laid out again; key text from a file stays as it is.
    if (watched == txtKeyInfo->viewport() && event->type() == QEvent::Resize && !m_state.ResultsFromFile &&
        !menNewFile.empty() && menNewFile[0]->isChecked()) {
        // The first key-information line spreads over the box as wide as it is now.
        showRunKeyInfo();
        // Returning false lets the viewport still handle its resize.
        return false;
    }
    if (watched == Frame4) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragging = true;
            // The grab point's offset from the panel's corner is kept, so the panel does not jump
            // under the cursor.
            m_dragStart = mouse->globalPosition().toPoint() - Frame1->pos();
            return true;
        case QEvent::MouseMove:
            if (m_dragging) {
                Frame1->move(mouse->globalPosition().toPoint() - m_dragStart);
            }
            // Moves without a press are passed on.
            return m_dragging;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmShowResults::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    if (lblNotes && !lblNotes->isHidden()) {
        fitNotes(); // a long note wraps anew
    }
    // The panel is placed again only when it no longer lies fully inside the window.
    if (Frame1 && !Frame1->isHidden() && !rect().contains(Frame1->geometry())) {
        placeCommentsPanel();
    }
}

void frmShowResults::Form_Unload() {
    if (m_unloaded) {
        return;
    }
    // The flag is set first, so done() and then the destructor unload only once.
    m_unloaded = true;
    // Closing the panel stores its text before the item-0 copy below.
    if (!Frame1->isHidden()) {
        btnClose_Click();
    }
    if (!menNewFile.empty() && menNewFile[0]->isChecked()) {
        m_state.UserComments = ResultComments;
    }
    // State is left with ResultsFromFile off, so the next window starts from run results.
    m_state.ResultsFromFile = false;
}

void frmShowResults::done(int result) {
    // Every close that goes through done, including accept, reject and Escape, unloads before the
    // dialog ends.
    Form_Unload();
    QDialog::done(result);
}

} // namespace vesk::ui
