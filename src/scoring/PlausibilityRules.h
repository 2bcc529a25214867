// The plausibility rules of raw results: per sex, age and test a hard range
// (values outside it cannot be true) and a soft range (values outside it are
// unusual and worth a second look), read from a text file that ships beside
// the norm files and that a school may edit.
#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <tuple>

namespace gibomer {

class NormModel;

struct ValueRange
{
    double low = 0;
    double high = 0;

    bool contains(double value) const { return value >= low && value <= high; }
};

struct PlausibilityRule
{
    ValueRange hard;
    ValueRange soft;
    QString source; // where the figures come from, as the file says
};

enum class Plausibility
{
    Ordinary,
    Unusual,   // outside the soft range
    Impossible // outside the hard range
};

class PlausibilityRules
{
public:
    // The file's name in the folder of the norm files.
    static QString fileName();

    // Lines "spol,starost,test,oznaka,trda_od,trda_do,mehka_od,mehka_do,vir"
    // (";" with decimal commas also serves: the line's first separator decides;
    // the source, the rest of the line, may hold separators);
    // lines starting with "#" and blank lines are skipped, a header line is
    // allowed. Throws AppError naming the line for a malformed one, a value
    // out of range, a soft range not inside the hard one, or a repeated sex,
    // age and test.
    static PlausibilityRules parse(const QByteArray& text, const QString& sourceName);
    // Throws IoError when the file cannot be read.
    static PlausibilityRules read(const QString& path);

    // The rule of sex section 1 (boys) or 2 (girls), age 7..20 (the norm
    // table's age group + 6) and test 1..11; nullptr when the file has none.
    const PlausibilityRule* rule(int sex, int age, int test) const;
    // Ordinary when no rule applies.
    Plausibility check(int sex, int age, int test, double value) const;
    bool isEmpty() const { return m_rules.empty(); }

    void add(int sex, int age, int test, PlausibilityRule rule);

private:
    std::map<std::tuple<int, int, int>, PlausibilityRule> m_rules;
};

// The shipped rules file: for every sex, age and test of the model the hard
// range of the test (physical limits) and as soft range the model's 0.5th to
// 99.5th percentile, widened to whole units and kept inside the hard range.
QString plausibilityRulesFile(const NormModel& model);

} // namespace gibomer
