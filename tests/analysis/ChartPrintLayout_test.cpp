// The analysis charts as laid out for the printed report: a legend that
// holds every year whole, and the XT plot on the main plot's T scale.
#include "analysis/Report.h"
#include "charts/AnalysisCharts.h"
#include "charts/ChartReport.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

using namespace gibomer;

namespace {

ChartModel yearsModel(int years)
{
    ChartModel model;
    model.title = QStringLiteral("Povprečni rezultati");
    for (int i = 0; i < years; ++i) {
        ChartSeries s;
        s.year = 2000 + i;
        s.title = QString::number(s.year);
        s.values.fill(40 + i % 20);
        s.xtValue = 55;
        s.colour = seriesColour(i + 1);
        model.series.push_back(s);
    }
    model.barWidthPercent = barWidthFor(years);
    return model;
}

} // namespace

// Drawn on a wide screen, printed narrower: every legend item still gets the
// room its text needs and stays inside the picture; the XT plot's top and
// bottom match the main plot's, both pictures are equally high on paper, and
// the XT picture ends inside the printable width.
TEST(ChartPrintLayout, LegendHoldsEveryYearAndXtStandsOnTheSameScale)
{
    ASSERT_EQ(ReportXtChartMm.top(), ReportMainChartMm.top());
    ASSERT_EQ(ReportXtChartMm.height(), ReportMainChartMm.height());
    EXPECT_LE(ReportXtChartMm.right(), 190.0);
    EXPECT_GE(ReportXtChartMm.left(), ReportMainChartMm.right());

    for (int years : {1, 11, 12, 13, 25}) {
        for (int screenWidth : {800, 1366, 1900}) {
            SCOPED_TRACE(testing::Message() << years << " years, " << screenWidth << " px");
            QCustomPlot main, xt;
            main.resize(screenWidth, 560);
            xt.resize(85, 560);
            drawAnalysisCharts(main, xt, yearsModel(years), EvaluationBands());
            std::vector<QCPAbstractLegendItem*> items;
            for (int i = 0; i < main.legend->itemCount(); ++i)
                if (main.legend->item(i))
                    items.push_back(main.legend->item(i));
            ASSERT_EQ(static_cast<int>(items.size()), years);

            const PrintLayout layout = layOutChartsForPrint(main, xt);
            EXPECT_EQ(layout.mainSize.height(), layout.xtSize.height());
            const QRect picture(QPoint(0, 0), layout.mainSize);
            for (QCPAbstractLegendItem* item : items) {
                EXPECT_GE(item->outerRect().width(), item->minimumOuterSizeHint().width());
                EXPECT_TRUE(picture.contains(item->outerRect()));
            }
            EXPECT_LE(main.legend->outerRect().bottom(), main.axisRect()->rect().top());
            EXPECT_EQ(xt.axisRect()->rect().top(), main.axisRect()->rect().top());
            EXPECT_EQ(xt.axisRect()->rect().bottom(), main.axisRect()->rect().bottom());
            // The T range on both is the same, so equal pixel rows mean equal T.
            EXPECT_EQ(xt.yAxis2->range(), main.yAxis->range());

            restoreScreenLayout(main, xt);
            EXPECT_EQ(main.viewport(), main.rect());
        }
    }
}
