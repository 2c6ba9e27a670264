// The format dialog: its set-up for the file kind, the output types of a
// statistics file, loading and saving lists, help, OK and Cancel. The editing
// aids and the correction of unknown names are in frmFormatFileAids.cpp, the
// floating header and catalogue views in frmFormatFileViews.cpp.

#include "ui/inputdef/frmFormatFile.h"

#include "core/Interaction.h"
#include "core/Paths.h"
#include "project/DataFileHeader.h"
#include "project/FormatFiles.h"
#include "project/Lifecycle.h"
#include "run/State.h"
#include "ui/common/DisplayText.h"
#include "ui/common/DriveLetterNames.h"
#include "ui/common/HelpSystem.h"
#include "ui/inputdef/FloatingFrame.h"
#include "ui/inputdef/ListTextBox.h"
#include "ui/inputdef/frmViewFile.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk::ui {

namespace {

// Three description|pattern pairs joined by '|' (.fmt, .txt, all files), used by both Load Saved
// List and Save.
const char *const kFormatFileFilter =
    "Variable List and Format (*.fmt)|*.fmt|Text (*.txt)|*.txt|All (*.*)|*.*";

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // With auto-default off, a button that merely has focus is not pressed by Enter typed in the
    // dialog.
    b->setAutoDefault(false);
    return b;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption) {
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

// Gathers from the run State everything the dialog reads for entry `position` of file list `kind`.
// The dialog then works only on this copy. Kind 1 edits a scaling list instead of a format list,
// and kind 4 is the statistics file with rows and output types.
FormatDialogInput formatDialogInput(const State &state, int kind, int position) {
    FormatDialogInput in;
    in.kind = kind;
    in.fileName = fileNameAt(state, kind, position);
    in.field = fileListEntryField(kind, position);
    in.lists = fileFormatLists(state, kind, position);
    in.multiStreet = state.MultiStreetMode;
    in.projectList = formatDialogProjectLists(state, kind);
    in.workDir = state.WorkDir;
    in.printFolder = openProjectFolder(state);
    in.metBackDir = state.MetBackDir;
    in.listsDir = state.ListsDir;
    in.appDir = state.AppDir;
    in.decimalSeparator = state.DecimalSeparator;
    return in;
}

// The order is fixed. setupUi builds the widgets, the floating frames go over them, and Form_Load
// sets what each kind shows. The boxes are filled only later, by Form_Activate.
frmFormatFile::frmFormatFile(const ReferenceTables &tables, FormatDialogInput input, Interaction &interaction,
                             HelpSystem *help, QWidget *parent)
    : QDialog(parent), m_tables(tables), m_input(std::move(input)), m_interaction(interaction), m_help(help) {
    setObjectName(QStringLiteral("frmFormatFile"));
    setWindowTitle(QStringLiteral("Format File"));
    setupUi();
    setupFloatingFrames();
    Form_Load();
}

frmFormatFile::~frmFormatFile() {
    // With Unloading set, a Form_Activate still reaching the dialog leaves Activated false and
    // touches no focus.
    Unloading = true;
}

// The modal entry point. It gives the edited lists only when OK accepted the dialog, and nullopt
// after Cancel, Escape or the close box.
std::optional<FileFormatLists> frmFormatFile::edit(const ReferenceTables &tables,
                                                   const FormatDialogInput &input, Interaction &interaction,
                                                   HelpSystem *help, QWidget *parent) {
    frmFormatFile dialog(tables, input, interaction, help, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.result();
}

void frmFormatFile::setupUi() {
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *lists = new QGridLayout(Frame1);
    Label2 = makeLabel(Frame1, QStringLiteral("Label2"), QStringLiteral("Variable List"));
    Label3 = makeLabel(Frame1, QStringLiteral("Label3"), QStringLiteral("Format List"));
    Label4 = makeLabel(Frame1, QStringLiteral("Label4"), QStringLiteral("Scaling List"));
    Label5 = makeLabel(Frame1, QStringLiteral("Label5"), QStringLiteral("Variable List Rows"));
    boxVariables = new ListTextBox(QStringLiteral("boxVariables"), Frame1);
    boxFormats = new ListTextBox(QStringLiteral("boxFormats"), Frame1);
    boxUnits = new ListTextBox(QStringLiteral("boxUnits"), Frame1);
    boxRows = new ListTextBox(QStringLiteral("boxRows"), Frame1);
    // The variable box grows, while the other three stay between 54 and 90 pixels high.
    boxVariables->setMinimumHeight(96);
    for (ListTextBox *box : {boxFormats, boxUnits, boxRows}) {
        box->setMinimumHeight(54);
        box->setMaximumHeight(90);
    }
    lists->addWidget(Label2, 0, 0);
    lists->addWidget(boxVariables, 1, 0);
    lists->addWidget(Label3, 2, 0);
    lists->addWidget(boxFormats, 3, 0);
    lists->addWidget(Label4, 4, 0);
    lists->addWidget(boxUnits, 5, 0);
    lists->addWidget(Label5, 6, 0);
    lists->addWidget(boxRows, 7, 0);
    // The rows label and box are used only by kind 4, and Form_Load shows them then.
    Label5->hide();
    boxRows->hide();

    FrameOpt = new QGroupBox(Frame1);
    FrameOpt->setObjectName(QStringLiteral("FrameOpt"));
    auto *options = new QVBoxLayout(FrameOpt);
    Label6 = makeLabel(FrameOpt, QStringLiteral("Label6"), QStringLiteral("Output Type"));
    options->addWidget(Label6);
    // Button i stands for StatOutputType value i. Both chosenOutputType and Option1_Click cast the
    // index directly.
    const char *captions[3] = {"Single Street - statistics", "Multi Streets - statistics", "Daily Averages"};
    const char *tips[3] = {"hourly, daily and running averages percentiles",
                           "hourly, daily and running averages percentiles",
                           "daily averages only, day by day"};
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(QString::fromLatin1(captions[i]), FrameOpt);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        Option1[i]->setToolTip(QString::fromLatin1(tips[i]));
        options->addWidget(Option1[i]);
        connect(Option1[i], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    Option1[0]->setChecked(true);
    options->addStretch();
    // The option frame spans all eight rows of column 1 and is pinned to the top, while column 0
    // takes the spare width.
    lists->addWidget(FrameOpt, 0, 1, 8, 1, Qt::AlignTop);
    lists->setColumnStretch(0, 1);

    Frame2 = new QWidget(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    btnShowVariables =
        makeButton(Frame2, QStringLiteral("btnShowVariables"), QStringLiteral("Show V&ariables"));
    btnDel = makeButton(Frame2, QStringLiteral("btnDel"), QStringLiteral("&Delete Item"));
    btnCancel = makeButton(Frame2, QStringLiteral("btnCancel"), QStringLiteral("&Cancel"));
    btnEndFormat = makeButton(Frame2, QStringLiteral("btnEndFormat"), QStringLiteral("&OK"));
    btnSave = makeButton(Frame2, QStringLiteral("btnSave"), QStringLiteral("&Save Variable List"));
    btnLoadList[0] = makeButton(Frame2, QStringLiteral("btnLoadList_0"), QStringLiteral("Load Saved &List"));
    btnLoadList[1] =
        makeButton(Frame2, QStringLiteral("btnLoadList_1"), QStringLiteral("Load from &Project"));
    btnViewHeader = makeButton(Frame2, QStringLiteral("btnViewHeader"), QStringLiteral("View File H&eader"));
    btnViewFile = makeButton(Frame2, QStringLiteral("btnViewFile"), QStringLiteral("&View File"));
    btnHelp = makeButton(Frame2, QStringLiteral("btnHelp"), QStringLiteral("&Help"));
    btnDel->setEnabled(false);
    // The header view stays hidden until Form_Activate shows it for kind 1.
    btnViewHeader->hide();
    auto *buttons = new QGridLayout(Frame2);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(btnLoadList[0], 0, 0);
    buttons->addWidget(btnLoadList[1], 0, 1);
    buttons->addWidget(btnSave, 0, 2);
    buttons->addWidget(btnShowVariables, 0, 3);
    buttons->addWidget(btnViewHeader, 1, 0);
    buttons->addWidget(btnViewFile, 1, 1);
    buttons->addWidget(btnDel, 1, 2);
    buttons->addWidget(btnHelp, 1, 3);
    auto *okCancel = new QHBoxLayout;
    okCancel->addStretch();
    okCancel->addWidget(btnEndFormat);
    okCancel->addWidget(btnCancel);
    buttons->addLayout(okCancel, 2, 0, 1, 4);

    auto *form = new QVBoxLayout(this);
    form->addWidget(Frame1, 1);
    form->addWidget(Frame2);
    setMinimumWidth(620);

    // The pop-up lists lie over the boxes and are placed by hand.
    ListVariables = new QListWidget(this);
    ListVariables->setObjectName(QStringLiteral("ListVariables"));
    ListVariables->setFixedSize(230, 170);
    // Mouse tracking lets itemEntered fire on plain hover, so the item under the pointer becomes
    // current and its description becomes the list's tooltip.
    ListVariables->setMouseTracking(true);
    ListVariables->hide();
    // With the event filter installed, the dialog's eventFilter sees the pop-up lists' events
    // before they do.
    ListVariables->installEventFilter(this);
    lstProjectList = new QListWidget(this);
    lstProjectList->setObjectName(QStringLiteral("lstProjectList"));
    lstProjectList->hide();
    lstProjectList->installEventFilter(this);

    connect(btnShowVariables, &QPushButton::clicked, this, &frmFormatFile::btnShowVariables_Click);
    connect(btnDel, &QPushButton::clicked, this, &frmFormatFile::btnDel_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmFormatFile::btnCancel_Click);
    connect(btnEndFormat, &QPushButton::clicked, this, &frmFormatFile::btnEndFormat_Click);
    connect(btnSave, &QPushButton::clicked, this, &frmFormatFile::btnSave_Click);
    connect(btnLoadList[0], &QPushButton::clicked, this, [this] { btnLoadList_Click(0); });
    connect(btnLoadList[1], &QPushButton::clicked, this, [this] { btnLoadList_Click(1); });
    connect(btnViewHeader, &QPushButton::clicked, this, &frmFormatFile::btnViewHeader_Click);
    connect(btnViewFile, &QPushButton::clicked, this, &frmFormatFile::btnViewFile_Click);
    connect(btnHelp, &QPushButton::clicked, this, &frmFormatFile::btnHelp_Click);
    connect(ListVariables, &QListWidget::itemDoubleClicked, this, [this] { ListVariables_DblClick(); });
    connect(ListVariables, &QListWidget::itemEntered, this, [this](QListWidgetItem *item) {
        ListVariables->setCurrentItem(item);
        ListVariables->setToolTip(item->toolTip());
    });
    connect(lstProjectList, &QListWidget::itemDoubleClicked, this, [this] { lstProjectList_DblClick(); });

    // Only the variable and row boxes get the typing aids: key handling, the known-name list and
    // the checks on leaving.
    for (ListTextBox *box : {boxVariables, boxRows}) {
        box->keyPressed = [this, box](QKeyEvent *e) { return boxKeyPress(box, e); };
        box->clicked = [this, box] {
            // A click makes this box the active one and records the caret as the selection start.
            // It also closes the known list and stops following the typing.
            ActiveListBox = box;
            CaretPos = box->textCursor().selectionStart();
            hideKnownList();
            TrackTyping = false;
        };
        box->doubleClicked = [this, box] { boxDoubleClick(box); };
        box->mouseReleased = [this, box](int x) {
            ListLeft = x;
            // When ReselectOnMouseUp is set, the release selects WordLength characters from
            // WordStart again and clears the flag once. A negative start or a zero length leaves
            // the cursor where the click put it.
            if (ReselectOnMouseUp) {
                if (WordStart >= 0 && WordLength >= 1) {
                    QTextCursor c = box->textCursor();
                    c.setPosition(WordStart);
                    c.setPosition(WordStart + WordLength, QTextCursor::KeepAnchor);
                    box->setTextCursor(c);
                }
                ReselectOnMouseUp = false;
            }
        };
        box->focusLost = [this, box](QWidget *to) { boxLostFocus(box, to); };
        connect(box, &QPlainTextEdit::textChanged, this, [this] {
            // Any edit marks the list as unchecked. During a walk through unknown names, the OK
            // button is left to that walk.
            ListChecked = false;
            if (!InCorrection) {
                updateOkButton();
            }
        });
    }
    for (ListTextBox *box : {boxFormats, boxUnits}) {
        // The format and scaling boxes get only this handler. It answers true for Return and Enter
        // alone, and they have no known list, click or focus handling.
        box->keyPressed = [](QKeyEvent *e) {
            return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        };
    }
}

void frmFormatFile::fillKnownList(StatOutputType type) {
    m_known = knownVariables(m_tables, m_input.kind, type);
    ListVariables->clear();
    // VarDescriptions starts with one empty entry, so descriptions line up one past the list rows.
    // Row 0 matches VarDescriptions[1].
    VarDescriptions.assign(1, std::string());
    for (const KnownVariable &v : m_known) {
        auto *item = new QListWidgetItem(displayText(v.name), ListVariables);
        item->setData(Qt::UserRole, QString::fromStdString(v.name)); // what a choice inserts
        item->setToolTip(displayText(v.description));
        VarDescriptions.push_back(v.description);
    }
}

void frmFormatFile::Form_Load() {
    FrameOpt->hide();
    const int kind = m_input.kind;
    // Kind 1 shows the scaling list in place of the format list, and every other kind shows the
    // format list.
    if (kind == 1) {
        Label3->hide();
        boxFormats->hide();
    } else {
        Label4->hide();
        boxUnits->hide();
    }
    // Only the statistics file shows the output types and the rows list, and its variable label
    // reads "Variable List Columns".
    if (kind == 4) {
        FrameOpt->show();
        Label5->show();
        boxRows->show();
        Label2->setText(Label2->text() + QStringLiteral(" Columns"));
    }
    // The list starts with the single-street names. Form_Activate switches it when the rows or the
    // multi-street mode call for another type.
    fillKnownList(StatOutputType::SingleStreet);
    lstProjectList->clear();
    for (const std::string &list : m_input.projectList) {
        auto *item = new QListWidgetItem(displayText(list, kDisplayLineChars), lstProjectList);
        item->setToolTip(item->text());
        item->setData(Qt::UserRole, QString::fromStdString(list)); // what a choice takes
    }
    // A layout edited without its data file (that of a country's standard
    // files while none is listed) has no file to show.
    const bool withFile = !m_input.fileName.empty();
    setWindowTitle(withFile
                       ? QStringLiteral("Format File [") + displayText(m_input.fileName) + QLatin1Char(']')
                       : QStringLiteral("Format File"));
    btnViewFile->setEnabled(withFile);
    btnViewHeader->setEnabled(withFile);
    TrackTyping = false;
    CheckBusy = false;
    // With Activated false, the first showEvent schedules Form_Activate.
    Activated = false;
    ActiveListBox = boxVariables;
}

void frmFormatFile::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!Activated) {
        // After the window is on the screen, so that the messages of the
        // first check stand above it.
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
    }
}

void frmFormatFile::Form_Activate() {
    // Runs its work once. Later activations return here.
    if (Activated) {
        return;
    }
    const FileFormatLists &in = m_input.lists;
    setBoxText(boxVariables, in.varList);
    setBoxText(boxFormats, in.formatList);
    setBoxText(boxUnits, in.scalingList);
    if (m_input.kind == 4) {
        setBoxText(boxRows, in.rowList);
        if (in.varList.empty()) {
            // For the statistics file, an empty column list is given the text of a quoted blank
            // before the check.
            setBoxText(boxVariables, "\" \"");
        }
        // The rows text gives the output type. For another type than single street, Option1_Click
        // writes that type's keyword into the rows box, reloads the known names and checks the
        // variables, and the rows box is then locked.
        const StatOutputType type = outputTypeOfRows(in.rowList);
        if (type != StatOutputType::SingleStreet) {
            const int index = static_cast<int>(type);
            Option1[index]->setChecked(true);
            Option1_Click(index);
            boxRows->setEnabled(false);
        }
        // For single street, the rows list is checked first with boxRows active, and the variable
        // list follows further down.
        if (Option1[0]->isChecked()) {
            ActiveListBox = boxRows;
            CheckVariableList();
        }
        // In multi-street mode, single street can't be chosen, and an empty rows list switches to
        // multi streets. Outside that mode, multi streets can't be chosen.
        if (m_input.multiStreet) {
            Option1[0]->setEnabled(false);
            if (in.rowList.empty()) {
                Option1[1]->setChecked(true);
                Option1_Click(1);
            }
        } else {
            Option1[1]->setEnabled(false);
        }
    }
    ActiveListBox = boxVariables;
    CheckVariableList();
    // If the checks' messages led to the dialog closing, Unloading is set, and the dialog is
    // neither marked activated nor focused.
    if (!Unloading) {
        Activated = true;
        // A walk through unknown names under way keeps its selection and the focus.
        if (!InCorrection) {
            boxVariables->moveCursor(QTextCursor::End);
            if (boxVariables->isVisible()) {
                boxVariables->setFocus();
            }
        }
        if (m_input.kind == 1) {
            btnViewHeader->show();
        }
    }
}

StatOutputType frmFormatFile::chosenOutputType() const {
    for (int i = 0; i < 3; ++i) {
        if (Option1[i]->isChecked()) {
            return static_cast<StatOutputType>(i);
        }
    }
    // This is reached only when no button is checked.
    return StatOutputType::SingleStreet;
}

void frmFormatFile::Option1_Click(int index) {
    for (int i = 0; i < 3; ++i) {
        QFont f = Option1[i]->font();
        // Only the chosen button's caption is bold.
        f.setBold(i == index);
        Option1[i]->setFont(f);
    }
    const auto type = static_cast<StatOutputType>(index);
    if (type != StatOutputType::SingleStreet) {
        // A type other than single street fills the rows box with its keyword and disables it.
        // Single street enables the box and keeps its text.
        setBoxText(boxRows, rowsKeywordOf(type));
    }
    boxRows->setEnabled(type == StatOutputType::SingleStreet);
    // The known names follow the type. For other types, the variables are checked again against
    // the new names at once.
    fillKnownList(type);
    if (type != StatOutputType::SingleStreet) {
        ActiveListBox = boxVariables;
        CheckVariableList();
    }
    if (!InCorrection) {
        updateOkButton(); // the lists against the output type's names
    }
}

void frmFormatFile::btnHelp_Click() {
    if (!m_help) {
        return;
    }
    const int kind = m_input.kind;
    m_help->HelpCommand = HelpSystem::kShowTopic;
    // Kind 1 opens topic 90, kind 2 topic 85 and kind 4 topic 89. Other kinds keep the
    // HelpContextID the help system already holds.
    if (kind == 1 || kind == 2 || kind == 4) {
        m_help->HelpContextID = kind == 1 ? 90 : kind == 2 ? 85 : 89;
    }
    m_help->ShowHelpTopic(this);
}

FileFormatLists frmFormatFile::boxLists() const {
    // The fields are given by position: variables, formats, scaling, rows.
    return FileFormatLists{boxText(boxVariables), boxText(boxFormats), boxText(boxUnits), boxText(boxRows)};
}

void frmFormatFile::btnLoadList_Click(int index) {
    if (index == 1) {
        const QRect area = Frame1->geometry();
        // Index 1 opens the project's lists as a pop-up over Frame1, inset by 10 pixels and at
        // most 220 pixels high. A double click then hands the choice to lstProjectList_DblClick.
        lstProjectList->setGeometry(area.left() + 10, area.top() + 10, area.width() - 20,
                                    std::min(area.height() - 20, 220));
        lstProjectList->show();
        lstProjectList->raise();
        lstProjectList->setFocus();
        return;
    }
    FileChoice choice;
    choice.title = "Load Saved List";
    choice.field = "the variable list file";
    choice.folder = m_input.listsDir;
    choice.filters = {kFormatFileFilter};
    const auto picked = m_interaction.chooseFile(choice);
    if (!picked) {
        return;
    }
    std::vector<std::string> lines;
    std::string error;
    if (!readFormatFile(*picked, &lines, &error)) {
        m_interaction.message("Can't open the file\r\n" + error, Icon::Critical);
        return;
    }
    // An empty file leaves the boxes unchanged.
    if (lines.empty()) {
        return;
    }
    // The file's lines are applied to the current box contents for this kind. The rows box is
    // written back only for kind 4.
    FileFormatLists lists = applyFormatFileLines(boxLists(), lines, m_input.kind);
    setBoxText(boxVariables, lists.varList);
    setBoxText(boxFormats, lists.formatList);
    setBoxText(boxUnits, lists.scalingList);
    if (m_input.kind == 4) {
        setBoxText(boxRows, lists.rowList);
    }
    if (ActiveListBox == nullptr) {
        ActiveListBox = boxVariables;
    }
    // The loaded lists go through the same check as typed ones.
    CheckVariableList();
}

// Saved variable lists belong to the user's projects: the Save dialog starts
// in the project's folder, and a file of the program's own data tree (the
// country's MetBack.fmt, say) is replaced only when the user says so.
void frmFormatFile::btnSave_Click() {
    FileChoice choice;
    choice.title = "Save Variable List";
    choice.field = "the variable list file";
    // The dialog starts in the working folder, or in the lists folder when there is none.
    choice.folder = m_input.workDir.empty() ? m_input.listsDir : m_input.workDir;
    choice.filters = {kFormatFileFilter};
    choice.save = true;
    // The lists are read once, so every retry saves the same text.
    const FileFormatLists lists = boxLists();
    for (;;) {
        const auto picked = m_interaction.chooseFile(choice);
        if (!picked) {
            return;
        }
        // A confirmation is asked only for an existing file inside appDir. Any answer but Yes,
        // with No as the default, opens the Save dialog again.
        if (QFileInfo::exists(QString::fromStdString(*picked)) && liesInFolder(*picked, m_input.appDir) &&
            m_interaction.question("The file " + *picked +
                                       " belongs to the program's own data.\r\nDo you want to replace it?",
                                   Buttons::YesNo, Icon::Exclamation, Answer::No) != Answer::Yes) {
            continue; // the Save dialog again
        }
        // The rows list is written only for the statistics file.
        const FileSaveResult saved = writeFormatFile(*picked, lists, m_input.kind == 4);
        if (saved.ok()) {
            return;
        }
        // Permission denied offers Retry, which reopens the Save dialog so another place can be
        // chosen. Cancel ends without saving.
        if (saved.failure == SaveFailure::PermissionDenied) {
            if (m_interaction.question("Can't write to the file. Permission denied.", Buttons::RetryCancel,
                                       Icon::Critical, Answer::Cancel) == Answer::Retry) {
                continue; // the Save dialog again
            }
            return;
        }
        // A missing folder as every other failure: said once, naming the file.
        m_interaction.message("The variable list could not be saved.\r\n" + saved.message, Icon::Critical);
        return;
    }
}

void frmFormatFile::btnEndFormat_Click() {
    // A single-street statistics file first has its columns and rows checked together. A bad
    // combination sets StatRowsError, reports it, puts the focus on the rows box and keeps the
    // dialog open.
    if (m_input.kind == 4 && Option1[0]->isChecked()) {
        StatRowsError = false;
        if (const auto bad = invalidStatCombination(m_tables, boxText(boxVariables), boxText(boxRows))) {
            StatRowsError = true;
            m_interaction.message(statCombinationMessage(*bad), Icon::Critical);
            boxRows->setFocus();
            return;
        }
    }
    // A list with a name a run would not know is never stored: the walk
    // through its unknown names starts again instead.
    for (ListTextBox *box : {boxRows, boxVariables}) {
        // Rows come before variables. During a walk already under way, OK only refreshes the
        // button and starts nothing new.
        if (InCorrection || !unknownNames(box).empty()) {
            if (!InCorrection) {
                ActiveListBox = box;
                CheckVariableList();
            }
            updateOkButton();
            return;
        }
    }
    // For kinds other than 4 the rows box is not shown, so the incoming row list is passed on
    // unchanged.
    m_result = boxLists();
    if (m_input.kind != 4) {
        m_result.rowList = m_input.lists.rowList;
    }
    hideKnownList();
    // Unloading is set before accept, so handlers running while the dialog closes see it.
    Unloading = true;
    accept();
}

void frmFormatFile::btnCancel_Click() {
    reject();
}

bool frmFormatFile::listsEdited() const {
    const FileFormatLists now = boxLists();
    const FileFormatLists &in = m_input.lists;
    // Rows count as edited only for the statistics file.
    return now.varList != in.varList || now.formatList != in.formatList ||
           now.scalingList != in.scalingList || (m_input.kind == 4 && now.rowList != in.rowList);
}

// Cancel, Escape and the close box: typed lists are not thrown away unasked.
void frmFormatFile::reject() {
    // Before Form_Activate has filled the boxes, nothing is compared and the dialog closes without
    // asking. Any answer but Yes, with No as the default, keeps it open.
    if (Activated && listsEdited() &&
        m_interaction.question("The lists have been changed.\r\nDo you want to close the dialog without "
                               "storing the changes?",
                               Buttons::YesNo, Icon::Question, Answer::No) != Answer::Yes) {
        return;
    }
    Unloading = true;
    // A pending pick and queued checks are dropped, so none runs after the close.
    m_waitingForPick = false;
    m_pendingChecks.clear();
    QDialog::reject();
}

std::string frmFormatFile::dataFilePathOfInput() const {
    // Where the run finds the file: an output has no national folder.
    if (m_input.kind != 1) {
        // Kind 1 passes metBackDir and appDir as further folders. Other kinds give workDir for
        // both places.
        return dataFilePath(m_input.fileName, m_input.workDir, m_input.workDir);
    }
    return dataFilePath(m_input.fileName, m_input.workDir, m_input.metBackDir, m_input.appDir);
}

bool frmFormatFile::refusedDriveLetter() {
    // The message names the entry's field, or "the data file" when it has none.
    return refuseDriveLetterName(m_interaction, m_input.fileName,
                                 m_input.field.empty() ? std::string("the data file") : m_input.field);
}

void frmFormatFile::btnViewFile_Click() {
    if (refusedDriveLetter()) {
        return;
    }
    const std::string path = dataFilePathOfInput();
    // When a showFile hook is set, it replaces the built-in frmViewFile viewer.
    if (showFile) {
        showFile(path);
        return;
    }
    frmViewFile::view(path, m_input.decimalSeparator, m_interaction, this);
}

void frmFormatFile::setBoxText(ListTextBox *box, const std::string &text) {
    // fromStdString reads the bytes as UTF-8, and boxText's toStdString gives UTF-8 back.
    box->setPlainText(QString::fromStdString(text));
}

std::string frmFormatFile::boxText(const ListTextBox *box) {
    return box->toPlainText().toStdString();
}

} // namespace vesk::ui
