// "Uvoz iz Excela" as a whole: an exported year read back gives the same
// pupils and raw results; bad workbooks stop before anything is written.
#include "core/Errors.h"
#include "core/Progress.h"
#include "core/Sql.h"
#include "core/TestTables.h"
#include "exchange/ClassWorkbook.h"
#include "exchange/ClassWorkbookImport.h"
#include "exchange/Export.h"
#include "support/TestData.h"

#include "support/QStringPrinting.h"
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

const QString ImportCaption = QStringLiteral("Vpis leta meritev za uvoz");

struct SchoolYear : TestSchool
{
    NoProgress progress;

    SchoolYear() : TestSchool(TestFolder::Norms::Default)
    {
        group({.id = 1, .leto = 2005, .razred = 5, .oddelek = "A", .vrsta = 1, .sola = 10});
        group({.id = 2, .leto = 2005, .razred = 6, .oddelek = "B", .vrsta = 1, .sola = 10});
        struct Row
        {
            Pupil pupil;
            int group;
            std::vector<QVariant> raw; // ATV..T600
        };
        const QVariant none;
        const Row rows[] = {
            {{.id = 1, .priimek = "Novak", .ime = "Ana", .rojstvo = "1994-03-05", .spol = Girl},
             1,
             {1452, 45, 12, 30, 180, 120, 25, 40, 15, 95, 210}},
            {{.id = 2, .priimek = "Kovač", .ime = "Miha", .rojstvo = "1994-12-31", .spol = Boy},
             1,
             {1500, 50, 9, 28, 175, 118, 22, 35, 12, 99, 220}},
            {{.id = 3, .priimek = "Šubic", .ime = "Žiga", .rojstvo = "1993-01-01", .spol = Boy},
             2,
             {1610, 52, none, 33, 190, 110, 28, 41, 20, 90, 200}},
            {{.id = 4, .priimek = "Zupan", .ime = "Eva", .rojstvo = "1993-07-15", .spol = Girl},
             2,
             {1580, 48, 10, 31, 185, 125, 26, 38, 0, 92, 215}},
        };
        for (const Row& r : rows) {
            ResultValues values;
            for (int test = 1; test <= TestCount; ++test)
                values[QString::fromLatin1(TestCodes[test])] = r.raw[test - 1];
            results(pupil(r.pupil), r.group, values);
        }
    }

    // Every pupil's raw results of 2005, with the class, in a fixed order.
    QStringList rawResults() const
    {
        QStringList rows;
        QSqlQuery q =
            execSql(dm->db(), QStringLiteral("SELECT u.PRIIMEK,u.IME,u.ROJSTVO,u.SPOL,m.RAZRED,m.ODDELEK,"
                                             "v.ATV,v.ATT,v.AKG,v.DPR,v.SDM,v.PON,v.DT,v.PRE,v.VZG,v.T60,"
                                             "v.T600 FROM T_VREDNOST v JOIN T_UCENEC u USING (ID_UCENEC) "
                                             "JOIN T_MERITEV m USING (ID_MERITEV) WHERE m.LETO_MERITVE=2005 "
                                             "ORDER BY u.PRIIMEK"));
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 17; ++c)
                cells << q.value(c).toString();
            rows << cells.join('|');
        }
        return rows;
    }
};

} // namespace

TEST(WorkbookImport, AnExportedYearReadBackGivesTheSamePupilsAndResults)
{
    SchoolYear year;
    const QStringList before = year.rawResults();
    ASSERT_EQ(before.size(), 4);
    const QString path = year.folder.path() + QStringLiteral("/izvoz.xlsx");
    year.prompter.expectSaveFile(path);
    ASSERT_EQ(ExportYear(*year.dm, 2005, false), path);

    year.prompter.expectInput(ImportCaption, QStringLiteral("2005"))
        .expectOpenFile(path)
        .expectConfirm(classesImportedQuestion(2005, {"5 A", "6 B"}), true);
    const auto summary = ImportClassWorkbook(*year.dm, year.progress);
    ASSERT_TRUE(summary.has_value());
    EXPECT_TRUE(year.prompter.lastProposedPath.endsWith(QStringLiteral("/test.xls")));
    EXPECT_EQ(summary->recordsRead, 4);
    EXPECT_EQ(summary->pupilsAdded, 0);
    EXPECT_EQ(year.rawResults(), before);
    EXPECT_EQ(year.count("T_UCENEC"), 4);
    EXPECT_EQ(year.count("T_MERITEV"), 2);
    EXPECT_TRUE(year.prompter.done());
}

TEST(WorkbookImport, PupilsPastRowFortyNineAndResultsThatDoNotReadAreNamedAfterTheImport)
{
    SchoolYear year;
    WorkbookSheet sheet = classSheet(QStringLiteral("7"), QStringLiteral("C"));
    for (int row = 2; row <= 51; ++row) {
        sheet.setCell(row, 4, QStringLiteral("Učenec%1 Ime").arg(row));
        sheet.setCell(row, 6, QStringLiteral("1500"));
    }
    sheet.setCell(3, 6, QStringLiteral("15,5")); // does not read: that pupil gets no results row
    const QString path = year.folder.path() + QStringLiteral("/polno.xlsx");
    writeWorkbook(path, {sheet});

    // 7 C is a new class of the year: nothing is replaced, nothing asked
    year.prompter.expectInput(ImportCaption, QStringLiteral("2005"))
        .expectOpenFile(path)
        .expectMessage(
            QStringLiteral("Na listu '7 C' je več kot 48 učencev. Uvoženi so le učenci iz vrstic od 2 do "
                           "49; ostale vrstice niso bile prebrane."))
        .allowMessages(
            QStringLiteral("Učenci, katerih rezultatov ni bilo mogoče uvoziti (1):\nUčenec3 Ime: "));
    ImportClassWorkbook(*year.dm, year.progress);
    EXPECT_TRUE(year.prompter.asked.last().contains(QStringLiteral("15,5")))
        << year.prompter.asked.last().toStdString();
    EXPECT_EQ(year.count("T_VREDNOST"), 4 + 47);
    EXPECT_EQ(scalar(year.dm->db(), QStringLiteral("SELECT COUNT(*) FROM T_UCENEC WHERE PRIIMEK='Učenec50'"))
                  .toInt(),
              0);
    EXPECT_TRUE(year.prompter.done());
}

TEST(WorkbookImport, ABadWorkbookStopsWithItsMessageAndNothingIsWritten)
{
    SchoolYear year;
    const QString text = year.folder.path() + QStringLiteral("/test.xls");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Novak;Ana;1995\r\n");
    file.close();
    const QString fixture = sourcePath(QStringLiteral("tests/exchange/workbooks/entry.xlsx"));
    year.dm->RxMMeritve().clear();
    year.dm->RxMMeritve().insert().setPriimek(QStringLiteral("prej"));
    const QStringList before = year.rawResults();

    struct Case
    {
        QString yearText, path, message;
    } cases[] = {
        {QStringLiteral("2005"), text,
         QStringLiteral("Datoteka test.xls ni delovni zvezek (.xlsx ali .xls).")},
        {QStringLiteral("2005"), fixture, QStringLiteral("Oddelek ni pravilno vpisan !")}, // its sheet "5 "
        {QStringLiteral("20o5"), {}, QStringLiteral("Napačno vnešeno leto!")},
        {QStringLiteral("2004"),
         {},
         QStringLiteral("Za izbrano leto ni vnešenih oddelkov, zato ne morete kreirati excel dokumenta!")},
    };
    for (const Case& c : cases) {
        year.prompter.expectInput(ImportCaption, c.yearText);
        if (!c.path.isEmpty())
            year.prompter.expectOpenFile(c.path);
        year.prompter.expectMessage(c.message);
        EXPECT_THROW(ImportClassWorkbook(*year.dm, year.progress), SilentAbort) << c.message.toStdString();
        EXPECT_EQ(year.dm->RxMMeritve().size(), 1);
        EXPECT_EQ(year.rawResults(), before);
    }

    // The user's No to the engine's question writes nothing either.
    const QString exported = year.folder.path() + QStringLiteral("/izvoz.xlsx");
    year.prompter.expectSaveFile(exported);
    ExportYear(*year.dm, 2005, false);
    year.prompter.expectInput(ImportCaption, QStringLiteral("2005"))
        .expectOpenFile(exported)
        .expectConfirm(classesImportedQuestion(2005, {"5 A", "6 B"}), false);
    EXPECT_THROW(ImportClassWorkbook(*year.dm, year.progress), SilentAbort);
    EXPECT_EQ(year.rawResults(), before);

    year.prompter.expectInput(ImportCaption, QStringLiteral("2005")).expectOpenFile(QString());
    EXPECT_EQ(ImportClassWorkbook(*year.dm, year.progress), std::nullopt);
    EXPECT_TRUE(year.prompter.done());
}

namespace {

// A pupil row of an entry sheet: birth date, "Surname Name", sex code, ATV.
void pupilRow(WorkbookSheet& sheet, int row, const QDate& born, const QString& name, const char* sex, int atv)
{
    sheet.setCell(row, 1, QString::number(born.day()));
    sheet.setCell(row, 2, QString::number(born.month()));
    sheet.setCell(row, 3, QString::number(born.year()));
    sheet.setCell(row, 4, name);
    sheet.setCell(row, 5, QString::fromLatin1(sex));
    sheet.setCell(row, 6, QString::number(atv));
}

} // namespace

TEST(WorkbookImport, AOneSheetWorkbookReplacesOnlyItsOwnClass)
{
    SchoolYear year;
    const QStringList before = year.rawResults();
    WorkbookSheet sheet = classSheet(QStringLiteral("5"), QStringLiteral("a"));
    pupilRow(sheet, 2, QDate(1994, 3, 5), QStringLiteral("Novak Ana"), "505", 1460);
    pupilRow(sheet, 3, QDate(1994, 6, 1), QStringLiteral("Horvat Luka"), "500", 1490);
    const QString path = year.folder.path() + QStringLiteral("/5a.xlsx");
    writeWorkbook(path, {sheet});

    year.prompter.expectInput(ImportCaption, QStringLiteral("2005"))
        .expectOpenFile(path)
        .expectConfirm(
            QStringLiteral("Za leto 2005 so že vneseni podatki oddelka 5 A.\nČe jih želite zbrisati in "
                           "nadomestiti s podatki iz delovnega zvezka, pritisnite Yes(Da); drugi "
                           "oddelki leta 2005 ostanejo, kot so.\nČe želite uvoz prekiniti, "
                           "pritisnite No(Ne)."),
            true);
    const auto summary = ImportClassWorkbook(*year.dm, year.progress);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->replacedClasses, QStringList({"5 A"}));
    EXPECT_EQ(summary->classesAdded, 0); // written into the stored 5 A
    EXPECT_FALSE(summary->backupPath.isEmpty());

    const QStringList after = year.rawResults();
    ASSERT_EQ(after.size(), 4);
    // 6 B as it was; 5 A holds the workbook's pupils only
    EXPECT_EQ(after.filter(QStringLiteral("|6|B|")), before.filter(QStringLiteral("|6|B|")));
    EXPECT_TRUE(after[0].startsWith(QStringLiteral("Horvat|Luka|1994-06-01|0|5|A|1490|")))
        << after[0].toStdString();
    EXPECT_TRUE(after[1].startsWith(QStringLiteral("Novak|Ana|1994-03-05|1|5|A|1460|")))
        << after[1].toStdString();
    EXPECT_EQ(year.count("T_MERITEV"), 2);
    EXPECT_EQ(year.count("T_UCENEC"), 5);
    EXPECT_TRUE(year.prompter.done());
}

TEST(WorkbookImport, ClassesOfTheRegisterAreWrittenIntoAndTheYearStillExports)
{
    SchoolYear year;
    // The class register sets no school code; 6 d is a second 6 D that an
    // earlier version's workbook import left, empty.
    year.group({.id = 10, .leto = 2006, .razred = 6, .oddelek = "C", .vrsta = 1, .sola = {}});
    year.group({.id = 11, .leto = 2006, .razred = 6, .oddelek = "D", .vrsta = 1, .sola = {}});
    year.group({.id = 12, .leto = 2006, .razred = 6, .oddelek = "d", .vrsta = 1, .sola = 0});
    const int kos =
        year.pupil({.priimek = "Kos", .ime = "Tim", .rojstvo = "1993-02-01", .spol = Boy, .vnos = 1});
    year.results(kos, 10, {{"ATV", 1500}});

    WorkbookSheet c = classSheet(QStringLiteral("6"), QStringLiteral("C"));
    pupilRow(c, 2, QDate(1993, 2, 1), QStringLiteral("Kos Tim"), "500", 1510);
    pupilRow(c, 3, QDate(1993, 4, 9), QStringLiteral("Mlakar Zala"), "505", 1480);
    WorkbookSheet d = classSheet(QStringLiteral("6"), QStringLiteral("D"));
    pupilRow(d, 2, QDate(1993, 8, 8), QStringLiteral("Vidmar Jure"), "500", 1550);
    const QString path = year.folder.path() + QStringLiteral("/2006.xlsx");
    writeWorkbook(path, {d, c});

    year.prompter.expectInput(ImportCaption, QStringLiteral("2006"))
        .expectOpenFile(path)
        .expectConfirm(classesImportedQuestion(2006, {"6 C"}), true);
    ASSERT_TRUE(ImportClassWorkbook(*year.dm, year.progress).has_value());
    EXPECT_EQ(year.ids(QStringLiteral("SELECT ID_MERITEV FROM T_MERITEV WHERE LETO_MERITVE=2006 ORDER BY 1")),
              QList<int>({10, 11}));
    EXPECT_EQ(year.value(QStringLiteral(
                             "SELECT GROUP_CONCAT(CAST(ATV AS INTEGER)) FROM T_VREDNOST WHERE ID_UCENEC=:p1"),
                         {{":p1", kos}})
                  .toString(),
              QStringLiteral("1510"));
    EXPECT_EQ(year.count("T_VREDNOST", QStringLiteral("ID_MERITEV=11")), 1);

    const QString exported = year.folder.path() + QStringLiteral("/izvoz-2006.xlsx");
    year.prompter.expectSaveFile(exported);
    ASSERT_EQ(ExportYear(*year.dm, 2006, false), exported);
    QStringList names;
    for (const WorkbookSheet& sheet : readWorkbook(exported))
        names << sheet.name();
    EXPECT_EQ(names, QStringList({"6 D", "6 C"}));
    EXPECT_TRUE(year.prompter.done());
}

// Saved by the spreadsheet program with a chart, a picture and a comment on
// the class sheet and a sheet that holds only a chart: the class is imported,
// the chart's sheet is not taken for a class.
TEST(WorkbookImport, WorkbooksWithChartsAndPicturesImportTheirClass)
{
    for (const char* file : {"objects.xls", "objects.xlsx"}) {
        SchoolYear year;
        const QStringList before = year.rawResults();
        const QString path = sourcePath(QStringLiteral("tests/exchange/workbooks/") + QLatin1String(file));
        year.prompter.expectInput(ImportCaption, QStringLiteral("2005"))
            .expectOpenFile(path)
            .expectConfirm(classesImportedQuestion(2005, {"5 A"}), true);
        const auto summary = ImportClassWorkbook(*year.dm, year.progress);
        ASSERT_TRUE(summary.has_value()) << file;
        EXPECT_EQ(summary->recordsRead, 3) << file;
        const QStringList after = year.rawResults();
        EXPECT_EQ(after.filter(QStringLiteral("|6|B|")), before.filter(QStringLiteral("|6|B|"))) << file;
        EXPECT_EQ(after.filter(QStringLiteral("|5|A|")),
                  QStringList({"Kovač|Miha|1995-10-12|0|5|A|1500|50|9|28|175|118|22|35|12|99|220",
                               "Košir|Žan|1995-02-01|0|5|A|1480|48|8|33|190|110|28|41|20|90|200",
                               "Novak|Ana|1995-03-05|1|5|A|1452|45|12|30|180|120|25|40|15|95|210"}))
            << file;
        EXPECT_TRUE(year.prompter.done()) << file;
    }
}
