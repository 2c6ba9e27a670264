/*
 * An editor for a list of standard data files, each entry holding a stored file name, a name to
 * show and a help text. The Kind given at construction supplies the list file, the words of its
 * messages, the special button and the kind of file offered. m_files is the model and lstFiles
 * mirrors it row for row, each item carrying the stored name as its data. m_filling marks updates
 * made by the code, so the handlers of the list and text boxes neither write back nor mark
 * changes. readList loads m_files, showFiles fills the widgets, and saveFileList writes m_files
 * through the frame's writeList.
 */
#include "ui/listeditors/StandardFilesEditor.h"

#include "core/Interaction.h"
#include "core/TextIO.h"
#include "ui/common/DisplayText.h"
#include "ui/common/DriveLetterNames.h"
#include "ui/common/EngineState.h"
#include "ui/inputdef/frmNewFileName.h"
#include "ui/inputdef/frmViewFile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk::ui {

// The list and its name and help boxes go on the left and the entry buttons on the right, then the
// layout m_extra, empty here, and the frame buttons last, once all the buttons exist.
StandardFilesEditor::StandardFilesEditor(const Kind &kind, State &state, Interaction &ui, HelpSystem *help,
                                         int helpContext, QWidget *parent)
    : ListEditorFrame(state, ui, help, helpContext, parent), m_kind(kind) {
    lstFiles = new QListWidget(this);
    lstFiles->setObjectName(QString::fromLatin1(kind.listName));
    lstFiles->setMouseTracking(true);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtHelp = new QPlainTextEdit(this);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    txtHelp->setMaximumHeight(90);
    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnAddFile = button("btnAddFile", "&Add File");
    btnChangeFile = button("btnChangeFile", "Cha&nge File");
    btnRemove = button("btnRemove", "Rem&ove File");
    btnSpecial = button(kind.specialName, kind.special);
    btnView = button("btnView", "&View File");

    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("File"), this));
    left->addWidget(lstFiles, 1);
    left->addWidget(new QLabel(QStringLiteral("Name To Show"), this));
    left->addWidget(txtName);
    left->addWidget(new QLabel(QStringLiteral("Help Text"), this));
    left->addWidget(txtHelp);
    body->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    for (QPushButton *b : {btnAddFile, btnChangeFile, btnRemove, btnSpecial, btnView}) {
        right->addWidget(b);
    }
    right->addStretch();
    body->addLayout(right);
    layout->addLayout(body, 1);
    m_extra = new QVBoxLayout;
    layout->addLayout(m_extra);
    layout->addLayout(frameButtons());

    connect(btnAddFile, &QPushButton::clicked, this, &StandardFilesEditor::btnAddFile_Click);
    connect(btnChangeFile, &QPushButton::clicked, this, &StandardFilesEditor::btnChangeFile_Click);
    connect(btnRemove, &QPushButton::clicked, this, &StandardFilesEditor::btnRemove_Click);
    connect(btnView, &QPushButton::clicked, this, &StandardFilesEditor::btnView_Click);
    connect(btnSpecial, &QPushButton::clicked, this, [this] { specialClicked(); });
    connect(lstFiles, &QListWidget::currentRowChanged, this, [this] { lstFiles_Click(); });
    connect(lstFiles, &QListWidget::itemDoubleClicked, this, [this] { specialClicked(); });
    // The filter catches Enter on the list; see eventFilter.
    lstFiles->installEventFilter(this);
    // textEdited fires only for typing, and a value is stored only when it differs, so selecting a
    // row never marks the list changed.
    connect(txtName, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int row = current();
        if (!m_filling && row >= 0 && m_files[static_cast<std::size_t>(row)].name != text.toStdString()) {
            m_files[static_cast<std::size_t>(row)].name = text.toStdString();
            ListChanged = true;
        }
    });
    connect(txtHelp, &QPlainTextEdit::textChanged, this, [this] {
        const int row = current();
        // Line breaks become spaces before the text is compared and stored, so the stored help
        // text holds no newline; the box itself keeps them.
        const std::string text =
            txtHelp->toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString();
        if (!m_filling && row >= 0 && m_files[static_cast<std::size_t>(row)].helpText != text) {
            m_files[static_cast<std::size_t>(row)].helpText = text;
            ListChanged = true;
        }
    });

    // Runs frmNewFileName for one file kind with the state's folders, preset with a name, and
    // returns the name chosen; the callers treat an empty result as cancelled.
    chooseDataFile = [this](int fileKind, const QString &caption, const QString &preset) {
        FileChooserContext context;
        context.SelectedFileKind = fileKind;
        context.CitySize = 0; // database and spreadsheet files first
        context.WorkDir = m_state.WorkDir;
        context.MetBackDir = m_state.MetBackDir;
        context.TrafficDir = m_state.TrafficDir;
        context.ListsDir = m_state.ListsDir;
        frmNewFileName dialog(context, m_ui, this);
        dialog.setWindowTitle(caption);
        dialog.setName(preset);
        dialog.exec();
        return dialog.NewFileName;
    };
    viewFile = [this](const std::string &path) {
        frmViewFile::view(path, m_state.DecimalSeparator, m_ui, this);
    };
}

std::string StandardFilesEditor::listPath() const {
    return listFilePath(listsDir(), m_kind.listFile);
}

// A missing file is either left missing (not asked, or not OK), which gives an empty list, or
// copied from the NewCountry template; a failed copy also ends with an empty list. Only a failed
// read returns false, and m_readFailed then disables Save so the unread file cannot be
// overwritten. LoadedFileCount keeps the size for saveFileList's backup rule.
bool StandardFilesEditor::readList(bool askForMissing) {
    m_files.clear();
    m_readFailed = false;
    if (!listFileExists(listsDir(), m_kind.listFile)) {
        if (!askForMissing ||
            m_ui.question(m_kind.missing, Buttons::OkCancel, Icon::Critical, Answer::Cancel) != Answer::Ok) {
            LoadedFileCount = 0;
            return true;
        }
        std::string error;
        if (!copyFileAtomically(m_state.AppDir + "NewCountry/" + m_kind.listFile, listPath(), &error)) {
            m_ui.message(error, Icon::Critical);
            LoadedFileCount = 0;
            return true;
        }
    }
    std::string error;
    if (!readStandardFileList(listPath(), &m_files, &error)) {
        m_ui.message(error + kCrLf + "The list cannot be saved from this editor until it can be read.",
                     Icon::Critical);
        m_files.clear();
        m_readFailed = true;
    }
    LoadedFileCount = static_cast<int>(m_files.size());
    btnSave->setEnabled(!m_readFailed);
    return !m_readFailed;
}

// m_filling stays set while the items are built, so the row changes of clear and addItem do not
// refresh the boxes. The explicit lstFiles_Click covers a current row that did not change and so
// emitted no signal.
void StandardFilesEditor::showFiles() {
    m_filling = true;
    lstFiles->clear();
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        lstFiles->addItem(QString());
        showEntry(static_cast<int>(i));
    }
    m_filling = false;
    lstFiles->setCurrentRow(m_files.empty() ? -1 : 0);
    lstFiles_Click();
}

// The item's data keeps the stored name exactly; it is the preset when the file is changed.
void StandardFilesEditor::showEntry(int row) {
    // The file's name as the list holds it is the entry's data; the entry shows it visible.
    const std::string &name = m_files[static_cast<std::size_t>(row)].fileName;
    QListWidgetItem *item = lstFiles->item(row);
    item->setText(displayText(name));
    item->setToolTip(displayText(name, kDisplayLineChars)); // a long name whole
    item->setData(Qt::UserRole, QString::fromStdString(name));
}

// The current row, or -1 when there is none or it falls outside m_files.
int StandardFilesEditor::current() const {
    const int row = lstFiles->currentRow();
    return row >= 0 && row < static_cast<int>(m_files.size()) ? row : -1;
}

void StandardFilesEditor::selectEntry(int row) {
    lstFiles->setCurrentRow(row);
    lstFiles_Click();
}

// Copies the row's name and help into the boxes under m_filling, so their handlers do not take it
// as an edit. The entry widgets are enabled only with a row; the special button may stay enabled
// without one when the Kind allows it.
void StandardFilesEditor::lstFiles_Click() {
    if (m_filling) {
        return;
    }
    const int row = current();
    m_filling = true;
    txtName->setText(row < 0 ? QString()
                             : QString::fromStdString(m_files[static_cast<std::size_t>(row)].name));
    txtHelp->setPlainText(row < 0 ? QString()
                                  : QString::fromStdString(m_files[static_cast<std::size_t>(row)].helpText));
    m_filling = false;
    for (QWidget *w : std::initializer_list<QWidget *>{btnRemove, btnChangeFile, btnView, txtName, txtHelp}) {
        w->setEnabled(row >= 0);
    }
    btnSpecial->setEnabled(row >= 0 || m_kind.specialWithoutEntry);
}

// Enter on an empty list adds a file; otherwise it changes the current one.
void StandardFilesEditor::lstFiles_Enter() {
    if (m_files.empty()) {
        btnAddFile_Click();
    } else {
        btnChangeFile_Click();
    }
}

// Return and Enter on the list are consumed here, so they never reach the dialog's default-button
// handling.
bool StandardFilesEditor::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lstFiles && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lstFiles_Enter();
            return true;
        }
    }
    return ListEditorFrame::eventFilter(watched, event);
}

// An empty result of fileProblem accepts the file; any text is shown and refuses it.
bool StandardFilesEditor::acceptFile(const std::string &path) {
    const std::string problem = fileProblem(path);
    if (problem.empty()) {
        return true;
    }
    m_ui.message(std::string("The file cannot be listed: a calculation could not read it.") + kCrLf + kCrLf +
                     problem,
                 Icon::Critical);
    return false;
}

// The new entry goes after the current row, or first when none is selected (-1 + 1 = 0). Example:
// with rows 0 to 2 and row 1 current, the file is inserted at 2 and selected. Its name to show and
// its help text start empty.
void StandardFilesEditor::btnAddFile_Click() {
    const std::string chosen = chooseDataFile(m_kind.fileKind, QStringLiteral("Add New File"), QString());
    if (chosen.empty() || !acceptFile(chosen)) {
        return;
    }
    const int at = current() + 1;
    m_files.insert(m_files.begin() + at, StandardFile{{}, storedName(chosen), {}});
    m_filling = true;
    lstFiles->insertItem(at, QString());
    showEntry(at);
    m_filling = false;
    selectEntry(at);
    ListChanged = true;
}

void StandardFilesEditor::btnChangeFile_Click() {
    const int row = current();
    if (row < 0) {
        return;
    }
    // The current stored name is the chooser's preset.
    const std::string chosen = chooseDataFile(m_kind.fileKind, QStringLiteral("Change File"),
                                              lstFiles->item(row)->data(Qt::UserRole).toString());
    if (chosen.empty() || !acceptFile(chosen)) {
        return;
    }
    m_files[static_cast<std::size_t>(row)].fileName = storedName(chosen);
    showEntry(row);
    ListChanged = true;
}

void StandardFilesEditor::btnRemove_Click() {
    const int row = current();
    if (row < 0) {
        return;
    }
    m_files.erase(m_files.begin() + row);
    m_filling = true;
    delete lstFiles->takeItem(row);
    m_filling = false;
    // The same index stays selected when a row moved into it, otherwise the one before; removing
    // the only row gives -1, no selection.
    selectEntry(row < lstFiles->count() ? row : row - 1);
    ListChanged = true;
}

void StandardFilesEditor::btnView_Click() {
    const int row = current();
    if (row < 0) {
        return;
    }
    const std::string &stored = m_files[static_cast<std::size_t>(row)].fileName;
    // refuseDriveLetterName may refuse the stored name with a message naming the entry, counted
    // from 1; only an accepted name is resolved by pathOf and viewed.
    if (!refuseDriveLetterName(m_ui, stored,
                               "entry " + std::to_string(row + 1) + " of the " + m_kind.listWord)) {
        viewFile(pathOf(stored));
    }
}

// BlankNameRow keeps the entry blankShowName returns, a negative value meaning none; that entry is
// selected so the user can fill it in.
bool StandardFilesEditor::refuseBlankName() {
    BlankNameRow = blankShowName(m_files);
    if (BlankNameRow < 0) {
        return false;
    }
    m_ui.message(std::string("The Name To Show text for a file cannot be left blank!") + kCrLf +
                     "A short descriptive name must be provided.",
                 Icon::Critical);
    selectEntry(BlankNameRow);
    return true;
}

// For an unchanged list it asks whether to save anyway, with No the default. Declining that, or
// the confirmation, returns true because nothing was wanted saved. prepare works on a copy, so a
// failing prepare leaves m_files untouched; only after a good write does the copy replace m_files
// and the entries get redrawn from it.
bool StandardFilesEditor::saveFileList(const std::function<bool(std::vector<StandardFile> &files)> &prepare) {
    const ListFileNames names = listFileNames(m_kind.listFile);
    if (!ListChanged && m_ui.question(std::string("No changes have been made to the ") + m_kind.listWord +
                                          "." + kCrLf + "Do you want to save this list anyway?",
                                      Buttons::YesNo, Icon::Question, Answer::No) != Answer::Yes) {
        return true;
    }
    if (!confirmSave(m_kind.listWord, names)) {
        return true; // declined: the list stays as it is
    }
    std::vector<StandardFile> files = m_files;
    if (prepare && !prepare(files)) {
        return false;
    }
    if (!writeList(names, standardFileListText(files, m_kind.list))) {
        return false;
    }
    m_files = files;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        showEntry(static_cast<int>(i));
    }
    ListChanged = false;
    // A list that was empty before: its first list with files is the backup.
    if (LoadedFileCount == 0 && !files.empty()) {
        makeBackup(names);
    }
    return true;
}

} // namespace vesk::ui
