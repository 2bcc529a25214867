// The analysis charts recorded for a printed report: vector recordings at
// the proportions of their places on the page, the chart picture files in
// baza, and the report data that goes with them.
#pragma once

#include "analysis/Report.h"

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

// Records the chart as vector drawing, laid out at the proportions of its
// place on the report and at the height it has on screen (less one pixel;
// never so small that its texts no longer fit).
std::shared_ptr<const ChartPicture> recordChart(QCustomPlot& chart, const QSizeF& reportSizeMm);

// The text of the chart's title element; empty when it has none.
QString chartTitle(const QCustomPlot& chart);

// Records both charts, writes their picture files into baza and makes the
// report of the analysis whose yearly rows (A_PVRE) are given.
ChartedReport recordAnalysisReport(TDM& dm, const ResultTable& rows, QCustomPlot& mainChart,
                                   QCustomPlot& xtChart, bool printNotes);

} // namespace gibomer
