/*
 * A table model over rows that are kept elsewhere. A row-count function and a list of columns
 * stand between the views and the owner's data; each column has a title, a getter, an optional
 * setter and a number flag. The owner calls refresh after rows are added or removed, and
 * valuesChanged or setProblems after values change. setProblems maps a row to a message, which
 * colours the whole row and becomes its tool tip. Edits go through setData, which emits edited so
 * the owner can recheck its data.
 */
#include "ui/editors/RowsTableModel.h"

#include "core/Numbers.h"
#include "ui/common/DisplayText.h"

#include <QBrush>
#include <QColor>

namespace vesk::ui {

std::optional<double> typedNumber(const QVariant &value) {
    // Accepts a comma as the decimal mark: "  3,5 " becomes "3.5" before parsing, and a text that
    // does not parse gives no value.
    return parseNumber(value.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toStdString());
}

RowsTableModel::RowsTableModel(std::function<int()> rows, std::vector<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_rows(std::move(rows)), m_columns(std::move(columns)) {}

void RowsTableModel::refresh() {
    // Nothing changes between begin and end. The rows live with the owner, so the reset only makes
    // views ask again for the count and every cell.
    beginResetModel();
    endResetModel();
}

void RowsTableModel::valuesChanged() {
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void RowsTableModel::setProblems(std::map<int, QString> problems) {
    m_problems = std::move(problems);
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

int RowsTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rows();
}

int RowsTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant RowsTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const Column &c = m_columns[static_cast<size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole: {
        // A text of a list is shown visible; its editor gets it as it stands.
        const QVariant value = c.get(index.row());
        return value.typeId() == QMetaType::QString ? QVariant(displayText(value.toString())) : value;
    }
    case Qt::EditRole:
        return c.get(index.row());
    case Qt::TextAlignmentRole:
        return c.number ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::BackgroundRole:
    case Qt::ToolTipRole: {
        const auto it = m_problems.find(index.row());
        if (it == m_problems.end()) {
            return {};
        }
        // A problem colours every cell of its row, whatever the column.
        return role == Qt::ToolTipRole ? QVariant(it->second) : QVariant(QBrush(QColor(255, 200, 200)));
    }
    default:
        return {};
    }
}

bool RowsTableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || role != Qt::EditRole || m_readOnly || index.row() >= rowCount()) {
        return false;
    }
    const Column &c = m_columns[static_cast<size_t>(index.column())];
    // The edit is refused, leaving the data alone and emitting nothing, when the column has no
    // setter, when the m_editable predicate rejects the cell, or when the setter returns false.
    if (!c.set || (m_editable && !m_editable(index.row(), index.column())) || !c.set(index.row(), value)) {
        return false;
    }
    Q_EMIT dataChanged(index, index);
    Q_EMIT edited();
    return true;
}

QVariant RowsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return section + 1;
    }
    // Titles may be names of the lists (percentile definitions): shown visible.
    return section >= 0 && section < columnCount()
               ? QVariant(displayText(m_columns[static_cast<size_t>(section)].title))
               : QVariant();
}

Qt::ItemFlags RowsTableModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.isValid() && !m_readOnly && index.column() < columnCount()) {
        const Column &c = m_columns[static_cast<size_t>(index.column())];
        if (c.set && (!m_editable || m_editable(index.row(), index.column()))) {
            f |= Qt::ItemIsEditable;
        }
    }
    return f;
}

} // namespace vesk::ui
