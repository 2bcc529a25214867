// Where printed reports go: a printer that the window layer supplies, or,
// without one, one PDF file that the user names once. One output may take
// many reports, each starting on a new page.
#pragma once

#include "analysis/Report.h"

#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPagedPaintDevice;
class QPdfWriter;

namespace gibomer {

class Prompter;
class DataFolder;

// Makes the printer device of one document, named for the print queue. The
// windows give one when a printer is installed; empty means "no printer".
using PrinterFactory = std::function<std::unique_ptr<QPagedPaintDevice>(const QString& documentName)>;

class ReportOutput
{
public:
    ReportOutput(Prompter& prompter, PrinterFactory printer = {});
    ~ReportOutput();
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    // Opens the printer, or asks for the PDF file; false when the user
    // cancels the file dialog. Throws IoError when the output cannot begin.
    bool open(const QString& proposedPdf, const QString& documentName);
    void add(const ReportData& data, const ChartPainter& mainChart, const ChartPainter& xtChart);
    // Ends the document: the printer job is sent, the PDF file is complete.
    void finish();

    int reportCount() const { return m_reports; }
    QString pdfFile() const { return m_pdfFile; }

private:
    Prompter& m_prompter;
    PrinterFactory m_printerFactory;
    std::unique_ptr<QPagedPaintDevice> m_device;
    std::unique_ptr<QPainter> m_painter;
    QString m_pdfFile;
    int m_reports = 0;
};

// The chart pictures written at every print: baza/slikatisk.pdf (main
// chart) and baza/slikatiskX.pdf (XT chart), vector PDF pages of the size
// the charts have on the report.
QString mainChartPicture(const DataFolder& folder);
QString xtChartPicture(const DataFolder& folder);

// A report title turned into a file name that every file system takes: no
// folder separators, no characters that Windows or FAT forbid, no control
// characters, no leading dot, not empty, at most 120 characters.
QString writableFileName(const QString& title);
// Proposed PDF file names in the user's documents folder, from a title.
QString proposedPdfPath(const QString& title);

} // namespace gibomer
