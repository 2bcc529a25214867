// Layout and painting of the analysis report. All measures are millimetres
// inside the page margins and are turned into device units at paint time, so
// the same code serves a printer, its preview and a PDF file.
#include "analysis/Report.h"

#include "analysis/AnalysisBuilder.h"
#include "analysis/AnalysisChart.h"
#include "analysis/Notes.h"

#include "core/DataModule.h"
#include "core/Dataset.h"
#include "core/Errors.h"
#include "core/Formats.h"
#include "core/ResultTable.h"
#include "core/TestTables.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace gibomer {

// reportDataFrom looks each name up as a column of the analysis table, and hasAnyResult checks the
// same columns. The position of a name in this array is the slot it fills in ReportRow::values, so
// the array's order must match the order row() prints in.
const std::array<const char*, ReportValueCount> ReportValueColumns = {
    "ATV", "ATVT", "ATT", "ATTT", "AKG", "AKGT", "DPR", "DPRT", "SDM",  "SDMT",  "PON", "PONT",
    "DT",  "DTT",  "PRE", "PRET", "VZG", "VZGT", "T60", "T60T", "T600", "T600T", "XT"};

// summary() prints entries 0 to LegendLeftHalf - 1 in the left half and the rest in the right
// half. Codes are drawn as Latin-1 and descriptions as UTF-8.
const std::array<LegendEntry, 11> ReportLegend = {{
    {"ATV", "- telesna višina - dolžinska razsežnost telesa,"},
    {"ATT", "- telesna teža - voluminoznost telesa,"},
    {"AKG", "- kožna guba nadlahti - količina podkožnega maščevja,"},
    {"DPR", "- dotikanje plošče z roko - hitrost izmeničnih gibov,"},
    {"SDM", "- skok v daljino z mesta - eksplozivno moč,"},
    {"PON", "- premagovanje ovir nazaj - koordinacijo gibanja telesa,"},
    {"DT", "- dviganje trupa - mišično vzdržljivost trupa,"},
    {"PRE", "- predklon na klopici - gibljivost,"},
    {"VZG", "- vesa v zgibi - mišično vzdržljivost ramenskega obroča in rok,"},
    {"T60", "- tek na 60 m - šprintersko hitrost,"},
    {"T600", "- tek na 600 m – vzdržljivost v submaksimalnem kontinuiranem naprezanju."},
}};

// Qt uses the first listed family that is installed, and the sans-serif style hint steers the
// fallback when none of them is.
QFont reportFont(double points, bool bold)
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

namespace {

// The printable area of an A4 page less its 10 mm margins.
constexpr double PageWidth = 190.0;
// A4 is 210 × 297 mm, so 10 mm on each side leaves 190 × 277. planReport starts a new page when an
// item would reach below PageHeight.
constexpr double PageHeight = 277.0;
constexpr double Margin = 10.0;

// The strip above the title band: school name, date and time, page number.
constexpr double StripHeight = 5.0;
constexpr double TitleBandHeight = 7.1;
constexpr double ChartBandHeight = 122.5;
// Three header rows: the test, "vr." and "T", the raw value's unit under "vr.".
constexpr double HeaderHeight = 11.5;
constexpr double HeaderRow = 4.1;
// 11.5 - 2 × 4.1 = 3.3 mm for the unit line under "vr.".
constexpr double UnitRow = HeaderHeight - 2 * HeaderRow;
constexpr double RowHeight = 4.8;
constexpr double NoticeHeight = 6.0;
constexpr double SummaryHeight = 46.0;
constexpr double NotesMinHeight = 14.8;
constexpr double NotesWidth = 180.0;
constexpr double NotesGap = 2.0; // between the header rows and notes carried over

// Table columns: the year, then a value and a T-score per test, a gap, XT.
constexpr double YearWidth = 11.0;
constexpr double ValueWidth = 7.5;
constexpr double ScoreWidth = 7.5;
constexpr double XtGap = 4.0;
constexpr double XtWidth = 10.0;
constexpr double CellPadding = 0.7;
constexpr double ThinLine = 0.2;

// Gives the left edge (mm) of a test's value or score cell. Each test pair takes 15 mm after the
// year column, and odd columns are the score half. Example: column 3 (second test, score) gives 11
// + 1 × 15 + 7.5 = 33.5.
double valueColumnLeft(int column) // column 0..21 of the test pairs
{
    return YearWidth + (column / 2) * (ValueWidth + ScoreWidth) + (column % 2 ? ValueWidth : 0.0);
}
// With eleven test pairs this is 11 + 11 × 15 + 4 = 180 mm, so the 10 mm XT column ends at the 190
// mm printable width.
constexpr double XtLeft = YearWidth + TestCount * (ValueWidth + ScoreWidth) + XtGap;

// Where each part of the report goes: page and top edge (mm).
struct Placement
{
    enum Kind
    {
        Strip,
        TitleBand,
        ChartBand,
        Header,
        Row,
        Notice,
        Summary,
        Notes
    } kind;
    int page;
    double top;
    // Indexes the report's rows for Row items and the notices list for Notice items; it is -1 for
    // every other kind.
    int row = -1;
    // Notes only: the part of the notes document (mm from its top) on this page.
    double from = 0.0;
    double height = 0.0;
};

// The notes split into pages: the heights (mm, ascending, the last being the
// whole) at which the document may be cut without cutting a line of text.
struct NotesBreaks
{
    std::vector<double> cuts;
    // The last cut is the whole notes height, so total() is the full height of the notes band;
    // with no cuts it is zero.
    double total() const { return cuts.empty() ? 0.0 : cuts.back(); }
    // The furthest cut after `from` that is at most `limit`; `limit` itself
    // when no line fits (a line taller than a page is cut where the page ends).
    double next(double from, double limit) const
    {
        // upper_bound finds the first cut past the limit, so the cut before it is the largest one
        // within the page. Example: with cuts {4.2, 8.4, 20}, from 0 and limit 10 give 8.4. From
        // 8.4 with limit 18.4, no cut lies after 8.4, so 18.4 is returned and the tall line is cut
        // at the page end. The 1e-9 allowances keep a cut lying exactly on a limit.
        const auto after = std::upper_bound(cuts.begin(), cuts.end(), limit + 1e-9);
        if (after != cuts.begin() && *std::prev(after) > from + 1e-9)
            return *std::prev(after);
        return std::min(limit, total());
    }
};

// Lays out every part in painting order, with page numbers that never decrease, and writes the
// page count to `pages`. Nothing is painted here, so the strip on the first page can already show
// the total page count.
std::vector<Placement> planReport(int rowCount, int notices, const NotesBreaks* notes, int& pages)
{
    std::vector<Placement> plan;
    int page = 0;
    double y = 0.0;
    // Every page gets the strip and the table header; only the first page also gets the title and
    // chart bands. The table therefore starts at 5 + 7.1 + 122.5 + 11.5 = 146.1 mm on the first
    // page and at 16.5 mm on later pages.
    auto startPage = [&](bool first) {
        if (!first)
            ++page;
        plan.push_back({Placement::Strip, page, 0.0});
        y = StripHeight;
        if (first) {
            plan.push_back({Placement::TitleBand, page, y});
            y += TitleBandHeight;
            plan.push_back({Placement::ChartBand, page, y});
            y += ChartBandHeight;
        }
        plan.push_back({Placement::Header, page, y});
        y += HeaderHeight;
    };
    // An item that would run past the page bottom moves whole to a new page, which repeats the
    // header. With 4.8 mm rows that allows 27 rows on the first page ((277 - 146.1) / 4.8 = 27.3)
    // and 54 on each later page.
    auto place = [&](Placement::Kind kind, double height, int row = -1) {
        if (y + height > PageHeight + 1e-9)
            startPage(false);
        plan.push_back({kind, page, y, row});
        y += height;
    };
    startPage(true);
    for (int row = 0; row < rowCount; ++row)
        place(Placement::Row, RowHeight, row);
    for (int notice = 0; notice < notices; ++notice)
        place(Placement::Notice, NoticeHeight, notice);
    place(Placement::Summary, SummaryHeight);
    if (notes) {
        // The notes begin under the legend when their band fits there, and
        // go on over as many pages as they need.
        if (y + std::min(NotesMinHeight, notes->total()) > PageHeight + 1e-9)
            startPage(false);
        double from = 0.0;
        for (;;) {
            // Each piece ends at the furthest cut that fits in the room left on this page. Its
            // height is to - from, and the next page continues from exactly that point.
            const double to = notes->next(from, from + (PageHeight - y));
            plan.push_back({Placement::Notes, page, y, -1, from, to - from});
            from = to;
            if (from >= notes->total() - 1e-9)
                break;
            startPage(false);
            // Pieces after the first start 2 mm below the repeated table header.
            y += NotesGap;
        }
    }
    pages = page + 1;
    return plan;
}

class ReportPainter
{
public:
    // m_unit converts millimetres to device units; a writer at 600 dpi gives 600 / 25.4 ≈ 23.6
    // units per mm.
    ReportPainter(QPainter& painter, const ReportData& data)
        : m_painter(painter), m_data(data), m_unit(painter.device()->logicalDpiX() / 25.4)
    {
    }

    double unit() const { return m_unit; }
    // Every drawing call converts its millimetre measures to device units, either here or by
    // multiplying by m_unit directly.
    QRectF rect(double x, double y, double w, double h) const
    {
        return QRectF(x * m_unit, y * m_unit, w * m_unit, h * m_unit);
    }

    void strip(double top, int page, int pages)
    {
        // The box stops 0.8 mm short of the title band, so bottom-aligned text sits just above the
        // band's rule. The school name and the date with the page number share this one box,
        // aligned to opposite sides.
        const QRectF area = rect(0, top, PageWidth, StripHeight - 0.8);
        m_painter.setFont(reportFont(9, true));
        m_painter.drawText(area, Qt::AlignLeft | Qt::AlignBottom, m_data.schoolName);
        QString right = m_data.printedAt.toString(QStringLiteral("dd.MM.yyyy  HH:mm"));
        // The page number appears only when the report has more than one page, and it is
        // one-based: the second of three pages reads "stran 2/3".
        if (pages > 1)
            right += QStringLiteral("    stran %1/%2").arg(page + 1).arg(pages);
        m_painter.setFont(reportFont(8));
        m_painter.drawText(area, Qt::AlignRight | Qt::AlignBottom, right);
    }

    void titleBand(double top)
    {
        // The title band is only the rule at its top; this method draws no text.
        setLine(0.3);
        m_painter.drawLine(QPointF(0, top * m_unit), QPointF(PageWidth * m_unit, top * m_unit));
    }

    void charts(double top, const ChartPainter& mainChart, const ChartPainter& xtChart)
    {
        // The chart rectangles are relative to the band, so both are shifted down to the band's
        // top.
        drawChart(mainChart, ReportMainChartMm.translated(0, top));
        drawChart(xtChart, ReportXtChartMm.translated(0, top));
    }

    void header(double top)
    {
        const QFont bold = reportFont(8, true);
        const QFont unit = reportFont(6);
        m_painter.setFont(bold);
        setLine(ThinLine);
        box(0, top, YearWidth, HeaderHeight, QStringLiteral("LETO"), Qt::AlignCenter);
        // For each test, the code spans the value and score columns on the first header row, "vr."
        // and the unit stack in the value column, and "T" fills the score column's two lower rows
        // (11.5 - 4.1 = 7.4 mm). TestCodes and TestUnits are read from index 1 upward.
        for (int test = 1; test <= TestCount; ++test) {
            const double left = valueColumnLeft(2 * (test - 1));
            box(left, top, ValueWidth + ScoreWidth, HeaderRow, QString::fromLatin1(TestCodes[test]),
                Qt::AlignCenter);
            box(left, top + HeaderRow, ValueWidth, HeaderRow, QStringLiteral("vr."), Qt::AlignCenter);
            m_painter.setFont(unit);
            // A narrow cell: the unit may use the padding too.
            const QRectF unitCell = rect(left, top + 2 * HeaderRow, ValueWidth, UnitRow);
            // box() would inset the text 0.7 mm on each side, so the frame and the text are drawn
            // separately to give the unit the full 7.5 mm.
            m_painter.drawRect(unitCell);
            m_painter.drawText(unitCell, Qt::AlignCenter, QString::fromUtf8(TestUnits[test]));
            // The unit font is still set at this point, so bold is restored before the next test's
            // code.
            m_painter.setFont(bold);
            box(left + ValueWidth, top + HeaderRow, ScoreWidth, HeaderHeight - HeaderRow, QStringLiteral("T"),
                Qt::AlignCenter);
        }
        box(XtLeft, top, XtWidth, HeaderRow, QStringLiteral("XT"), Qt::AlignCenter);
        box(XtLeft, top + HeaderRow, XtWidth, HeaderHeight - HeaderRow, QStringLiteral("T"), Qt::AlignCenter);
    }

    // Every cell frame is drawn even when its value is missing, so a missing value shows as an
    // empty box.
    void row(double top, const ReportRow& row)
    {
        const QFont regular = reportFont(8);
        const QFont bold = reportFont(8, true);
        setLine(ThinLine);
        const auto right = Qt::AlignRight | Qt::AlignVCenter;
        m_painter.setFont(bold);
        box(0, top, YearWidth, RowHeight, row.year ? QString::number(*row.year) : QString(), right);
        // Slots 0 to 21 pair up as (value, T-score) per test. Even slots print as whole numbers in
        // the regular font and odd slots as T-scores in bold. Slot 22, XT, goes to its own column
        // after the gap.
        for (int column = 0; column < ReportValueCount - 1; ++column) {
            const bool score = column % 2 == 1;
            m_painter.setFont(score ? bold : regular);
            box(valueColumnLeft(column), top, score ? ScoreWidth : ValueWidth, RowHeight,
                score ? scoreFormatted(row.values[column]) : formatted(row.values[column], 0), right);
        }
        m_painter.setFont(bold);
        box(XtLeft, top, XtWidth, RowHeight, scoreFormatted(row.values[ReportValueCount - 1]), right);
    }

    // A line under the table: default norms, T-scores without a norm.
    void notice(double top, const QString& text)
    {
        m_painter.setFont(reportFont(9, true));
        m_painter.drawText(rect(0, top, PageWidth, NoticeHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    void summary(double top)
    {
        QFont title = reportFont(10, true);
        title.setItalic(true);
        title.setUnderline(true);
        m_painter.setFont(title);
        m_painter.drawText(rect(0, top + 1.5, PageWidth, 5.5), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("Legenda:"));

        // Two halves, each a column of codes beside a column of descriptions
        // that wrap within their width.
        m_painter.setFont(reportFont(8));
        // Descriptions start 8.5 mm below the summary top, under the title drawn from 1.5 mm. The
        // left half spans 0 to 89 mm (11 for the code, 78 for the text). The right half starts at
        // 91 and ends at 91 + 11 + 88 = 190 mm.
        const double firstLine = top + 8.5;
        legendHalf(0, LegendLeftHalf, 0.0, 11.0, 78.0, firstLine);
        legendHalf(LegendLeftHalf, static_cast<int>(ReportLegend.size()), 91.0, 11.0, 88.0, firstLine);
    }

    // The part of the notes from `from` down `height` (mm), at `top`.
    void notes(double top, QTextDocument& document, double from, double height)
    {
        m_painter.save();
        // Shifts the document so that its point `from` lands at `top`; the clip below is therefore
        // in the document's own coordinates.
        m_painter.translate(0, (top - from) * m_unit);
        // Pieces end on line edges; drawn a hair inside them, the text layout
        // skips the lines of the neighbouring pieces altogether instead of
        // drawing them clipped (where a PDF reader would still find their text).
        const double hair = 0.05 * m_unit;
        const QRectF clip(0, from * m_unit + hair, NotesWidth * m_unit, height * m_unit - 2 * hair);
        document.drawContents(&m_painter, clip);
        m_painter.restore();
    }

private:
    // A NaN or infinite value prints as an empty cell, like a missing one.
    static QString formatted(const std::optional<double>& value, int decimals)
    {
        return value && std::isfinite(*value) ? formatFixed(*value, decimals) : QString();
    }
    static QString scoreFormatted(const std::optional<double>& value)
    {
        return value && std::isfinite(*value) ? scoreText(*value) : QString();
    }

    // The pen width is given in mm and scaled to the device. NoBrush keeps drawRect from filling
    // cells over anything already drawn.
    void setLine(double widthMm)
    {
        QPen pen(Qt::black);
        pen.setWidthF(widthMm * m_unit);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
    }

    // The frame is always drawn. The text is inset 0.7 mm horizontally only, so vertical alignment
    // uses the whole cell height.
    void box(double x, double y, double w, double h, const QString& text, Qt::Alignment alignment)
    {
        const QRectF cell = rect(x, y, w, h);
        m_painter.drawRect(cell);
        if (!text.isEmpty())
            m_painter.drawText(cell.adjusted(CellPadding * m_unit, 0, -CellPadding * m_unit, 0), alignment,
                               text);
    }

    // Measures each wrapped description first, within a box 40 mm tall, so the code beside it gets
    // the same height. The next entry then starts 0.6 mm below the description's last line.
    void legendHalf(int from, int to, double left, double codeWidth, double textWidth, double top)
    {
        const double gapBetween = 0.6;
        double y = top;
        for (int i = from; i < to; ++i) {
            const QString text = QString::fromUtf8(ReportLegend[i].description);
            const QRectF textRect = rect(left + codeWidth, y, textWidth, 40.0);
            const QRectF used =
                m_painter.boundingRect(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
            m_painter.drawText(rect(left, y, codeWidth, used.height() / m_unit), Qt::AlignLeft | Qt::AlignTop,
                               QString::fromLatin1(ReportLegend[i].code));
            m_painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
            y += used.height() / m_unit + gapBetween;
        }
    }

    // An empty ChartPainter leaves its area blank. save/restore keeps the chart's transforms and
    // clipping from affecting the rest of the page.
    void drawChart(const ChartPainter& chart, const QRectF& mm)
    {
        if (!chart)
            return;
        m_painter.save();
        chart(m_painter, rect(mm.x(), mm.y(), mm.width(), mm.height()));
        m_painter.restore();
    }

    QPainter& m_painter;
    const ReportData& m_data;
    double m_unit; // device units per millimetre
};

// Giving the layout the painter's device makes the text measure in that device's units. That is
// why the width is NotesWidth × unit and why notesBreaks divides by unit. Qt::mightBeRichText
// chooses between HTML and plain text from the content.
std::unique_ptr<QTextDocument> notesDocument(const ReportData& data, QPaintDevice* device, double unit)
{
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(device);
    document->setDefaultFont(reportFont(8));
    document->setDocumentMargin(0);
    if (Qt::mightBeRichText(data.notes))
        document->setHtml(data.notes);
    else
        document->setPlainText(data.notes);
    document->setTextWidth(NotesWidth * unit);
    return document;
}

// Where the laid-out notes may be cut: below a line, where no other line
// (of a table cell beside it) reaches across.
NotesBreaks notesBreaks(const QTextDocument& document, double unit)
{
    // Table cells are blocks of their own, so lines standing side by side in a table row all land
    // in this list.
    std::vector<std::pair<double, double>> lines; // top and bottom, mm
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* text = block.layout();
        if (!text)
            continue;
        const double blockTop = layout->blockBoundingRect(block).top();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            const double top = (blockTop + line.y()) / unit;
            lines.emplace_back(top, top + line.height() / unit);
        }
    }
    std::sort(lines.begin(), lines.end());
    NotesBreaks breaks;
    // After sorting by top, `reach` holds the lowest bottom of all earlier lines. A cut goes at a
    // line's top only when nothing earlier reaches past it, and never at 0. Example: lines (0,
    // 3.5) and (3.6, 7.1) give a cut at 3.6, but a cell line (0, 9) beside them removes that cut.
    double reach = 0.0;
    for (const auto& [top, bottom] : lines) {
        if (reach > 0.0 && top >= reach - 1e-6)
            breaks.cuts.push_back(top); // the leading below a line belongs to it
        reach = std::max(reach, bottom);
    }
    // The band is at least its minimum height, with room below the last line.
    breaks.cuts.push_back(std::max(NotesMinHeight, document.size().height() / unit + 1.0));
    return breaks;
}

} // namespace

// Looks only at the 23 value columns, not the year. A column the table lacks is skipped, so a
// table with none of these columns gives false.
bool hasAnyResult(const ResultTable& analysis)
{
    for (const char* name : ReportValueColumns) {
        const int column = analysis.fieldIndex(QString::fromLatin1(name));
        if (column < 0)
            continue;
        for (int r = 0; r < analysis.rowCount(); ++r)
            if (!analysis.value(r, column).isNull())
                return true;
    }
    return false;
}

// This order is the order of the lines printed under the table, and Notice placements refer to
// this list by position.
QStringList reportNotices(const ReportData& data)
{
    QStringList notices;
    if (!data.normNotice.isEmpty())
        notices << data.normNotice;
    if (data.zeroScores > 0)
        notices << zeroScoresNotice(data.zeroScores);
    return notices;
}

// The school name and notes come from the settings dataset's current record. Each is read only
// when the dataset is open, is not empty and has that field; otherwise it stays empty.
ReportData reportDataFrom(TDM& dm, const ResultTable& analysis, bool printNotes, const QString& title)
{
    ReportData data;
    data.printedAt = QDateTime::currentDateTime();
    data.title = title;
    data.printNotes = printNotes;

    Dataset& settings = dm.A_NASTAVITVE();
    if (settings.isOpen() && !settings.isEmpty()) {
        if (settings.hasField(QStringLiteral("NAZIV")))
            data.schoolName = settings.field(QStringLiteral("NAZIV")).toString();
        if (settings.hasField(QStringLiteral("OPOMBE")))
            data.notes = notesToHtml(settings.field(QStringLiteral("OPOMBE")).toString());
    }

    data.normNotice = analysisNormNotice(dm.folders(), analysis);
    const int yearColumn = analysis.fieldIndex(QStringLiteral("LETO_MERITVE"));
    std::array<int, ReportValueCount> columns{};
    for (int i = 0; i < ReportValueCount; ++i)
        columns[i] = analysis.fieldIndex(QString::fromLatin1(ReportValueColumns[i]));
    // Builds one ReportRow per analysis row, in table order. A missing column, a null, or a value
    // that does not convert to a number leaves the slot empty, which row() prints as a blank cell.
    // The year is rounded, so 2019.6 gives 2020.
    for (int r = 0; r < analysis.rowCount(); ++r) {
        ReportRow row;
        if (yearColumn >= 0) {
            const QVariant year = analysis.value(r, yearColumn);
            if (!year.isNull())
                row.year = qRound(year.toDouble());
        }
        for (int i = 0; i < ReportValueCount; ++i) {
            if (columns[i] < 0)
                continue;
            const QVariant value = analysis.value(r, columns[i]);
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!value.isNull() && ok)
                row.values[i] = number;
        }
        data.rows.append(row);
    }
    return data;
}

ChartPainter chartFromPicture(std::shared_ptr<const ChartPicture> picture)
{
    // The lambda holds the shared pointer, so the recording lives as long as any copy of the
    // returned function.
    return [picture](QPainter& painter, const QRectF& target) {
        // A recording with an empty size draws nothing, which also keeps the scale below from
        // dividing by zero.
        if (picture->size.isEmpty())
            return;
        painter.save();
        painter.setClipRect(target, Qt::IntersectClip);
        painter.translate(target.topLeft());
        // Playing a picture scales it by the device's resolution over the
        // picture's own; the target already is in device units.
        const double dpiX = double(picture->picture.logicalDpiX()) / painter.device()->logicalDpiX();
        const double dpiY = double(picture->picture.logicalDpiY()) / painter.device()->logicalDpiY();
        // Example: a 1000 × 700 recording drawn into a 4000 × 2800 target scales by 4 on each
        // axis. The resolution ratio cancels the scaling that drawPicture applies itself.
        painter.scale(dpiX * target.width() / picture->size.width(),
                      dpiY * target.height() / picture->size.height());
        painter.drawPicture(0, 0, picture->picture);
        painter.restore();
    };
}

void writeChartPdf(const ChartPicture& picture, const QSizeF& sizeMm, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Gibomer"));
    // Page sizes are given upright; a wide chart is a landscape page.
    const bool wide = sizeMm.width() > sizeMm.height();
    // A 170.7 × 122.2 mm chart is wider than it is tall, so it becomes a 122.2 × 170.7 page turned
    // to landscape. With no margins, the picture fills the whole page.
    const QSizeF upright = wide ? sizeMm.transposed() : sizeMm;
    writer.setPageLayout(QPageLayout(
        QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw IoError(QStringLiteral("Slike grafa ni mogoče zapisati v datoteko %1.")
                          .arg(QDir::toNativeSeparators(path)));
    const double unit = writer.logicalDpiX() / 25.4;
    // The no-op deleter lends the caller's picture to chartFromPicture for this one call without
    // taking ownership.
    chartFromPicture(std::shared_ptr<const ChartPicture>(&picture, [](const ChartPicture*) {}))(
        painter, QRectF(0, 0, sizeMm.width() * unit, sizeMm.height() * unit));
    if (!painter.end())
        throw IoError(QStringLiteral("Slike grafa ni mogoče zapisati v datoteko %1.")
                          .arg(QDir::toNativeSeparators(path)));
}

void prepareReportDevice(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(Margin, Margin, Margin, Margin), QPageLayout::Millimeter));
}

// Planning needs the cut points of the notes, so the notes are laid out against this painter's
// device before anything is drawn. Without printNotes no notes document is made, and planReport
// gets no notes.
int paintReport(QPainter& painter, QPagedPaintDevice& device, const ReportData& data,
                const ChartPainter& mainChart, const ChartPainter& xtChart)
{
    ReportPainter report(painter, data);
    std::unique_ptr<QTextDocument> notes;
    NotesBreaks breaks;
    if (data.printNotes) {
        notes = notesDocument(data, painter.device(), report.unit());
        breaks = notesBreaks(*notes, report.unit());
    }

    const QStringList notices = reportNotices(data);
    int pages = 0;
    const std::vector<Placement> plan =
        planReport(static_cast<int>(data.rows.size()), static_cast<int>(notices.size()),
                   notes ? &breaks : nullptr, pages);
    int page = 0;
    for (const Placement& item : plan) {
        // The plan's page numbers never decrease, so a new page starts exactly when an item's page
        // differs from the previous one. The first page is the device's current page.
        if (item.page != page) {
            device.newPage();
            page = item.page;
        }
        switch (item.kind) {
        case Placement::Strip:
            report.strip(item.top, item.page, pages);
            break;
        case Placement::TitleBand:
            report.titleBand(item.top);
            break;
        case Placement::ChartBand:
            report.charts(item.top, mainChart, xtChart);
            break;
        case Placement::Header:
            report.header(item.top);
            break;
        case Placement::Row:
            report.row(item.top, data.rows[item.row]);
            break;
        case Placement::Notice:
            report.notice(item.top, notices[item.row]);
            break;
        case Placement::Summary:
            report.summary(item.top);
            break;
        case Placement::Notes:
            report.notes(item.top, *notes, item.from, item.height);
            break;
        }
    }
    return pages;
}

int paintReport(QPagedPaintDevice& device, const ReportData& data, const ChartPainter& mainChart,
                const ChartPainter& xtChart)
{
    // The layout is set before begin(), so the first page is already A4 with its margins.
    prepareReportDevice(device);
    QPainter painter;
    if (!painter.begin(&device))
        throw IoError(QStringLiteral("Poročila ni mogoče natisniti."));
    const int pages = paintReport(painter, device, data, mainChart, xtChart);
    painter.end();
    return pages;
}

} // namespace gibomer
