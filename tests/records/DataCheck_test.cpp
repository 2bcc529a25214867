// The data check on a small school: what it lists, for which years, and the
// correction of a listed value in place, in the core and in its window.
#include "core/Errors.h"
#include "records/DataCheck.h"
#include "support/TestData.h"
#include "ui/records/UF_PREVERJANJE.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

class DataCheck : public ::testing::Test, protected TestSchool
{
protected:
    void SetUp() override
    {
        // Pupils of grade 5 of a nine-year school born in 1994 are 11 in 2005.
        folder.writeFile(QStringLiteral("program/baza/meje-rezultatov.csv"),
                         "2,11,2,ATT,100,2500,200,500,x\n"
                         "2,11,11,T600,75,900,120,300,x\n"
                         "1,11,2,ATT,100,2500,250,600,x\n");
        const int a2005 = group({.leto = 2005, .razred = 5, .oddelek = "A"});
        const int a2006 = group({.leto = 2006, .razred = 6, .oddelek = "A"});
        const int a2004 = group({.leto = 2004, .razred = 5, .oddelek = "B"});
        ana = pupil({.priimek = "KOŠIR", .ime = "ANA", .rojstvo = "1994-01-01", .spol = Girl});
        anaRow = results(
            ana, a2005,
            everyTest(300,
                      {{"ATT", 4520}, {"T600", 98}, {"DTT", 0}, {"VZG", QVariant()}, {"VZGT", QVariant()}}));
        const int bor = pupil({.priimek = "NOVAK", .ime = "BOR", .rojstvo = QVariant(), .spol = Boy});
        results(bor, a2005, everyTest(300));
        // Two motor results missing: no single result to blame.
        const int cene = pupil({.priimek = "ZUPAN", .ime = "CENE", .rojstvo = "1994-03-03", .spol = Boy});
        results(cene, a2005, everyTest(300, {{"DPR", QVariant()}, {"DPRT", QVariant()}, {"DT", QVariant()}}));
        const int eva = pupil({.priimek = "BREZ", .ime = "EVA", .rojstvo = "1994-02-02", .spol = Girl});
        evaTwin = pupil({.priimek = "Brez", .ime = "Eva", .rojstvo = "1994-02-02", .spol = Girl});
        results(eva, a2006, everyTest(300));
        const int zan = pupil({.priimek = "KRAJNC", .ime = "ŽAN", .rojstvo = "1993-05-05", .spol = Boy});
        results(zan, a2004, everyTest(300, {{"ATT", 5000}}));
        normFile(identityNorms());
    }

    QStringList lines(std::optional<int> from = std::nullopt, std::optional<int> to = std::nullopt)
    {
        QStringList all;
        for (const DataFinding& finding : checkData(*dm, from, to).findings)
            all << findingLine(finding);
        return all;
    }

    int ana = 0, anaRow = 0, evaTwin = 0;
};

} // namespace

TEST_F(DataCheck, ListsWhatToLookAtInTheYearsChosen)
{
    EXPECT_EQ(
        lines(2005, 2006),
        QStringList({
            "KOŠIR ANA, 5 A, 2005: ATT 4520 (0,1 kg) ni mogoča (mogoče: 100–2500)",
            "KOŠIR ANA, 5 A, 2005: T600 98 (s) je nenavadna (običajno: 120–300)",
            "KOŠIR ANA, 5 A, 2005: DT 300 (št.) ima T-vrednost 0 (za to vrednost ni norme)",
            "KOŠIR ANA, 5 A, 2005: ni XT, ker manjka rezultat VZG (vesa v zgibi)",
            "NOVAK BOR, 5 A, 2005: ni datuma rojstva (starost in T-vrednosti so lahko napačne)",
            QStringLiteral("BREZ EVA, 6 A, 2006: enak priimek, ime in datum rojstva ima tudi učenec št. %1")
                .arg(evaTwin),
        }));

    // All years: 2004 too, and the look-alike without results.
    const QStringList all = lines();
    EXPECT_EQ(all.size(), 8) << all.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(all.contains(
        QStringLiteral("KRAJNC ŽAN, 5 B, 2004: ATT 5000 (0,1 kg) ni mogoča (mogoče: 100–2500)")));
    EXPECT_TRUE(
        all.contains(QStringLiteral("Brez Eva: enak priimek, ime in datum rojstva ima tudi učenec št. %1")
                         .arg(evaTwin - 1)));

    // A faulty rules file checks no ranges and says so; the rest is still listed.
    folder.writeFile(QStringLiteral("program/baza/meje-rezultatov.csv"), "2,11,2,ATT,100\n");
    const DataCheckResult faulty = checkData(*dm, 2005, 2006);
    EXPECT_FALSE(faulty.rulesProblem.isEmpty());
    EXPECT_EQ(faulty.findings.size(), 4);
}

TEST_F(DataCheck, ACorrectedValueIsCheckedWrittenAndScoredAtOnce)
{
    const auto att = [&](const char* column) {
        return value(QStringLiteral("SELECT %1 FROM T_VREDNOST WHERE ID_VREDNOST=%2")
                         .arg(QLatin1String(column))
                         .arg(anaRow));
    };
    // Impossible again: refused, nothing written.
    prompter.expectMessage(QStringLiteral("ATT (telesna teža): vrednost 5200 ni mogoča. Vpišite jo v enotah "
                                          "0,1 kg; mogoče so vrednosti od 100 do 2500."));
    EXPECT_THROW(correctResultValue(*dm, anaRow, 2, 5200), SilentAbort);
    EXPECT_EQ(att("ATT").toDouble(), 4520.0);

    // 45,2 kg: written, the row scored by the hand rule (identity norms: 452 lies above the row).
    correctResultValue(*dm, anaRow, 2, 452);
    EXPECT_EQ(att("ATT").toDouble(), 452.0);
    EXPECT_EQ(att("ATTT").toDouble(), 89.0);
    EXPECT_EQ(att("DTT").toDouble(), 89.0); // scored again: no longer 0
    EXPECT_EQ(att("VNOS").toInt(), 1);
    EXPECT_FALSE(lines(2005, 2005).join(QLatin1Char('\n')).contains(QStringLiteral("ATT")));

    // The missing hang filled in: XT is formed.
    correctResultValue(*dm, anaRow, 9, 20);
    EXPECT_FALSE(att("XT").isNull());
    EXPECT_TRUE(prompter.done());
}

TEST_F(DataCheck, TheWindowListsAndCorrectsInPlace)
{
    TF_PREVERJANJE window(*dm);
    window.cbLeta->setChecked(true);
    window.seOd->setValue(2005);
    window.seDo->setValue(2005);
    window.show();             // checks at once (all years) ...
    window.sbPreveri->click(); // ... and again for 2005
    ASSERT_EQ(window.lvNajdeno->rowCount(), 5);
    EXPECT_EQ(window.lvNajdeno->item(0, 0)->text(), QStringLiteral("ni mogoča"));
    EXPECT_EQ(window.lvNajdeno->item(0, 4)->text(), QStringLiteral("ATT (0,1 kg)"));
    EXPECT_EQ(window.lvNajdeno->item(0, 6)->text(), QStringLiteral("mogoče: 100–2500"));
    // A pupil's own finding has no value to correct.
    EXPECT_FALSE(window.lvNajdeno->item(4, TF_PREVERJANJE::ValueColumn)->flags() & Qt::ItemIsEditable);

    // Typed into the value cell: written, scored, and the list checked again.
    window.lvNajdeno->item(0, TF_PREVERJANJE::ValueColumn)->setText(QStringLiteral("452"));
    QCoreApplication::processEvents();
    EXPECT_EQ(value(QStringLiteral("SELECT ATT FROM T_VREDNOST WHERE ID_VREDNOST=%1").arg(anaRow)).toDouble(),
              452.0);
    ASSERT_EQ(window.lvNajdeno->rowCount(), 3); // the ATT line and the T-score 0 are gone
    EXPECT_EQ(window.lvNajdeno->item(0, 4)->text(), QStringLiteral("T600 (s)"));

    // Not a number: told, and the stored value stays in its cell.
    prompter.expectMessage(QStringLiteral("Vrednost »9,8 s« ni število. Decimalke ločite z vejico."));
    window.lvNajdeno->item(0, TF_PREVERJANJE::ValueColumn)->setText(QStringLiteral("9,8 s"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.lvNajdeno->item(0, TF_PREVERJANJE::ValueColumn)->text(), QStringLiteral("98"));
    EXPECT_TRUE(prompter.done());
}

TEST_F(DataCheck, TheListSavesAsTheWindowShowsIt)
{
    TF_PREVERJANJE window(*dm);
    window.show();
    const int rows = window.lvNajdeno->rowCount();
    ASSERT_GT(rows, 0);

    const QString path = folder.path() + QStringLiteral("/preverjanje.csv");
    prompter.expectSaveFile(path);
    prompter.expectMessage(QStringLiteral("Seznam je shranjen v %1.").arg(QDir::toNativeSeparators(path)));
    window.sbShrani->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), rows + 2); // title, heading, one line per finding
    EXPECT_EQ(lines[0], QStringLiteral("Preverjanje podatkov: najdenih zadev %1").arg(rows));
    for (int row = 0; row < rows; ++row) {
        const QStringList fields = lines[row + 2].split(QLatin1Char(';'));
        ASSERT_EQ(fields.size(), 8) << lines[row + 2].toStdString();
        for (int column = 0; column < 7; ++column)
            EXPECT_EQ(fields[column], window.lvNajdeno->item(row, column)->text()) << row << "," << column;
    }
    EXPECT_TRUE(prompter.done());
}
