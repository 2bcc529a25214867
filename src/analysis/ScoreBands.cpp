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

} // namespace gibomer
