/*
 * Lays out a results page as a grid of cells and paints it. widenColumnsToFit must run first: it
 * widens page.columnWidthsTwips so that each single-column cell's text fits with padding.
 * paintResultsTable then turns those twip widths into device positions through unitsPerTwip and
 * draws each shown cell's shade, grid border and text. A cell spanning several columns is not
 * measured, and a cell with a span of zero is covered by a neighbour and is not painted.
 */
#include "ui/results/ResultsTablePainter.h"

#include "ui/common/DisplayText.h"
#include "ui/results/ResultsTableModel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vesk::ui {

namespace {
constexpr double kCellPaddingTwips = 60;
}

void widenColumnsToFit(results::ResultsPage &page, const QFont &font, const QPaintDevice *device,
                       double unitsPerTwip) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF plain(font, device);
    const QFontMetricsF strong(bold, device);
    // The padding covers kCellPaddingTwips on both sides plus one average bold character as slack.
    // At 96 dpi, unitsPerTwip is 96/1440 = 0.0667, so the twip part is 2 * 60 * 0.0667 = 8 pixels.
    const double padding = 2 * kCellPaddingTwips * unitsPerTwip + strong.averageCharWidth();
    // Most cells of a large page repeat a few texts ("--", the limit values):
    // each text is measured once per type.
    std::unordered_map<std::string_view, double> measured[2];
    for (int r = 0; r < page.rowCount(); ++r) {
        const std::vector<int> widths = page.shownWidths(r);
        for (int c = 0; c < page.columnCount(); ++c) {
            if (widths[static_cast<std::size_t>(c)] != 1) {
                continue;
            }
            const results::ResultsCell &cell = page.cell(r, c);
            // Map 0 holds plain texts and map 1 holds bold ones, because one text has two widths.
            // The keys view the cells' own text, and a new key is entered at 0 and measured
            // straight after.
            const auto [at, isNew] = measured[cell.bold ? 1 : 0].try_emplace(cell.text, 0.0);
            if (isNew) {
                at->second = (cell.bold ? strong : plain).horizontalAdvance(displayText(cell.text));
            }
            const double text = at->second;
            // A text too long for any screen still gives a width an int holds.
            const double needed = std::ceil((text + padding) / unitsPerTwip);
            const int twips =
                static_cast<int>(std::min(needed, static_cast<double>(std::numeric_limits<int>::max())));
            int &width = page.columnWidthsTwips[static_cast<std::size_t>(c)];
            // Columns only ever grow, so a width set elsewhere that is already wide enough stays
            // as it is.
            width = std::max(width, twips);
        }
    }
}

void paintResultsTable(QPainter &painter, const results::ResultsPage &page, QPointF topLeft,
                       double unitsPerTwip, const QFont &font) {
    const int columns = page.columnCount();
    // x holds columns + 1 edges, so a cell spanning span columns runs from x[c] to x[c + span].
    std::vector<double> x(static_cast<std::size_t>(columns) + 1, topLeft.x());
    for (int c = 0; c < columns; ++c) {
        x[static_cast<std::size_t>(c) + 1] =
            x[static_cast<std::size_t>(c)] +
            page.columnWidthsTwips[static_cast<std::size_t>(c)] * unitsPerTwip;
    }
    painter.save();
    QPen grid(QColor(150, 150, 150));
    // The grid pen is 10 twips wide but never thinner than one device unit.
    grid.setWidthF(std::max(1.0, unitsPerTwip * 10));
    const double padding = kCellPaddingTwips * unitsPerTwip;
    double y = topLeft.y();
    for (int r = 0; r < page.rowCount(); ++r) {
        const double height = page.rows[static_cast<std::size_t>(r)].heightTwips * unitsPerTwip;
        const std::vector<int> widths = page.shownWidths(r);
        for (int c = 0; c < columns; ++c) {
            const int span = widths[static_cast<std::size_t>(c)];
            if (span == 0) {
                continue;
            }
            const QRectF box(x[static_cast<std::size_t>(c)], y,
                             x[static_cast<std::size_t>(c + span)] - x[static_cast<std::size_t>(c)], height);
            const results::ResultsCell &cell = page.cell(r, c);
            painter.fillRect(box, shadeColour(cell.shade));
            painter.setPen(grid);
            painter.drawRect(box);
            QFont type = font;
            type.setBold(cell.bold);
            type.setItalic(cell.italic);
            painter.setFont(type);
            painter.setPen(Qt::black);
            const Qt::Alignment align =
                cell.align == results::CellAlign::Left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
            // The text is inset by the padding only at the sides. Left-aligned cells are centred
            // vertically, all other cells are centred both ways, and the text stays on one line.
            painter.drawText(box.adjusted(padding, 0, -padding, 0),
                             static_cast<int>(align) | Qt::TextSingleLine, displayText(cell.text));
        }
        y += height;
    }
    painter.restore();
}

} // namespace vesk::ui
