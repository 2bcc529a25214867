// Printing the analysis from the windows: the installed printers, the
// preview, and direct printing (to a PDF file the user names when no printer
// is installed).
#pragma once

#include "analysis/ReportOutput.h"
#include "core/ResultTable.h"

#include <functional>
#include <memory>

class QCustomPlot;
class QWidget;

namespace gibomer {

class Prompter;
class TDM;
class TR_IZPIS1;

// True when at least one printer is installed.
bool anyPrinterInstalled();

// The default printer, at high resolution, for one document.
PrinterFactory defaultPrinter();

// "Natisni pregled" and the per-pupil print of the batch, over the two charts
// of the analysis view.
class AnalysisReportPrinter
{
public:
    explicit AnalysisReportPrinter(TDM& dm);

    QCustomPlot* mainChart = nullptr; // DBChart of the analysis view
    QCustomPlot* xtChart = nullptr;   // DBChartX
    // "Natisni opombe na poročilu" of the chart settings.
    std::function<bool()> printNotes;
    std::function<bool()> printerInstalled = anyPrinterInstalled;
    QWidget* parentWindow = nullptr;
    // The yearly rows (A_PVRE) of the analysis the charts show; none when unset.
    std::function<ResultTable()> analysisRows;
    // Its T-scores without a norm, counted on the report.
    std::function<int()> zeroScores;

    // Writes the chart pictures and prints the current analysis: through the
    // preview, or directly.
    void printAnalysis(bool preview);
    // Records the charts, writes their picture files and makes the report of
    // the current analysis.
    std::unique_ptr<TR_IZPIS1> makeReport() const;
    // The printer when one is installed, else nothing (reports go to a PDF file).
    PrinterFactory printer() const;

    TDM& dm() const { return m_dm; }
    Prompter& prompter() const;

private:
    TDM& m_dm;
};

} // namespace gibomer
