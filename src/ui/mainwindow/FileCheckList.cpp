/*
 * Provides a QListWidget of checkable file entries, addressed by 0-based position. Each entry
 * shows a shortened name and keeps the full name under Qt::UserRole, which text() returns. Check
 * changes made through insertFile and setChecked set m_settingCheck around the change, so the
 * itemChanged handler does not emit checkToggled for them. A list without files holds one
 * uncheckable empty item. LogoBox paints the product word centred, with a white offset copy under
 * it, scaled to the widget's size.
 */
#include "ui/mainwindow/FileCheckList.h"

#include "ui/common/DisplayText.h"
#include "ui/common/ListEntryTip.h"

#include <QPainter>
#include <QPalette>

namespace vesk::ui {

namespace {

// An entry shows its file's name visible, as long as the entry tip shows it
// (the list cuts a long name in the middle); the name itself is its data.
void showName(QListWidgetItem *item, const QString &name) {
    item->setText(displayText(name, kDisplayLineChars));
    item->setData(Qt::UserRole, name);
}

} // namespace

FileCheckList::FileCheckList(int kind, QWidget *parent) : QListWidget(parent), m_kind(kind) {
    setObjectName(QStringLiteral("List1_%1").arg(kind));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideMiddle);
    tip = new ListEntryTip(this);
    // itemChanged fires for changes made in code too; the guard flag is what suppresses
    // checkToggled during insertFile and setChecked.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_settingCheck) {
            Q_EMIT checkToggled(row(item));
        }
    });
}

QColor FileCheckList::grey() {
    return QPalette().color(QPalette::Disabled, QPalette::Text);
}

void FileCheckList::insertFile(int position, const QString &text, bool checked) {
    auto *item = new QListWidgetItem;
    showName(item, text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The guard spans both the check change and the insertion of the new item.
    m_settingCheck = true;
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setForeground(black());
    // Out-of-range positions are clamped: -3 inserts at the top, and 99 in a list of four appends.
    insertItem(std::clamp(position, 0, count()), item);
    m_settingCheck = false;
}

bool FileCheckList::isChecked(int position) const {
    // An out-of-range position has no item and reads as unchecked.
    const QListWidgetItem *it = item(position);
    return it && it->checkState() == Qt::Checked;
}

void FileCheckList::setChecked(int position, bool checked) {
    if (QListWidgetItem *it = item(position)) {
        m_settingCheck = true;
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        m_settingCheck = false;
    }
}

// An out-of-range position gives an invalid QColor.
QColor FileCheckList::colour(int position) const {
    const QListWidgetItem *it = item(position);
    return it ? it->foreground().color() : QColor();
}

void FileCheckList::setColour(int position, const QColor &colour) {
    if (QListWidgetItem *it = item(position)) {
        it->setForeground(colour);
    }
}

QString FileCheckList::text(int position) const {
    const QListWidgetItem *it = item(position);
    return it ? it->data(Qt::UserRole).toString() : QString();
}

void FileCheckList::setText(int position, const QString &text) {
    if (QListWidgetItem *it = item(position)) {
        showName(it, text);
    }
}

bool FileCheckList::onlyPlaceholder() const {
    // The placeholder is recognised by its empty shown text in a list of exactly one item.
    return count() == 1 && item(0)->text().isEmpty();
}

void FileCheckList::showPlaceholder() {
    clear();
    // The placeholder has no checkable flag and no UserRole data, so text(0) gives an empty
    // string.
    auto *item = new QListWidgetItem(QString());
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    addItem(item);
}

LogoBox::LogoBox(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("boxLabel"));
    setMinimumSize(200, 120);
}

void LogoBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    // The size is the smaller of width/6 and height/3, clamped to 24..140 pixels: at the minimum
    // 200x120 it is min(33, 40) = 33, and at 1200x600 min(200, 200) is cut to 140.
    font.setPixelSize(std::clamp(std::min(width() / 6, height() / 3), 24, 140));
    p.setFont(font);
    const QRect r = rect();
    // The shadow offset is at least 2 pixels and grows with the font: 140/40 gives 3.
    const int shift = std::max(2, font.pixelSize() / 40);
    p.setPen(Qt::white);
    // The white copy is drawn up and left first; the Mid-coloured text on top of it gives a raised
    // look.
    p.drawText(r.translated(-shift, -shift), Qt::AlignCenter, QStringLiteral("VESK"));
    p.setPen(palette().color(QPalette::Mid));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("VESK"));
}

} // namespace vesk::ui
