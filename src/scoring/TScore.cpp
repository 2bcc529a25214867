// The T-score routine and the hand-entry XT rule.
#include "scoring/TScore.h"

#include "core/Formats.h"

#include <algorithm>
#include <cmath>

namespace gibomer {

int normSexSection(int sex)
{
    return sex == 1 ? 2 : 1;
}

int normAgeGroup(int grade, int schoolType, const QDate& birthDate, int year)
{
    const int birthYear = birthDate.isValid() ? birthDate.year() : serialEpoch().year();
    // Work in 64 bits: grades and years come from the database unchecked.
    long long group = grade;
    if (schoolType >= 1 && schoolType <= 3)
        group = static_cast<long long>(grade) + 1;
    else if (schoolType >= 4 && schoolType <= 8)
        group = static_cast<long long>(grade) + 9;
    if (birthYear > 1980 && schoolType >= 1 && schoolType <= 9) {
        // How far the pupil's real birth year lies from the one the grade implies;
        // a pupil a year or two ahead or behind is scored by age.
        const long long d = (static_cast<long long>(year) - group - 6) - birthYear;
        if (d >= -2 && d <= 2)
            group += d;
    }
    return static_cast<int>(std::clamp<long long>(group, 1, NormAgeGroups));
}

namespace {

// The walk up the row from T index `from`, where every value before it is
// below x and `lastBelow` is the last of them with a raw result (0 for none).
double walkRow(std::span<const double, NormRowLength> row, bool scoreFalls, double x, int from, int lastBelow)
{
    const auto n = [&](int i) { return row[i - FirstTIndex]; };
    const auto score = [&](int p) { return double(scoreFalls ? 100 - p : p); };
    for (int i = from; i <= LastTIndex; ++i) {
        if (n(i) == x) {
            int last = i;
            while (last < LastTIndex && n(last + 1) == x)
                ++last;
            const int d = last - i;
            int p = i + d / 2;
            // A run of even length has two middles: take the one with the higher T-score.
            if (d % 2 == 1 && !scoreFalls)
                ++p;
            return score(p);
        }
        if (n(i) > x) {
            if (i == FirstTIndex)
                return score(FirstTIndex - 1);
            const double a = std::fabs(x - n(i - 1));
            const double b = std::fabs(x - n(i));
            int p;
            if (a < b)
                p = i - 1;
            else if (a > b)
                p = i;
            else
                p = scoreFalls ? i - 1 : i; // half-way: the higher T-score
            return score(p);
        }
        if (n(i) < x && n(i) != NoNormValue)
            lastBelow = i;
    }
    if (lastBelow == 0)
        return 0.0; // the row holds no usable value
    return score(lastBelow == LastTIndex ? LastTIndex + 1 : lastBelow);
}

double tScoreInGroup(const NormTableData& table, int section, int group, int test, double value)
{
    const auto row = table.row(section, group, test);
    const bool falls = scoreFallsWithValue(test);
    return table.rowAscending(section, group, test) ? tScoreOnAscendingRow(row, falls, value)
                                                    : tScoreOnRow(row, falls, value);
}

} // namespace

double tScoreOnRow(std::span<const double, NormRowLength> row, bool scoreFalls, double x)
{
    return walkRow(row, scoreFalls, x, FirstTIndex, 0);
}

double tScoreOnAscendingRow(std::span<const double, NormRowLength> row, bool scoreFalls, double x)
{
    if (std::isnan(x))
        return tScoreOnRow(row, scoreFalls, x);
    // Every value before the first one not below x is below it: the walk
    // would pass them without stopping.
    const int from = FirstTIndex + int(std::lower_bound(row.begin(), row.end(), x) - row.begin());
    int lastBelow = from - 1;
    while (lastBelow >= FirstTIndex && row[lastBelow - FirstTIndex] == NoNormValue)
        --lastBelow;
    return walkRow(row, scoreFalls, x, from, lastBelow < FirstTIndex ? 0 : lastBelow);
}

double ComputeTScore(const NormTableData& table, int test, int sex, int grade, int schoolType, double value,
                     const QDate& birthDate, int year)
{
    if (test < 1 || test > TestCount)
        return 0.0;
    return tScoreInGroup(table, normSexSection(sex), normAgeGroup(grade, schoolType, birthDate, year), test,
                         value);
}

double ComputeTScore(int test, int sex, int grade, int schoolType, double value, const QDate& birthDate,
                     int year)
{
    return ComputeTScore(NormTable(), test, sex, grade, schoolType, value, birthDate, year);
}

double roundHalfEven(double value)
{
    const double below = std::floor(value);
    const double rest = value - below;
    if (rest < 0.5)
        return below;
    if (rest > 0.5)
        return below + 1.0;
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

namespace {

// The mean of the eight motor T-scores to two decimals, when all eight count
// and add up to more than 0.
template <typename Counts>
std::optional<double> meanOfMotorScores(const TestValues& raw, const TestValues& tScores, Counts counts)
{
    double sum = 0.0;
    int count = 0;
    for (int test = FirstMotorTest; test <= TestCount; ++test) {
        if (raw[test] && tScores[test] && counts(*raw[test])) {
            sum += roundHalfEven(*tScores[test]);
            ++count;
        }
    }
    if (sum > 0.0 && count == TestCount - FirstMotorTest + 1)
        return roundHalfEven(sum / count * 100.0) / 100.0;
    return std::nullopt;
}

} // namespace

std::optional<double> handEntryXT(const TestValues& raw, const TestValues& tScores)
{
    return meanOfMotorScores(raw, tScores, [](double value) { return value > 0.0; });
}

std::optional<double> importXT(const TestValues& raw, const TestValues& tScores)
{
    return meanOfMotorScores(raw, tScores, [](double value) { return value >= 0.0; });
}

RowScores scoreResultsRow(const NormTableData& norms, ResultsRoad road, int sex, int grade, int schoolType,
                          const QDate& birthDate, int year, const TestValues& raw)
{
    RowScores scores;
    scores.ageGroup = normAgeGroup(grade, schoolType, birthDate, year);
    const int section = normSexSection(sex);
    for (int test = 1; test <= TestCount; ++test) {
        if (raw[test])
            scores.tScores[test] = tScoreInGroup(norms, section, scores.ageGroup, test, *raw[test]);
    }
    scores.xt = road == ResultsRoad::Hand ? handEntryXT(raw, scores.tScores) : importXT(raw, scores.tScores);
    return scores;
}

} // namespace gibomer
