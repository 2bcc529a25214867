// The analysis statements of the four kinds, and the same yearly rows of the
// group kinds summed from the per-group sums.
#include "analysis/GroupAnalysis.h"

#include "core/DataModule.h"
#include "core/ResultSums.h"
#include "core/SqliteStatement.h"
#include "core/TestTables.h"

#include <map>

namespace gibomer {

namespace {

// Every analysis statement requires m.LETO_MERITVE in its condition, so
// inner joins give the same rows as left joins from the pupil would.
const char* const ResultJoin = "FROM T_UCENEC u\n"
                               "JOIN T_VREDNOST v ON u.ID_UCENEC=v.ID_UCENEC\n"
                               "JOIN T_MERITEV m ON m.ID_MERITEV=v.ID_MERITEV";

const char* const MotorScores[] = {"DPRT", "SDMT", "PONT", "DTT", "PRET", "VZGT", "T60T", "T600T"};

QString joined(const QStringList& parts, const char* separator = ",")
{
    return parts.join(QString::fromLatin1(separator));
}

// The pupil's stored values, each plus 0.01; an empty value stays empty.
QString pupilStatement(const QString& where)
{
    QStringList cols{QStringLiteral("m.LETO_MERITVE")};
    for (int t = 1; t <= TestCount; ++t) {
        const QString code = QString::fromLatin1(TestCodes[t]);
        cols << QStringLiteral("v.%1+0.01 AS %1").arg(code) << QStringLiteral("v.%1T+0.01 AS %1T").arg(code);
    }
    cols << QStringLiteral("v.XT+0.01 AS XT");
    return QStringLiteral("SELECT ") + joined(cols) + QLatin1Char('\n') + QLatin1String(ResultJoin) +
           QStringLiteral("\nWHERE ") + where + QStringLiteral("\nORDER BY m.LETO_MERITVE");
}

QString positive(const QString& expr)
{
    return QStringLiteral("CASE WHEN %1>0 THEN 1 ELSE 0 END").arg(expr);
}

// The average of a T-score column without its zeros (a 0 means "no norm" and
// is not a result); 0 when every score is 0, empty when there is none.
QString scoreAverage(const QString& column)
{
    return QStringLiteral("COALESCE(AVG(NULLIF(%1,0)),CASE WHEN COUNT(%1)>0 THEN 0 END)").arg(column);
}

// Plain yearly averages, T-scores without their zeros. XT: the sum of the eight motor averages (a missing
// T60 or T600 average counting 0) over the number of them above 0; a
// missing one of the first six leaves XT empty, a zero divisor too.
QString averagesStatement(const QString& where)
{
    QStringList cols{QStringLiteral("m.LETO_MERITVE")};
    for (int t = 1; t <= TestCount; ++t) {
        const QString code = QString::fromLatin1(TestCodes[t]);
        cols << QStringLiteral("AVG(v.%1) AS %1").arg(code)
             << QStringLiteral("%1 AS %2T").arg(scoreAverage(QStringLiteral("v.%1T").arg(code)), code);
    }
    QStringList sum, count;
    for (const char* m : MotorScores) {
        const QString avg = scoreAverage(QStringLiteral("v.%1").arg(QLatin1String(m)));
        const bool mayBeMissing =
            QLatin1String(m) == QLatin1String("T60T") || QLatin1String(m) == QLatin1String("T600T");
        sum << (mayBeMissing ? QStringLiteral("COALESCE(%1,0)").arg(avg) : avg);
        count << positive(avg);
    }
    cols << QStringLiteral("(%1)/NULLIF(%2,0) AS XT")
                .arg(sum.join(QLatin1Char('+')), count.join(QLatin1Char('+')));
    return QStringLiteral("SELECT ") + joined(cols) + QLatin1Char('\n') + QLatin1String(ResultJoin) +
           QStringLiteral("\nWHERE ") + where +
           QStringLiteral("\nGROUP BY m.LETO_MERITVE\nORDER BY m.LETO_MERITVE");
}

// Whole school: one sub-group per class-year group and sex. Per year: raw
// values are the plain average of the sub-group averages; T-scores the
// average of the sub-group averages weighted by sub-group size, counting in
// the divisor only sub-groups above 0; XT the sum of the sub-groups' motor
// scores over the number of sub-groups whose score is above 0.
QString wholeSchoolStatement(const QString& where)
{
    QStringList inner{QStringLiteral("COUNT(*) AS ST2"),
                      QStringLiteral("MAX(m.LETO_MERITVE) AS LETO_MERITVE2")};
    QStringList outer{QStringLiteral("tab.LETO_MERITVE2 AS LETO_MERITVE")};
    for (int t = 1; t <= TestCount; ++t) {
        const QString code = QString::fromLatin1(TestCodes[t]);
        const QString raw2 = code + QLatin1Char('2');
        inner << QStringLiteral("AVG(v.%1) AS %2").arg(code, raw2)
              << QStringLiteral("%1 AS %2T2").arg(scoreAverage(QStringLiteral("v.%1T").arg(code)), code);
        outer << QStringLiteral("AVG(%1) AS %2").arg(raw2, code)
              << QStringLiteral("SUM(%1T2*ST2)/NULLIF(SUM(CASE WHEN %1T2>0 THEN ST2 ELSE 0 END),0) AS %1T")
                     .arg(code);
    }
    QStringList sum, count;
    for (const char* m : MotorScores) {
        const QString avg = scoreAverage(QStringLiteral("v.%1").arg(QLatin1String(m)));
        sum << QStringLiteral("COALESCE(%1,0.0)").arg(avg);
        count << positive(avg);
    }
    inner << QStringLiteral("(%1)/NULLIF(%2,0) AS XS2")
                 .arg(sum.join(QLatin1Char('+')), count.join(QLatin1Char('+')));
    outer << QStringLiteral("SUM(XS2)/NULLIF(SUM(CASE WHEN XS2>0 THEN 1 ELSE 0 END),0) AS XT");
    return QStringLiteral("SELECT ") + joined(outer) + QStringLiteral("\nFROM (\nSELECT ") + joined(inner) +
           QLatin1Char('\n') + QLatin1String(ResultJoin) + QStringLiteral("\nWHERE ") + where +
           QStringLiteral("\nGROUP BY m.ID_MERITEV,u.SPOL\n) AS tab\nGROUP BY tab.LETO_MERITVE2\n"
                          "ORDER BY tab.LETO_MERITVE2");
}

// How many T-scores of the analysed results are 0: results without a norm,
// shown as "—" and left out of every average.
int zeroScoreCount(TDM& dm, const BoundCondition& where)
{
    QStringList zeros;
    for (int t = 1; t <= TestCount; ++t)
        zeros << QStringLiteral("SUM(CASE WHEN v.%1T=0 THEN 1 ELSE 0 END)").arg(QLatin1String(TestCodes[t]));
    const QString statement = QStringLiteral("SELECT ") + zeros.join(QLatin1Char('+')) + QLatin1Char('\n') +
                              QLatin1String(ResultJoin) + QStringLiteral("\nWHERE ") + where.sql;
    const ResultTable count = ResultTable::query(dm.db(), statement, where.params);
    return count.isEmpty() ? 0 : count.value(0, 0).toInt();
}

// A value as SQLite computes it: NULL, an integer (the 0 of an average of
// T-scores that are all 0) or a real.
struct Value
{
    enum Type
    {
        Null,
        Integer,
        Real
    } type = Null;
    double value = 0;

    static Value real(double v) { return {Real, v}; }
    bool isNull() const { return type == Null; }
    bool positive() const { return type != Null && value > 0; }
    QVariant toVariant() const
    {
        switch (type) {
        case Integer:
            return QVariant(qlonglong(value));
        case Real:
            return QVariant(value);
        default:
            return QVariant(QMetaType::fromType<QString>()); // as the Qt driver gives NULL
        }
    }
};

Value average(const ColumnSum& s)
{
    return s.count > 0 ? Value::real(s.sum / double(s.count)) : Value{};
}

// scoreAverage() of the statements: the average without the zeros, 0 when
// every score is 0, NULL when there is none.
Value scoreAverage(const ScoreSum& s)
{
    if (s.nonZero.count > 0)
        return average(s.nonZero);
    return s.present > 0 ? Value{Value::Integer, 0} : Value{};
}

void add(ColumnSum& into, const ColumnSum& s)
{
    into.sum += s.sum;
    into.count += s.count;
}

void add(SexSums& into, const SexSums& s)
{
    into.rows += s.rows;
    for (int t = 1; t <= TestCount; ++t) {
        add(into.raw[t], s.raw[t]);
        add(into.scores[t].nonZero, s.scores[t].nonZero);
        into.scores[t].present += s.scores[t].present;
        into.scores[t].zeros += s.scores[t].zeros;
    }
}

int zeros(const SexSums& s)
{
    std::int64_t n = 0;
    for (int t = 1; t <= TestCount; ++t)
        n += s.scores[t].zeros;
    return int(n);
}

// The result columns: LETO_MERITVE, each test's raw value and T-score, XT.
QStringList resultFields()
{
    QStringList fields{QStringLiteral("LETO_MERITVE")};
    for (int t = 1; t <= TestCount; ++t)
        fields << QLatin1String(TestCodes[t]) << QLatin1String(TestCodes[t]) + QLatin1Char('T');
    fields << QStringLiteral("XT");
    return fields;
}

// XT of the yearly averages: the eight motor averages (a missing T60 or T600
// counting 0) over the number of them above 0.
Value averagesXt(const std::array<Value, TestCount + 1>& scores)
{
    double sum = 0;
    int positive = 0;
    for (int t = FirstMotorTest; t <= TestCount; ++t) {
        const Value& s = scores[t];
        const bool mayBeMissing = t >= TestCount - 1;
        if (s.isNull() && !mayBeMissing)
            return {};
        sum += s.isNull() ? 0 : s.value;
        positive += s.positive() ? 1 : 0;
    }
    return positive > 0 ? Value::real(sum / positive) : Value{};
}

// A sub-group's motor score in the whole-school analysis: every missing
// average counts 0.
Value subGroupXt(const std::array<Value, TestCount + 1>& scores)
{
    double sum = 0;
    int positive = 0;
    for (int t = FirstMotorTest; t <= TestCount; ++t) {
        sum += scores[t].isNull() ? 0 : scores[t].value;
        positive += scores[t].positive() ? 1 : 0;
    }
    return positive > 0 ? Value::real(sum / positive) : Value{};
}

struct Year
{
    QVariant year;
    std::vector<const SexSums*> subGroups; // in the order of group and sex
};

std::vector<QVariant> averagesRow(const Year& y)
{
    SexSums total;
    for (const SexSums* s : y.subGroups)
        add(total, *s);
    std::vector<QVariant> row{y.year};
    std::array<Value, TestCount + 1> scores;
    for (int t = 1; t <= TestCount; ++t) {
        scores[t] = scoreAverage(total.scores[t]);
        row.push_back(average(total.raw[t]).toVariant());
        row.push_back(scores[t].toVariant());
    }
    row.push_back(averagesXt(scores).toVariant());
    return row;
}

std::vector<QVariant> wholeSchoolRow(const Year& y)
{
    // Per test: the sum and count of the sub-group raw averages; the sum of
    // the sub-group T-scores weighted by size, and the sizes of those above 0.
    std::array<ColumnSum, TestCount + 1> raw{};
    std::array<Value, TestCount + 1> weighted{};
    std::array<std::int64_t, TestCount + 1> weights{};
    Value xtSum;
    std::int64_t xtCount = 0;
    for (const SexSums* s : y.subGroups) {
        std::array<Value, TestCount + 1> scores;
        for (int t = 1; t <= TestCount; ++t) {
            const Value rawAverage = average(s->raw[t]);
            if (!rawAverage.isNull()) {
                raw[t].sum += rawAverage.value;
                ++raw[t].count;
            }
            scores[t] = scoreAverage(s->scores[t]);
            if (!scores[t].isNull()) {
                const double product = scores[t].value * double(s->rows);
                weighted[t] = weighted[t].isNull() ? Value{scores[t].type, product}
                                                   : Value{std::max(weighted[t].type, scores[t].type),
                                                           weighted[t].value + product};
            }
            if (scores[t].positive())
                weights[t] += s->rows;
        }
        const Value xt = subGroupXt(scores);
        if (!xt.isNull()) {
            xtSum = Value::real((xtSum.isNull() ? 0 : xtSum.value) + xt.value);
            xtCount += xt.positive() ? 1 : 0;
        }
    }
    std::vector<QVariant> row{y.year};
    for (int t = 1; t <= TestCount; ++t) {
        row.push_back(average(raw[t]).toVariant());
        row.push_back(weighted[t].isNull() || weights[t] == 0
                          ? Value{}.toVariant()
                          : Value::real(weighted[t].value / double(weights[t])).toVariant());
    }
    row.push_back(xtSum.isNull() || xtCount == 0 ? Value{}.toVariant()
                                                 : Value::real(xtSum.value / double(xtCount)).toVariant());
    return row;
}

} // namespace

QString analysisStatement(AnalysisKind kind, const QString& where)
{
    switch (kind) {
    case AnalysisKind::Pupil:
        return pupilStatement(where);
    case AnalysisKind::ClassGrade:
    case AnalysisKind::Generation:
        return averagesStatement(where);
    case AnalysisKind::WholeSchool:
        break;
    }
    return wholeSchoolStatement(where);
}

GroupRows rowsFromStatements(TDM& dm, AnalysisKind kind, const BoundCondition& where)
{
    GroupRows rows;
    rows.A_PVRE = ResultTable::query(dm.db(), analysisStatement(kind, where.sql), where.params);
    rows.zeroScores = zeroScoreCount(dm, where);
    return rows;
}

std::optional<GroupRows> groupRowsFromSums(TDM& dm, AnalysisKind kind, const BoundCondition& where)
{
    if (kind == AnalysisKind::Pupil)
        return std::nullopt;
    ResultSums& sums = dm.resultSums();
    if (!sums.update())
        return std::nullopt;

    // Which groups and sexes the condition picks: the condition itself, run
    // on the groups and the sexes met, so it means exactly what it means in
    // the statements (it names only the group's columns and SPOL).
    const std::vector<QVariant>& sexes = sums.sexes();
    GroupRows result;
    result.A_PVRE = ResultTable(resultFields(), {});
    if (sexes.empty())
        return result;
    QStringList sexRows;
    for (size_t i = 0; i < sexes.size(); ++i)
        sexRows << QStringLiteral("SELECT :gmr_s%1 AS SPOL,%1 AS GMR_I").arg(i);
    SqliteStatement picked(dm.db(), QStringLiteral("SELECT m.ID_MERITEV,m.LETO_MERITVE,u.GMR_I\n"
                                                   "FROM T_MERITEV m JOIN (%1) u\n"
                                                   "WHERE %2\nORDER BY m.ID_MERITEV,u.SPOL")
                                        .arg(sexRows.join(QStringLiteral(" UNION ALL ")), where.sql));
    for (size_t i = 0; i < sexes.size(); ++i)
        picked.bind(QStringLiteral(":gmr_s%1").arg(i), sexes[i]);
    for (const auto& [name, value] : where.params)
        picked.bind(name, value);

    std::map<double, Year> years;
    while (picked.step()) {
        const SexSums* s = sums.find(picked.columnInt64(0), picked.columnInt(2));
        if (!s)
            continue; // a group or sex without results rows
        Year& y = years[picked.columnDouble(1)];
        if (y.subGroups.empty())
            y.year = picked.columnValue(1);
        y.subGroups.push_back(s);
        result.zeroScores += zeros(*s);
    }
    std::vector<std::vector<QVariant>> rows;
    for (const auto& [key, y] : years)
        rows.push_back(kind == AnalysisKind::WholeSchool ? wholeSchoolRow(y) : averagesRow(y));
    result.A_PVRE = ResultTable(resultFields(), std::move(rows));
    return result;
}

} // namespace gibomer
