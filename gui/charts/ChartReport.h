// The analysis charts recorded for a printed report: vector recordings at
// the proportions of their places on the page, the chart picture files in
// baza, and the report data that goes with them.
#pragma once

#include "analysis/Report.h"

#include <QSize>
#include <QSizeF>
#include <QString>
#include <memory>

class QCustomPlot;

namespace gibomer {

class ResultTable;
class TDM;

// One report ready to print: the table and texts, and the two chart pictures.
struct ChartedReport
{
    ReportData data;
    ChartPainter mainChart;
    ChartPainter xtChart;
};

// The analysis charts laid out as they are printed: the main chart at its
// place's proportions with the legend wrapped for that width, the XT chart
// at the same height with its plot exactly level with the main plot.
struct PrintLayout
{
    QSize mainSize; // pixels
    QSize xtSize;
};
PrintLayout layOutChartsForPrint(QCustomPlot& mainChart, QCustomPlot& xtChart);
// Lays both charts out again for their windows after printing.
void restoreScreenLayout(QCustomPlot& mainChart, QCustomPlot& xtChart);

// The text of the chart's title element; empty when it has none.
QString chartTitle(const QCustomPlot& chart);

// Records both charts, writes their picture files into baza and makes the
// report of the analysis whose yearly rows (A_PVRE) are given.
ChartedReport recordAnalysisReport(TDM& dm, const ResultTable& rows, QCustomPlot& mainChart,
                                   QCustomPlot& xtChart, bool printNotes);

} // namespace gibomer
