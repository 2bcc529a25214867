// The five bands of T-scores.
#include "analysis/ScoreBands.h"

#include <array>
#include <cmath>

namespace gibomer {

std::optional<int> scoreBand(const std::optional<double>& t)
{
    if (!t || *t <= 0 || !std::isfinite(*t))
        return std::nullopt;
    const double score = std::round(*t);
    if (score <= 39)
        return 1;
    if (score <= 44)
        return 2;
    if (score <= 55)
        return 3;
    if (score <= 60)
        return 4;
    return 5;
}

QString scoreBandName(int band)
{
    static const std::array<const char*, 5> names = {"močno pod povprečjem", "pod povprečjem", "povprečno",
                                                     "nad povprečjem", "močno nad povprečjem"};
    return band >= 1 && band <= 5 ? QString::fromUtf8(names[size_t(band - 1)]) : QString();
}

QString scoreBandRange(int band)
{
    static const std::array<const char*, 5> ranges = {"do 39", "40–44", "45–55", "56–60", "61 in več"};
    return band >= 1 && band <= 5 ? QString::fromUtf8(ranges[size_t(band - 1)]) : QString();
}

QString scoreBandColour(int band)
{
    static const std::array<const char*, 5> colours = {"#f4b6b6", "#fbdcb5", "#f0f0f0", "#cdeccd", "#9ed99e"};
    return band >= 1 && band <= 5 ? QString::fromLatin1(colours[size_t(band - 1)]) : QString();
}

QString scoreBandsLegend()
{
    return QStringLiteral("Barve T-vrednosti: do 39 %1, 40 do 44 %2, 45 do 55 %3, 56 do 60 %4, 61 in več %5. "
                          "T-vrednost 50 je povprečje učencev istega spola in starosti.")
        .arg(scoreBandName(1), scoreBandName(2), scoreBandName(3), scoreBandName(4), scoreBandName(5));
}

} // namespace gibomer
