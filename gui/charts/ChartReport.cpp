// Recording the analysis charts for the printed report.
#include "charts/ChartReport.h"

#include "analysis/ReportOutput.h"
#include "charts/AnalysisCharts.h"
#include "core/DataModule.h"
#include "core/Errors.h"

#include <QDir>
#include <qcustomplot.h>

namespace gibomer {

namespace {

// The height the charts are laid out at for print: the height on screen less
// one pixel, never so small that the texts no longer fit. A chart that has
// never been laid out on screen (its window not shown) takes the view's usual height.
int printHeight(const QCustomPlot& chart)
{
    constexpr int UsualHeight = 559, SmallestHeight = 200;
    return chart.isVisible() ? std::max(SmallestHeight, chart.height() - 1) : UsualHeight;
}

QSize sizeAt(const QRectF& placeMm, int height)
{
    return QSize(std::max(1, qRound(height * placeMm.width() / placeMm.height())), height);
}

void layOut(QCustomPlot& chart, const QSize& size)
{
    chart.setViewport(QRect(QPoint(0, 0), size));
    chart.plotLayout()->update(QCPLayoutElement::upPreparation);
    chart.plotLayout()->update(QCPLayoutElement::upMargins);
    chart.plotLayout()->update(QCPLayoutElement::upLayout);
}

std::shared_ptr<const ChartPicture> record(QCustomPlot& chart, const QSize& size)
{
    auto recording = std::make_shared<ChartPicture>();
    recording->size = size;
    QCPPainter painter;
    if (!painter.begin(&recording->picture))
        throw AppError(QStringLiteral("Grafa ni mogoče pripraviti za tiskanje."));
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    chart.toPainter(&painter, size.width(), size.height());
    painter.end();
    return recording;
}

} // namespace

PrintLayout layOutChartsForPrint(QCustomPlot& main, QCustomPlot& xt)
{
    const int height = printHeight(main);
    const PrintLayout sizes{sizeAt(ReportMainChartMm, height), sizeAt(ReportXtChartMm, height)};
    fitLegendToWidth(main, sizes.mainSize.width());
    layOut(main, sizes.mainSize);
    // Both pictures have the same height on paper, so equal pixel margins
    // put the XT plot on the main plot's T scale.
    const QRect plot = main.axisRect()->rect();
    xt.axisRect()->setAutoMargins(QCP::msLeft | QCP::msRight);
    xt.axisRect()->setMargins(QMargins(0, plot.top(), 0, height - plot.top() - plot.height()));
    layOut(xt, sizes.xtSize);
    return sizes;
}

void restoreScreenLayout(QCustomPlot& main, QCustomPlot& xt)
{
    main.setViewport(main.rect());
    xt.setViewport(xt.rect());
    fitLegendToWidth(main, main.width());
    main.replot(QCustomPlot::rpQueuedReplot);
    alignXtChart(main, xt);
    xt.replot(QCustomPlot::rpQueuedReplot);
}

QString chartTitle(const QCustomPlot& chart)
{
    const QCPLayoutGrid* layout = chart.plotLayout();
    for (int i = 0; layout && i < layout->elementCount(); ++i)
        if (const auto* title = qobject_cast<const QCPTextElement*>(layout->elementAt(i)))
            return title->text();
    return {};
}

ChartedReport recordAnalysisReport(TDM& dm, const ResultTable& rows, QCustomPlot& mainChart,
                                   QCustomPlot& xtChart, bool printNotes)
{
    const PrintLayout sizes = layOutChartsForPrint(mainChart, xtChart);
    std::shared_ptr<const ChartPicture> mainPicture, xtPicture;
    try {
        mainPicture = record(mainChart, sizes.mainSize);
        xtPicture = record(xtChart, sizes.xtSize);
    } catch (...) {
        restoreScreenLayout(mainChart, xtChart);
        throw;
    }
    restoreScreenLayout(mainChart, xtChart);
    QDir().mkpath(dm.dataFolder().baza());
    writeChartPdf(*mainPicture, ReportMainChartMm.size(), mainChartPicture(dm.dataFolder()));
    writeChartPdf(*xtPicture, ReportXtChartMm.size(), xtChartPicture(dm.dataFolder()));
    return {reportDataFrom(dm, rows, printNotes, chartTitle(mainChart)), chartFromPicture(mainPicture),
            chartFromPicture(xtPicture)};
}

} // namespace gibomer
