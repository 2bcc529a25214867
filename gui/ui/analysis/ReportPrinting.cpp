// The printer side of printing the analysis from the windows.
#include "ui/analysis/ReportPrinting.h"

#include "charts/ChartReport.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "ui/analysis/QR_IZPIS1.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace gibomer {

bool anyPrinterInstalled()
{
    return !QPrinterInfo::availablePrinters().isEmpty();
}

PrinterFactory defaultPrinter()
{
    return [](const QString& documentName) -> std::unique_ptr<QPagedPaintDevice> {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(documentName);
        return printer;
    };
}

AnalysisReportPrinter::AnalysisReportPrinter(TDM& dm) : m_dm(dm) {}

Prompter& AnalysisReportPrinter::prompter() const
{
    return m_dm.prompter();
}

PrinterFactory AnalysisReportPrinter::printer() const
{
    const bool installed = printerInstalled ? printerInstalled() : anyPrinterInstalled();
    return installed ? defaultPrinter() : PrinterFactory();
}

std::unique_ptr<TR_IZPIS1> AnalysisReportPrinter::makeReport() const
{
    if (!mainChart || !xtChart)
        throw AppError(QStringLiteral("Pregled nima grafov za tiskanje."));
    const bool notes = printNotes && printNotes();
    const ResultTable rows = analysisRows ? analysisRows() : ResultTable();
    ChartedReport report = recordAnalysisReport(m_dm, rows, *mainChart, *xtChart, notes);
    report.data.zeroScores = zeroScores ? zeroScores() : 0;
    return std::make_unique<TR_IZPIS1>(std::move(report));
}

void AnalysisReportPrinter::printAnalysis(bool preview)
{
    const std::unique_ptr<TR_IZPIS1> report = makeReport();
    if (preview) {
        report->Preview(parentWindow);
        return;
    }
    ReportOutput output(prompter(), printer());
    if (!output.open(proposedPdfPath(report->data().title), report->data().title))
        return;
    report->Print(output);
    output.finish();
}

} // namespace gibomer
