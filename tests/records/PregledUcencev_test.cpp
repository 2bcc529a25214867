// The ranking window: its controls feeding the ranking, the title sort that
// outlives "Prikaži", the lists refilled on every showing, and "Kopiraj".
#include "ui/records/UF_PREGLEDUCENCEV.h"

#include "core/Errors.h"
#include "exchange/Workbook.h"
#include "support/TestData.h"
#include "ui/widgets/ResultTableModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QSpinBox>
#include <QTableView>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// Five pupils with a T60 result and T score in three groups: 6A and 7A of 2004 and 6B of 2003, all
// of vrsta 1. Ana, Bea, Cita and Eva have spol 1, Dan has spol 0, and the surname is what the
// grid's first column shows.
class RankingWindow : public ::testing::Test, protected TestSchool
{
protected:
    void SetUp() override
    {
        const int g6A = group({.leto = 2004, .razred = 6, .oddelek = "A", .vrsta = 1});
        const int g7A = group({.leto = 2004, .razred = 7, .oddelek = "A", .vrsta = 1});
        const int g6B = group({.leto = 2003, .razred = 6, .oddelek = "B", .vrsta = 1});
        // Each pupil gets ime "X" and no birth date, so the ranking can only be told apart by
        // surname, sex, group and the two T60 columns.
        auto ranked = [&](const char* priimek, int spol, int groupId, double t60, double t60t) {
            results(pupil({.priimek = QString::fromUtf8(priimek), .ime = "X", .rojstvo = {}, .spol = spol}),
                    groupId, {{"T60", t60}, {"T60T", t60t}});
        };
        ranked("Ana", 1, g6A, 9.1, 60.0);
        ranked("Bea", 1, g7A, 8.5, 65.0);
        ranked("Cita", 1, g6A, 10.2, 45.0);
        ranked("Dan", 0, g6A, 7.9, 72.0);
        ranked("Eva", 1, g6B, 8.8, 62.0);
        window = std::make_unique<TF_PREGLEDUCENCEV>(*dm);
        window->FormShow();
    }

    // Each text must match exactly one item; the ASSERT returns from this helper only, so the test
    // goes on to report further failures.
    static void select(QListWidget* list, const QStringList& texts)
    {
        for (const QString& text : texts) {
            const auto found = list->findItems(text, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << text.toStdString();
            found.first()->setSelected(true);
        }
    }

    // Column 0 of every grid row in display order: the surnames, in the order the ranking shows
    // them.
    QStringList shown() const
    {
        QStringList names;
        for (int row = 0; row < window->gridModel()->rowCount(); ++row)
            names << window->gridModel()->displayText(row, 0);
        return names;
    }

    std::unique_ptr<TF_PREGLEDUCENCEV> window;
};

} // namespace

TEST_F(RankingWindow, StartsOnTheFirstTestAndNextYear)
{
    // Defaults: the first of the 12 tests, next year in the year box, and the first button in both
    // radio groups.
    EXPECT_EQ(window->lbTest()->currentItem()->text(), QStringLiteral("ATV"));
    EXPECT_EQ(window->lbTest()->count(), 12);
    EXPECT_EQ(window->seLeto()->value(), QDate::currentDate().year() + 1);
    EXPECT_EQ(window->rgSpolG()->checkedId(), 0);
    EXPECT_EQ(window->rgTOp()->checkedId(), 0);
    const QStringList titles{"priimek", "ime", "spol", "razred", "oddelek", "leto", "Vrednost", "T vred."};
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(window->gridModel()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(), titles[i]);
}

TEST_F(RankingWindow, ControlsBuildTheRanking)
{
    // Grades 6 and 7, T60, sex button 2 and ranking button 1, year 2004: Dan (spol 0) and Eva
    // (2003) drop out, and the rest rank by T score 65, 60, 45 as Bea, Ana, Cita.
    select(window->lbRazred(), {"6", "7"});
    window->lbTest()->setCurrentRow(9); // T60
    window->rgSpolG()->button(2)->setChecked(true);
    window->rgTOp()->button(1)->setChecked(true);
    window->cbLeto()->setChecked(true);
    window->seLeto()->setValue(2004);
    window->sbPrikaziClick();
    EXPECT_EQ(shown(), (QStringList{"Bea", "Ana", "Cita"}));
    // The raw value is shown with a decimal comma.
    EXPECT_EQ(window->gridModel()->displayText(0, 6), QStringLiteral("8,5"));
    // The value's title names the ranked test's unit; XT has none.
    const auto valueTitle = [&] {
        return window->gridModel()->headerData(6, Qt::Horizontal, Qt::DisplayRole);
    };
    EXPECT_EQ(valueTitle().toString(), QStringLiteral("Vrednost (0,1 s)"));
    window->lbTest()->setCurrentRow(11); // XT
    window->sbPrikaziClick();
    EXPECT_EQ(valueTitle().toString(), QStringLiteral("Vrednost"));
}

// Choices made before showing again: only the grade and class lists are refilled and cleared,
// while the test, sex and year choices stay.
TEST_F(RankingWindow, ShowingRefillsTheListsAndKeepsTheOtherChoices)
{
    select(window->lbRazred(), {"6"});
    select(window->lbOddelek(), {"A"});
    window->lbTest()->setCurrentRow(10);
    window->rgSpolG()->button(1)->setChecked(true);
    window->cbLeto()->setChecked(true);
    // Added after the lists were first filled, so its grade and class C can only appear through
    // the refill that showing does.
    group({.leto = 2005, .razred = 9, .oddelek = "C", .vrsta = 1});

    window->show();
    EXPECT_EQ(window->lbRazred()->count(), 4);
    EXPECT_EQ(window->lbOddelek()->item(3)->text(), QStringLiteral("C"));
    EXPECT_TRUE(window->lbRazred()->selectedItems().isEmpty());
    EXPECT_TRUE(window->lbOddelek()->selectedItems().isEmpty());
    // Row 10 of the test list is T600.
    EXPECT_EQ(window->filter().test, QStringLiteral("T600"));
    EXPECT_EQ(window->filter().sexIndex, 1);
    EXPECT_TRUE(window->filter().yearTicked);
    window->hide();
}

// The first Prikaži ranks by raw T60 highest first (10.2, 9.1, 8.8, 8.5, 7.9); a click on a title
// then sorts that column ascending, and each further click on the same title reverses it.
TEST_F(RankingWindow, TitleSortTogglesFromTheSecondClickAndOutlivesPrikazi)
{
    window->lbTest()->setCurrentRow(9);
    window->sbPrikaziClick();
    ASSERT_EQ(shown(), (QStringList{"Cita", "Ana", "Eva", "Bea", "Dan"}));

    const int vrednost = 6;
    auto click = [&](int section) {
        Q_EMIT window->wwDBGrid1()->horizontalHeader()->sectionClicked(section);
    };
    click(vrednost);
    EXPECT_EQ(shown(), (QStringList{"Dan", "Bea", "Eva", "Ana", "Cita"}));
    click(vrednost);
    EXPECT_EQ(shown(), (QStringList{"Cita", "Ana", "Eva", "Bea", "Dan"}));
    click(vrednost);
    EXPECT_EQ(shown(), (QStringList{"Dan", "Bea", "Eva", "Ana", "Cita"}));
    // Starting on a different title resets the direction to ascending by surname.
    click(0); // another title starts ascending
    EXPECT_EQ(shown(), (QStringList{"Ana", "Bea", "Cita", "Dan", "Eva"}));
    click(0);
    EXPECT_EQ(shown(), (QStringList{"Eva", "Dan", "Cita", "Bea", "Ana"}));

    // A new ranking by T-score of the girls keeps the title order.
    window->rgSpolG()->button(2)->setChecked(true);
    window->rgTOp()->button(1)->setChecked(true);
    window->sbPrikaziClick();
    EXPECT_EQ(shown(), (QStringList{"Eva", "Cita", "Bea", "Ana"}));
}

TEST_F(RankingWindow, KopirajPutsTheTextOnTheClipboard)
{
    // Before any Prikaži there is no list: the message is shown and SilentAbort ends the action.
    prompter.expectMessage(QStringLiteral("Seznam še ni prikazan. Najprej kliknite »Prikaži«."));
    EXPECT_THROW(window->sbKopirajClick(), SilentAbort);

    window->cbLeto()->setChecked(true);
    // No group has the year 1990, so the ranking is empty and only the header line is copied.
    window->seLeto()->setValue(1990);
    window->sbPrikaziClick();
    window->sbKopirajClick();
    // The copied header names its own columns, ime first, each field followed by a tab and each
    // line ended by a carriage return, with one more return closing the text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("ime\tpriimek\tspol\trazred\toddelek\tleto_meritve\tv\tt\t\r\r"));

    // The text follows the grid's order; the grid is left on its first row.
    window->cbLeto()->setChecked(false);
    window->lbTest()->setCurrentRow(9); // T60
    window->sbPrikaziClick();
    Q_EMIT window->wwDBGrid1()->horizontalHeader()->sectionClicked(0); // priimek
    // The current row is moved to the last one to show that the copy returns the grid to its first
    // row.
    window->wwDBGrid1()->setCurrentIndex(window->gridModel()->index(4, 0));
    window->sbKopirajClick();
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), 8); // header, five rows, the closing line and what follows it
    // Each copied row starts with ime, then priimek, unlike the grid's column order.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("X\tAna\t"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("X\tEva\t"))) << lines[5].toStdString();
    EXPECT_EQ(window->wwDBGrid1()->currentIndex().row(), 0);
}

// The workbook and the CSV must hold the grid's rows in its current order, with a title naming the
// test, the ranking and the filters.
TEST_F(RankingWindow, ShraniWritesTheListAsShownWithItsFilters)
{
    prompter.expectMessage(QStringLiteral("Seznam še ni prikazan. Najprej kliknite »Prikaži«."));
    EXPECT_THROW(window->sbShraniClick(), SilentAbort);

    // A name a spreadsheet would run as a formula.
    exec(QStringLiteral("UPDATE T_UCENEC SET PRIIMEK='=1+1' WHERE PRIIMEK='Eva'"));
    window->lbTest()->setCurrentRow(9); // T60
    window->rgSpolG()->button(2)->setChecked(true);
    window->rgTOp()->button(1)->setChecked(true);
    window->sbPrikaziClick();
    Q_EMIT window->wwDBGrid1()->horizontalHeader()->sectionClicked(0); // priimek ascending
    // With the title sort on priimek ascending, "=1+1" comes before the letters.
    ASSERT_EQ(shown(), (QStringList{"=1+1", "Ana", "Bea", "Cita"}));

    const QString workbook = folder.path() + QStringLiteral("/najboljsi");
    prompter.expectSaveFile(workbook);
    prompter.expectMessage(
        QStringLiteral("Tabela je shranjena v %1.xlsx.").arg(QDir::toNativeSeparators(workbook)));
    window->sbShraniClick();
    // The chosen path has no extension; the workbook is written with .xlsx added, as the message
    // also says.
    const std::vector<WorkbookSheet> sheets = readWorkbook(workbook + QStringLiteral(".xlsx"));
    ASSERT_EQ(sheets.size(), 1u);
    const WorkbookSheet& sheet = sheets[0];
    // Row 1 holds the title, row 2 the headings and the data start on row 3, so four girls end on
    // row 6.
    EXPECT_EQ(sheet.cell(1, 1),
              QStringLiteral("Najboljši rezultati: T60 po T-vrednosti (vsi razredi, vsi oddelki, deklice)"));
    EXPECT_EQ(sheet.cell(2, 7), QStringLiteral("Vrednost (0,1 s)"));
    // The rows in the grid's order, as the grid shows them.
    EXPECT_EQ(sheet.lastRow(), 6);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(sheet.cell(row + 3, 1), window->gridModel()->displayText(row, 0));
        EXPECT_EQ(sheet.cell(row + 3, 3), QStringLiteral("Ž"));
        // Column 8 holds the T score, read from the model's column 7 as a number, not as shown
        // text.
        EXPECT_EQ(sheet.cell(row + 3, 8).toDouble(), window->gridModel()->table().value(row, 7).toDouble());
    }
    EXPECT_EQ(sheet.cell(3, 2), QStringLiteral("X"));
    EXPECT_EQ(sheet.cell(3, 1), QStringLiteral("=1+1")); // a text cell in the workbook

    const QString csv = folder.path() + QStringLiteral("/najboljsi.csv");
    prompter.expectSaveFile(csv);
    // Lets the save's confirmation through without pinning its exact path.
    prompter.allowMessages(QStringLiteral("Tabela je shranjena"));
    window->sbShraniClick();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    // The CSV's first data row after title and heading: the formula-like surname gets a leading
    // apostrophe, fields are split by semicolons and numbers use a decimal comma, the T score with
    // one decimal.
    EXPECT_EQ(lines[2], QStringLiteral("'=1+1;X;Ž;6;B;2003;8,8;62,0"));

    prompter.expectSaveFile(QString()); // cancelled: nothing written, nothing said
    window->sbShraniClick();
    EXPECT_TRUE(prompter.done());
}
