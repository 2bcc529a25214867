// Dots and medians of a class's T-scores per test.
#include "charts/ClassScoresChart.h"

#include <qcustomplot.h>

namespace gibomer {

void drawClassScores(QCustomPlot& plot, const ClassOverview& overview)
{
    plot.clearGraphs();
    plot.clearItems();
    plot.clearPlottables();
    plot.setBackground(Qt::white);
    plot.setInteractions({});

    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    for (int i = 1; i <= TestCount; ++i)
        ticker->addTick(i, QString::fromLatin1(TestCodes[i]));
    ticker->addTick(TestCount + 1, QStringLiteral("XT"));
    plot.xAxis->setTicker(ticker);
    plot.xAxis->setRange(0.4, TestCount + 1.6);
    plot.xAxis->grid()->setVisible(false);
    plot.yAxis->setRange(10, 90);
    plot.yAxis->setLabel(QStringLiteral("T vrednosti"));

    // Pupils' scores, spread a little sideways so that equal scores stay visible.
    auto* dots = plot.addGraph();
    dots->setLineStyle(QCPGraph::lsNone);
    dots->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(117, 124, 228), 6));
    dots->setName(QStringLiteral("učenec"));
    auto* medians = plot.addGraph();
    medians->setLineStyle(QCPGraph::lsNone);
    QPainterPath bar; // a custom path is drawn at size / 6 to the unit
    bar.moveTo(-3, 0);
    bar.lineTo(3, 0);
    medians->setScatterStyle(QCPScatterStyle(bar, QPen(Qt::black, 3), Qt::NoBrush, 24));
    medians->setName(QStringLiteral("mediana oddelka"));
    const auto add = [&](double x, const std::vector<double>& scores) {
        const int n = int(scores.size());
        for (int k = 0; k < n; ++k)
            dots->addData(x + (n > 1 ? 0.3 * (double(k) / (n - 1) - 0.5) : 0.0), scores[size_t(k)]);
        if (const auto median = medianOf(scores))
            medians->addData(x, *median);
    };
    for (int i = 1; i <= TestCount; ++i) {
        std::vector<double> scores;
        for (const OverviewPupil& p : overview.pupils)
            if (p.tests[i].t && *p.tests[i].t > 0)
                scores.push_back(*p.tests[i].t);
        add(i, scores);
    }
    std::vector<double> xts;
    for (const OverviewPupil& p : overview.pupils)
        if (p.xt)
            xts.push_back(*p.xt);
    add(TestCount + 1, xts);

    auto* line = new QCPItemStraightLine(&plot);
    line->setPen(QPen(Qt::black, 2));
    line->point1->setCoords(0, 50);
    line->point2->setCoords(1, 50);
    plot.legend->setVisible(true);
    plot.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    plot.replot();
}

} // namespace gibomer
