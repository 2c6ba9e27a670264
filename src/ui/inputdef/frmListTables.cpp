/*
 * Asks for one data table name and keeps the answer in m_accepted. It is chosen from a list, or
 * typed when no tables were given. Each item shows a visible form of the name but keeps the name
 * as given in its data, and that stored name is what is accepted. The first show switches to a
 * typing box when the list is empty. OK, a double click, or Enter in the list or box accepts;
 * Cancel clears the answer and rejects. An event filter takes Enter so it never reaches the
 * buttons.
 */
#include "ui/inputdef/frmListTables.h"

#include "ui/common/DisplayText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk::ui {

frmListTables::frmListTables(const QStringList &tables, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListTables"));
    setWindowTitle(QStringLiteral("Select a Data Table"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    for (const QString &table : tables) {
        // A table's name as its file holds it, shown visible.
        auto *item = new QListWidgetItem(displayText(table), List1);
        item->setData(Qt::UserRole, table);
    }
    List1->installEventFilter(this);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->hide();
    Text1->installEventFilter(this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // OK starts disabled. A click on a selected item or non-blank typing enables it, and nothing
    // disables it again.
    btnOK->setEnabled(false);
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addWidget(Text1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(240, 140);

    connect(List1, &QListWidget::itemClicked, this, &frmListTables::List1_Click);
    connect(List1, &QListWidget::itemDoubleClicked, this, &frmListTables::acceptSelection);
    // This only ever enables OK. If the text is cleared afterwards, OK stays enabled, but
    // acceptTyped still refuses blank text.
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!text.trimmed().isEmpty()) {
            btnOK->setEnabled(true);
        }
    });
    connect(btnOK, &QPushButton::clicked, this, &frmListTables::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmListTables::btnCancel_Click);
}

void frmListTables::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    Form_Activate();
}

// m_activated makes the set-up run once, so later shows do not reset the mode or the focus.
void frmListTables::Form_Activate() {
    if (m_activated) {
        return;
    }
    m_activated = true;
    Text1->hide();
    if (List1->count() == 0) {
        setWindowTitle(QStringLiteral("Enter a Data Table Name"));
        Text1->show();
        List1->hide();
        Text1->setFocus();
    } else {
        setWindowTitle(QStringLiteral("Select a Data Table"));
    }
}

void frmListTables::List1_Click() {
    if (List1->currentItem() != nullptr && List1->currentItem()->isSelected()) {
        btnOK->setEnabled(true);
    }
}

void frmListTables::acceptSelection() {
    QListWidgetItem *item = List1->currentItem();
    // Enter or a double click without a selected item does nothing and leaves the dialog open.
    if (List1->count() == 0 || item == nullptr || !item->isSelected()) {
        return;
    }
    // The name stored in the item's data is accepted, not its displayed text.
    m_accepted = item->data(Qt::UserRole).toString();
    accept();
}

void frmListTables::acceptTyped() {
    const QString text = Text1->text().trimmed();
    if (text.isEmpty()) {
        return;
    }
    m_accepted = text;
    accept();
}

void frmListTables::btnOK_Click() {
    // Typing mode is recognised by whether Form_Activate showed the text box, judged relative to
    // the dialog.
    if (Text1->isVisibleTo(this)) {
        acceptTyped();
    } else {
        acceptSelection();
    }
}

void frmListTables::btnCancel_Click() {
    // Clearing the answer means a cancelled dialog never reports an earlier choice.
    m_accepted.clear();
    reject();
}

bool frmListTables::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == List1) {
                acceptSelection();
            } else if (watched == Text1) {
                acceptTyped();
            }
            return true; // Enter never reaches the dialog's buttons
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vesk::ui
