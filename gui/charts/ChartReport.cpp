// Recording the analysis charts for the printed report.
#include "charts/ChartReport.h"

#include "analysis/ReportOutput.h"
#include "core/DataModule.h"
#include "core/Errors.h"

#include <QDir>
#include <qcustomplot.h>

namespace gibomer {

namespace {
// The places of the two charts on the report page (mm).
const QSizeF MainChartSize(170.7, 122.2);
const QSizeF XtChartSize(20.4, 116.9);
} // namespace

std::shared_ptr<const ChartPicture> recordChart(QCustomPlot& chart, const QSizeF& reportSizeMm)
{
    auto recording = std::make_shared<ChartPicture>();
    // A chart that has never been laid out on screen (its window not shown)
    // has no size of its own yet; it is laid out at the view's usual height.
    constexpr int UsualHeight = 559, SmallestHeight = 200;
    const int height = chart.isVisible() ? std::max(SmallestHeight, chart.height() - 1) : UsualHeight;
    const int width = std::max(1, qRound(height * reportSizeMm.width() / reportSizeMm.height()));
    recording->size = QSize(width, height);
    QCPPainter painter;
    if (!painter.begin(&recording->picture))
        throw AppError(QStringLiteral("Grafa ni mogoče pripraviti za tiskanje."));
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    chart.toPainter(&painter, width, height);
    painter.end();
    return recording;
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
    const auto mainPicture = recordChart(mainChart, MainChartSize);
    const auto xtPicture = recordChart(xtChart, XtChartSize);
    QDir().mkpath(dm.dataFolder().baza());
    writeChartPdf(*mainPicture, MainChartSize, mainChartPicture(dm.dataFolder()));
    writeChartPdf(*xtPicture, XtChartSize, xtChartPicture(dm.dataFolder()));
    return {reportDataFrom(dm, rows, printNotes, chartTitle(mainChart)), chartFromPicture(mainPicture),
            chartFromPicture(xtPicture)};
}

} // namespace gibomer
