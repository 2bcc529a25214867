// The results row's scoring hook on a small database: it reads the pupil and
// the group, loads that year's norms and writes the T-scores and XT.
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Sql.h"
#include "core/TestTables.h"
#include "scoring/NormTable.h"
#include "scoring/ResultScoring.h"
#include "support/TestData.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// Norms only for girls of age group 3 (N(i) = 100 + i on every test); every
// other row is empty, so a wrong sex, age group or year scores 0.
NormTableData girlsGroupThree()
{
    NormTableData table;
    for (int test = 1; test <= TestCount; ++test)
        for (int i = FirstTIndex; i <= LastTIndex; ++i)
            table.set(2, 3, test, i, 100.0 + i);
    return table;
}

class HookFixture : public ::testing::Test, protected TestSchool
{
protected:
    void SetUp() override
    {
        // A girl born in 1996, in grade 3 of a nine-year school in 2005: age group 3.
        pupil({.id = 1, .priimek = "KOŠIR", .ime = "ANA", .rojstvo = "1996-05-10", .spol = Girl, .vnos = 1});
        group({.id = 7, .leto = 2005, .razred = 3, .oddelek = "A", .vrsta = 9});
        dm->A_VNOSU().open();
        dm->A_VNOSO().open();
        dm->A_VNOSV().setParam(QStringLiteral(":p1"), 1);
        dm->A_VNOSV().setParam(QStringLiteral(":p2"), 7);
        dm->A_VNOSV().open();
        dm->A_VNOSV().beforePost = [this] {
            A_VNOSVBeforePost(dm->A_VNOSV(), dm->A_VNOSU(), dm->A_VNOSO(), dm->folders(), dm->prompter());
        };
    }

    // Inserts a results row with raw values by test number (missing ones stay NULL).
    void insertRow(const std::map<int, double>& raw)
    {
        Dataset& results = dm->A_VNOSV();
        results.insert();
        results.setField(QStringLiteral("ID_VREDNOST"),
                         dm->NextId(QStringLiteral("ID_VREDNOST"), QStringLiteral("T_VREDNOST")));
        results.setField(QStringLiteral("ID_UCENEC"), 1);
        results.setField(QStringLiteral("ID_MERITEV"), 7);
        for (const auto& [test, value] : raw)
            results.setField(QString::fromLatin1(TestCodes[test]), value);
    }

    QSqlRecord storedRow()
    {
        QSqlQuery q = execSql(dm->db(), QStringLiteral("SELECT * FROM T_VREDNOST"));
        EXPECT_TRUE(q.next());
        QSqlRecord record = q.record();
        EXPECT_FALSE(q.next()) << "more than one row";
        return record;
    }

    static std::map<int, double> allAt(double rising, double falling)
    {
        std::map<int, double> raw;
        for (int test = 1; test <= TestCount; ++test)
            raw[test] = scoreFallsWithValue(test) ? falling : rising;
        return raw;
    }
};

} // namespace

TEST_F(HookFixture, ScoresEveryTestAndFormsXT)
{
    normFile(girlsGroupThree(), QStringLiteral("Tnorme2005.dat"));
    normFile(NormTableData(), QStringLiteral("Tnorme2006.dat"));
    // Rising tests at 150 (T 50), falling ones at 148 (T 52), but T60 at 149
    // (T 51): five rising and three falling motor tests add up to 405, and
    // 405 / 8 = 50.625 goes to the even 50.62.
    auto raw = allAt(150, 148);
    raw[10] = 149;
    insertRow(raw);
    dm->A_VNOSV().post();

    const QSqlRecord row = storedRow();
    for (int test = 1; test <= TestCount; ++test) {
        const double expected = test == 10 ? 51 : scoreFallsWithValue(test) ? 52 : 50;
        EXPECT_EQ(row.value(QString::fromLatin1(TestCodes[test]) + QLatin1Char('T')).toDouble(), expected)
            << TestCodes[test];
    }
    EXPECT_EQ(row.value(QStringLiteral("XT")).toDouble(), 50.62);
    EXPECT_EQ(row.value(QStringLiteral("ATV")).toDouble(), 150);
}

TEST_F(HookFixture, EmptyAndZeroResults)
{
    normFile(girlsGroupThree(), QStringLiteral("Tnorme2005.dat"));
    // A missing motor result: its T-score is NULL and so is XT; the others are scored.
    auto raw = allAt(150, 150);
    raw.erase(9);
    insertRow(raw);
    dm->A_VNOSV().post();
    QSqlRecord row = storedRow();
    EXPECT_TRUE(row.value(QStringLiteral("VZGT")).isNull());
    EXPECT_TRUE(row.value(QStringLiteral("XT")).isNull());
    EXPECT_EQ(row.value(QStringLiteral("SDMT")).toDouble(), 50);

    // Editing the row rescoring everything: a zero result is scored but leaves XT NULL.
    Dataset& results = dm->A_VNOSV();
    results.edit();
    results.setField(QStringLiteral("VZG"), 150.0);
    results.setField(QStringLiteral("DT"), 0.0);
    results.post();
    row = storedRow();
    EXPECT_EQ(row.value(QStringLiteral("VZGT")).toDouble(), 50);
    EXPECT_EQ(row.value(QStringLiteral("DTT")).toDouble(), 11); // 0 lies below the row
    EXPECT_TRUE(row.value(QStringLiteral("XT")).isNull());

    // Once all eight are present and positive, XT is set.
    results.edit();
    results.setField(QStringLiteral("DT"), 150.0);
    results.post();
    EXPECT_EQ(storedRow().value(QStringLiteral("XT")).toDouble(), 50.0);
}

TEST_F(HookFixture, WithoutANormFileNothingIsWritten)
{
    insertRow(allAt(150, 150));
    prompter.expectMessage(QStringLiteral("Datoteka z t-normami ne obstaja!"));
    EXPECT_THROW(dm->A_VNOSV().post(), SilentAbort);
    EXPECT_TRUE(prompter.done());
    EXPECT_EQ(dm->A_VNOSV().state(), Dataset::State::Insert);
    EXPECT_EQ(scalar(dm->db(), QStringLiteral("SELECT COUNT(*) FROM T_VREDNOST")).toInt(), 0);

    // A norm file that cannot be read ends the save with the read error.
    folder.writeFile(QStringLiteral("data/baza/Tnorme2005.dat"), "short");
    EXPECT_THROW(dm->A_VNOSV().post(), IoError);
    EXPECT_EQ(scalar(dm->db(), QStringLiteral("SELECT COUNT(*) FROM T_VREDNOST")).toInt(), 0);

    // With the norms in place the same row saves.
    normFile(girlsGroupThree(), QStringLiteral("Tnorme2005.dat"));
    dm->A_VNOSV().post();
    EXPECT_EQ(storedRow().value(QStringLiteral("XT")).toDouble(), 50.0);
}

TEST_F(HookFixture, ValuesOutsideTheirRangesAreRefusedOrConfirmed)
{
    normFile(girlsGroupThree(), QStringLiteral("Tnorme2005.dat"));
    // The girl is 9: the boys' line and the 10-year-olds' line must not apply.
    folder.writeFile(QStringLiteral("program/baza/meje-rezultatov.csv"),
                     "spol,starost,test,oznaka,trda_od,trda_do,mehka_od,mehka_do,vir\n"
                     "2,9,2,ATT,100,2500,140,500,x\n"
                     "2,9,11,T600,75,900,120,300,x\n"
                     "1,9,2,ATT,100,2500,400,500,x\n"
                     "2,10,11,T600,75,900,80,90,x\n");
    Dataset& results = dm->A_VNOSV();
    const auto rows = [&] {
        return scalar(dm->db(), QStringLiteral("SELECT COUNT(*) FROM T_VREDNOST")).toInt();
    };

    // 452 kg, typed without the tenth: refused, nothing written, the row stays for correction.
    auto raw = allAt(150, 148);
    raw[2] = 4520;
    insertRow(raw);
    prompter.expectMessage(QStringLiteral("ATT (telesna teža): vrednost 4520 ni mogoča. Vpišite jo v enotah "
                                          "0,1 kg; mogoče so vrednosti od 100 do 2500."));
    EXPECT_THROW(results.post(), SilentAbort);
    EXPECT_EQ(results.state(), Dataset::State::Insert);
    EXPECT_EQ(rows(), 0);

    // An unusual 600 m run is saved only when the user confirms it.
    const QString unusual = QStringLiteral(
        "T600 (tek na 600 m): vrednost 98 je nenavadna za učenca tega spola in starosti; običajne so "
        "vrednosti od 120 do 300 (enota s). Ali je vrednost pravilna?");
    results.setField(QStringLiteral("ATT"), 300.0);
    results.setField(QStringLiteral("T600"), 98.0);
    prompter.expectConfirm(unusual, false);
    EXPECT_THROW(results.post(), SilentAbort);
    EXPECT_EQ(rows(), 0);
    prompter.expectConfirm(unusual, true);
    results.post();
    EXPECT_EQ(storedRow().value(QStringLiteral("T600")).toDouble(), 98.0);
    EXPECT_EQ(storedRow().value(QStringLiteral("T600T")).toDouble(), 89.0);

    // The school's own rules win; a faulty file of its own is named and checks nothing.
    folder.writeFile(QStringLiteral("data/baza/meje-rezultatov.csv"), "2,9,11,T600,75,900,90,300,x\n");
    results.edit();
    results.setField(QStringLiteral("DT"), 151.0);
    results.post();
    folder.writeFile(QStringLiteral("data/baza/meje-rezultatov.csv"), "2,9,11,T600,75,900,300,90,x\n");
    prompter.expectMessage(QDir::toNativeSeparators(folder.baza() + QStringLiteral("/meje-rezultatov.csv")) +
                           QStringLiteral(", vrstica 1: spodnja meja je večja od zgornje.\nRezultati niso "
                                          "preverjeni."));
    results.edit();
    results.setField(QStringLiteral("ATT"), 4520.0);
    results.post();
    EXPECT_EQ(storedRow().value(QStringLiteral("ATT")).toDouble(), 4520.0);
    EXPECT_TRUE(prompter.done());
}

TEST(BirthDateField, IsoTextDatesAndEmpty)
{
    EXPECT_EQ(birthDateFromField(QStringLiteral("1996-05-10")), QDate(1996, 5, 10));
    EXPECT_EQ(birthDateFromField(QStringLiteral("1996-05-10T00:00:00")), QDate(1996, 5, 10));
    EXPECT_EQ(birthDateFromField(QDate(2001, 2, 3)), QDate(2001, 2, 3));
    EXPECT_FALSE(birthDateFromField(QVariant()).isValid());
    EXPECT_FALSE(birthDateFromField(QStringLiteral("")).isValid());
}
