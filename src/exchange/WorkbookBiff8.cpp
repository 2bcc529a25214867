// Reading the BIFF8 workbook stream of an .xls (the format since 1997): the
// sheet list, the shared strings and the cells of the worksheets. Chart
// sheets and the charts, pictures and comments on a sheet are passed over.
// Every record is read once: a sheet's records end where the next sheet's
// begin, and the chart substreams inside a sheet are skipped by depth.
#include "exchange/CompoundFile.h"
#include "exchange/WorkbookFormats.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace gibomer::workbook {

namespace {

enum Record : quint16
{
    Formula = 0x0006,
    Eof = 0x000A,
    FilePass = 0x002F,
    Continue = 0x003C,
    WsBool = 0x0081,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    RString = 0x00D6,
    Number = 0x0203,
    Label = 0x0204,
    Obj = 0x005D, // one per chart, picture, comment or shape on the sheet
    Array = 0x0221,
    Table = 0x0236,
    SharedFormula = 0x04BC,
    BoolErr = 0x0205,
    String = 0x0207,
    Rk = 0x027E,
    Bof = 0x0809,
};

constexpr quint16 Biff8 = 0x0600;
constexpr quint16 WorksheetSubstream = 0x0010;
constexpr quint8 WorksheetType = 0x00; // in the sheet list; charts are 0x02
constexpr quint16 DialogSheetFlag = 0x0010;

struct Rec
{
    quint16 type = 0;
    QByteArray data;
};

// The records between two offsets of the stream, one at a time.
class Records
{
public:
    Records(const QByteArray& stream, qsizetype from, qsizetype to)
        : m_stream(stream), m_at(from), m_end(std::min(to, stream.size()))
    {
    }

    bool next(Rec& rec)
    {
        if (m_at < 0 || m_at + 4 > m_end)
            return false;
        const quint16 length = u16(m_stream, m_at + 2);
        if (m_at + 4 + length > m_end)
            return false; // cut short: the caller tells damage from the end
        rec.type = u16(m_stream, m_at);
        rec.data = m_stream.mid(m_at + 4, length);
        m_at += 4 + length;
        return true;
    }
    // The type of the record that next() would return; 0 at the end.
    quint16 peek() const { return m_at + 4 <= m_end ? u16(m_stream, m_at) : 0; }

private:
    const QByteArray& m_stream;
    qsizetype m_at, m_end;
};

// A string of cch characters at `at`: a flags byte, then 8-bit or UTF-16
// characters (rich-text and phonetic parts only lengthen the record).
QString biffString(const QByteArray& data, qsizetype at, int cch)
{
    if (at >= data.size())
        return {};
    const quint8 flags = quint8(data[at]);
    qsizetype p = at + 1;
    if (flags & 0x08)
        p += 2;
    if (flags & 0x04)
        p += 4;
    if (flags & 0x01) {
        const int n = int(std::clamp<qsizetype>((data.size() - p) / 2, 0, cch));
        QString text(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            text[i] = QChar(u16(data, p + 2 * i));
        return text;
    }
    return QString::fromLatin1(data.constData() + std::min(p, data.size()),
                               std::clamp<qsizetype>(data.size() - p, 0, cch));
}

// The shared strings: the SST record and the CONTINUE records after it read as
// one. A string's characters may go on in the next record, which then starts
// with a flags byte of its own that tells their width.
class SharedStrings
{
public:
    void add(const QByteArray& part) { m_parts.push_back(part); }

    QStringList read()
    {
        QStringList strings;
        skip(8); // the total and unique counts: the data says how many there are
        while (!atEnd()) {
            const int cch = int(u16At());
            const quint8 flags = byte();
            const int runs = (flags & 0x08) ? int(u16At()) : 0;
            const quint32 extended = (flags & 0x04) ? u32At() : 0;
            strings << chars(cch, flags & 0x01);
            skip(qsizetype(runs) * 4 + extended);
        }
        return strings;
    }

private:
    bool atEnd()
    {
        while (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
        return m_part >= m_parts.size();
    }
    quint8 byte()
    {
        if (atEnd())
            return 0;
        return quint8(m_parts[m_part][m_at++]);
    }
    quint16 u16At() { return quint16(byte() | byte() << 8); }
    quint32 u32At() { return quint32(u16At()) | quint32(u16At()) << 16; }
    void skip(qsizetype n)
    {
        while (n > 0 && !atEnd()) {
            const qsizetype step = std::min(n, m_parts[m_part].size() - m_at);
            m_at += step;
            n -= step;
        }
    }
    QString chars(int cch, bool wide)
    {
        QString text;
        while (cch > 0 && m_part < m_parts.size()) {
            if (m_at >= m_parts[m_part].size()) {
                // The characters go on in the next record, after a flags
                // byte that tells their width again.
                ++m_part;
                m_at = 0;
                if (m_part < m_parts.size())
                    wide = byte() & 0x01;
                continue;
            }
            const QByteArray& part = m_parts[m_part];
            const int unit = wide ? 2 : 1;
            const int n = int(std::min<qsizetype>(cch, (part.size() - m_at) / unit));
            if (n == 0) { // half a character: damage
                m_at = part.size();
                continue;
            }
            for (int i = 0; i < n; ++i)
                text += wide ? QChar(u16(part, m_at + 2 * i)) : QChar(quint8(part[m_at + i]));
            m_at += qsizetype(n) * unit;
            cch -= n;
        }
        return text;
    }

    std::vector<QByteArray> m_parts;
    std::size_t m_part = 0;
    qsizetype m_at = 0;
};

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

double doubleAt(const QByteArray& data, qsizetype at)
{
    if (at + 8 > data.size())
        return 0;
    quint64 bits = qFromLittleEndian<quint64>(data.constData() + at);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A number packed into 30 bits: a whole number or the top of a double,
// either of them possibly a hundredth.
double rkValue(quint32 rk)
{
    double value = 0;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

struct SheetEntry
{
    QString name;
    quint32 start = 0;
    quint8 type = 0;
};

// The cells of one worksheet from the records of its substream, after its
// start. False when the records stop before the sheet's end: a damaged file.
bool readCells(Records& records, const QStringList& shared, WorkbookSheet& sheet, bool& dialog)
{
    Rec rec;
    int depth = 1; // the sheet's own start has been read
    // A formula with a text result keeps it in the STRING record that follows;
    // without one the file holds the formula and no value.
    bool awaitingString = false;
    int stringRow = 0, stringColumn = 0;
    auto noString = [&] {
        if (awaitingString)
            sheet.markUncomputed(stringRow + 1, stringColumn + 1);
        awaitingString = false;
    };
    auto cell = [&](int row, int column, const QString& text) { sheet.setCell(row + 1, column + 1, text); };
    while (records.next(rec)) {
        const QByteArray& d = rec.data;
        if (rec.type == Bof) {
            ++depth;
            sheet.setHoldsDrawing(); // a chart drawn on the sheet
            continue;
        }
        if (rec.type == Eof) {
            if (--depth <= 0) {
                noString();
                return true;
            }
            continue;
        }
        if (depth != 1)
            continue; // a chart on the sheet: its own records and data cache
        if (rec.type == SharedFormula || rec.type == Array || rec.type == Table)
            continue; // the formula's own parts, between it and its text result
        if (rec.type != String)
            noString();
        const int row = u16(d, 0), column = u16(d, 2);
        switch (rec.type) {
        case WsBool:
            dialog = u16(d, 0) & DialogSheetFlag;
            break;
        case Obj:
            sheet.setHoldsDrawing();
            break;
        case Number:
            cell(row, column, numberCellText(doubleAt(d, 6)));
            break;
        case Rk:
            cell(row, column, numberCellText(rkValue(u32(d, 6))));
            break;
        case MulRk:
            for (qsizetype at = 4, c = column; at + 6 <= d.size() - 2; at += 6, ++c)
                cell(row, int(c), numberCellText(rkValue(u32(d, at + 2))));
            break;
        case LabelSst: {
            const quint32 index = u32(d, 6);
            cell(row, column, index < quint32(shared.size()) ? shared[int(index)] : QString());
            break;
        }
        case Label:
        case RString:
            cell(row, column, biffString(d, 8, u16(d, 6)));
            break;
        case BoolErr:
            cell(row, column, u8(d, 7) ? errorText(u8(d, 6)) : boolText(u8(d, 6)));
            break;
        case Formula:
            if (u16(d, 12) != 0xFFFF) {
                cell(row, column, numberCellText(doubleAt(d, 6)));
            } else if (u8(d, 6) == 0) { // a text result: in the STRING record that follows
                awaitingString = true;
                stringRow = row;
                stringColumn = column;
            } else if (u8(d, 6) == 1) {
                cell(row, column, boolText(u8(d, 8)));
            } else if (u8(d, 6) == 2) {
                cell(row, column, errorText(u8(d, 8)));
            }
            break;
        case String:
            if (awaitingString)
                cell(stringRow, stringColumn, biffString(d, 2, u16(d, 0)));
            awaitingString = false;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

std::optional<std::vector<WorkbookSheet>> readBiff8(const QByteArray& stream, const QString& path)
{
    Records globals(stream, 0, stream.size());
    Rec rec;
    if (!globals.next(rec) || rec.type != Bof || u16(rec.data, 0) != Biff8)
        return std::nullopt; // an older format

    std::vector<SheetEntry> entries;
    SharedStrings sst;
    bool globalsEnd = false;
    while (!globalsEnd && globals.next(rec)) {
        globalsEnd = rec.type == Eof;
        if (rec.type == FilePass)
            throw WorkbookError(passwordMessage(path));
        if (rec.type == BoundSheet && rec.data.size() >= 8)
            entries.push_back(
                {biffString(rec.data, 7, quint8(rec.data[6])), u32(rec.data, 0), quint8(rec.data[5])});
        if (rec.type == Sst) {
            sst.add(rec.data);
            while (globals.peek() == Continue && globals.next(rec))
                sst.add(rec.data);
        }
    }
    if (!globalsEnd)
        throw WorkbookError(damagedMessage(path),
                            QStringLiteral("the workbook's records stop before their end"));
    const QStringList shared = sst.read();

    // A sheet's records end at the latest where the next sheet's begin; two
    // sheets that start at one place are damage, not two sheets.
    std::vector<qsizetype> starts;
    for (const SheetEntry& entry : entries)
        starts.push_back(entry.start);
    std::sort(starts.begin(), starts.end());
    if (std::adjacent_find(starts.begin(), starts.end()) != starts.end())
        throw WorkbookError(damagedMessage(path), QStringLiteral("two sheets start at one offset"));

    std::vector<WorkbookSheet> sheets;
    for (const SheetEntry& entry : entries) {
        if (entry.type != WorksheetType)
            continue;
        const auto next = std::upper_bound(starts.begin(), starts.end(), qsizetype(entry.start));
        Records records(stream, entry.start, next == starts.end() ? stream.size() : *next);
        if (!records.next(rec) || rec.type != Bof)
            throw WorkbookError(damagedMessage(path),
                                QStringLiteral("sheet %1 has no start").arg(entry.name));
        if (u16(rec.data, 2) != WorksheetSubstream)
            continue; // a chart or macro sheet that the list calls a worksheet
        WorkbookSheet sheet(entry.name);
        bool dialog = false;
        if (!readCells(records, shared, sheet, dialog))
            throw WorkbookError(
                damagedMessage(path),
                QStringLiteral("the records of sheet %1 stop before its end").arg(entry.name));
        if (!dialog)
            sheets.push_back(std::move(sheet));
    }
    return sheets;
}

std::vector<quint8> sheetTypes(const QByteArray& stream)
{
    std::vector<quint8> types;
    Records globals(stream, 0, stream.size());
    Rec rec;
    while (globals.next(rec) && rec.type != Eof) {
        if (rec.type == BoundSheet && rec.data.size() >= 6)
            types.push_back(quint8(rec.data[5]));
    }
    return types;
}

} // namespace gibomer::workbook
