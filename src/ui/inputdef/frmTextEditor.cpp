/*
 * A modal plain-text editor for one file. edit() builds the dialog, loads the path it was given
 * and runs the dialog only when that load worked. The File menu moves text between the
 * QPlainTextEdit and the file through OpenTextFile and SaveTextFile, which keep m_document,
 * FileName and the Changed flag in step. Every action that would drop the text passes through
 * SaveChanges first. PreviousFileName is the name a cancelled file choice falls back to, and
 * m_originalPath is the path edit() was given: a save to exactly that path sets the flag that
 * edit() returns. Exit, Escape and the close box all end in the same question.
 */
#include "ui/inputdef/frmTextEditor.h"

#include "core/Interaction.h"
#include "ui/common/DisplayText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vesk::ui {

namespace {
// The filters offered by both the Open and the Save File As choosers, in this order.
const std::vector<std::string> kFilters = {"Conf. files (*.vkp)", "Run opt. files (*.opt)",
                                           "Text files (*.txt)", "All files (*)"};
} // namespace

// Adds an action captioned caption to menu and gives it an object name, which mnuEdit_Show later
// uses to find the Edit actions again.
QAction *frmTextEditor::addItem(QMenu *menu, const char *name, const QString &caption) {
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Builds the widgets and wires each menu action, then loads path when it is not empty; m_opened
// records whether that load worked.
frmTextEditor::frmTextEditor(const std::string &path, Interaction &interaction, QWidget *parent)
    : QDialog(parent), m_interaction(interaction), m_originalPath(path) {
    setObjectName(QStringLiteral("frmTextEditor"));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The system fixed-width font at 10 points, so the columns of the files line up; Edit > Font
    // can replace it.
    QFont courier = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    courier.setPointSize(10);
    Text1->setFont(courier);
    menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    connect(addItem(file, "mnuFileNew", QStringLiteral("&New")), &QAction::triggered, this,
            &frmTextEditor::mnuFileNew_Click);
    connect(addItem(file, "mnuFIleOpen", QStringLiteral("&Open")), &QAction::triggered, this,
            &frmTextEditor::mnuFIleOpen_Click);
    connect(addItem(file, "mnuFileSave", QStringLiteral("&Save")), &QAction::triggered, this,
            &frmTextEditor::mnuFileSave_Click);
    connect(addItem(file, "mnuSaveFileAs", QStringLiteral("Save File &As")), &QAction::triggered, this,
            &frmTextEditor::mnuSaveFileAs_Click);
    file->addSeparator();
    connect(addItem(file, "mnuFileExit", QStringLiteral("E&xit")), &QAction::triggered, this,
            &frmTextEditor::mnuFileExit_Click);
    mnuEdit = menuBar->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    connect(addItem(mnuEdit, "mnuEditCopy", QStringLiteral("&Copy")), &QAction::triggered, this,
            &frmTextEditor::mnuEditCopy_Click);
    connect(addItem(mnuEdit, "mnuEditCut", QStringLiteral("Cu&t")), &QAction::triggered, this,
            &frmTextEditor::mnuEditCut_Click);
    connect(addItem(mnuEdit, "mnuEditPaste", QStringLiteral("&Paste")), &QAction::triggered, this,
            &frmTextEditor::mnuEditPaste_Click);
    mnuEdit->addSeparator();
    connect(addItem(mnuEdit, "mnuEditFont", QStringLiteral("&Font")), &QAction::triggered, this,
            &frmTextEditor::mnuEditFont_Click);
    // The Edit items are enabled or disabled each time the menu opens, from the clipboard and the
    // selection at that moment.
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmTextEditor::mnuEdit_Show);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // setMenuBar puts the menu bar above the layout's widgets, like the menu of a main window.
    layout->setMenuBar(menuBar);
    layout->addWidget(Text1);
    resize(720, 560);
    // Any edit by the user marks the text changed; loads and clears done by the code block this
    // signal, so they leave Changed as they set it.
    connect(Text1, &QPlainTextEdit::textChanged, this, [this] { Changed = true; });

    FileName = path;
    setCaption();
    // An empty path means a new, untitled text, and there is nothing to load.
    if (!FileName.empty()) {
        m_opened = OpenTextFile();
    }
}

// Tells the caller whether the original file was written. When the file could not be opened, the
// user has already seen the message, no dialog is shown and the result is false. A text saved only
// under another name with Save File As also gives false.
bool frmTextEditor::edit(const std::string &path, Interaction &interaction, QWidget *parent) {
    frmTextEditor editor(path, interaction, parent);
    if (!editor.opened()) {
        return false;
    }
    editor.exec();
    return editor.savedOriginal();
}

// The title is the fixed prefix plus the file name, or Untitled when there is none.
void frmTextEditor::setCaption() {
    setWindowTitle(QStringLiteral("WinVESK Text Editor - ") +
                   (FileName.empty() ? QStringLiteral("Untitled") : displayText(FileName)));
}

// Loads FileName into the editor. Both failures show a message and leave the editor's text and
// m_document as they were, and the caller puts the old FileName back. On success the loaded
// document becomes the base that later saves copy, with only its text replaced.
bool frmTextEditor::OpenTextFile() {
    TextDocument document;
    std::string error;
    const OpenFailure failure = openTextDocument(FileName, &document, &error);
    if (failure == OpenFailure::NotFound) {
        m_interaction.message("Can't open the file\r\n" + FileName, Icon::Critical);
        return false;
    }
    if (failure == OpenFailure::Unreadable) {
        m_interaction.message("Can't open the file\r\n" + error, Icon::Critical);
        return false;
    }
    m_document = document;
    {
        const QSignalBlocker quiet(Text1); // loading is no edit
        Text1->setPlainText(QString::fromStdString(document.text));
    }
    Changed = false;
    setCaption();
    return true;
}

// When FileName is empty (a new text, or Save File As, which clears it), asks for a name first. A
// cancelled choice puts back PreviousFileName, so callers must set that before clearing FileName.
// The saved document starts from m_document, so whatever else openTextDocument filled in is kept
// and only text changes.
bool frmTextEditor::SaveTextFile() {
    if (FileName.empty()) {
        FileChoice choice;
        choice.title = "Save File As";
        choice.field = "the text file";
        choice.filters = kFilters;
        choice.save = true;
        const auto picked = m_interaction.chooseFile(choice);
        // A cancelled or empty choice reports failure, so SaveChanges returns false and the
        // pending New, Open or close stops.
        if (!picked || picked->empty()) {
            FileName = PreviousFileName;
            return false;
        }
        FileName = *picked;
        setCaption();
    }
    TextDocument document = m_document;
    document.text = Text1->toPlainText().toStdString();
    const FileSaveResult saved = saveTextDocument(FileName, document);
    if (!saved.ok()) {
        m_interaction.message("The text could not be saved.\r\n" + saved.message, Icon::Critical);
        return false;
    }
    m_document = document;
    Changed = false;
    // Only a save to the exact path edit() was given counts for edit()'s result; an empty original
    // path never does.
    if (!m_originalPath.empty() && FileName == m_originalPath) {
        m_savedOriginal = true;
    }
    return true;
}

// True when the caller may drop the current text: nothing changed, the user chose No, or the user
// chose Yes and the save worked. Cancel or a failed save returns false.
bool frmTextEditor::SaveChanges() {
    if (!Changed) {
        return true;
    }
    const Answer a = m_interaction.question("Save changes to text?", Buttons::YesNoCancel, Icon::Question,
                                            Answer::Yes, "Text has changed");
    if (a == Answer::Cancel) {
        return false;
    }
    if (a == Answer::Yes) {
        // Lets a cancelled file choice inside SaveTextFile put the current name back.
        PreviousFileName = FileName;
        return SaveTextFile();
    }
    return true;
}

// Starts an untitled empty text. The clear is blocked so it does not mark a change, and m_document
// is reset so a later save starts from an empty document.
void frmTextEditor::mnuFileNew_Click() {
    if (!SaveChanges()) {
        return;
    }
    {
        const QSignalBlocker quiet(Text1);
        Text1->clear();
    }
    FileName.clear();
    m_document = TextDocument{};
    setCaption();
    Changed = false;
}

void frmTextEditor::mnuFIleOpen_Click() {
    if (!SaveChanges()) {
        return;
    }
    FileChoice choice;
    choice.title = "Open";
    choice.field = "the text file";
    choice.filters = kFilters;
    const auto picked = m_interaction.chooseFile(choice);
    if (!picked || picked->empty()) {
        return;
    }
    // When the chosen file cannot be opened, the editor keeps its old text, so the old name goes
    // back with it.
    const std::string before = FileName;
    FileName = *picked;
    if (!OpenTextFile()) {
        FileName = before;
        setCaption();
    }
}

void frmTextEditor::mnuFileSave_Click() {
    PreviousFileName = FileName;
    SaveTextFile();
}

// Clearing FileName makes SaveTextFile ask for a name; cancelling that restores it from
// PreviousFileName.
void frmTextEditor::mnuSaveFileAs_Click() {
    PreviousFileName = FileName;
    FileName.clear();
    SaveTextFile();
}

void frmTextEditor::mnuFileExit_Click() {
    if (!SaveChanges()) {
        return;
    }
    // Marks the question as answered, so closeEvent accepts from here on without asking again.
    m_exiting = true;
    QDialog::reject();
}

void frmTextEditor::reject() {
    mnuFileExit_Click(); // Escape asks about changes like Exit
}

// The close box: it closes when an exit was already confirmed or SaveChanges allows it; otherwise
// the event is ignored and the text stays open.
void frmTextEditor::closeEvent(QCloseEvent *event) {
    if (m_exiting || SaveChanges()) {
        m_exiting = true;
        event->accept();
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
}

// Paste needs text on the clipboard; Copy and Cut need a selection. The actions are found by the
// object names addItem gave them.
void frmTextEditor::mnuEdit_Show() {
    menuBar->findChild<QAction *>(QStringLiteral("mnuEditPaste"))
        ->setEnabled(!QApplication::clipboard()->text().isEmpty());
    const bool selected = Text1->textCursor().hasSelection();
    menuBar->findChild<QAction *>(QStringLiteral("mnuEditCopy"))->setEnabled(selected);
    menuBar->findChild<QAction *>(QStringLiteral("mnuEditCut"))->setEnabled(selected);
}

void frmTextEditor::mnuEditCopy_Click() {
    if (Text1->textCursor().hasSelection()) {
        Text1->copy();
    }
}

void frmTextEditor::mnuEditCut_Click() {
    if (Text1->textCursor().hasSelection()) {
        Text1->cut();
    }
}

void frmTextEditor::mnuEditPaste_Click() {
    Text1->paste();
}

void frmTextEditor::mnuEditFont_Click() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, Text1->font(), this);
    // getFont returns a font even when cancelled, so ok decides; an empty family is also ignored.
    if (ok && !font.family().isEmpty()) {
        Text1->setFont(font);
    }
}

} // namespace vesk::ui
