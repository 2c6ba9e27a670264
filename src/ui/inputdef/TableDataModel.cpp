/*
 * Shows a TableData, a list of fields plus rows of cells, as a flat read-only table for Qt views,
 * with one column per field and one row per stored row. Captions for the column headers are kept
 * in a separate list, and the row headers are numbered. A cell that holds a double is shown
 * through formatNumber and right-aligned, a string through displayText, and any other cell is
 * blank. Only the display and alignment roles give values.
 */
#include "ui/inputdef/TableDataModel.h"

#include "core/RecordIO.h"
#include "ui/common/DisplayText.h"

namespace vesk::ui {

TableDataModel::TableDataModel(TableData data, QStringList captions, QObject *parent)
    : QAbstractTableModel(parent), m_data(std::move(data)), m_captions(std::move(captions)) {}

int TableDataModel::rowCount(const QModelIndex &parent) const {
    // A valid parent would be a cell, and cells have no children in a flat table, so the count is
    // 0.
    return parent.isValid() ? 0 : static_cast<int>(m_data.rows.size());
}

int TableDataModel::columnCount(const QModelIndex &parent) const {
    // The width comes from the field count, not from any row, so rows may be shorter than the
    // table is wide.
    return parent.isValid() ? 0 : static_cast<int>(m_data.fields.size());
}

QVariant TableDataModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const auto &row = m_data.rows[static_cast<std::size_t>(index.row())];
    // When a row has fewer cells than there are fields, its trailing columns stay empty instead of
    // reading past the row.
    if (static_cast<std::size_t>(index.column()) >= row.size()) {
        return {};
    }
    const Cell &cell = row[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        if (const auto *number = std::get_if<double>(&cell)) {
            return QString::fromStdString(formatNumber(*number));
        }
        if (const auto *text = std::get_if<std::string>(&cell)) {
            return displayText(*text);
        }
        return QString();
    case Qt::TextAlignmentRole:
        // Numbers are right-aligned and text is left-aligned, both centred vertically.
        return static_cast<int>(std::holds_alternative<double>(cell) ? Qt::AlignRight | Qt::AlignVCenter
                                                                     : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TableDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        // Row headers count from 1, so section 0 shows 1.
        return section + 1;
    }
    // Columns beyond the caption list get an empty header.
    return section < m_captions.size() ? m_captions[section] : QVariant();
}

} // namespace vesk::ui
