// The cached results of formula cells in an .xls, which the reading library
// leaves out: the workbook stream is taken from the compound file and its
// FORMULA records (with the STRING record that follows a text result) are read.
#include "exchange/CompoundFile.h"
#include "exchange/WorkbookFormats.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace gibomer::workbook {

namespace {

// A BIFF8 string of cch characters at `at`: a flags byte, then 8-bit or
// UTF-16 characters (rich-text and phonetic parts only lengthen the record).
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
        const int n = int(std::min<qsizetype>(cch, (data.size() - p) / 2));
        QString text(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            text[i] = QChar(u16(data, p + 2 * i));
        return text;
    }
    return QString::fromLatin1(data.constData() + p, std::min<qsizetype>(cch, data.size() - p));
}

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
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#N/A");
    }
}

} // namespace

std::vector<FormulaCell> readXlsFormulas(const QByteArray& file)
{
    std::vector<FormulaCell> cells;
    const CompoundFile compound(file);
    const QByteArray book = compound.stream(QStringLiteral("Workbook"));
    if (book.isEmpty())
        return cells; // older formats keep their formulas unread

    // The sheets' names and where their records start.
    std::vector<std::pair<QString, quint32>> sheets;
    for (qsizetype at = 0; at + 4 <= book.size();) {
        const quint16 type = u16(book, at), length = u16(book, at + 2);
        const QByteArray data = book.mid(at + 4, length);
        if (type == 0x0085 && data.size() >= 8)
            sheets.emplace_back(biffString(data, 7, quint8(data[6])), u32(data, 0));
        if (type == 0x000A) // the end of the workbook globals
            break;
        at += 4 + length;
    }

    // A sheet's records end with its end record, and at the latest where the
    // next sheet's begin: so each record is read once, whatever the starts say.
    std::vector<qsizetype> starts;
    for (const auto& sheet : sheets)
        starts.push_back(sheet.second);
    std::sort(starts.begin(), starts.end());

    for (const auto& [name, start] : sheets) {
        FormulaCell pending;
        bool awaitingString = false;
        const auto next = std::upper_bound(starts.begin(), starts.end(), qsizetype(start));
        const qsizetype end = next == starts.end() ? book.size() : *next;
        for (qsizetype at = start; at + 4 <= end;) {
            const quint16 type = u16(book, at), length = u16(book, at + 2);
            const QByteArray data = book.mid(at + 4, length);
            at += 4 + length;
            if (type == 0x000A)
                break;
            if (type == 0x0207 && awaitingString) {
                pending.text = biffString(data, 2, u16(data, 0));
                cells.push_back(pending);
                awaitingString = false;
                continue;
            }
            if (type != 0x0006 || data.size() < 14)
                continue;
            FormulaCell cell{name, int(u16(data, 0)) + 1, int(u16(data, 2)) + 1, {}};
            if (u16(data, 12) == 0xFFFF) {
                switch (quint8(data[6])) {
                case 0: // a text result: in the STRING record that follows
                    pending = cell;
                    awaitingString = true;
                    continue;
                case 1:
                    cell.text = data[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    break;
                case 2:
                    cell.text = errorText(quint8(data[8]));
                    break;
                default: // an empty text
                    continue;
                }
            } else {
                double value = 0;
                std::memcpy(&value, data.constData() + 6, sizeof value);
                cell.text = numberCellText(qFromLittleEndian(value));
            }
            cells.push_back(cell);
        }
    }
    return cells;
}

} // namespace gibomer::workbook
