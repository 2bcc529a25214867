// Percent-better labels from the evaluation bands.
#include "analysis/PercentBetter.h"

#include "core/Dataset.h"
#include "core/Formats.h"

#include <cmath>

namespace gibomer {

// Rounds to three significant digits, then prints one decimal. For 63.27 that is 2 digits, scale
// 10, 63.3. For 0.04567 it is −1 digits, scale 10^4, 0.0457, printed with one decimal. Zero and
// non-finite values skip the rounding.
QString formatPercent(double value)
{
    if (value != 0 && std::isfinite(value)) {
        const int digitsBefore = static_cast<int>(std::floor(std::log10(std::abs(value)))) + 1;
        const double scale = std::pow(10.0, 3 - digitsBefore);
        value = std::round(value * scale) / scale;
    }
    return formatFixed(value, 1);
}

// Reads rows as rising in score and interpolates between the last row at or below x and the first
// row above it. With rows (40, 16) and (50, 50), x = 45 gives 16 + 34 × 5 / 10 = 33. At or above
// the last row it returns the last percentage; with no rows it returns 0.
double percentBelow(const BandRows& rows, double x)
{
    size_t i = 0;
    while (i < rows.size() && !(rows[i].first > x))
        ++i;
    if (i == rows.size())
        return rows.empty() ? 0.0 : rows.back().second;
    const auto [c1, b1] = rows[i];
    const auto [c0, b0] = rows[i == 0 ? 0 : i - 1];
    // Also the result when two neighbouring rows share a score, which keeps the division from
    // being by zero.
    if (c1 - c0 == 0)
        return 0.0; // below the first row
    return b0 + (b1 - b0) * (x - c0) / (c1 - c0);
}

QString PercentBetter(const BandRows& rows, int x)
{
    // A score below the first row counts as better than everyone, so it returns "100" without
    // interpolating.
    if (!rows.empty() && rows.front().first > x)
        return QStringLiteral("100");
    return formatPercent(100.0 - percentBelow(rows, x));
}

namespace {

BandRows readColumn(const Dataset& d, const QString& column, bool& error)
{
    BandRows rows;
    const int c = d.fieldIndex(column);
    const int b = d.fieldIndex(QStringLiteral("BOLJSI"));
    // A closed dataset, or one missing either column, sets the shared error flag, which both
    // columns of readEvaluationBands then share.
    if (!d.isOpen() || c < 0 || b < 0) {
        error = true;
        return rows;
    }
    for (int r = 0; r < d.rowCount(); ++r)
        rows.emplace_back(d.value(r, c).toDouble(), d.value(r, b).toDouble());
    return rows;
}

} // namespace

EvaluationBands readEvaluationBands(const Dataset& vrednotenje)
{
    EvaluationBands bands;
    bands.t = readColumn(vrednotenje, QStringLiteral("T"), bands.readError);
    bands.xt = readColumn(vrednotenje, QStringLiteral("XT"), bands.readError);
    return bands;
}

QString EvaluationBands::PercentBetterT(int x) const
{
    // After a read error every label is "0".
    return readError ? QStringLiteral("0") : PercentBetter(t, x);
}

QString EvaluationBands::PercentBetterXT(int x) const
{
    return readError ? QStringLiteral("0") : PercentBetter(xt, x);
}

QString PercentBetterT(const Dataset& vrednotenje, int x)
{
    return readEvaluationBands(vrednotenje).PercentBetterT(x);
}

QString PercentBetterXT(const Dataset& vrednotenje, int x)
{
    return readEvaluationBands(vrednotenje).PercentBetterXT(x);
}

} // namespace gibomer
