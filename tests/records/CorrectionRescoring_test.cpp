// Corrections of a pupil or a group that change how its results are scored:
// the stored results rows are scored again in the same save.
#include "core/Progress.h"
#include "exchange/ImportEngine.h"
#include "exchange/ResultsString.h"
#include "records/CorrectionRescoring.h"
#include "scoring/NormTable.h"
#include "scoring/Rescoring.h"
#include "support/TestData.h"
#include "support/ui/Keys.h"
#include "ui/records/UF_ODDELKI.h"
#include "ui/records/UF_VNOSU.h"
#include "ui/widgets/DataEditors.h"
#include "ui/widgets/DatasetTableModel.h"

#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// A raw 60 scores 60 on a rising test and 40 on a falling one, except for
// girls and in age group 4, where it scores 70 and 30. A raw 0 scores 11 on
// a rising test everywhere.
NormTableData sexAndAgeNorms()
{
    // Starts from the identity table and overwrites the entry of every test and every T index
    // where the sex is 2 or the age group is 4, so all other sex and age cells keep their identity
    // scores.
    NormTableData table = identityNorms();
    for (int sex = 1; sex <= NormSexes; ++sex)
        for (int age = 1; age <= NormAgeGroups; ++age)
            for (int test = 1; test <= NormTests; ++test)
                for (int i = FirstTIndex; i <= LastTIndex; ++i)
                    if (sex == 2 || age == 4)
                        table.set(sex, age, test, i, i - 10);
    return table;
}

// Every raw result 60 except DPR, which is 0: the hand rule leaves XT
// empty, the import's rule counts it.
const QStringList RawWithAZero{"60", "60", "60", "0", "60", "60", "60", "60", "60", "60", "60"};

// Fixture whose norm file is written in the constructor, so every save and import a test makes is
// scored against the sex and age table above.
struct Rescored : TestSchool
{
    Rescored() { normFile(sexAndAgeNorms()); }

    // Reads one column of one results row straight from T_VREDNOST, so the assertions see what was
    // committed and not what a dataset caches; the column name is pasted into the SQL text, so
    // only the test's own literals go there.
    QVariant stored(int resultsRow, const char* column) const
    {
        return value(
            QStringLiteral("SELECT %1 FROM T_VREDNOST WHERE ID_VREDNOST=:p1").arg(QLatin1String(column)),
            {{":p1", resultsRow}});
    }
};

} // namespace

// The pupil is entered by hand as a boy, a matching import then adds a second results row for her,
// and correcting her sex to a girl must rescore both rows, each by its own rule.
TEST(CorrectionRescoring, AGirlFirstSavedAsABoyGetsGirlsScoresOnBothRoads)
{
    Rescored f;
    const int jana = f.pupil({.id = 1, .priimek = "NOVAK", .ime = "JANA", .spol = Boy, .vnos = 1});
    f.group({.id = 1, .leto = 2002, .razred = 3, .oddelek = "A"});
    TF_VNOSU window(*f.dm);
    window.show();

    // By hand, in 2002.
    window.wwDBNavigator2->button(NavAction::Insert)->click();
    DatasetTableModel* cells = window.resultsModel;
    // Fills the new row's eleven cells through the model, as typing would, before the navigator's
    // Post saves and scores it.
    for (int column = 0; column < RawWithAZero.size(); ++column)
        ASSERT_TRUE(cells->setData(cells->index(0, column), RawWithAZero[column], Qt::EditRole));
    window.wwDBNavigator2->button(NavAction::Post)->click();
    // Only one results row exists at this point, so the unfiltered query returns the hand row.
    const int handRow = f.value(QStringLiteral("SELECT ID_VREDNOST FROM T_VREDNOST")).toInt();

    // Imported, in 2003: the import finds her by name and birth date.
    stage(*f.dm, {{.priimek = "NOVAK",
                   .ime = "JANA",
                   .rojstvo = QDate(1996, 5, 4),
                   .razred = 3,
                   .leto = 2003,
                   .spol = Boy,
                   .meritve = PackResultsFromCells(RawWithAZero)}});
    NoProgress progress;
    ImportStagedRecords(*f.dm, progress, QString());
    // The import's row is taken as the highest identifier, the one just added.
    const int importedRow = f.value(QStringLiteral("SELECT MAX(ID_VREDNOST) FROM T_VREDNOST")).toInt();
    // The import must attach the row to the existing pupil and not create a second one; every
    // later check on both rows depends on this.
    ASSERT_EQ(f.value(QStringLiteral("SELECT ID_UCENEC FROM T_VREDNOST WHERE ID_VREDNOST=:p1"),
                      {{":p1", importedRow}})
                  .toInt(),
              jana);

    // VNOS tells the two rules apart: 1 on the hand row, 0 on the imported one.
    EXPECT_EQ(f.stored(handRow, "VNOS").toInt(), 1);
    EXPECT_EQ(f.stored(importedRow, "VNOS").toInt(), 0);
    EXPECT_EQ(f.stored(handRow, "SDMT").toDouble(), 60.0);
    EXPECT_TRUE(f.stored(handRow, "XT").isNull());
    // 11 + 240 + 120 = 371 and 371 / 8 = 46.375, which is stored as 46.38, so XT is kept to two
    // decimals.
    EXPECT_DOUBLE_EQ(f.stored(importedRow, "XT").toDouble(), 46.38); // (11 + 4 * 60 + 3 * 40) / 8

    // A corrected first name changes no score: nothing is said.
    window.hide();
    // Showing again rereads the lists, so the window holds the pupil and the results as they are
    // after the import.
    window.show();
    window.wdbNav->button(NavAction::Edit)->click();
    window.DBEdit2->selectAll();
    typeText(window.DBEdit2, QStringLiteral("janja"));
    window.wdbNav->button(NavAction::Post)->click();

    window.wdbNav->button(NavAction::Edit)->click();
    window.DBRadioGroup1->findChildren<QRadioButton*>().at(1)->click(); // "Ženska"
    // Expected before the click, because the message comes during the save that Post starts.
    f.prompter.expectMessage(pupilRescoredText(2, 2));
    window.wdbNav->button(NavAction::Post)->click();
    EXPECT_TRUE(f.prompter.done());

    // Both rows now use the girls' norms: a raw 60 scores 70 rising and 30 falling, and a raw 0
    // still scores 11.
    for (const int row : {handRow, importedRow}) {
        EXPECT_EQ(f.stored(row, "SDMT").toDouble(), 70.0) << row;
        EXPECT_EQ(f.stored(row, "PONT").toDouble(), 30.0) << row;
        EXPECT_EQ(f.stored(row, "DPRT").toDouble(), 11.0) << row;
    }
    EXPECT_TRUE(f.stored(handRow, "XT").isNull());
    // 11 + 280 + 90 = 381 and 381 / 8 = 47.625, stored as 47.62.
    EXPECT_DOUBLE_EQ(f.stored(importedRow, "XT").toDouble(), 47.62); // (11 + 4 * 70 + 3 * 30) / 8
    // The rescoring leaves VNOS alone, so each row keeps the rule it was first scored by.
    EXPECT_EQ(f.stored(handRow, "VNOS").toInt(), 1);
    EXPECT_EQ(f.stored(importedRow, "VNOS").toInt(), 0);
    // The results row on show holds the new scores.
    EXPECT_EQ(f.dm->A_VNOSV().field(QStringLiteral("SDMT")).toDouble(), 70.0);
}

namespace {

// One hand-entered pupil with the same scored row in two groups of grade 3 in 2002, and the class
// register window open on the first group.
struct RescoredRegister : Rescored
{
    std::unique_ptr<TF_ODDELKI> window;
    int row = 0;
    int otherRow = 0;

    RescoredRegister()
    {
        const int pupil = this->pupil({.priimek = "KOŠIR", .ime = "ŽIGA", .vnos = 1});
        group({.id = 1, .leto = 2002, .razred = 3, .oddelek = "A"});
        group({.id = 2, .leto = 2002, .razred = 3, .oddelek = "B"});
        // Scored in grade 3 (age group 3).
        ResultValues scored = everyTest(60, {{"AKGT", 40}, {"PONT", 40}, {"T60T", 40}, {"T600T", 40}});
        scored[QStringLiteral("ATVT")] = scored[QStringLiteral("ATTT")] = scored[QStringLiteral("DPRT")] = 60;
        for (const char* rising : {"SDMT", "DTT", "PRET", "VZGT"})
            scored[QString::fromLatin1(rising)] = 60;
        // (5 * 60 + 3 * 40) / 8 = 52.5, the XT that these T scores give in age group 3.
        scored[QStringLiteral("XT")] = 52.5;
        scored[QStringLiteral("VNOS")] = 1;
        // Both rows get identical values, so any later difference between them can only come from
        // a rescoring.
        row = results(pupil, 1, scored);
        otherRow = results(pupil, 2, scored);
        // Opened before the window is built, so the register starts on group 1, which the tests
        // assert.
        dm->A_VNOSO().open();
        window = std::make_unique<TF_ODDELKI>(*dm);
        window->show();
    }
    // Edits the current group, moves its grade by the given steps on the spin box and saves; a
    // positive step raises the grade.
    void correctGrade(int steps) const
    {
        window->wwDBNavigator1->button(NavAction::Edit)->click();
        window->wwDBSpinEdit2->stepBy(steps);
        window->wwDBNavigator1->button(NavAction::Post)->click();
    }
};

} // namespace

TEST(CorrectionRescoring, AGroupsCorrectedGradeRescoresOnlyItsRows)
{
    RescoredRegister f;
    ASSERT_EQ(f.dm->A_VNOSO().field(QStringLiteral("ID_MERITEV")).toInt(), 1);
    f.prompter.expectMessage(groupRescoredText(1, 1));
    f.correctGrade(1); // grade 4: age group 4
    EXPECT_TRUE(f.prompter.done());
    // Grade 4 falls into age group 4, where 60 scores 70 rising and 30 falling.
    EXPECT_EQ(f.stored(f.row, "SDMT").toDouble(), 70.0);
    EXPECT_EQ(f.stored(f.row, "T600T").toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(f.stored(f.row, "XT").toDouble(), 55.0); // (5 * 70 + 3 * 30) / 8
    // The same pupil's row in group 2 keeps its grade 3 scores.
    EXPECT_EQ(f.stored(f.otherRow, "SDMT").toDouble(), 60.0);

    // Back to grade 3: scored again, as before.
    f.prompter.expectMessage(groupRescoredText(1, 1));
    f.correctGrade(-1);
    // The scores come from the norms again, not from the earlier values, so grade 3 gives back
    // exactly 52.5.
    EXPECT_DOUBLE_EQ(f.stored(f.row, "XT").toDouble(), 52.5);
}

TEST(CorrectionRescoring, WithoutNormsTheCorrectionIsNotSavedAndTheScoresStay)
{
    RescoredRegister f;
    // Without the norm file no scoring is possible, so the save must be refused.
    f.folder.removeFile(QStringLiteral("data/baza/Tnorme.dat"));
    f.prompter.expectMessage(noNormsForYearText(2002));
    f.correctGrade(1);
    EXPECT_TRUE(f.prompter.done());
    EXPECT_EQ(f.dm->A_VNOSO().state(), Dataset::State::Edit); // stays for the user to cancel
    // The stored group still has grade 3: the refusal comes before anything is written.
    EXPECT_EQ(f.value(QStringLiteral("SELECT RAZRED FROM T_MERITEV WHERE ID_MERITEV=1")).toInt(), 3);
    EXPECT_EQ(f.stored(f.row, "SDMT").toDouble(), 60.0);
    f.window->wwDBNavigator1->button(NavAction::Cancel)->click();
    // Cancel puts the grade 3 back into the edited field.
    EXPECT_EQ(f.dm->A_VNOSO().field(QStringLiteral("RAZRED")).toInt(), 3);
}
