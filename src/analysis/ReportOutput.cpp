// Printer or PDF output of reports, and the file names printing proposes.
#include "analysis/ReportOutput.h"

#include "core/DataFolder.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

namespace gibomer {

// The main and XT chart files have fixed names, resolved through bazaFile of the given folder.
QString mainChartPicture(const DataFolder& folder)
{
    return folder.bazaFile(QStringLiteral("slikatisk.pdf"));
}

QString xtChartPicture(const DataFolder& folder)
{
    return folder.bazaFile(QStringLiteral("slikatiskX.pdf"));
}

// Turns a title into a file name. Forbidden characters become '-', control characters and
// whitespace runs become a single space, leading blanks and dots are dropped, and the name is cut
// to 120 UTF-16 units. Example: "  5.a: Test?  " gives "5.a- Test-". A title that ends up empty
// gives "Analiza".
QString writableFileName(const QString& title)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString name;
    name.reserve(title.size());
    bool lastWasSpace = true; // drops leading blanks
    for (const QChar c : title) {
        QChar out = c;
        if (forbidden.contains(c))
            out = QLatin1Char('-');
        else if (c.category() == QChar::Other_Control || c.isSpace())
            out = QLatin1Char(' ');
        if (out == QLatin1Char(' ') && lastWasSpace)
            continue;
        lastWasSpace = out == QLatin1Char(' ');
        name += out;
    }
    // Dots and blanks at either end hide the file or are dropped by Windows.
    while (!name.isEmpty() && (name.front() == QLatin1Char('.') || name.front() == QLatin1Char(' ')))
        name.remove(0, 1);
    constexpr int MaxLength = 120; // leaves room for the folder within the usual path limits
    if (name.size() > MaxLength) {
        name.truncate(MaxLength);
        // A cut between the two halves of a surrogate pair would leave half a character, so the
        // lone high half is dropped.
        if (name.back().isHighSurrogate())
            name.chop(1);
    }
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back() == QLatin1Char(' ')))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Analiza") : name;
}

QString proposedPdfPath(const QString& title)
{
    return documentsFolder() + QLatin1Char('/') + writableFileName(title) + QStringLiteral(".pdf");
}

ReportOutput::ReportOutput(Prompter& prompter, PrinterFactory printer)
    : m_prompter(prompter), m_printerFactory(std::move(printer))
{
}

ReportOutput::~ReportOutput()
{
    finish();
}

// Without a printer factory the user picks a PDF file instead; cancelling returns false and opens
// nothing. A file name without a suffix gets ".pdf". If painting cannot begin, the painter is
// dropped so that add() refuses to paint, and the error message names the file or the printer.
bool ReportOutput::open(const QString& proposedPdf, const QString& documentName)
{
    if (m_printerFactory) {
        m_device = m_printerFactory(documentName);
    } else {
        QString file =
            m_prompter.saveFile(QStringLiteral("Ni nameščenega tiskalnika - shrani poročilo v datoteko PDF"),
                                proposedPdf, QStringLiteral("Dokument PDF (*.pdf)"));
        if (file.isEmpty())
            return false;
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".pdf");
        m_pdfFile = file;
        auto pdf = std::make_unique<QPdfWriter>(file);
        pdf->setResolution(600);
        pdf->setTitle(documentName);
        pdf->setCreator(QStringLiteral("Gibomer"));
        m_device = std::move(pdf);
    }
    prepareReportDevice(*m_device);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_device.get())) {
        m_painter.reset();
        throw IoError(
            !m_pdfFile.isEmpty()
                ? QStringLiteral("Datoteke %1 ni mogoče zapisati.").arg(QDir::toNativeSeparators(m_pdfFile))
                : QStringLiteral("Tiskalnik ne sprejme poročila."));
    }
    return true;
}

void ReportOutput::add(const ReportData& data, const ChartPainter& mainChart, const ChartPainter& xtChart)
{
    if (!m_painter)
        throw AppError(QStringLiteral("Izpis poročila ni odprt."));
    // newPage() separates consecutive reports but is never called before the first one, which
    // starts on the device's current page.
    if (m_reports > 0)
        m_device->newPage();
    paintReport(*m_painter, *m_device, data, mainChart, xtChart);
    ++m_reports;
}

// After the painter is reset, further calls do nothing, so the destructor may call this again
// after an explicit finish().
void ReportOutput::finish()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
}

} // namespace gibomer
