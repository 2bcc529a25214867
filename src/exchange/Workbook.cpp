// Common parts of the workbook readers and the writer: cells, the cell-text
// rule, and telling the formats apart.
#include "exchange/Workbook.h"

#include "core/Formats.h"
#include "exchange/WorkbookFormats.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace gibomer {

// A cell that was never set, or was set to empty text, has no key in the hash, so value() returns
// an empty QString for it.
QString WorkbookSheet::cell(int row, int column) const
{
    return m_cells.value(key(row, column));
}

// Empty text erases the cell instead of storing it, so forEachCell visits only cells that hold
// text.
void WorkbookSheet::setCell(int row, int column, const QString& text)
{
    if (text.isEmpty()) {
        m_cells.remove(key(row, column));
        return;
    }
    m_cells.insert(key(row, column), text);
    m_lastRow = std::max(m_lastRow, row);
}

void WorkbookSheet::forEachCell(const std::function<void(int, int, const QString&)>& visit) const
{
    // A key holds the row in its high 32 bits and the column in its low 32 bits. Both are unpacked
    // here, and cells come in hash order.
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        visit(int(it.key() >> 32), int(it.key() & 0xffffffffu), it.value());
}

// The column is written in base 26 with digits A to Z and no zero. Column 28: (27 % 26) gives 'B',
// then c becomes 27 / 26 = 1, giving 'A', so the result is "AB" plus the row. A column of 0 or
// less gives only the row number.
QString cellName(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

QString numberCellText(double value)
{
    // Infinities and NaN become an empty cell.
    if (!std::isfinite(value))
        return {};
    // -0 compares equal to 0, so it takes this branch too.
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    return formatGeneral(value);
}

// The checks run in order, and the first one that fails is reported. The length is counted in
// UTF-16 code units.
QString sheetNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("ime lista je prazno");
    if (name.size() > 31)
        return QStringLiteral("ime lista je daljše od 31 znakov");
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (const QChar c : name) {
        if (forbidden.contains(c))
            return QStringLiteral("ime lista ne sme vsebovati znaka %1").arg(c);
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return QStringLiteral("ime lista se ne sme začeti ali končati z opuščajem");
    return {};
}

QString repeatedSheetName(const QStringList& names)
{
    // Names are compared case-folded. The name returned is the later one, as written: {"Data",
    // "DATA"} gives "DATA".
    QStringList seen;
    for (const QString& name : names) {
        const QString folded = name.toCaseFolded();
        if (seen.contains(folded))
            return name;
        seen << folded;
    }
    return {};
}

namespace workbook {

QString notWorkbookMessage(const QString& path)
{
    return QStringLiteral("Datoteka %1 ni delovni zvezek (.xlsx ali .xls).").arg(QFileInfo(path).fileName());
}

QString damagedMessage(const QString& path)
{
    return QStringLiteral("Delovni zvezek %1 je poškodovan in ga ni mogoče prebrati.")
        .arg(QFileInfo(path).fileName());
}

QString passwordMessage(const QString& path)
{
    return QStringLiteral(
               "Delovni zvezek %1 je zaščiten z geslom. Shranite ga brez gesla in ga uvozite znova.")
        .arg(QFileInfo(path).fileName());
}

std::optional<double> serialFromIsoText(const QString& text)
{
    // The first 10 characters must be an ISO date. From index 11, up to 8 characters are read as a
    // time; the separator at index 10 is not checked. Text with only a time, such as "12:00",
    // gives 0.5. Text longer than a date whose tail is not a valid time gives nullopt.
    const QString t = text.trimmed();
    const QDate date = QDate::fromString(t.left(10), Qt::ISODate);
    if (t.size() >= 10 && date.isValid()) {
        double serial = serialFromDate(date);
        if (t.size() > 10) {
            const QTime time = QTime::fromString(t.mid(11, 8), Qt::ISODate);
            if (!time.isValid())
                return std::nullopt;
            serial += time.msecsSinceStartOfDay() / 86400000.0;
        }
        return serial;
    }
    const QTime time = QTime::fromString(t, Qt::ISODate);
    if (time.isValid())
        return time.msecsSinceStartOfDay() / 86400000.0;
    return std::nullopt;
}

} // namespace workbook

namespace {

std::vector<WorkbookSheet> withoutDrawingSheets(std::vector<WorkbookSheet> sheets)
{
    // Drops sheets with no cells that hold a drawing.
    std::erase_if(sheets, [](const WorkbookSheet& s) { return s.lastRow() == 0 && s.holdsDrawing(); });
    return sheets;
}

} // namespace

// The format is chosen by the first bytes. The zip signature means .xlsx, and the compound-file
// signature means .xls or an encrypted .xlsx. Anything else, including a file shorter than 8
// bytes, is refused.
std::vector<WorkbookSheet> readWorkbook(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("Datoteke %1 ni mogoče odpreti.").arg(path), file.errorString());
    const QByteArray head = file.read(8);
    static const QByteArray zipMagic("PK\x03\x04", 4);
    static const QByteArray oleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head.startsWith(zipMagic)) {
        // The readers open the file again by its path.
        file.close();
        return withoutDrawingSheets(workbook::readXlsx(path));
    }
    if (head == oleMagic) {
        // A password-protected .xlsx is a compound file whose payload is the
        // stream "EncryptedPackage"; its directory names are UTF-16LE.
        const QByteArray all = head + file.readAll();
        file.close();
        const QString marker = QStringLiteral("EncryptedPackage");
        // The marker's UTF-16 code units are copied as raw bytes and searched for anywhere in the
        // file.
        const QByteArray utf16(reinterpret_cast<const char*>(marker.utf16()), marker.size() * 2);
        if (all.contains(utf16))
            throw WorkbookError(workbook::passwordMessage(path));
        return withoutDrawingSheets(workbook::readXls(path));
    }
    throw WorkbookError(workbook::notWorkbookMessage(path));
}

} // namespace gibomer
