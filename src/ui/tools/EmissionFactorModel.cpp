/*
 * Presents one vehicle category's emission-factor curves for one pollutant as a table, with one
 * row per speed: a speed column, one column per technology, and a last column for the fleet
 * average. setCurves replaces the whole data set with a model reset. technology() maps a column to
 * its curve, and the other methods use it to tell technology columns from the speed and
 * fleet-average columns. The model never changes its own values: setData checks an edit and hands
 * it to the factorEdited callback, whose owner must then call setCurves to show the result.
 */
#include "ui/tools/EmissionFactorModel.h"

#include "ui/common/DisplayText.h"
#include "ui/editors/RowsTableModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace vesk::ui {

namespace {

constexpr double kMaxFactor_gkm = 10000;

// Negative factors show as a dash; others keep four significant digits, so 0.123456 shows as
// 0.1235.
QVariant factorText(double v) {
    return v < 0 ? QVariant(QStringLiteral("-")) : QVariant(QString::number(v, 'g', 4));
}

} // namespace

EmissionFactorModel::EmissionFactorModel(QObject *parent) : QAbstractTableModel(parent) {}

void EmissionFactorModel::setCurves(const CategoryFactorCurves &curves) {
    beginResetModel();
    m_curves = curves;
    endResetModel();
}

// Returns null for any column that is not a technology column, so callers can treat null as the
// speed or fleet-average column.
const TechnologyCurve *EmissionFactorModel::technology(int column) const {
    const int t = column - ColFirstTechnology;
    if (t < 0 || t >= static_cast<int>(m_curves.technologies.size())) {
        return nullptr;
    }
    return &m_curves.technologies[static_cast<size_t>(t)];
}

int EmissionFactorModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_curves.speeds_kmh.size());
}

int EmissionFactorModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : fleetAverageColumn() + 1;
}

// Cells index hot_gkm and fleetAverage_gkm by the row, which stays in range only while those
// vectors hold a value for each speed.
QVariant EmissionFactorModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const size_t row = static_cast<size_t>(index.row());
    const TechnologyCurve *t = technology(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == ColSpeed) {
            return QString::number(m_curves.speeds_kmh[row], 'g', 6);
        }
        if (t) {
            return factorText(t->hot_gkm[row]);
        }
        return factorText(m_curves.fleetAverage_gkm[row]);
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Grey marks the technologies that flags() never makes editable: those without a factor
        // row and those that are a share of another pollutant.
        if (t && (t->row < 0 || t->isShare)) {
            return QBrush(QColor(110, 110, 110));
        }
        return {};
    case Qt::FontRole:
        if (index.column() == fleetAverageColumn()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        if (t && t->row < 0) {
            return QStringLiteral("The table has no factors of this technology for the pollutant.");
        }
        if (t && t->isShare) {
            return QStringLiteral("A share of another pollutant's factor: it follows that pollutant.");
        }
        if (index.column() == fleetAverageColumn()) {
            return QStringLiteral("The category's fleet average as the calculation uses it (fuel and cold "
                                  "starts included).");
        }
        return {};
    default:
        return {};
    }
}

bool EmissionFactorModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    const TechnologyCurve *t = technology(index.column());
    // Checking flags() here applies the editable rule to programmatic calls as well, so a greyed
    // or read-only cell cannot be changed either.
    if (role != Qt::EditRole || !t || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    const auto v = typedNumber(value);
    // Text that typedNumber cannot read, values outside 0 to 10000 g/km, and a model without a
    // callback are all refused, and the view keeps the old text.
    if (!v || *v < 0 || *v > kMaxFactor_gkm || !factorEdited) {
        return false;
    }
    // The callback gets the technology's index within the curves, not the column. Nothing is
    // signalled here, so the shown value changes only when the callback's owner calls setCurves.
    return factorEdited(index.column() - ColFirstTechnology, index.row(), *v);
}

QVariant EmissionFactorModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return section + 1;
    }
    if (section == ColSpeed) {
        return QStringLiteral("Speed (km/h)");
    }
    if (const TechnologyCurve *t = technology(section)) {
        // A technology with percent 12.5 heads its column with its display name followed by (12.5
        // %).
        return QStringLiteral("%1 (%2 %)").arg(displayText(t->technology)).arg(t->percent, 0, 'g', 4);
    }
    return QStringLiteral("Fleet average");
}

Qt::ItemFlags EmissionFactorModel::flags(const QModelIndex &index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TechnologyCurve *t = technology(index.column());
    if (!m_readOnly && t && t->row >= 0 && !t->isShare) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

} // namespace vesk::ui
