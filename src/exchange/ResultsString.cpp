#include "exchange/ResultsString.h"

#include "core/Errors.h"

#include <limits>

namespace gibomer {

int ParseResultField(QStringView text)
{
    if (text.isEmpty() || text.back() == QLatin1Char(' '))
        return -1;
    // Decimal digits with an optional leading sign, nothing else; blanks count
    // as zeros (a leading blank thus stands in front of the sign).
    bool wellFormed = true;
    bool hasDigit = false;
    qint64 value = 0;
    for (qsizetype i = 0; i < text.size() && wellFormed; ++i) {
        const QChar c = text[i];
        if (i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-')))
            continue;
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        wellFormed = digit || c == QLatin1Char(' ');
        hasDigit = true;
        value = value * 10 + (digit ? c.unicode() - '0' : 0);
        wellFormed = wellFormed && value <= std::numeric_limits<int>::max() + qint64(1);
    }
    if (text.front() == QLatin1Char('-'))
        value = -value;
    if (!wellFormed || !hasDigit || value > std::numeric_limits<int>::max() ||
        value < std::numeric_limits<int>::min())
        throw ConversionError(QStringLiteral("'%1' ni veljavna celoštevilska vrednost").arg(text));
    return static_cast<int>(value);
}

ResultFields CutResultsString(const QString& meritve)
{
    ResultFields fields;
    qsizetype at = 0;
    for (int i = 1; i <= TestCount; ++i) {
        fields[i] = meritve.mid(at, TestWidths[i]);
        at += TestWidths[i];
    }
    return fields;
}

QString PackResultsFromCells(const QStringList& cells)
{
    QString packed;
    for (int i = 1; i <= TestCount; ++i) {
        const int width = TestWidths[i];
        packed += cells.value(i - 1).left(width).rightJustified(width, QLatin1Char(' '));
    }
    return packed;
}

QByteArray PackResultsFromExchangeLine(const QByteArray& line)
{
    return line.mid(41, 32);
}

} // namespace gibomer
