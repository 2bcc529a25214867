// The export of a school year: sheets, row order, the cells of a pupil row,
// the cases that stop it, and its window.
#include "core/Errors.h"
#include "core/Sql.h"
#include "exchange/ClassWorkbook.h"
#include "exchange/Export.h"
#include "support/TestData.h"
#include "support/ui/Screenshots.h"
#include "ui/Program.h"
#include "ui/core/UF_MAIN.h"
#include "ui/exchange/UF_IZVOZ.h"
#include "ui/records/UF_VNOSU.h"

#include "support/QStringPrinting.h"
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// ATV, ATT and T600 given, ATVT 55 and XT 51.5; the others NULL.
ResultValues exported(double atv, double att, double t600)
{
    return {{"ATV", atv}, {"ATVT", 55}, {"ATT", att}, {"T600", t600}, {"XT", 51.5}};
}

QString row(const WorkbookSheet& sheet, int r)
{
    QStringList cells;
    for (int c = 1; c <= 17; ++c)
        cells << sheet.cell(r, c);
    return cells.join('|');
}

// A year with two groups: 5 A with four pupils (and a results row whose
// pupil is gone), 6 B without results rows; and a group of another year.
struct ExportYearFixture : TestSchool
{
    ExportYearFixture()
    {
        group({.id = 1, .leto = 2005, .razred = 5, .oddelek = "A", .vrsta = 1, .sola = 10});
        group({.id = 2, .leto = 2005, .razred = 6, .oddelek = "B", .vrsta = 1, .sola = 10});
        group({.id = 3, .leto = 2006, .razred = 6, .oddelek = "A", .vrsta = 1, .sola = 10});
        pupil({.id = 1, .priimek = "Žagar", .ime = "Eva", .rojstvo = "1994-03-05", .spol = Girl});
        pupil({.id = 2, .priimek = "Novak", .ime = "Jan", .rojstvo = "1994-12-31", .spol = Boy});
        pupil({.id = 3, .priimek = "Ambrož", .ime = "Ana", .rojstvo = {}, .spol = Girl});
        pupil({.id = 4, .priimek = "Novak", .ime = "Aleš", .rojstvo = "1899-12-30", .spol = Boy});
        results(1, 1, exported(1452, 12.5, 210));
        results(2, 1, exported(1500, 40, 199));
        results(3, 1, exported(1399, 38, 220));
        results(4, 1, exported(1420, 41, 205));
        results(99, 1, exported(1, 1, 1)); // its pupil is missing
        results(1, 3, exported(1460, 44, 200));
    }
};

} // namespace

TEST(ExportSheets, PupilRowsOfEveryGroupOfTheYear)
{
    ExportYearFixture f;
    const auto sheets = buildExportSheets(*f.dm, 2005, false);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name(), QStringLiteral("6 B")); // the reverse of the groups' order
    EXPECT_EQ(sheets[1].name(), QStringLiteral("5 A"));
    EXPECT_EQ(sheets[0].lastRow(), 1); // a group without results rows: the header only
    EXPECT_EQ(sheets[0].cell(1, 16), QStringLiteral("600m"));

    const WorkbookSheet& s = sheets[1];
    EXPECT_EQ(s.lastRow(), 5);
    // Boys first, then by surname and first name; no date cells for a pupil
    // without a birth date; results as text with the decimal comma.
    EXPECT_EQ(row(s, 2), QStringLiteral("|||Novak Aleš|500|1420|41|||||||||205|"));
    EXPECT_EQ(row(s, 3), QStringLiteral("31|12|1994|Novak Jan|500|1500|40|||||||||199|"));
    EXPECT_EQ(row(s, 4), QStringLiteral("|||Ambrož Ana|505|1399|38|||||||||220|"));
    EXPECT_EQ(row(s, 5), QStringLiteral("05|03|1994|Žagar Eva|505|1452|12,5|||||||||210|"));

    const auto pupilsOnly = buildExportSheets(*f.dm, 2005, true);
    EXPECT_EQ(row(pupilsOnly[1], 5), QStringLiteral("05|03|1994|Žagar Eva|505||||||||||||"));
}

TEST(ExportYear, WritesWhereTheUserChoosesOrStopsWithAMessage)
{
    ExportYearFixture f;
    const QString path = f.folder.path() + QStringLiteral("/izvoz.xlsx");
    f.prompter.expectSaveFile(path);
    EXPECT_EQ(ExportYear(*f.dm, 2005, false), path);
    const auto sheets = readWorkbook(path);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(row(sheets[1], 5), QStringLiteral("05|03|1994|Žagar Eva|505|1452|12,5|||||||||210|"));

    f.prompter.expectSaveFile(QString());
    EXPECT_EQ(ExportYear(*f.dm, 2005, false), QString());

    f.prompter.allowMessages(QStringLiteral("Za leto 2007 ni vnešenih oddelkov"));
    EXPECT_THROW(ExportYear(*f.dm, 2007, false), SilentAbort);

    // two schools' classes of one name cannot both have a sheet
    f.group({.id = 4, .leto = 2005, .razred = 5, .oddelek = "a", .vrsta = 1, .sola = 11});
    f.prompter.allowMessages(QStringLiteral("Za leto 2005 sta vpisana dva oddelka z imenom '5 "));
    EXPECT_THROW(ExportYear(*f.dm, 2005, false), SilentAbort);
    EXPECT_TRUE(f.prompter.done());
}

TEST(ExportSheets, AClassWrittenTwiceByEarlierImportsIsOneSheet)
{
    // The class register's 6 C has no school code, the workbook import of
    // earlier versions added one with 0, an exchange file one with its code.
    ExportYearFixture f;
    f.group({.id = 4, .leto = 2005, .razred = 6, .oddelek = "C", .vrsta = 1, .sola = {}});
    f.group({.id = 5, .leto = 2005, .razred = 6, .oddelek = "c", .vrsta = 1, .sola = 0});
    f.group({.id = 6, .leto = 2005, .razred = 6, .oddelek = "C", .vrsta = 1, .sola = 10});
    f.results(2, 4, exported(1500, 40, 199));
    f.results(2, 5, exported(1510, 41, 198));
    f.results(1, 6, exported(1452, 12.5, 210));

    const auto sheets = buildExportSheets(*f.dm, 2005, false);
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].name(), QStringLiteral("6 C"));
    EXPECT_EQ(row(sheets[0], 2), QStringLiteral("31|12|1994|Novak Jan|500|1500|40|||||||||199|"));
    EXPECT_EQ(row(sheets[0], 3), QStringLiteral("31|12|1994|Novak Jan|500|1510|41|||||||||198|"));
    EXPECT_EQ(row(sheets[0], 4), QStringLiteral("05|03|1994|Žagar Eva|505|1452|12,5|||||||||210|"));
    EXPECT_EQ(sheets[0].lastRow(), 4);

    const QString path = f.folder.path() + QStringLiteral("/razredi.xlsx");
    f.prompter.expectInput(QStringLiteral("Vpis leta meritve"), QStringLiteral("2005")).expectSaveFile(path);
    ASSERT_EQ(CreateClassWorkbook(*f.dm), path);
    QStringList names;
    for (const WorkbookSheet& sheet : readWorkbook(path))
        names << sheet.name();
    EXPECT_EQ(names, QStringList({"6 C", "6 B", "5 A"}));
    EXPECT_TRUE(f.prompter.done());
}

TEST(TF_IZVOZ, ExportsTheChosenYearAndOpensTheWorkbook)
{
    ExportYearFixture f;
    TF_IZVOZ window(*f.dm);
    EXPECT_EQ(window.seLeto->value(), currentSchoolYear());
    EXPECT_FALSE(window.cbIzvoz->isChecked());
    QStringList opened;
    window.openWorkbook = [&](const QString& p) { opened << p; };
    window.seLeto->setValue(2005);
    window.cbIzvoz->setChecked(true);
    const QString path = f.folder.path() + QStringLiteral("/izvoz");
    f.prompter.expectSaveFile(path);
    window.sbUvozi->click();
    EXPECT_EQ(opened, QStringList({path + QStringLiteral(".xlsx")}));
    EXPECT_EQ(readWorkbook(opened[0])[1].cell(5, 6), QString());

    window.resize(window.sizeHint());
    saveScreenshot(window, QStringLiteral("TF_IZVOZ"));
}

TEST(CurrentSchoolYear, NamedByTheYearInWhichItEnds)
{
    EXPECT_EQ(currentSchoolYear(QDate(2026, 8, 31)), 2026);
    EXPECT_EQ(currentSchoolYear(QDate(2026, 9, 1)), 2027);
}

TEST(ProgramWiring, ExportMenuItemAndTheEntryWindowsWorkbookButtons)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    Program program(folder.folders(), prompter);
    ASSERT_NE(program.izvoz(), nullptr);
    EXPECT_TRUE(program.main().menuItem(QStringLiteral("Izvozpodatkov1"))->isEnabled());
    ASSERT_NE(program.vnosu(), nullptr);
    auto* create = program.vnosu()->findChild<QPushButton*>(QStringLiteral("fcImageBtn1"));
    auto* import = program.vnosu()->findChild<QPushButton*>(QStringLiteral("fcImageBtn2"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(create->text(), QStringLiteral("Kreiraj E&xcel"));
    EXPECT_EQ(import->text(), QStringLiteral("&Uvoz iz Excela"));
    program.vnosu()->resize(1000, 700);
    saveScreenshot(*program.vnosu(), QStringLiteral("TF_VNOSU_workbook"));
}
