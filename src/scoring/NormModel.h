// Norm tables built from a model of the raw results' distribution per sex, age
// and test (median, spread and skewness), and the readable listing of a norm table.
#pragma once

#include "scoring/NormTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <tuple>

namespace gibomer {

// Ages of the norm table: age group k is age k + 6.
inline constexpr int FirstNormAge = 7;
inline constexpr int LastNormAge = FirstNormAge + NormAgeGroups - 1; // 20

// The distribution of one raw result by the LMS method: the Box-Cox power L
// (skewness; 1 is a normal distribution), the median M and the coefficient of
// variation S. The result at the standard normal deviate z is
// M (1 + L S z)^(1/L), or M e^(S z) when L is 0.
struct NormModelEntry
{
    double l = 1;
    double m = 0;
    double s = 0;

    // The raw result at z; NaN where the power base 1 + L S z is not positive.
    double quantile(double z) const;
    // The distribution's mean (numerically; where the base is not positive the result counts as 0).
    double mean() const;
    // A normal distribution with that mean and standard deviation (mean > 0, or sd 0).
    static NormModelEntry normal(double mean, double sd);
};

// A model: sex 1 boys and 2 girls (the norm table's sections), age in years
// 7..20, test 1..11, each with the distribution of the raw result in the
// unit of the test's raw-result column.
class NormModel
{
public:
    void add(int sex, int age, int test, NormModelEntry entry);
    bool contains(int sex, int age, int test) const;
    // The entry of that age, or of the nearest age the model has for that sex
    // and test (the younger on a tie); nullopt when it has none.
    std::optional<NormModelEntry> nearest(int sex, int age, int test) const;
    int size() const { return static_cast<int>(m_entries.size()); }

private:
    std::map<std::tuple<int, int, int>, NormModelEntry> m_entries;
};

// Reads "sex,age,test,code,L,M,S" lines, a header line first (fields may
// also be separated by ";", with a decimal comma). Lines of six fields,
// "sex,age,test,code,mean,sd", are a normal distribution, as older models
// were written. Throws AppError naming the line for a malformed one, a value
// out of range, a code that does not match the test number, or a repeated
// sex, age and test.
NormModel parseNormModel(const QByteArray& text, const QString& sourceName);
// Throws IoError when the file cannot be read.
NormModel readNormModel(const QString& path);

// The raw value of norm position i: the result at z = (i - 50) / 10, whose
// T-score is i for a rising test and 100 - i for a falling one (a falling
// test's best results are its smallest), never below 0, to two decimals.
double normModelValue(const NormModelEntry& entry, int tIndex);

// The norm table of a model. Age groups the model lacks take the nearest age
// it has; a sex and test without any entry stays without raw results (-1),
// and is named in notes, as is a row whose values do not strictly ascend (a
// distribution that reaches 0 or beyond within the row).
NormTableData buildNormTable(const NormModel& model, QStringList* notes = nullptr);

// Writes the record to path, replacing it only when the whole record was written.
void writeNormFile(const NormTableData& table, const QString& path);

// A readable listing: for each chosen sex section (1, 2) and age (7..20) a
// table of the T indices 12..88 with the values of each chosen test.
struct NormDumpFilter
{
    std::optional<int> sex;
    std::optional<int> age;
    std::optional<int> test;
};
QString dumpNormTable(const NormTableData& table, const NormDumpFilter& filter = {});

} // namespace gibomer
