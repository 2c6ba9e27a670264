/*
 * Google Test checks of the graph-drawing helpers: curve colours, curve letters, the axis maximum
 * and ticks, legend speeds, the zoom size, and buildGraphScene, which lays out values against wind
 * direction as lines and texts. Scenes are built through the scene helper with a fake text measure
 * of fixed proportions, so positions can be worked out exactly. curveLines picks the data curves
 * out of a scene's lines by their clipToPlot flag, and findText finds a text by its string. Most
 * geometry is checked against the scene's own plot rectangle rather than fixed pixels.
 */
#include "calc/GraphDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vesk {
namespace {

// ---- Colours, letters, axis ------------------------------------------------------

TEST(GraphColours, FiveWindSpeedsStepRedDownAndGreenAndBlueUp) {
    // Per curve, red falls by 20, green rises by 10 and blue rises by 20, so curve 5 is four steps
    // on from 236, 10, 20.
    EXPECT_EQ(graphCurveColour(1, 5), (GraphRgb{236, 10, 20}));
    EXPECT_EQ(graphCurveColour(5, 5), (GraphRgb{156, 50, 100}));
}

TEST(GraphColours, TwentyWindSpeedsUseStepsOfTwelveTenAndTwelve) {
    // Over nineteen steps: 244 - 19 × 12 = 16, 10 + 19 × 10 = 200, and 12 + 19 × 12 = 240.
    EXPECT_EQ(graphCurveColour(1, 20), (GraphRgb{244, 10, 12}));
    EXPECT_EQ(graphCurveColour(20, 20), (GraphRgb{16, 200, 240}));
}

TEST(GraphColours, ACurveAloneIsNearlyPureRed) {
    // A lone curve gets the same colour as the first of five.
    EXPECT_EQ(graphCurveColour(1, 1), (GraphRgb{236, 10, 20}));
}

TEST(GraphColours, EveryCurveOfManyKeepsComponentsWithinTheColourRange) {
    // Every count here is above twenty, and each component of each curve must stay within 0 to
    // 255.
    for (int curves : {22, 23, 30, 64, 119}) {
        for (int c = 1; c <= curves; ++c) {
            const GraphRgb rgb = graphCurveColour(c, curves);
            for (int component : {rgb.red, rgb.green, rgb.blue}) {
                EXPECT_GE(component, 0) << c << " of " << curves;
                EXPECT_LE(component, 255) << c << " of " << curves;
            }
        }
    }
    // Thirty curves: steps of -9 would take the last curve's red to -5.
    EXPECT_EQ(graphCurveColour(29, 29).red, 0);
}

TEST(GraphLetters, RunFromAToZAndThenInPairs) {
    // Letters count like spreadsheet columns, with no zero digit: 119 = 4 × 26 + 15 gives D then
    // O, 702 = 26 × 26 + 26 gives ZZ, and 703 is the first with three letters.
    const std::pair<int, const char *> cases[] = {{1, "A"},    {2, "B"},    {26, "Z"},  {27, "AA"},
                                                  {28, "AB"},  {52, "AZ"},  {53, "BA"}, {119, "DO"},
                                                  {702, "ZZ"}, {703, "AAA"}};
    for (const auto &[curve, letter] : cases) {
        EXPECT_EQ(graphCurveLabel(curve), letter) << curve;
    }
    // Curve 0 has no letter.
    EXPECT_EQ(graphCurveLabel(0), "");
}

struct AxisCase {
    double yMax;
    double top;
};

class GraphAxis : public ::testing::TestWithParam<AxisCase> {};

TEST_P(GraphAxis, TopIsTheNextRoundValueWithRoundTenths) {
    EXPECT_DOUBLE_EQ(graphAxisMaximum(GetParam().yMax), GetParam().top) << GetParam().yMax;
}

// The top is the smallest round value not below yMax: 80 stays 80, 80.001 rises to 100, 11.3 to 15
// and 0.0042 to 0.005. Zero, negative, missing and infinite maxima all give 0.
INSTANTIATE_TEST_SUITE_P(Values, GraphAxis,
                         ::testing::Values(AxisCase{71.16811, 80}, AxisCase{80, 80}, AxisCase{80.001, 100},
                                           AxisCase{11.3, 15}, AxisCase{99.9, 100}, AxisCase{100, 100},
                                           AxisCase{0.3, 0.3}, AxisCase{0.0042, 0.005}, AxisCase{1234, 1500},
                                           AxisCase{2, 2}, AxisCase{0, 0}, AxisCase{-5, 0},
                                           AxisCase{kNoGraphValue, 0}, AxisCase{INFINITY, 0}),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(GraphAxis, TicksAreZeroAndTenEqualStepsWithTidyTexts) {
    // With a top of 0.3, the ten steps are each 0.03.
    const std::vector<double> ticks = graphYTicks(0.3);
    ASSERT_EQ(ticks.size(), 11u);
    EXPECT_EQ(ticks.front(), 0);
    EXPECT_DOUBLE_EQ(ticks.back(), 0.3);
    EXPECT_EQ(graphNumberText(ticks[1]), "0.03");
    // The text rounds 3 × 0.03 to 0.09, hiding the binary rounding of the product.
    EXPECT_EQ(graphNumberText(ticks[3]), "0.09");
    // Seven steps of 8 on an axis topped at 80.
    EXPECT_EQ(graphNumberText(graphYTicks(80)[7]), "56");
    EXPECT_TRUE(graphYTicks(0).empty());
    EXPECT_TRUE(graphYTicks(-1).empty());
}

TEST(GraphLegend, SpeedsBeyondThoseSetShowZeroAndTheSpeedsAreOnlyRead) {
    const std::array<double, 9> speeds{0, 1, 2.5, 3, 5, 8, 0, 0, 0};
    std::array<double, 9> before = speeds;
    // Asking for four speeds when two are set pads the list with zeros; asking for fewer than are
    // set gives only as many as asked.
    EXPECT_EQ(graphLegendSpeeds(speeds.data(), 2, 4), (std::vector<double>{1, 2.5, 0, 0}));
    EXPECT_EQ(graphLegendSpeeds(speeds.data(), 5, 3), (std::vector<double>{1, 2.5, 3}));
    EXPECT_TRUE(graphLegendSpeeds(speeds.data(), 5, 0).empty());
    // The input array is left unchanged.
    EXPECT_EQ(speeds, before);
}

TEST(GraphZoom, KeepsTheDesignProportionsAtNineTenthsOfTheHeight) {
    // The height is nine tenths of the first argument, 4500, and the width keeps the 6000 by 4000
    // proportion: 4500 × 1.5 = 6750.
    const GraphSize s = graphZoomSize(5000, 4000, 6000);
    EXPECT_DOUBLE_EQ(s.height, 4500);
    EXPECT_DOUBLE_EQ(s.width, 6750);
    // A negative height gives a zero height.
    EXPECT_EQ(graphZoomSize(-10, 4000, 6000).height, 0);
}

// ---- The scene ----------------------------------------------------------------------

// Text extents of a font whose characters are 0.55 of the size wide and 1.2 high.
GraphExtent fakeMeasure(std::string_view text, double size_pt) {
    // At 96 dpi a point is 4/3 pixel, so a 9 pt text is 12 px: 6.6 px wide per character and 14.4
    // px high.
    const double px = size_pt * 96.0 / 72.0;
    return {0.55 * px * static_cast<double>(text.size()), 1.2 * px};
}

// The design size at 96 dpi: 9000 × 6000 twips.
constexpr double kDesignW = 600, kDesignH = 400;

// Spreads the rows evenly over 360° and gives curve c the value 10(c+1) plus the row mod 7. Five
// curves therefore peak at 56, which an axis top of 80 holds.
GraphData rampData(int rows, int curves) {
    GraphData d;
    d.values.assign(static_cast<std::size_t>(curves), {});
    for (int r = 0; r < rows; ++r) {
        d.directions.push_back(r * 360.0 / rows);
        for (int c = 0; c < curves; ++c) {
            d.values[static_cast<std::size_t>(c)].push_back(10.0 * (c + 1) + r % 7);
            d.yMax = std::max(d.yMax, d.values[static_cast<std::size_t>(c)].back());
        }
    }
    return d;
}

GraphScene scene(const GraphData &d, double yAxisMax, double w = kDesignW, double h = kDesignH,
                 GraphLabels labels = {}) {
    // 96 dpi both ways, so a point is 4/3 px in every scene built here.
    return buildGraphScene(d, labels, yAxisMax, GraphTarget{w, h, 96, 96}, fakeMeasure);
}

const GraphText *findText(const GraphScene &s, const std::string &text) {
    for (const GraphText &t : s.texts) {
        if (t.text == text) {
            return &t;
        }
    }
    return nullptr;
}

// Only data curves are clipped to the plot; axes, ticks and legend swatches are not.
std::vector<const GraphPolyline *> curveLines(const GraphScene &s) {
    std::vector<const GraphPolyline *> out;
    for (const GraphPolyline &l : s.lines) {
        if (l.clipToPlot) {
            out.push_back(&l);
        }
    }
    return out;
}

TEST(GraphScene, FollowsTheClassicFrameAtTheDesignSize) {
    const GraphScene s = scene(rampData(36, 5), 80);
    // The left and right plot edges are fixed fractions of the width: about 66.67 and 546.67 px
    // for 600 px.
    EXPECT_NEAR(s.plot.left, kDesignW * 50 / 450, 1e-9);
    EXPECT_NEAR(s.plot.right, kDesignW * 410 / 450, 1e-9);
    EXPECT_LT(s.plot.top, kDesignH * 593 / 1313) << "five legend rows need less than the classic room";
    double highest = s.plot.top;
    for (const GraphText &t : s.texts) {
        // Finds the highest text edge, taking each anchor as the text's vertical centre.
        highest = std::min(highest, t.anchor.y - fakeMeasure(t.text, t.size_pt).height / 2);
    }
    EXPECT_GE(highest, 0);
    EXPECT_LT(highest, 10) << "no empty band above the legend";
    // A legend of forty rows takes exactly the classic room above the plot.
    EXPECT_NEAR(scene(rampData(36, 40), 80).plot.top, kDesignH * 593 / 1313, 1e-9)
        << "forty legend rows take the classic room and no more";
    EXPECT_GE(kDesignH - s.plot.bottom, kDesignH * 70 / 1313) << "at least the classic room below the plot";
    const GraphText *zero = findText(s, "0");
    const GraphText *full = findText(s, "360");
    ASSERT_TRUE(zero && full);
    // The x axis ends with 360 at the plot's right edge, and the y-axis top label 80 sits level
    // with the plot top.
    EXPECT_DOUBLE_EQ(full->anchor.x, s.plot.right);
    ASSERT_TRUE(findText(s, "80"));
    EXPECT_DOUBLE_EQ(findText(s, "80")->anchor.y, s.plot.top);
    EXPECT_TRUE(findText(s, "Wind Direction"));
    // The y-axis title is turned upright, and with default labels it reads NOX (ppb).
    EXPECT_EQ(findText(s, "NOX (ppb)")->angle_deg, 90);
}

TEST(GraphScene, MapsDirectionsAcrossAndValuesUp) {
    GraphData d;
    d.directions = {90, 180};
    d.values = {{40, 80}};
    d.yMax = 80;
    const GraphScene s = scene(d, 80);
    const auto curves = curveLines(s);
    ASSERT_EQ(curves.size(), 1u);
    const GraphPoint p = curves[0]->points[0];
    // 90° is a quarter of the 0 to 360 axis, and 40 is half of the 80 top.
    EXPECT_NEAR(p.x, s.plot.left + 0.25 * s.plot.width(), 1e-9);
    EXPECT_NEAR(p.y, s.plot.bottom - 0.5 * s.plot.height(), 1e-9);
    EXPECT_NEAR(curves[0]->points[1].y, s.plot.top, 1e-9);
    // A single curve takes the first colour.
    EXPECT_EQ(curves[0]->colour, (GraphRgb{236, 10, 20}));
}

TEST(GraphScene, AMissingValueBreaksTheCurveInsteadOfDroppingToMinus99) {
    GraphData d;
    // The missing value at index 2 and the missing direction at index 5 each break the curve. That
    // leaves two segments plus the lone point at 60.
    d.directions = {0, 10, 20, 30, 40, kMissing, 60};
    d.values = {{5, 6, kMissing, 7, 8, 9, 10}};
    d.yMax = 10;
    const GraphScene s = scene(d, 10);
    const auto curves = curveLines(s);
    ASSERT_EQ(curves.size(), 3u) << "0-10 and 30-40, and 60 standing alone";
    EXPECT_EQ(curves[0]->points.size(), 2u);
    EXPECT_EQ(curves[1]->points.size(), 2u);
    for (const GraphPolyline *c : curves) {
        for (const GraphPoint &p : c->points) {
            EXPECT_LE(p.y, s.plot.bottom);
        }
    }
    // The lone value is a level dash centred on its point, not left out.
    ASSERT_EQ(curves[2]->points.size(), 2u);
    // The lone value, 10 on a top of 10, sits on the plot top, centred at 60/360, one sixth of the
    // width.
    EXPECT_DOUBLE_EQ(curves[2]->points[0].y, s.plot.top);
    EXPECT_DOUBLE_EQ(curves[2]->points[1].y, s.plot.top);
    EXPECT_NEAR((curves[2]->points[0].x + curves[2]->points[1].x) / 2, s.plot.left + s.plot.width() / 6,
                1e-9);
    EXPECT_GT(curves[2]->points[1].x - curves[2]->points[0].x, 0);
    // The three pieces count as one curve drawn.
    EXPECT_EQ(s.curvesDrawn, 1);
}

TEST(GraphScene, ASweepOfOneDirectionShowsEachSpeedsValueAsADash) {
    GraphData d;
    d.directions = {90};
    // Of three speeds, the last has no value, so only two dashes appear, yet colours are still
    // picked out of three.
    d.values = {{58.9}, {57.8}, {kMissing}};
    d.yMax = 58.9;
    const GraphScene s = scene(d, 60);
    const auto curves = curveLines(s);
    ASSERT_EQ(curves.size(), 2u) << "the speed without a value has nothing to show";
    EXPECT_EQ(s.curvesDrawn, 2);
    for (std::size_t c = 0; c < 2; ++c) {
        ASSERT_EQ(curves[c]->points.size(), 2u);
        EXPECT_NEAR(curves[c]->points[0].y, s.plot.bottom - d.values[c][0] / 60 * s.plot.height(), 1e-9);
        EXPECT_NEAR((curves[c]->points[0].x + curves[c]->points[1].x) / 2, s.plot.left + s.plot.width() / 4,
                    1e-9);
        EXPECT_EQ(curves[c]->colour, graphCurveColour(static_cast<int>(c) + 1, 3));
    }
}

TEST(GraphScene, ACurveOf360RowsCarriesItsLetterAfterEvery30thLine) {
    GraphData d;
    d.values = {{}};
    for (int r = 0; r < 360; ++r) {
        d.directions.push_back(r);
        d.values[0].push_back(2.5);
    }
    d.yMax = 5;
    const GraphScene s = scene(d, 5);
    std::vector<double> onCurve;
    for (const GraphText &t : s.texts) {
        // Letters below the plot top are on the curve; the legend's A sits above the plot.
        if (t.text == "A" && t.anchor.y > s.plot.top) {
            onCurve.push_back(t.anchor.x);
        }
    }
    // Rows 0 to 359 get a letter after rows 30, 60 and so on up to 330, eleven in all.
    ASSERT_EQ(onCurve.size(), 11u);
    for (std::size_t k = 0; k < onCurve.size(); ++k) {
        const double direction = 30.0 * static_cast<double>(k + 1); // rows 31, 61, ... 331
        EXPECT_NEAR(onCurve[k], s.plot.left + direction / 360 * s.plot.width(), 1e-9);
    }
}

TEST(GraphScene, NothingAboveZeroGivesTheAxesAndANoteButNoTicksOrCurves) {
    GraphData d;
    d.directions = {0, 10};
    d.values = {{kMissing, kMissing}, {0, 0}};
    d.yMax = 0;
    const GraphScene s = scene(d, graphAxisMaximum(d.yMax));
    EXPECT_EQ(s.yAxisMax, 0);
    EXPECT_TRUE(findText(s, "There is no value above 0 to plot."));
    EXPECT_TRUE(curveLines(s).empty());
    // There are no y ticks, so no 0.1 label either.
    EXPECT_FALSE(findText(s, "0.1"));
    EXPECT_TRUE(findText(s, "360")) << "the x axis is still drawn";
    // The default labels set no speeds, so the legend names the curve 0 m/s.
    EXPECT_TRUE(findText(s, "0 m/s")) << "the legend still names the curves";
}

TEST(GraphScene, TheLegendListsTheWindSpeedsUpwardInTheCurvesColours) {
    GraphLabels labels;
    labels.speeds = {1, 2, 3, 5, 8};
    const GraphScene s = scene(rampData(36, 5), 80, kDesignW, kDesignH, labels);
    double lastY = s.plot.top;
    for (int c = 1; c <= 5; ++c) {
        const GraphText *t =
            findText(s, graphNumberText(labels.speeds[static_cast<std::size_t>(c - 1)]) + " m/s");
        ASSERT_TRUE(t) << c;
        // Curve 1 is the lowest legend row, just above the plot, and each later curve sits one row
        // higher.
        EXPECT_LT(t->anchor.y, lastY) << "curve " << c << " above the one before";
        EXPECT_GT(t->anchor.y, 0);
        lastY = t->anchor.y;
        const auto line = std::find_if(s.lines.begin(), s.lines.end(), [&](const GraphPolyline &l) {
            // The legend swatch is the unclipped two-point line level with the row's text.
            return !l.clipToPlot && l.points.size() == 2 && l.points[0].y == t->anchor.y;
        });
        ASSERT_NE(line, s.lines.end());
        EXPECT_EQ(line->colour, graphCurveColour(c, 5));
    }
    // Rows clear of each other, the first as far above the plot as the rest are apart.
    const double pitch = findText(s, "1 m/s")->anchor.y - findText(s, "2 m/s")->anchor.y;
    // Rows are at least one text height apart, so none overlap.
    EXPECT_GE(pitch, fakeMeasure("A", findText(s, "1 m/s")->size_pt).height);
    EXPECT_NEAR(s.plot.top - findText(s, "1 m/s")->anchor.y, pitch, 1e-9);
}

TEST(GraphScene, ALegendOfManyCurvesStaysInsideThePicture) {
    // 119 curves fill the legend with 0 m/s rows and must still fit inside the picture. An axis
    // top of 1500 covers the largest value, 10 × 119 + 6 = 1196.
    const GraphScene s = scene(rampData(10, 119), 1500);
    int entries = 0;
    for (const GraphText &t : s.texts) {
        if (t.text == "0 m/s") {
            ++entries;
            EXPECT_GE(t.anchor.y, 0);
            EXPECT_GE(t.anchor.x, 0);
            EXPECT_LE(t.anchor.y, s.plot.top);
        }
    }
    EXPECT_EQ(entries, 119);
    EXPECT_TRUE(findText(s, "DO")) << "the 119th curve's letter";
}

TEST(GraphScene, TwiceTheDesignSizeIsTheSameGraphEnlargedTwice) {
    const GraphData d = rampData(36, 3);
    const GraphScene one = scene(d, 80);
    const GraphScene two = scene(d, 80, 2 * kDesignW, 2 * kDesignH);
    EXPECT_NEAR(two.plot.left, 2 * one.plot.left, 1e-9);
    EXPECT_NEAR(two.plot.bottom, 2 * one.plot.bottom, 1e-9);
    ASSERT_EQ(one.texts.size(), two.texts.size());
    for (std::size_t i = 0; i < one.texts.size(); ++i) {
        EXPECT_NEAR(two.texts[i].size_pt, 2 * one.texts[i].size_pt, 1e-9) << one.texts[i].text;
        EXPECT_NEAR(two.texts[i].anchor.x, 2 * one.texts[i].anchor.x, 1e-9) << one.texts[i].text;
        EXPECT_NEAR(two.texts[i].anchor.y, 2 * one.texts[i].anchor.y, 1e-9) << one.texts[i].text;
    }
    ASSERT_EQ(one.lines.size(), two.lines.size());
    // The third line of each scene is taken as a tick, and its length must double too.
    const GraphPolyline &tick1 = one.lines[2], &tick2 = two.lines[2];
    EXPECT_NEAR(tick2.points[1].y - tick2.points[0].y, 2 * (tick1.points[1].y - tick1.points[0].y), 1e-9);
}

TEST(GraphScene, NormalisedResultsNameTheYAxisSo) {
    GraphLabels labels;
    labels.normalised = true;
    labels.title = "Side 1";
    // Normalised results replace the pollutant and unit on the y axis with normalised conc.
    const GraphScene s = scene(rampData(4, 1), 20, kDesignW, kDesignH, labels);
    EXPECT_TRUE(findText(s, "normalised conc."));
    EXPECT_FALSE(findText(s, "NOX (ppb)"));
    const GraphText *title = findText(s, "Side 1");
    ASSERT_TRUE(title);
    EXPECT_LE(title->anchor.y, s.plot.top) << "the title stays clear of the curves";
}

TEST(GraphScene, ALongTitleMovesAboveTheLegendInsteadOfRunningIntoIt) {
    GraphLabels labels;
    labels.speeds = {1, 2};
    labels.title = "Short";
    const GraphScene beside = scene(rampData(36, 2), 80, kDesignW, kDesignH, labels);
    // A short title sits beside the legend, with its bottom 4 px above the plot.
    EXPECT_EQ(findText(beside, "Short")->v, GraphVAlign::Bottom);
    EXPECT_NEAR(findText(beside, "Short")->anchor.y, beside.plot.top - 4, 1e-9);
    // A title of sixty W characters is too wide to sit beside the legend.
    labels.title = std::string(60, 'W');
    const GraphScene above = scene(rampData(36, 2), 80, kDesignW, kDesignH, labels);
    const GraphText *title = findText(above, labels.title);
    const double titleBottom = title->anchor.y + fakeMeasure(title->text, title->size_pt).height;
    const GraphText *top = findText(above, "2 m/s");
    // The top legend row belongs to curve 2; the title's bottom must clear that row's upper edge.
    EXPECT_LE(titleBottom, top->anchor.y - fakeMeasure("2 m/s", top->size_pt).height / 2);
}

TEST(GraphScene, TextsNeverOverlapTheAxisTextsBelowThePlot) {
    // At half the design size there is the least room for the texts below the plot.
    const GraphScene s = scene(rampData(36, 2), 80, 300, 200);
    const GraphText *tick = findText(s, "180");
    const GraphText *label = findText(s, "Wind Direction");
    ASSERT_TRUE(tick && label);
    EXPECT_GE(label->anchor.y, tick->anchor.y + fakeMeasure("180", tick->size_pt).height);
    // The axis title also stays within the 200 px height.
    EXPECT_LE(label->anchor.y + fakeMeasure("Wind Direction", label->size_pt).height, 200 + 1e-9);
}

TEST(GraphScene, ATargetOfNoSizeGivesAnEmptyScene) {
    // A zero width or a negative height yields no lines and no texts.
    EXPECT_TRUE(scene(rampData(4, 1), 20, 0, 100).lines.empty());
    EXPECT_TRUE(scene(rampData(4, 1), 20, 100, -1).texts.empty());
}

} // namespace
} // namespace vesk
