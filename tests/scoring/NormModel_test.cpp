// Norm tables built from a model, the shipped default norms, and the shipped
// evaluation bands and reference results.
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Sql.h"
#include "scoring/NormModel.h"
#include "scoring/ReferenceData.h"
#include "scoring/TScore.h"
#include "support/TestData.h"

#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <functional>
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

QString shippedModelPath()
{
    return sourcePath(QStringLiteral("data/norm-model.csv"));
}

// The model's distribution for one sex, age and test.
NormModelEntry shippedEntry(int sex, int age, int test)
{
    static const NormModel model = readNormModel(shippedModelPath());
    const auto entry = model.nearest(sex, age, test);
    EXPECT_TRUE(entry && model.contains(sex, age, test)) << sex << " " << age << " " << test;
    return entry.value_or(NormModelEntry{});
}

// The reference value as the scripts write it: the model's mean to three decimals.
double shippedMean(int sex, int age, int test)
{
    return std::round(shippedEntry(sex, age, test).mean() * 1000.0) / 1000.0;
}

} // namespace

TEST(NormModelParse, RejectsMalformedLinesNamingThem)
{
    const QByteArray header = "sex,age,test,code,L,M,S\n1,7,1,ATV,1,1245.1,0.042\n";
    struct Case
    {
        const char* line;
    } cases[] = {
        {"3,7,2,ATT,1,1,0.1"},
        {"1,6,2,ATT,1,1,0.1"},
        {"1,21,2,ATT,1,1,0.1"},
        {"1,7,12,X,1,1,0.1"},
        {"1,7,2,DPR,1,1,0.1"},
        {"1,7,1,ATV,1,1,0.1"},
        {"1,7,2,ATT,1"},
        {"1,7,2,ATT,1,1,1,1"},
        {"1,7,2,ATT,abc,250,0.1"},
        {"1,7,2,ATT,-9,250,0.1"},
        {"1,7,2,ATT,1,0,0.1"},
        {"1,7,2,ATT,1,-5,0.1"},
        {"1,7,2,ATT,1,250,-0.1"},
        {"1,7,2,ATT,1,250,nan"},
        {"1,7,2,ATT,1,inf,0.1"},
        // the older mean and standard deviation form
        {"1,7,2,ATT,abc,1"},
        {"1,7,2,ATT,1,-0.5"},
        {"1,7,2,ATT,0,3"},
    };
    for (const Case& c : cases) {
        try {
            parseNormModel(header + c.line + "\n", QStringLiteral("model.csv"));
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const AppError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("model.csv, vrstica 3")))
                << error.message().toStdString();
        }
    }
    // Semicolons with decimal commas, as a spreadsheet writes them; an empty code; blank lines;
    // a line of the older mean and standard deviation form is a normal distribution.
    const NormModel model =
        parseNormModel("\xEF\xBB\xBFspol;starost;test;oznaka;L;M;S\r\n2;9;10;;-1;100,5;0,08\r\n"
                       "\r\n1;9;10;T60;100;5\r\n",
                       QStringLiteral("x"));
    ASSERT_TRUE(model.contains(2, 9, 10));
    EXPECT_EQ(model.nearest(2, 9, 10)->l, -1.0);
    EXPECT_EQ(model.nearest(2, 9, 10)->m, 100.5);
    EXPECT_EQ(model.nearest(2, 9, 10)->s, 0.08);
    EXPECT_EQ(model.nearest(1, 9, 10)->quantile(-2.0), 90.0);
    EXPECT_EQ(model.size(), 2);
}

TEST(NormModelBuild, RowsAscendClampAndFillMissingAges)
{
    NormModel model;
    model.add(1, 12, 5, NormModelEntry::normal(150.0, 20.0));
    model.add(1, 16, 5, NormModelEntry::normal(200.0, 20.0));
    model.add(2, 9, 10, NormModelEntry::normal(100.0, 50.0));
    QStringList notes;
    const NormTableData table = buildNormTable(model, &notes);

    EXPECT_EQ(table.at(1, 6, 5, 50), 150.0);
    EXPECT_EQ(table.at(1, 6, 5, 60), 170.0);
    EXPECT_EQ(table.at(1, 6, 5, 12), 74.0);
    EXPECT_EQ(table.at(1, 6, 5, 88), 226.0);
    // Missing ages take the nearest present one, the younger on a tie.
    EXPECT_EQ(table.at(1, 1, 5, 50), 150.0);  // age 7
    EXPECT_EQ(table.at(1, 8, 5, 50), 150.0);  // age 14: 12 and 16 are as near
    EXPECT_EQ(table.at(1, 9, 5, 50), 200.0);  // age 15
    EXPECT_EQ(table.at(1, 14, 5, 50), 200.0); // age 20
    // Never below 0, and still ascending.
    EXPECT_EQ(table.at(2, 3, 10, 12), 0.0);
    EXPECT_EQ(table.at(2, 3, 10, 40), 50.0);
    for (int i = FirstTIndex + 1; i <= LastTIndex; ++i)
        EXPECT_LE(table.at(2, 3, 10, i - 1), table.at(2, 3, 10, i)) << i;
    // A sex and test without any entry keeps no raw results, and is reported; so is a row
    // that reaches 0 and there stops ascending.
    EXPECT_EQ(table.at(1, 6, 1, 50), -1.0);
    const QString said = notes.join(QLatin1Char('\n'));
    EXPECT_TRUE(said.contains(QStringLiteral("Spol 1, test 1 (ATV)"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Spol 2, starost 9, test 10 (T60): vrednosti ne naraščajo")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("starost 12, test 5"))) << said.toStdString();
    // Values to two decimals; a skewed distribution spreads its long tail.
    EXPECT_EQ(normModelValue(NormModelEntry::normal(10.0, 1.234), 51), 10.12);
    const NormModelEntry skewed{0.5, 16.0, 0.45}; // the square root is normal
    EXPECT_EQ(normModelValue(skewed, 50), 16.0);
    EXPECT_EQ(normModelValue(skewed, 60), 24.01);           // 16 * 1.225^2
    EXPECT_EQ(normModelValue(skewed, 40), 9.61);            // 16 * 0.775^2
    EXPECT_EQ(normModelValue(skewed, 12), 0.34);            // 16 * 0.145^2 = 0.3364
    EXPECT_EQ(normModelValue({0.0, 10.0, 0.5}, 60), 16.49); // log-normal
    EXPECT_NEAR(NormModelEntry({0.0, 10.0, 0.5}).mean(), 10.0 * std::exp(0.125), 1e-6);
    EXPECT_EQ(NormModelEntry::normal(42.0, 7.0).mean(), 42.0);

    // Falling tests: the faster run scores higher.
    EXPECT_EQ(ComputeTScore(table, 10, 1, 3, 9, 50.0, QDate(1996, 1, 1), 2005), 60);
    EXPECT_EQ(ComputeTScore(table, 10, 1, 3, 9, 150.0, QDate(1996, 1, 1), 2005), 40);
}

TEST(ShippedNorms, BuiltFromTheModel)
{
    TestFolder folder(TestFolder::Norms::Default);
    const QString path = folder.folders().program.bazaFile(QStringLiteral("Tnorme.dat"));
    EXPECT_TRUE(readAll(path) == buildNormTable(readNormModel(shippedModelPath())).toBytes());
    const NormTableData shipped = readNormFile(path);
    for (int sex = 1; sex <= NormSexes; ++sex) {
        for (int age = FirstNormAge; age <= LastNormAge; ++age) {
            const int group = age - FirstNormAge + 1;
            for (int test = 1; test <= TestCount; ++test) {
                const auto row = shipped.row(sex, group, test);
                const bool falls = scoreFallsWithValue(test);
                const NormModelEntry entry = shippedEntry(sex, age, test);
                const std::string where =
                    QStringLiteral("sex %1 age %2 test %3").arg(sex).arg(age).arg(test).toStdString();
                // The median scores 50; one standard deviation better scores 60: the 84th
                // percentile of a rising test, the 16th of a falling one; one worse scores 40.
                EXPECT_EQ(tScoreOnRow(row, falls, entry.m), 50) << where;
                EXPECT_EQ(tScoreOnRow(row, falls, entry.quantile(falls ? -1.0 : 1.0)), 60) << where;
                EXPECT_EQ(tScoreOnRow(row, falls, entry.quantile(falls ? 1.0 : -1.0)), 40) << where;
                // Strictly ascending from a positive start: no run of equal values.
                EXPECT_GT(row[0], 0.0) << where;
                EXPECT_EQ(std::adjacent_find(row.begin(), row.end(), std::greater_equal<double>()), row.end())
                    << where;
            }
        }
    }
    // The long tails are no longer squeezed: a 15-year-old girl hanging 34 s is good, not
    // off the scale, and 3 s is poor, not among the worst few in ten thousand.
    const auto girl15 = [&](int test, double x) {
        return tScoreOnRow(shipped.row(2, 9, test), scoreFallsWithValue(test), x);
    };
    EXPECT_LE(girl15(9, 34.0), 75);
    EXPECT_GE(girl15(9, 3.0), 20);
    // Boys aged 12, 60 m: the faster run scores higher.
    EXPECT_GT(ComputeTScore(shipped, 10, 0, 6, 9, 95.0, QDate(1993, 3, 1), 2005),
              ComputeTScore(shipped, 10, 0, 6, 9, 105.0, QDate(1993, 3, 1), 2005));
}

TEST(ShippedScripts, AreTheGeneratedOnes)
{
    EXPECT_EQ(QString::fromUtf8(readAll(sourcePath(QStringLiteral("baza/D0003.txt")))),
              evaluationBandsScript(3));
    // The first reference rows came from the first, normal model; the update replaces them
    // by the current model's means.
    const QString first = QString::fromUtf8(readAll(sourcePath(QStringLiteral("baza/D0004.txt"))));
    EXPECT_EQ(first, referenceResultsScript(
                         readNormModel(sourcePath(QStringLiteral("tests/scoring/first-norm-model.csv"))), 4));
    EXPECT_EQ(
        QString::fromUtf8(readAll(sourcePath(QStringLiteral("baza/D0005.txt")))),
        referenceResultsUpdateScript(referenceRowsOfScript(first), readNormModel(shippedModelPath()), 5));
}

TEST(ShippedScripts, FillBandsAndReferencesOnce)
{
    TestSchool school;
    const QSqlDatabase db = school.dm->db();
    EXPECT_GE(scalar(db, QStringLiteral("SELECT VERZIJA FROM T_NASTAVITVE")).toInt(), 5);

    // Bands: 999 rows of VRSTA 1, T and XT strictly ascending with BOLJSI.
    Dataset& bands = school.dm->A_VREDNOTENJE();
    ASSERT_EQ(bands.rowCount(), 999);
    for (int row = 1; row < bands.rowCount(); ++row) {
        EXPECT_LT(bands.value(row - 1, QStringLiteral("BOLJSI")).toDouble(),
                  bands.value(row, QStringLiteral("BOLJSI")).toDouble());
        EXPECT_LT(bands.value(row - 1, QStringLiteral("T")).toDouble(),
                  bands.value(row, QStringLiteral("T")).toDouble())
            << row;
        EXPECT_LT(bands.value(row - 1, QStringLiteral("XT")).toDouble(),
                  bands.value(row, QStringLiteral("XT")).toDouble())
            << row;
    }
    const auto band = [&](double boljsi, const char* column) {
        return scalar(db,
                      QStringLiteral("SELECT %1 FROM T_VREDNOTENJE WHERE VRSTA=1 AND abs(BOLJSI-:b)<0.01")
                          .arg(QLatin1String(column)),
                      {{QStringLiteral(":b"), boljsi}})
            .toDouble();
    };
    EXPECT_EQ(band(50.0, "T"), 50.0);
    EXPECT_EQ(band(50.0, "XT"), 50.0);
    EXPECT_NEAR(band(84.1, "T"), 60.0, 0.02);   // Phi(1) = 0.8413
    EXPECT_NEAR(band(2.3, "XT"), 37.0, 0.05);   // Phi(-2) = 0.0228
    EXPECT_NEAR(band(0.1, "T"), 19.098, 0.001); // z = -3.0902

    // References: every year 1990..2040, grade 1..9 and sex once, at age grade + 6.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_REFERENCNE")).toInt(), 51 * 9 * 2);
    EXPECT_EQ(
        scalar(db, QStringLiteral(
                       "SELECT COUNT(*) FROM (SELECT DISTINCT LETO, RAZREDABS, SPOL FROM T_REFERENCNE)"))
            .toInt(),
        51 * 9 * 2);
    const auto reference = [&](int year, int grade, int spol, const char* column) {
        return scalar(db,
                      QStringLiteral("SELECT %1 FROM T_REFERENCNE WHERE LETO=:y AND RAZREDABS=:g AND SPOL=:s")
                          .arg(QLatin1String(column)),
                      {{QStringLiteral(":y"), year},
                       {QStringLiteral(":g"), grade},
                       {QStringLiteral(":s"), spol}})
            .toDouble();
    };
    EXPECT_EQ(reference(2005, 6, 0, "SDM"), shippedMean(1, 12, 5));
    EXPECT_EQ(reference(1990, 1, 1, "ATV"), shippedMean(2, 7, 1));
    EXPECT_EQ(reference(2040, 9, 1, "T600"), shippedMean(2, 15, 11));

    // Running the scripts again adds and changes nothing.
    const auto runScript = [&](const char* script) {
        school.dm->RunScript(
            TDM::readScriptFile(school.folder.path() + QLatin1Char('/') + QLatin1String(script)));
    };
    for (const char* script : {"program/baza/D0003.txt", "program/baza/D0004.txt", "program/baza/D0005.txt"})
        runScript(script);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_VREDNOTENJE")).toInt(), 999);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_REFERENCNE")).toInt(), 51 * 9 * 2);
    EXPECT_EQ(reference(2005, 6, 0, "SDM"), shippedMean(1, 12, 5));

    // A database that still holds the first shipped rows gets the current ones; a row the
    // school changed keeps its figures.
    const ReferenceRow firstBoys6 =
        referenceRowsOfScript(QString::fromUtf8(readAll(sourcePath(QStringLiteral("baza/D0004.txt")))))[5];
    ASSERT_EQ(firstBoys6.grade, 6);
    QStringList firstValues;
    for (int test = 1; test <= TestCount; ++test)
        firstValues
            << QStringLiteral("%1=%2").arg(QLatin1String(TestCodes[test])).arg(*firstBoys6.values[test]);
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(QStringLiteral("UPDATE T_REFERENCNE SET %1 WHERE RAZREDABS=6 AND SPOL=0")
                               .arg(firstValues.join(QLatin1Char(',')))));
    ASSERT_TRUE(query.exec(
        QStringLiteral("UPDATE T_REFERENCNE SET ATT=500 WHERE RAZREDABS=6 AND SPOL=0 AND LETO=2010")));
    EXPECT_EQ(reference(2005, 6, 0, "ATT"), *firstBoys6.values[2]);
    runScript("program/baza/D0005.txt");
    EXPECT_EQ(reference(2005, 6, 0, "ATT"), shippedMean(1, 12, 2));
    EXPECT_NE(shippedMean(1, 12, 2), *firstBoys6.values[2]);
    EXPECT_EQ(reference(2010, 6, 0, "ATT"), 500.0);
    EXPECT_EQ(reference(2010, 6, 0, "SDM"), *firstBoys6.values[5]);
}
