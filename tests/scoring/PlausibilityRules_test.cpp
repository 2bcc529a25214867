// The plausibility rules file: reading it, judging values, and the shipped file.
#include "core/Errors.h"
#include "core/TestTables.h"
#include "scoring/NormModel.h"
#include "scoring/PlausibilityRules.h"
#include "support/QStringPrinting.h"
#include "support/TestData.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

} // namespace

TEST(PlausibilityRulesParse, RejectsMalformedLinesNamingThem)
{
    const QByteArray head = "# opomba\nspol,starost,test,oznaka,trda_od,trda_do,mehka_od,mehka_do,vir\n"
                            "1,7,2,ATT,100,2500,177,421,vir\n";
    for (const char* line : {
             "1,7,2,ATT,100,2500,177",      // too few fields
             "3,7,2,ATT,100,2500,177,421",  // sex
             "1,6,2,ATT,100,2500,177,421",  // age
             "1,7,12,ATT,100,2500,177,421", // test
             "1,8,2,DPR,100,2500,177,421",  // code of another test
             "1,8,2,ATT,100,abc,177,421",   // not a number
             "1,8,2,ATT,2500,100,177,421",  // hard range upside down
             "1,8,2,ATT,100,2500,421,177",  // soft range upside down
             "1,8,2,ATT,200,2500,177,421",  // soft range outside the hard one
             "1,7,2,ATT,100,2500,177,421",  // repeated
         }) {
        try {
            PlausibilityRules::parse(head + line + "\n", QStringLiteral("meje.csv"));
            ADD_FAILURE() << "accepted: " << line;
        } catch (const AppError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("meje.csv, vrstica 4")))
                << error.message().toStdString();
        }
    }
}

TEST(PlausibilityRulesParse, JudgesValuesAgainstInclusiveRanges)
{
    // Semicolons with decimal commas; a source holding the separator; no header.
    const PlausibilityRules rules = PlausibilityRules::parse(
        "\xEF\xBB\xBF# merjeno pri nas\r\n2;15;9;VZG;0;600;1,5;42;ocena; naša\r\n", QStringLiteral("x"));
    const PlausibilityRule* rule = rules.rule(2, 15, 9);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->source, QStringLiteral("ocena; naša"));
    struct Case
    {
        double value;
        Plausibility expected;
    } cases[] = {
        {-1, Plausibility::Impossible},  {0, Plausibility::Unusual},    {1.5, Plausibility::Ordinary},
        {42, Plausibility::Ordinary},    {42.5, Plausibility::Unusual}, {600, Plausibility::Unusual},
        {601, Plausibility::Impossible},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules.check(2, 15, 9, c.value), c.expected) << c.value;
    // Without a rule nothing is checked.
    EXPECT_EQ(rules.check(1, 15, 9, 1e9), Plausibility::Ordinary);
}

TEST(ShippedPlausibilityRules, AreGeneratedFromTheModelAndCatchTheImpossible)
{
    const NormModel model = readNormModel(sourcePath(QStringLiteral("data/norm-model.csv")));
    const QString shipped = sourcePath(QStringLiteral("baza/") + PlausibilityRules::fileName());
    EXPECT_EQ(QString::fromUtf8(readAll(shipped)), plausibilityRulesFile(model));

    const PlausibilityRules rules = PlausibilityRules::read(shipped);
    for (int sex = 1; sex <= 2; ++sex) {
        for (int age = FirstNormAge; age <= LastNormAge; ++age) {
            for (int test = 1; test <= TestCount; ++test) {
                const NormModelEntry entry = *model.nearest(sex, age, test);
                const std::string where =
                    QStringLiteral("sex %1 age %2 test %3").arg(sex).arg(age).arg(test).toStdString();
                ASSERT_NE(rules.rule(sex, age, test), nullptr) << where;
                // One pupil in a hundred lies between the 0.5th and the 1st percentile (or the
                // 99th and the 99.5th): an ordinary value; the median certainly is one.
                EXPECT_EQ(rules.check(sex, age, test, entry.m), Plausibility::Ordinary) << where;
                EXPECT_EQ(rules.check(sex, age, test, entry.quantile(-2.33)), Plausibility::Ordinary)
                    << where;
                EXPECT_EQ(rules.check(sex, age, test, entry.quantile(2.33)), Plausibility::Ordinary) << where;
            }
        }
    }
    // A 452 kg weight, a 9,8 s 600 m run, a 60 m run of 5 s: impossible. A 20 s hang of a
    // 15-year-old girl: ordinary; 55 s: unusual.
    EXPECT_EQ(rules.check(1, 15, 2, 4520), Plausibility::Impossible);
    EXPECT_EQ(rules.check(2, 12, 11, 9.8), Plausibility::Impossible);
    EXPECT_EQ(rules.check(1, 17, 10, 50), Plausibility::Impossible);
    EXPECT_EQ(rules.check(2, 15, 9, 20), Plausibility::Ordinary);
    EXPECT_EQ(rules.check(2, 15, 9, 55), Plausibility::Unusual);
}
