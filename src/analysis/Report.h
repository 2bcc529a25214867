// The printed analysis report: an A4 form with the two chart pictures, the
// table of yearly values with its header rows on every page, the legend of
// the tests and, on request, the notes. Drawn with QPainter onto any paged
// device (a printer, its preview, a PDF file).
#pragma once

#include <QDateTime>
#include <QList>
#include <QPicture>
#include <QRectF>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QFont;
class QPainter;
class QPagedPaintDevice;

namespace gibomer {

class ResultTable;
class TDM;

// The value columns of one analysis row, in table order: for each test its
// raw value and its T-score, then XT.
inline constexpr int ReportValueCount = 23;
extern const std::array<const char*, ReportValueCount> ReportValueColumns;

// The legend: code and description, in printing order; the first six make
// the left half, the last five the right half.
struct LegendEntry
{
    const char* code;
    const char* description;
};
extern const std::array<LegendEntry, 11> ReportLegend;
inline constexpr int LegendLeftHalf = 6;

struct ReportRow
{
    std::optional<int> year;
    std::array<std::optional<double>, ReportValueCount> values{};
};

struct ReportData
{
    QString schoolName;
    QDateTime printedAt;
    // The analysis title; it names the PDF document (the charts show it on the page).
    QString title;
    QList<ReportRow> rows;
    bool printNotes = false;
    // Rich text (HTML) or plain text; an old RTF note arrives as its text.
    QString notes;
    // The default-norms notice, printed under the table; empty for none.
    QString normNotice;
    // T-scores without a norm (0) that the averages leave out; counted under the table.
    int zeroScores = 0;
};

// The lines under the report's table: the default-norms notice and the
// count of T-scores without a norm, each where there is one.
QStringList reportNotices(const ReportData& data);

// The report of an analysis: its yearly rows (A_PVRE), the school name and
// the notes of the settings row, the default-norms notice of its years, stamped with the current date and
// time. No analysis (an empty table) gives a report without rows.
ReportData reportDataFrom(TDM& dm, const ResultTable& analysis, bool printNotes, const QString& title = {});

// Whether an analysis (A_PVRE) holds any value at all: a pupil measured in
// none of the chosen years, or only with empty results, gives no report.
bool hasAnyResult(const ResultTable& analysis);

// The places of the two chart pictures in the report's chart band (mm, from
// the band's top left). Both have the same top and height, so the XT plot
// stands on the main plot's T scale; both end inside the 190 mm printable width.
inline constexpr QRectF ReportMainChartMm(0.0, 0.0, 170.7, 122.2);
inline constexpr QRectF ReportXtChartMm(171.2, 0.0, 18.8, 122.2);

// Draws a chart picture into the target rectangle (device coordinates).
using ChartPainter = std::function<void(QPainter& painter, const QRectF& target)>;

// A chart recorded as vector drawing commands, laid out at `size` (pixels).
struct ChartPicture
{
    QPicture picture;
    QSize size;
};
// Draws the recording stretched into the target; the recording is shared.
ChartPainter chartFromPicture(std::shared_ptr<const ChartPicture> picture);
// Writes the recording as a one-page vector PDF of the given size (mm);
// throws IoError when the file cannot be written.
void writeChartPdf(const ChartPicture& picture, const QSizeF& sizeMm, const QString& path);

// The sans-serif font of printed reports.
QFont reportFont(double points, bool bold = false);

// A4 portrait with 10 mm margins on every side; set before painting begins.
void prepareReportDevice(QPagedPaintDevice& device);

// Paints one report, starting on the device's current page, with an active
// painter on that device; calls device.newPage() between its pages. Returns
// the number of pages used. A batch calls device.newPage() between reports.
int paintReport(QPainter& painter, QPagedPaintDevice& device, const ReportData& data,
                const ChartPainter& mainChart, const ChartPainter& xtChart);
// The whole document of one report: prepares the device, paints, ends.
// Throws IoError when painting cannot begin (an unwritable PDF file).
int paintReport(QPagedPaintDevice& device, const ReportData& data, const ChartPainter& mainChart,
                const ChartPainter& xtChart);

} // namespace gibomer
