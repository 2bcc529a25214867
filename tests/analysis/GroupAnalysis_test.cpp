// The analyses of groups summed from the per-group sums give the rows of the
// analysis statements, also after writes of this program and of another one.
#include "analysis/AnalysisBuilder.h"
#include "analysis/Exemptions.h"
#include "analysis/GroupAnalysis.h"
#include "core/Database.h"
#include "core/ResultSums.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// Equal cells: NULL to NULL of the same type, numbers of the same type within
// the last bits (the sums add the rows in another order).
void expectSameRows(const GroupRows& sums, const GroupRows& statements, const QString& what)
{
    SCOPED_TRACE(what.toStdString());
    EXPECT_EQ(sums.zeroScores, statements.zeroScores);
    const ResultTable &a = sums.A_PVRE, &b = statements.A_PVRE;
    EXPECT_EQ(a.fieldNames().join(',').toUpper(), b.fieldNames().join(',').toUpper());
    ASSERT_EQ(a.rowCount(), b.rowCount());
    for (int r = 0; r < a.rowCount(); ++r) {
        for (int c = 0; c < b.fieldNames().size(); ++c) {
            const QVariant x = a.value(r, c), y = b.value(r, c);
            const QString cell = QStringLiteral("row %1 %2: %3 / %4")
                                     .arg(r)
                                     .arg(b.fieldNames()[c], x.toString(), y.toString());
            EXPECT_EQ(x.isNull(), y.isNull()) << cell.toStdString();
            EXPECT_EQ(x.typeId(), y.typeId()) << cell.toStdString();
            if (!x.isNull() && !y.isNull()) {
                EXPECT_NEAR(x.toDouble(), y.toDouble(), 1e-9 * std::max(1.0, std::abs(y.toDouble())))
                    << cell.toStdString();
            }
        }
    }
}

class GroupAnalysisBothWays : public ::testing::Test, protected TestSchool
{
protected:
    void SetUp() override
    {
        fillSmallSchool(*dm);
        // What the small school lacks: fractions, a sub-group whose T-scores
        // are all 0, a pupil without a sex, a text typed into a number
        // column by another program, rows whose pupil or group is gone, a
        // second class in a year, an exempt test (stored empty).
        const QVariant none;
        const int fia = pupil({.id = 6, .priimek = "ŠKOF", .ime = "FIA", .spol = Girl});
        const int gal = pupil({.id = 7, .priimek = "ŽAGAR", .ime = "GAL", .spol = Boy});
        const int nobody = pupil({.id = 8, .priimek = "HRIBAR", .ime = "IVO"});
        exec(QStringLiteral("UPDATE T_UCENEC SET SPOL=NULL WHERE ID_UCENEC=8"));
        const int c2019 = group({.id = 6, .leto = 2019, .razred = 1, .oddelek = "C", .vrsta = 1});
        results(fia, c2019, everyTest(55.5, {{"ATV", 151.3}, {"ATT", 40.7}, {"DTT", 0.0}}));
        results(gal, c2019, everyTest(0.0, {{"ATV", 149.9}}));
        results(nobody, 1, everyTest(47.25, {{"ATV", 0.1}, {"VZGT", none}}));
        results(fia, 3, everyTest(58.75, {{"ATV", 152.35}, {"T600T", none}}));
        results(gal, 3, everyTest(51, {{"ATV", 150.05}}));
        results(nobody, 5, everyTest(45.5));
        results(99, 1, everyTest(90));   // the pupil is gone
        results(fia, 99, everyTest(10)); // the group is gone
        exec(QStringLiteral("UPDATE T_VREDNOST SET ATT='ni izmerjeno', PONT='12x', DTT='—' "
                            "WHERE ID_UCENEC=7 AND ID_MERITEV=3"));
        setExemption(*dm, fia, 2020, QStringLiteral("T600"), exemptionReasons().first());
    }

    struct Case
    {
        const char* name;
        AnalysisSelection selection;
    };

    std::vector<Case> cases() const
    {
        AnalysisSelection base = defaultSelection(QDate(2021, 5, 1));
        base.letoOdR = base.letoOdG = base.letoOdC = 2019;
        base.letoDoR = base.letoDoG = base.letoDoC = 2021;
        std::vector<Case> all;
        for (int sex = 0; sex <= 2; ++sex) {
            AnalysisSelection s = base;
            s.spolR = s.spolG = s.spolC = sex;
            s.kind = AnalysisKind::WholeSchool;
            all.push_back({"whole school", s});
            s.letoOdC = 2020;
            all.push_back({"whole school from 2020", s});
            s.kind = AnalysisKind::ClassGrade;
            all.push_back({"every grade and class", s});
            s.razredR = 1;
            all.push_back({"grade 1", s});
            s.oddelekR = QStringLiteral("c");
            all.push_back({"grade 1, class c", s});
            s.razredR.reset();
            s.oddelekR = QStringLiteral("A");
            all.push_back({"class A", s});
            s.kind = AnalysisKind::Generation;
            s.genG = 2021;
            s.razredG = 3;
            all.push_back({"generation", s});
            s.oddelekG = QStringLiteral("A");
            all.push_back({"generation, class A", s});
            s.razredG.reset();
            all.push_back({"generation without grade", s});
        }
        return all;
    }

    void expectBothWaysEqual(const QString& when)
    {
        for (const Case& c : cases()) {
            const AnalysisResult conditions = analysisConditions(prompter, c.selection);
            const std::optional<GroupRows> fast = groupRowsFromSums(*dm, c.selection.kind, conditions.where);
            ASSERT_TRUE(fast.has_value());
            expectSameRows(*fast, rowsFromStatements(*dm, c.selection.kind, conditions.where),
                           when + QStringLiteral(": ") + QLatin1String(c.name) + QStringLiteral(", sex ") +
                               QString::number(c.selection.spolC));
        }
    }
};

TEST_F(GroupAnalysisBothWays, EveryKindAndSexGivesTheStatementsRows)
{
    expectBothWaysEqual(QStringLiteral("fresh"));
    // The fixture reaches the cases it is there for.
    const AnalysisResult school = analysisConditions(prompter, cases().front().selection);
    const GroupRows rows = rowsFromStatements(*dm, AnalysisKind::WholeSchool, school.where);
    EXPECT_EQ(rows.A_PVRE.rowCount(), 3);
    EXPECT_GT(rows.zeroScores, 11);
}

TEST_F(GroupAnalysisBothWays, SumsFollowThisProgramsWritesWithoutReadingEverything)
{
    expectBothWaysEqual(QStringLiteral("fresh"));
    const int fullReads = dm->resultSums().fullReads();
    exec(QStringLiteral("UPDATE T_VREDNOST SET DPRT=88.5, ATV=NULL WHERE ID_UCENEC=1 AND ID_MERITEV=1"));
    exec(QStringLiteral("DELETE FROM T_VREDNOST WHERE ID_UCENEC=4 AND ID_MERITEV=2"));
    exec(QStringLiteral("UPDATE T_VREDNOST SET ID_MERITEV=4 WHERE ID_UCENEC=6 AND ID_MERITEV=6"));
    group({.id = 98, .leto = 2021, .razred = 3, .oddelek = "B", .vrsta = 1});
    results(5, 98, everyTest(66.6));
    expectBothWaysEqual(QStringLiteral("after this program's results writes"));
    // Pupils alone: their rows move to another sex, leave, or come back.
    exec(QStringLiteral("UPDATE T_UCENEC SET SPOL=1 WHERE ID_UCENEC=3"));
    exec(QStringLiteral("UPDATE T_UCENEC SET PRIIMEK='ZUPANČIČ' WHERE ID_UCENEC=2"));
    exec(QStringLiteral("DELETE FROM T_UCENEC WHERE ID_UCENEC=8"));
    pupil({.id = 99, .priimek = "VRNJEN", .spol = Girl});
    expectBothWaysEqual(QStringLiteral("after this program's pupil writes"));
    EXPECT_EQ(dm->resultSums().fullReads(), fullReads);
}

TEST_F(GroupAnalysisBothWays, AnotherProgramsWriteIsSeen)
{
    expectBothWaysEqual(QStringLiteral("fresh"));
    const int fullReads = dm->resultSums().fullReads();
    {
        // Another connection, as the sqlite3 tool would write.
        QSqlDatabase other = openDatabase(dm->db().databaseName(), QStringLiteral("drug program"));
        execSql(other, QStringLiteral("UPDATE T_VREDNOST SET SDMT=20 WHERE ID_UCENEC=2"));
        execSql(other, QStringLiteral("UPDATE T_UCENEC SET SPOL=0 WHERE ID_UCENEC=1"));
        other = QSqlDatabase();
        closeDatabase(QStringLiteral("drug program"));
    }
    expectBothWaysEqual(QStringLiteral("after another program's writes"));
    EXPECT_EQ(dm->resultSums().fullReads(), fullReads + 1);
}

// The sums read ahead on a connection of their own are taken only when no
// other program wrote since the reading began; a write of this program stops
// the reading (so that its commit is not held back).
TEST_F(GroupAnalysisBothWays, ABackgroundReadIsTakenOnlyWhenNothingElseWroteMeanwhile)
{
    auto otherProgramWrites = [&] {
        QSqlDatabase other = openDatabase(dm->db().databaseName(), QStringLiteral("drug program"));
        execSql(other, QStringLiteral("UPDATE T_VREDNOST SET SDMT=SDMT+1 WHERE ID_UCENEC=2"));
        other = QSqlDatabase();
        closeDatabase(QStringLiteral("drug program"));
    };
    ResultSums& sums = dm->resultSums();
    sums.readInBackground();
    expectBothWaysEqual(QStringLiteral("read in the background"));
    EXPECT_EQ(sums.backgroundReads(), 1);
    EXPECT_EQ(sums.fullReads(), 0);

    sums.clear();
    sums.readInBackground();
    exec(QStringLiteral("UPDATE T_VREDNOST SET SDMT=21 WHERE ID_UCENEC=3"));
    expectBothWaysEqual(QStringLiteral("this program wrote during the background read"));
    EXPECT_EQ(sums.backgroundReads(), 1);
    EXPECT_EQ(sums.fullReads(), 1);

    sums.clear();
    sums.readInBackground();
    otherProgramWrites();
    expectBothWaysEqual(QStringLiteral("another program wrote during the background read"));
    EXPECT_EQ(sums.backgroundReads(), 1);
    EXPECT_EQ(sums.fullReads(), 2);
}

TEST_F(GroupAnalysisBothWays, InsideAnOpenTransactionTheStatementsAnswer)
{
    const AnalysisResult school = analysisConditions(prompter, cases().front().selection);
    Transaction transaction(dm->db());
    exec(QStringLiteral("UPDATE T_VREDNOST SET SDMT=20"));
    EXPECT_FALSE(groupRowsFromSums(*dm, AnalysisKind::WholeSchool, school.where).has_value());
}

} // namespace
