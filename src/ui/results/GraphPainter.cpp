/*
 * Paints a graph onto a QPainter for two outputs: an off-screen image at screen resolution and a
 * printed page. DrawGraph gives buildGraphScene the area size, both resolutions and a callback
 * that measures text, then draws the returned polylines and texts and returns the scene to its
 * caller. renderGraph and printGraph each choose an area and a resolution, then call DrawGraph
 * once. Point sizes become pixel sizes through the vertical resolution, so the layout measures
 * text with the same font that paints it.
 */
#include "ui/results/GraphPainter.h"

#include "ui/common/DisplayText.h"
#include "ui/common/PictureFile.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

#include <cmath>

namespace vesk::ui {

namespace {

constexpr double kScreenDpi = 96.0;

// Points are 1/72 inch, so 10 pt at 96 dpi gives 13.33 pixels, rounded to 13; the floor of 1 keeps
// a zero or tiny size a valid pixel size.
QFont graphFont(double size_pt, double dpiY) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size_pt * dpiY / 72.0))));
    return font;
}

QColor toColour(const GraphRgb &c) {
    return QColor(c.red, c.green, c.blue);
}

// Finds where the baseline starts, relative to the anchor, for the chosen alignment: Centre moves
// left by half the advance, Top drops the baseline by the ascent, Bottom raises it by the descent,
// and Middle centres the span between ascent and descent on the anchor.
void paintText(QPainter &painter, const GraphText &t, double dpiY) {
    const QFont font = graphFont(t.size_pt, dpiY);
    const QFontMetricsF metrics(font, painter.device());
    const QString text = displayText(t.text);
    const double width = metrics.horizontalAdvance(text);
    QPointF baseline;
    switch (t.h) {
    case GraphHAlign::Left:
        baseline.setX(0);
        break;
    case GraphHAlign::Centre:
        baseline.setX(-width / 2);
        break;
    case GraphHAlign::Right:
        baseline.setX(-width);
        break;
    }
    switch (t.v) {
    case GraphVAlign::Top:
        baseline.setY(metrics.ascent());
        break;
    case GraphVAlign::Middle:
        baseline.setY((metrics.ascent() - metrics.descent()) / 2);
        break;
    case GraphVAlign::Bottom:
        baseline.setY(-metrics.descent());
        break;
    }
    // save and restore keep this text's font, pen, translation and rotation from reaching the next
    // text or curve.
    painter.save();
    painter.setFont(font);
    painter.setPen(toColour(t.colour));
    painter.translate(t.anchor.x, t.anchor.y);
    // The painter is already moved to the anchor, so the text turns about its anchor; the angle is
    // negated because Qt's y axis points down, which makes a positive angle turn the text
    // counter-clockwise on the page.
    painter.rotate(-t.angle_deg);
    painter.drawText(baseline, text);
    painter.restore();
}

} // namespace

GraphScene DrawGraph(QPainter &painter, const QRect &area, double dpiX, double dpiY,
                     const GraphContent &graph) {
    QPaintDevice *device = painter.device();
    // Measures with the same font and paint device that paintText later uses, so the sizes the
    // scene is laid out with match the drawn text.
    const GraphMeasure measure = [&](std::string_view text, double size_pt) {
        const QFontMetricsF metrics(graphFont(size_pt, dpiY), device);
        const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        return GraphExtent{metrics.horizontalAdvance(s), metrics.height()};
    };
    const GraphTarget target{static_cast<double>(area.width()), static_cast<double>(area.height()), dpiX,
                             dpiY};
    const GraphScene scene = buildGraphScene(graph.data, graph.labels, graph.yAxisMax, target, measure);

    // Everything up to the restore is filled white, clipped to area and drawn relative to area's
    // top-left corner, so the scene's coordinates start at 0,0.
    painter.save();
    painter.fillRect(area, Qt::white);
    painter.setClipRect(area);
    painter.translate(area.topLeft());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Curves are cut at the plot's edges, leaving room for a line drawn along an edge.
    const QRectF plot(QPointF(scene.plot.left, scene.plot.top), QPointF(scene.plot.right, scene.plot.bottom));
    for (const GraphPolyline &line : scene.lines) {
        QPen pen(toColour(line.colour));
        pen.setWidthF(line.width_px);
        // Flat caps end each line exactly at its last point instead of past it.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        QPolygonF points;
        points.reserve(static_cast<qsizetype>(line.points.size()));
        for (const GraphPoint &p : line.points) {
            points << QPointF(p.x, p.y);
        }
        if (line.clipToPlot) {
            painter.save();
            const double m = line.width_px;
            // IntersectClip narrows the clip to area and the widened plot together, so a clipped
            // curve can still never leave area.
            painter.setClipRect(plot.adjusted(-m, -m, m, m), Qt::IntersectClip);
            painter.drawPolyline(points);
            painter.restore();
        } else {
            painter.drawPolyline(points);
        }
    }
    for (const GraphText &text : scene.texts) {
        paintText(painter, text, dpiY);
    }
    painter.restore();
    return scene;
}

// The size is raised to at least 1x1 so an empty size still gives an image that can be painted. 96
// / 0.0254 is 3779.5, rounded to 3780 dots per metre, which makes logicalDpiX and logicalDpiY read
// back 96.
QImage renderGraph(const QSize &size, const GraphContent &graph) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(kScreenDpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawGraph(painter, image.rect(), image.logicalDpiX(), image.logicalDpiY(), graph);
    painter.end();
    return image;
}

// Returns false, and sets error when error is non-null, if the file refuses, the painter won't
// start, the page won't finish, the printer is in an error state or the file can't be placed. A
// refusal's reason is passed on unchanged; every other reason gets the "could not be printed"
// prefix. note is set only on success.
bool printGraph(QPrinter &printer, const GraphContent &graph, const QString &folder, QString *error,
                QString *note) {
    auto fail = [&](const QString &why) {
        if (error) {
            *error = QStringLiteral("The graph could not be printed: ") + why;
        }
        return false;
    };
    PrintedFile file(printer, folder);
    if (QString why; file.refused(&why)) {
        if (error) {
            *error = why;
        }
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        return fail(QStringLiteral("the printer could not be started."));
    }
    // The page's printable area, filled at the design proportions and centred.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double dpiX = printer.logicalDpiX(), dpiY = printer.logicalDpiY();
    // The design size in twips (1440 per inch) becomes printer pixels. The smaller of the two
    // ratios keeps the design's proportions: a 4800x6600 page and a 4000x3000 design give scale
    // min(1.2, 2.2) = 1.2, an area of 4800x3600, offset by (0, 1500).
    const double designW = kGraphDesignWidth_tw * dpiX / 1440.0,
                 designH = kGraphDesignHeight_tw * dpiY / 1440.0;
    const double scale = std::min(page.width() / designW, page.height() / designH);
    const QSize size(static_cast<int>(designW * scale), static_cast<int>(designH * scale));
    const QRect area(QPoint((page.width() - size.width()) / 2, (page.height() - size.height()) / 2), size);
    DrawGraph(painter, area, dpiX, dpiY, graph);
    if (!painter.end()) {
        return fail(QStringLiteral("the page could not be finished."));
    }
    if (printer.printerState() == QPrinter::Error) {
        return fail(QStringLiteral("the printer reported an error."));
    }
    if (QString why; !file.place(&why)) {
        return fail(why);
    }
    if (note) {
        *note = file.note();
    }
    return true;
}

} // namespace vesk::ui
