// The class overview and the year's completeness, from the results rows of
// one school year and the stored reasons for tests not done.
#include "analysis/ClassOverview.h"

#include "analysis/Exemptions.h"
#include "analysis/PercentBetter.h"
#include "core/DataModule.h"
#include "core/Formats.h"
#include "core/SlovenianOrder.h"
#include "core/Sql.h"
#include "core/TextKeys.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace gibomer {

namespace {

// The pupils with a results row in a group of the year, of the grade and
// class where given, with their reasons for tests not done.
std::vector<OverviewPupil> pupilsOfYear(TDM& dm, int year, std::optional<int> grade,
                                        const std::optional<QString>& oddelek)
{
    // The column order is fixed because the values are later read by position. Positions 0..7 hold
    // the pupil, class and XT, followed by each test's raw value and T-score in pairs.
    QString sql =
        QStringLiteral("SELECT u.ID_UCENEC,u.PRIIMEK,u.IME,u.ROJSTVO,u.SPOL,m.RAZRED,m.ODDELEK,v.XT");
    for (int i = 1; i <= TestCount; ++i)
        sql += QStringLiteral(",v.%1,v.%1T").arg(QLatin1String(TestCodes[i]));
    sql += QStringLiteral(" FROM T_VREDNOST v JOIN T_UCENEC u ON u.ID_UCENEC=v.ID_UCENEC"
                          " JOIN T_MERITEV m ON m.ID_MERITEV=v.ID_MERITEV WHERE m.LETO_MERITVE=:leto");
    SqlParams params = {{QStringLiteral(":leto"), year}};
    if (grade) {
        sql += QStringLiteral(" AND m.RAZRED=:razred");
        params.emplace_back(QStringLiteral(":razred"), *grade);
    }
    if (oddelek) {
        // The label is matched through keyColumn and textKey, the same key comparison
        // BoundCondition::textEquals uses, not as typed.
        sql += QStringLiteral(" AND %1=:oddelek").arg(keyColumn(QStringLiteral("m.ODDELEK")));
        params.emplace_back(QStringLiteral(":oddelek"), textKey(*oddelek));
    }
    const YearExemptions exemptions = exemptionsOfYear(dm, year);
    std::vector<OverviewPupil> pupils;
    QSqlQuery query = execSql(dm.db(), sql, params);
    while (query.next()) {
        OverviewPupil p;
        p.id = query.value(0).toInt();
        p.priimek = query.value(1).toString().trimmed();
        p.ime = query.value(2).toString().trimmed();
        const QDate born = QDate::fromString(query.value(3).toString().left(10), Qt::ISODate);
        // A date equal to serialEpoch() counts as no birth date. Otherwise the age is the
        // difference of the years, so a pupil born in 2010 is 14 in school year 2024.
        if (born.isValid() && born != serialEpoch())
            p.age = year - born.year();
        p.spol = query.value(4).toInt();
        p.razred = query.value(5).toInt();
        p.oddelek = query.value(6).toString();
        p.xt = finiteNumber(query.value(7));
        for (int i = 1; i <= TestCount; ++i) {
            OverviewCell& cell = p.tests[i];
            // Test i's pair sits at 8+2(i-1) and 9+2(i-1), so test 1 is at 8 and 9 and test 11 at
            // 28 and 29.
            cell.raw = finiteNumber(query.value(8 + 2 * (i - 1)));
            cell.t = finiteNumber(query.value(9 + 2 * (i - 1)));
            // A reason is looked up only for a test without a raw value, so a measured test never
            // carries an exemption.
            if (!cell.raw) {
                const auto reason = exemptions.find({p.id, i});
                if (reason != exemptions.end())
                    cell.exemption = reason->second;
            }
        }
        pupils.push_back(p);
    }
    return pupils;
}

std::optional<double> averageOf(const std::vector<double>& values)
{
    if (values.empty())
        return std::nullopt;
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

void countCell(TestSummary& summary, const OverviewCell& cell)
{
    // Each cell lands in exactly one of the three counts, with tested checked first, so a raw
    // value outranks a stored reason.
    if (cell.tested())
        ++summary.tested;
    else if (cell.exempt())
        ++summary.exempt;
    else
        ++summary.missing;
}

TestSummary summaryOf(const std::vector<OverviewPupil>& pupils, int test)
{
    TestSummary summary;
    std::vector<double> raws, scores;
    for (const OverviewPupil& p : pupils) {
        const OverviewCell& cell = p.tests[test];
        countCell(summary, cell);
        // The raw statistics take every raw value. T-scores of 0 (no norm applied) and missing
        // ones are left out of the T statistics.
        if (cell.raw)
            raws.push_back(*cell.raw);
        if (cell.t && *cell.t > 0)
            scores.push_back(*cell.t);
    }
    summary.average = averageOf(raws);
    summary.median = medianOf(raws);
    summary.averageT = averageOf(scores);
    summary.medianT = medianOf(scores);
    return summary;
}

TestSummary xtSummaryOf(const std::vector<OverviewPupil>& pupils)
{
    TestSummary summary;
    std::vector<double> values;
    for (const OverviewPupil& p : pupils) {
        if (p.xt) {
            ++summary.tested;
            values.push_back(*p.xt);
            continue;
        }
        // A pupil without XT counts as exempt when any test from FirstMotorTest on is exempt, and
        // otherwise as missing. A pupil with XT counts as tested whatever the cells hold.
        const bool motorExempt = std::any_of(p.tests.begin() + FirstMotorTest, p.tests.end(),
                                             [](const OverviewCell& cell) { return cell.exempt(); });
        ++(motorExempt ? summary.exempt : summary.missing);
    }
    // XT has a single scale, so its average and median fill both the raw and the T fields.
    summary.average = summary.averageT = averageOf(values);
    summary.median = summary.medianT = medianOf(values);
    return summary;
}

bool bySurnameThenName(const OverviewPupil& a, const OverviewPupil& b)
{
    if (const int c = compareSlovenian(a.priimek, b.priimek))
        return c < 0;
    if (const int c = compareSlovenian(a.ime, b.ime))
        return c < 0;
    // The identifier breaks ties between equal names, so the order is strict and repeatable.
    return a.id < b.id;
}

} // namespace

std::optional<double> medianOf(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    // values is a copy, so sorting leaves the caller's vector alone. {3,1,2} gives 2, and
    // {4,1,3,2} gives (2+3)/2 = 2.5.
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return values[middle];
    return (values[middle - 1] + values[middle]) / 2.0;
}

ClassOverview classOverview(TDM& dm, int year, int grade, const std::optional<QString>& oddelek)
{
    ClassOverview overview;
    overview.year = year;
    overview.grade = grade;
    // A missing or blank label means the whole grade; a given label is trimmed before the query.
    const std::optional<QString> label =
        oddelek && !oddelek->trimmed().isEmpty() ? std::optional<QString>(oddelek->trimmed()) : std::nullopt;
    overview.pupils = pupilsOfYear(dm, year, grade, label);
    // The label as the class register spells it, whatever case was typed.
    if (label)
        overview.oddelek = overview.pupils.empty() ? label->toUpper() : overview.pupils.front().oddelek;
    // Only rows of the same pupil compare equal, and the stable sort keeps those rows in query
    // order.
    std::stable_sort(overview.pupils.begin(), overview.pupils.end(), bySurnameThenName);
    const EvaluationBands bands = readEvaluationBands(dm.A_VREDNOTENJE());
    for (OverviewPupil& p : overview.pupils)
        if (p.xt)
            p.xtPercentBetter = bands.PercentBetterXT(int(std::lround(*p.xt)));
    for (int i = 1; i <= TestCount; ++i)
        overview.tests[i] = summaryOf(overview.pupils, i);
    overview.xt = xtSummaryOf(overview.pupils);
    return overview;
}

std::optional<double> percentTested(int tested, int missing)
{
    // Nothing due gives no percentage instead of a division by zero. Exempt tests never enter, so
    // 18 tested, 2 missing and 5 exempt give 90.
    if (tested + missing <= 0)
        return std::nullopt;
    return 100.0 * tested / double(tested + missing);
}

Completeness completeness(TDM& dm, int year)
{
    Completeness result;
    result.year = year;
    // Groups of one class in the year (an import may write several) count as one class.
    std::map<std::pair<int, QString>, std::vector<OverviewPupil>> byClass;
    // Grouping by grade and by the label's key merges groups whose labels share a key, and the map
    // visits each class once.
    for (OverviewPupil& p : pupilsOfYear(dm, year, std::nullopt, std::nullopt))
        byClass[{p.razred, textKey(p.oddelek)}].push_back(std::move(p));
    for (const auto& [key, pupils] : byClass) {
        CompletenessRow row;
        row.razred = key.first;
        // The class is spelled as its first pupil's label.
        row.oddelek = pupils.front().oddelek;
        row.pupils = int(pupils.size());
        for (const OverviewPupil& p : pupils)
            for (int i = 1; i <= TestCount; ++i) {
                countCell(row.tests[i], p.tests[i]);
                // Every cell is counted twice, once for its class and once for the school total.
                // The total's per-test counts therefore equal the sum over the classes.
                countCell(result.total.tests[i], p.tests[i]);
            }
        for (int i = 1; i <= TestCount; ++i) {
            row.tested += row.tests[i].tested;
            row.missing += row.tests[i].missing;
            row.exempt += row.tests[i].exempt;
        }
        // total.razred is not set here and stays 0, which marks the school row.
        result.total.pupils += row.pupils;
        result.total.tested += row.tested;
        result.total.missing += row.missing;
        result.total.exempt += row.exempt;
        result.classes.push_back(row);
    }
    // The map's order follows the label keys, so the rows are sorted again: by grade, then by
    // label in Slovenian order.
    std::stable_sort(result.classes.begin(), result.classes.end(),
                     [](const CompletenessRow& a, const CompletenessRow& b) {
                         if (a.razred != b.razred)
                             return a.razred < b.razred;
                         return compareSlovenian(a.oddelek, b.oddelek) < 0;
                     });
    return result;
}

} // namespace gibomer
