// The "Pregled oddelka" window over the class overview: the grid, T-scores
// coloured by band, a reason entered in a cell, the completeness page and
// the saved workbook.
#include "ui/analysis/UF_PREGLEDODDELKA.h"

#include "exchange/Workbook.h"
#include "support/PdfText.h"
#include "support/TestData.h"
#include "support/ui/Screenshots.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcustomplot.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

class PregledOddelka : public ::testing::Test, public TestSchool
{
protected:
    PregledOddelka()
    {
        TF_PREGLEDODDELKA::forgetLastChoice();
        const int a = group({.leto = 2024, .razred = 6, .oddelek = QStringLiteral("A")});
        results(pupil({.priimek = QStringLiteral("ŠUŠTAR"), .ime = QStringLiteral("ŽAN")}), a,
                everyTest(62, {{"ATV", 1480}, {"XT", 62}}));
        zupan = pupil({.priimek = QStringLiteral("ZUPAN"), .ime = QStringLiteral("MOJCA"), .spol = Girl});
        results(zupan, a, {{"ATV", 1390}, {"ATVT", 38}, {"SDM", 150}, {"SDMT", 47}});
    }
    void show(TF_PREGLEDODDELKA& window)
    {
        window.seLeto()->setValue(2024);
        window.seRazred()->setValue(6);
        window.eOddelek()->setText(QStringLiteral("a"));
        window.sbPrikaziClick();
    }
    int zupan = 0;
};

} // namespace

TEST_F(PregledOddelka, GridColoursScoresByBandAndTakesAReason)
{
    TF_PREGLEDODDELKA window(*dm, prompter);
    show(window);
    QTableWidget* grid = window.gOddelek();
    // Two pupils (ŠUŠTAR before ZUPAN), an empty row, five summary rows.
    ASSERT_EQ(grid->rowCount(), 8);
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("ŠUŠTAR"));
    const int atvT = TF_PREGLEDODDELKA::rawColumn(1) + 1;
    EXPECT_EQ(grid->item(1, atvT)->text(), QStringLiteral("38"));
    EXPECT_NE(grid->item(1, atvT)->background(), grid->item(0, atvT)->background()); // 38 and 62: other bands

    const int t600 = TF_PREGLEDODDELKA::rawColumn(11);
    window.setReason(1, 11, QStringLiteral("poškodba"));
    EXPECT_EQ(window.gOddelek()->item(1, t600)->text(), QStringLiteral("poškodba"));
    EXPECT_EQ(window.overview().tests[11].exempt, 1);
    EXPECT_EQ(window.yearCompleteness().total.exempt, 1);

    prompter.expectMessage(QStringLiteral("Test ATV ima rezultat, zato razlog ni potreben."));
    window.setReason(1, 1, QStringLiteral("odsoten"));
    EXPECT_EQ(count(QStringLiteral("T_OPRAVICILO")), 1);

    window.resize(1366, 768);
    saveScreenshot(window, QStringLiteral("pregled-oddelka-1366"));
    window.resize(1920, 1080);
    saveScreenshot(window, QStringLiteral("pregled-oddelka-1920"));
    // The chart: a dot per pupil and test with a T-score, a median per test with scores.
    ASSERT_EQ(window.chart()->graphCount(), 2);
    EXPECT_EQ(window.chart()->graph(0)->dataCount(), 11 + 2 + 1); // ŠUŠTAR all and XT, ZUPAN ATV and SDM
    EXPECT_EQ(window.chart()->graph(1)->dataCount(), 12);
    window.pages()->setCurrentIndex(1);
    saveScreenshot(window, QStringLiteral("pregled-oddelka-graf"));
    window.pages()->setCurrentIndex(2);
    saveScreenshot(window, QStringLiteral("pregled-oddelka-popolnost"));
}

TEST_F(PregledOddelka, CompletenessPageAndSavedWorkbook)
{
    TF_PREGLEDODDELKA window(*dm, prompter);
    show(window);
    QTableWidget* page = window.gPopolnost();
    ASSERT_EQ(page->rowCount(), 2); // 6.A and the school
    EXPECT_EQ(page->item(0, 0)->text(), QStringLiteral("6.A"));
    EXPECT_EQ(page->item(0, 2)->text(), QStringLiteral("100,0")); // ATV: both measured
    EXPECT_EQ(page->item(0, 5)->text(), QStringLiteral("50,0"));  // DPR: one of two

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("6a"));
    prompter.expectSaveFile(path);
    window.sbShraniClick();
    const std::vector<WorkbookSheet> sheets = readWorkbook(path + QStringLiteral(".xlsx"));
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name(), QStringLiteral("Pregled oddelka"));
    EXPECT_EQ(sheets[1].name(), QStringLiteral("Popolnost"));
}

TEST_F(PregledOddelka, ANewWindowStartsWithTheClassLastShown)
{
    {
        TF_PREGLEDODDELKA first(*dm, prompter);
        show(first);
    }
    TF_PREGLEDODDELKA second(*dm, prompter);
    EXPECT_EQ(second.seLeto()->value(), 2024);
    EXPECT_EQ(second.seRazred()->value(), 6);
    EXPECT_EQ(second.eOddelek()->text(), QStringLiteral("a"));
    EXPECT_EQ(second.overview().pupils.size(), 2u); // shown at once
}

// The class's reports for parents as one PDF and as a file per pupil; a
// second run into the same folder asks before it replaces them.
TEST_F(PregledOddelka, ParentReportsOfTheClassShown)
{
    TF_PREGLEDODDELKA window(*dm, prompter);
    prompter.expectMessage(QStringLiteral("Najprej prikažite oddelek z rezultati (»Prikaži«)."));
    window.parentReportsToPdf();
    show(window);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("6a.pdf"));
    prompter.expectSaveFile(pdf);
    window.parentReportsToPdf();
    EXPECT_EQ(pdfPageCount(pdf), 2);
    EXPECT_TRUE(window.lStanje()->text().startsWith(QStringLiteral("Poročila za starše (strani: 2)")));

    const QString folder = dir.filePath(QStringLiteral("starši"));
    prompter.expectFolder(folder);
    window.parentReportsToFolder();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Zupan Mojca.pdf"), QStringLiteral("Šuštar Žan.pdf")}));
    EXPECT_TRUE(pdfPageText(QDir(folder).filePath(QStringLiteral("Zupan Mojca.pdf")), 1)
                    .contains(QStringLiteral("Mojca Zupan 6. A")));
    prompter.expectFolder(folder).expectConfirm(
        QStringLiteral("V mapi %1 so že datoteke z imeni teh poročil (2). Jih zamenjam z novimi?")
            .arg(QDir::toNativeSeparators(folder)),
        false);
    window.parentReportsToFolder();

    // The whole grade is no class.
    window.eOddelek()->clear();
    window.sbPrikaziClick();
    prompter.expectMessage(
        QStringLiteral("Poročila za starše so za en oddelek: vpišite oddelek in kliknite »Prikaži«."));
    window.parentReportsToFolder();

    auto* starsi = window.findChild<QPushButton*>(QStringLiteral("sbStarsi"));
    ASSERT_NE(starsi, nullptr);
    window.resize(1366, 768);
    saveScreenshot(window, QStringLiteral("pregled-oddelka-starsi-1366"));
    window.resize(1920, 1080);
    saveScreenshot(window, QStringLiteral("pregled-oddelka-starsi-1920"));
    starsi->menu()->adjustSize();
    saveScreenshot(*starsi->menu(), QStringLiteral("pregled-oddelka-starsi-meni"));
}
