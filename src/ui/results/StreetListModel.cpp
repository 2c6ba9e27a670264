/*
 * Shows a shared street results store to Qt views as a flat table. setStore swaps the store and
 * number format inside a model reset, so attached views refetch everything. With no store there
 * are no rows and no statistic columns, so only the fixed columns and the exceedance column
 * remain. data gives each role its own view of a cell: display text, a UserRole value to sort by,
 * alignment, and the colour, bold and tooltip that mark a broken limit.
 */
#include "ui/results/StreetListModel.h"

#include "calc/Format.h"
#include "ui/common/DisplayText.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace vesk::ui {

StreetListModel::StreetListModel(QObject *parent) : QAbstractTableModel(parent) {}

void StreetListModel::setStore(std::shared_ptr<results::StreetResultsStore> store,
                               const std::string &numberFormat) {
    beginResetModel();
    m_store = std::move(store);
    m_numberFormat = numberFormat;
    endResetModel();
}

const std::vector<results::SummaryColumn> &StreetListModel::columns() const {
    // A static empty vector keeps the returned reference valid when no store is set.
    static const std::vector<results::SummaryColumn> none;
    return m_store ? m_store->columns() : none;
}

int StreetListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() || !m_store ? 0 : static_cast<int>(m_store->streets().size());
}

int StreetListModel::columnCount(const QModelIndex &parent) const {
    // With no store this is FirstStatisticColumn + 1, which is 7.
    return parent.isValid() ? 0 : exceedanceColumn() + 1;
}

QString StreetListModel::number(double v) const {
    // A negative value marks a missing one and shows as "--".
    return v < 0 ? QStringLiteral("--") : QString::fromStdString(Format(v, m_numberFormat));
}

QVariant StreetListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || !m_store) {
        return {};
    }
    const results::StreetEntry &street = m_store->streets()[static_cast<std::size_t>(index.row())];
    const int c = index.column();
    // k indexes the store's summary columns. It is negative for the fixed columns and equals
    // columns().size() for the exceedance column, so statistic is false for both.
    const int k = c - FirstStatisticColumn;
    const bool statistic = k >= 0 && k < static_cast<int>(columns().size());
    const float value = statistic ? street.summary[static_cast<std::size_t>(k)] : -99.0f;
    const bool exceeded = statistic && results::breaksLimit(columns()[static_cast<std::size_t>(k)], value);
    // The count of limits broken: -1 for a street not calculated, or with no limit value known.
    const int broken = c == exceedanceColumn() ? results::exceedances(street, columns()) : -1;
    switch (role) {
    case Qt::DisplayRole:
        switch (c) {
        case ColNumber:
            return street.number;
        case ColStreet:
            return displayText(street.name);
        case ColActive:
            return street.active ? QStringLiteral("Yes") : QStringLiteral("No");
        case ColX:
            return QString::fromStdString(plainNumberText(street.x, 15));
        case ColY:
            return QString::fromStdString(plainNumberText(street.y, 15));
        case ColTraffic:
            return street.dailyTraffic < 0 ? QStringLiteral("--") : QString::number(street.dailyTraffic);
        default:
            // A statistic column shows its formatted value; the exceedance column shows the count,
            // or "--" when broken is -1.
            return statistic ? number(value) : broken < 0 ? QStringLiteral("--") : QVariant(broken);
        }
    case Qt::UserRole:
        switch (c) {
        case ColNumber:
            return street.number;
        case ColStreet:
            // Names are lowered so sorting ignores case.
            return QString::fromStdString(street.name).toLower();
        case ColActive:
            return street.active ? 1 : 0;
        case ColX:
            return street.x;
        case ColY:
            return street.y;
        case ColTraffic:
            // A negative traffic value stays negative here, so it sorts before every real count.
            return static_cast<double>(street.dailyTraffic);
        default:
            // Missing statistics are negative and an unknown exceedance count is -1, so both sort
            // first in ascending order.
            return statistic ? static_cast<double>(value) : QVariant(broken);
        }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c == ColStreet   ? Qt::AlignLeft | Qt::AlignVCenter
                                   : c == ColActive ? Qt::AlignCenter
                                                    : Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // A broken limit shows red even on a street that was not calculated, taking the place of
        // the grey.
        if (exceeded) {
            return QBrush(QColor(170, 0, 0));
        }
        return street.active ? QVariant() : QBrush(QColor(120, 120, 120));
    case Qt::BackgroundRole:
        return exceeded ? QBrush(QColor(255, 225, 225)) : QVariant();
    case Qt::FontRole:
        // The exceedance column is bold only when at least one limit is broken; broken is -1 in
        // every other column.
        if (exceeded || broken > 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        if (exceeded) {
            const results::SummaryColumn &sc = columns()[static_cast<std::size_t>(k)];
            // A leastShare column is broken by a data capture below its value; any other column is
            // broken by a value above its limit.
            return (sc.leastShare ? QStringLiteral("Below the least data capture of %1 %2")
                                  : QStringLiteral("Above the limit value of %1 %2"))
                .arg(QString::fromStdString(plainNumberText(sc.limit, 7)), displayText(sc.unit));
        }
        // On an inactive street, every cell without a broken limit gets this tooltip.
        return street.active
                   ? QVariant()
                   : QStringLiteral(
                         "Not calculated: the street is switched off or has no receptor, or the run "
                         "was stopped before it");
    default:
        return {};
    }
}

QVariant StreetListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case ColNumber:
        return QStringLiteral("No.");
    case ColStreet:
        return QStringLiteral("Street");
    case ColActive:
        return QStringLiteral("Calculated");
    case ColX:
        return QStringLiteral("X");
    case ColY:
        return QStringLiteral("Y");
    case ColTraffic:
        return QStringLiteral("Average Daily\nTraffic");
    default:
        break;
    }
    const int k = section - FirstStatisticColumn;
    if (k >= 0 && k < static_cast<int>(columns().size())) {
        const results::SummaryColumn &sc = columns()[static_cast<std::size_t>(k)];
        // The pollutant, the statistic, then the limit value with its unit.
        const QString caption = displayText(sc.caption);
        // The caption is split at its first space: the word before it goes on the first header
        // line, and the rest goes on the second.
        const qsizetype blank = caption.indexOf(QLatin1Char(' '));
        return caption.left(blank) + QLatin1Char('\n') + caption.mid(blank + 1) + QStringLiteral("\nlimit ") +
               QString::fromStdString(plainNumberText(sc.limit, 7)) + QLatin1Char(' ') + displayText(sc.unit);
    }
    // Only the exceedance column reaches this point, because it is the one column past the
    // statistics.
    return QStringLiteral("Limit values\nexceeded");
}

} // namespace vesk::ui
