// The settings window and the password-change dialog.
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Password.h"
#include "core/Restore.h"
#include "records/Settings.h"
#include "records/YearRescoring.h"
#include "scoring/NormFiles.h"
#include "scoring/Rescoring.h"
#include "support/RecordingProgress.h"
#include "support/TestData.h"
#include "support/ui/Keys.h"
#include "support/ui/Screenshots.h"
#include "ui/records/UF_NASTAVITVE.h"
#include "ui/records/UF_PRVOGESLO.h"
#include "ui/widgets/DataEditors.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>

using namespace gibomer;
using namespace gibomer::test;

namespace {

QString storedPassword(const TestSchool& f)
{
    return f.value(QStringLiteral("SELECT GESLo FROM T_NASTAVITVE")).toString();
}

void setStoredPassword(TestSchool& f, const QVariant& value)
{
    f.exec(QStringLiteral("UPDATE T_NASTAVITVE SET GESLo=:p1"), {{QStringLiteral(":p1"), value}});
    f.dm->A_NASTAVITVE().close();
    f.dm->A_NASTAVITVE().open();
}

QStringList backups(const TestSchool& f)
{
    return QDir(f.folder.baza()).entryList({QStringLiteral("gmr-kopija-*.mdb")}, QDir::Files);
}

} // namespace

TEST(Settings, TypedSchoolDataIsSavedOnClosingAndNothingElse)
{
    TestSchool f;
    TF_NASTAVITVE window(*f.dm);
    window.show();
    window.sbZapri->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(f.value(QStringLiteral("SELECT NAZIV FROM T_NASTAVITVE")).isNull());

    window.show();
    typeText(window.DBEdit1, QStringLiteral("OŠ Šentvid"));
    typeText(window.DBEdit4, QStringLiteral("Ljubljana"));
    EXPECT_TRUE(f.dm->A_NASTAVITVE().isEditing());
    window.reject(); // the close box and Escape take this way too
    EXPECT_EQ(f.value(QStringLiteral("SELECT NAZIV || ', ' || KRAJ FROM T_NASTAVITVE")).toString(),
              QStringLiteral("OŠ Šentvid, Ljubljana"));
    EXPECT_FALSE(f.dm->A_NASTAVITVE().isEditing());
}

TEST(Settings, ListsTheNormFileOfEachYearWithResultsAndItsOrigin)
{
    TestSchool f(TestFolder::Norms::Default);
    const int ana = f.pupil();
    f.results(ana, f.group({.leto = 2015}));
    f.results(ana, f.group({.leto = 2018}));
    f.group({.leto = 2019}); // no results: not listed
    // A copy of the default under a year's name is still the default.
    QFile::copy(f.folder.programBaza() + QStringLiteral("/Tnorme.dat"),
                f.folder.baza() + QStringLiteral("/Tnorme2016.dat"));
    f.normFile(identityNorms(), QStringLiteral("Tnorme2018.dat"));

    TF_NASTAVITVE window(*f.dm);
    window.show();
    ASSERT_EQ(window.lvNorme->topLevelItemCount(), 2);
    const auto row = [&](int i) {
        QStringList cells;
        for (int c = 0; c < 3; ++c)
            cells << window.lvNorme->topLevelItem(i)->text(c);
        return cells;
    };
    EXPECT_EQ(row(0), QStringList({"2015", "Tnorme2016.dat", "privzete neuradne norme"}));
    EXPECT_EQ(row(1), QStringList({"2018", "Tnorme2018.dat", "lastne norme šole"}));
    EXPECT_FALSE(window.lvNorme->topLevelItem(1)->text(3).isEmpty());
    EXPECT_EQ(window.lNorme->text(), defaultNormsNotice());

    // Shown again, the list follows the files.
    f.normFile(identityNorms(), QStringLiteral("Tnorme2015.dat"));
    window.hide();
    window.show();
    EXPECT_EQ(row(0), QStringList({"2015", "Tnorme2015.dat", "lastne norme šole"}));
    EXPECT_TRUE(window.lNorme->isHidden());
}

TEST(Settings, EmptyingTheDatabaseKeepsSettingsAndWritesABackupFirst)
{
    TestSchool f;
    f.group({.id = 1, .leto = 2002, .razred = 3, .oddelek = "A"});
    f.pupil({.id = 1, .priimek = "NOVAK", .ime = "JANEZ", .vnos = 1});
    f.results(1, 1, {{"ATV", 150}}, 1);
    f.exec(QStringLiteral("INSERT INTO T_OPRAVICILO VALUES (1,2002,'SDM','odsoten')"));
    f.exec(QStringLiteral("UPDATE T_NASTAVITVE SET NAZIV='OŠ Test'"));
    setStoredPassword(f, hashPassword(QStringLiteral("tajno")));
    const int bands = f.count(QStringLiteral("T_VREDNOTENJE"));
    const int references = f.count(QStringLiteral("T_REFERENCNE"));
    TF_NASTAVITVE window(*f.dm);
    window.show();

    f.prompter.expectConfirm(SettingsTexts::EmptyQuestion, false);
    window.sbIzprazni->click();
    EXPECT_EQ(f.count(QStringLiteral("T_UCENEC")) + f.count(QStringLiteral("T_VREDNOST")) +
                  f.count(QStringLiteral("T_MERITEV")),
              3);
    EXPECT_TRUE(backups(f).isEmpty());

    f.prompter.expectConfirm(SettingsTexts::EmptyQuestion, true);
    window.sbIzprazni->click();
    for (const char* table : {"T_UCENEC", "T_VREDNOST", "T_MERITEV", "T_OPRAVICILO"})
        EXPECT_EQ(f.count(QString::fromLatin1(table)), 0) << table;
    EXPECT_EQ(f.value(QStringLiteral("SELECT NAZIV FROM T_NASTAVITVE")).toString(),
              QStringLiteral("OŠ Test"));
    EXPECT_TRUE(passwordMatches(storedPassword(f), QStringLiteral("TAJNO")));
    EXPECT_EQ(f.count(QStringLiteral("T_VREDNOTENJE")), bands);
    EXPECT_EQ(f.count(QStringLiteral("T_REFERENCNE")), references);
    EXPECT_EQ(f.dm->NextId(QStringLiteral("ID_UCENEC"), QStringLiteral("T_UCENEC")), 1);

    // The backup holds everything as it was before.
    const QStringList files = backups(f);
    ASSERT_EQ(files.size(), 1);
    {
        QSqlDatabase copy =
            openDatabase(f.folder.baza() + QLatin1Char('/') + files[0], QStringLiteral("backup"));
        EXPECT_EQ(scalar(copy, QStringLiteral("SELECT PRIIMEK FROM T_UCENEC")).toString(),
                  QStringLiteral("NOVAK"));
        EXPECT_EQ(scalar(copy, QStringLiteral("SELECT COUNT(*) FROM T_VREDNOST")).toInt(), 1);
        EXPECT_EQ(scalar(copy, QStringLiteral("SELECT COUNT(*) FROM T_MERITEV")).toInt(), 1);
    }
    closeDatabase(QStringLiteral("backup"));
}

TEST(Settings, BackupsOfTheSameSecondDoNotOverwriteEachOther)
{
    TestSchool f;
    const QDateTime moment(QDate(2024, 3, 1), QTime(10, 0, 0));
    const QString first = backupDatabase(*f.dm, moment);
    const QString second = backupDatabase(*f.dm, moment);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("gmr-kopija-20240301-100000.mdb"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("gmr-kopija-20240301-100000-2.mdb"));
    EXPECT_TRUE(QFileInfo(first).size() > 0 && QFileInfo(second).size() > 0);
}

// "Obnovi iz varnostne kopije": the copy is chosen, what it holds is shown
// with the question, No changes nothing, Yes brings it back and the window
// shows its school data.
TEST(Settings, RestoreFromABackupCopyInTheWindow)
{
    TestSchool f;
    f.exec(QStringLiteral("UPDATE T_NASTAVITVE SET NAZIV='OŠ Kopija'"));
    f.pupil();
    f.dm->A_NASTAVITVE().close();
    f.dm->A_NASTAVITVE().open();
    const QString copy = backupDatabase(*f.dm);
    f.exec(QStringLiteral("DELETE FROM T_UCENEC"));
    TF_NASTAVITVE window(*f.dm);
    window.show();
    window.DBEdit1->selectAll();
    typeText(window.DBEdit1, QStringLiteral("OŠ Zdaj"));

    const QString question = restoreQuestion(copy, inspectDatabaseFile(copy));
    f.prompter.expectOpenFile(copy).expectConfirm(question, false);
    window.sbObnovi->click();
    EXPECT_EQ(f.prompter.lastProposedPath, f.folder.baza());
    EXPECT_EQ(f.count(QStringLiteral("T_UCENEC")), 0);
    EXPECT_EQ(backups(f).size(), 1);

    f.prompter.expectOpenFile(copy).expectConfirm(question, true).expectMessage({});
    window.sbObnovi->click();
    EXPECT_EQ(f.count(QStringLiteral("T_UCENEC")), 1);
    EXPECT_EQ(window.DBEdit1->text(), QStringLiteral("OŠ Kopija"));
    // The copy made first holds what was typed before the restore.
    QStringList made = backups(f);
    made.removeOne(QFileInfo(copy).fileName());
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(inspectDatabaseFile(f.folder.baza() + QLatin1Char('/') + made.front()).school,
              QStringLiteral("OŠ Zdaj"));

    f.prompter.expectOpenFile(QString());
    window.sbObnovi->click();
    EXPECT_TRUE(f.prompter.done());
}

TEST(Settings, EmptyingIsAllOrNothing)
{
    TestSchool f;
    f.group({.id = 1, .leto = 2002, .razred = 3, .oddelek = "A"});
    f.pupil({.id = 1, .priimek = "NOVAK", .ime = "JANEZ", .vnos = 1});
    f.results(1, 1, {{"ATV", 150}}, 1);
    f.exec(QStringLiteral(
        "CREATE TRIGGER keep BEFORE DELETE ON T_MERITEV BEGIN SELECT RAISE(ABORT, 'no'); END"));
    f.prompter.expectConfirm(SettingsTexts::EmptyQuestion, true);
    EXPECT_THROW(emptyDatabase(*f.dm), DbError);
    EXPECT_EQ(f.count(QStringLiteral("T_UCENEC")), 1);
    EXPECT_EQ(f.count(QStringLiteral("T_VREDNOST")), 1);
}

namespace {

struct PasswordCase
{
    const char* name;
    QVariant stored; // what GESLo holds before
    QString oldPassword, newPassword, repeated;
    QString message;
    bool changed;
};

class PasswordChange : public ::testing::TestWithParam<PasswordCase>
{
};

// Stands for a hash of "Staro1", made when the case runs.
const QVariant Hashed = QStringLiteral("#hash");

} // namespace

TEST_P(PasswordChange, AcceptsOrRefusesAsTyped)
{
    const PasswordCase& c = GetParam();
    TestSchool f;
    const QVariant before = c.stored == Hashed ? QVariant(hashPassword(QStringLiteral("Staro1"))) : c.stored;
    setStoredPassword(f, before);
    TF_PRVOGESLO dialog(*f.dm);
    dialog.show();
    EXPECT_EQ(dialog.eGeslo->isEnabled(), !before.toString().isEmpty());
    dialog.eGeslo->setText(c.oldPassword);
    dialog.eNovog->setText(c.newPassword);
    typeText(dialog.ePonovnoG, c.repeated);
    f.prompter.expectMessage(c.message);
    pressKey(dialog.ePonovnoG, Qt::Key_Return); // Enter in the last field confirms

    const QString stored = storedPassword(f);
    if (c.changed) {
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        if (c.newPassword.isEmpty()) {
            EXPECT_TRUE(stored.isEmpty());
        } else {
            EXPECT_TRUE(isPasswordHash(stored)) << stored.toStdString();
            EXPECT_TRUE(passwordMatches(stored, c.newPassword.toLower()));
            EXPECT_FALSE(passwordMatches(stored, c.oldPassword));
        }
    } else {
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(stored, before.toString());
        EXPECT_TRUE(dialog.ePonovnoG->text().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordChange,
    ::testing::Values(
        PasswordCase{"FirstPassword", QVariant(), "", "Novo", "novo", SettingsTexts::PasswordChanged, true},
        PasswordCase{"OldTypedInOtherCase", Hashed, "STARO1", "Drugo", "Drugo",
                     SettingsTexts::PasswordChanged, true},
        PasswordCase{"PlainTextOfAnOlderDatabase", QStringLiteral("tajno"), "TaJnO", "Novo", "Novo",
                     SettingsTexts::PasswordChanged, true},
        PasswordCase{"EmptyNewRemovesIt", Hashed, "staro1", "", "", SettingsTexts::PasswordRemoved, true},
        PasswordCase{"WrongOld", Hashed, "staro2", "Novo", "Novo", SettingsTexts::WrongOldPassword, false},
        PasswordCase{"OldLeftEmpty", Hashed, "", "Novo", "Novo", SettingsTexts::WrongOldPassword, false},
        PasswordCase{"RepeatDiffers", Hashed, "Staro1", "Novo", "Nova", SettingsTexts::RepeatDiffers, false},
        PasswordCase{"SlovenianLettersKeepTheirCase", QVariant(), "", "šola", "ŠOLA",
                     SettingsTexts::RepeatDiffers, false}),
    [](const ::testing::TestParamInfo<PasswordCase>& info) { return std::string(info.param.name); });

TEST(Settings, TheNextStartAsksForTheNewPassword)
{
    ScriptedPrompter prompter;
    TestFolder folder;
    {
        auto dm = folder.openDataModule(prompter);
        TF_NASTAVITVE window(*dm);
        TF_PRVOGESLO& dialog = *window.F_PRVOGESLO;
        dialog.show();
        dialog.eNovog->setText(QStringLiteral("Gibanje"));
        dialog.ePonovnoG->setText(QStringLiteral("gibanje"));
        prompter.expectMessage(SettingsTexts::PasswordChanged);
        dialog.sbIzhod->click();
    }
    int asked = 0;
    TDM dm(folder.folders(), prompter);
    const bool mayRun = dm.DataModuleCreate([&]() -> std::optional<QString> {
        ++asked;
        if (passwordMatches(dm.A_NASTAVITVE().field(QStringLiteral("GESLo")).toString(),
                            QStringLiteral("GIBANJE")))
            return QStringLiteral("GIBANJE");
        return std::nullopt;
    });
    EXPECT_TRUE(mayRun);
    EXPECT_EQ(asked, 1);
}

TEST(Settings, RescoringChosenYearsAsksBacksUpFirstAndReports)
{
    TestSchool f;
    f.normFile(identityNorms()); // a raw 60 scores 60 rising, 40 falling
    const int pupil = f.pupil({.vnos = 1});
    // Stored with every T-score 60: the four falling tests and XT are stale.
    std::map<int, int> rowOfYear;
    for (const int year : {2019, 2020, 2021})
        rowOfYear[year] = f.results(pupil, f.group({.leto = year}), everyTest(60, {{"VNOS", 1}}));
    auto xt = [&](int year) {
        return f
            .value(QStringLiteral("SELECT XT FROM T_VREDNOST WHERE ID_VREDNOST=:p1"),
                   {{QStringLiteral(":p1"), rowOfYear[year]}})
            .toDouble();
    };
    RecordingProgress progress;
    TF_NASTAVITVE window(*f.dm);
    window.setProgressDisplay(&progress);
    window.show();
    const QString caption = YearRescoringTexts::Caption;
    EXPECT_EQ(QString(window.sbPreracunaj->text()).remove(QLatin1Char('&')), caption);
    saveScreenshot(window, QStringLiteral("nastavitve"));

    // Cancelled, then a reversed range: nothing changes, no copy is made.
    f.prompter.expectInput(caption, std::nullopt)
        .expectInput(caption, QStringLiteral("2020-2019"))
        .expectMessage(YearRescoringTexts::badRange(QStringLiteral("2020-2019")));
    window.sbPreracunaj->click();
    window.sbPreracunaj->click();
    EXPECT_EQ(f.prompter.lastProposedText, QStringLiteral("2019-2021"));
    EXPECT_EQ(xt(2019), 60.0);
    EXPECT_TRUE(backups(f).isEmpty());
    EXPECT_FALSE(progress.shown);

    const QString report = QStringLiteral("T-vrednosti in XT za leta 2019–2020 so izračunane znova (število "
                                          "vrstic z meritvami: 2, od tega spremenjenih: 2). Varnostna kopija "
                                          "baze pred izračunom: ");
    f.prompter.expectInput(caption, QStringLiteral(" 2019 – 2020 ")).allowMessages(report);
    window.sbPreracunaj->click();
    EXPECT_TRUE(f.prompter.done());
    ASSERT_EQ(backups(f).size(), 1);
    EXPECT_TRUE(f.prompter.asked.last().endsWith(backups(f).first()))
        << f.prompter.asked.last().toStdString();
    EXPECT_EQ(xt(2019), 52.5); // (5 * 60 + 3 * 40) / 8
    EXPECT_EQ(xt(2020), 52.5);
    EXPECT_EQ(xt(2021), 60.0); // outside the range
    EXPECT_EQ(progress.range, 2);
    EXPECT_EQ(progress.positions.last(), 2);
    EXPECT_FALSE(progress.visible);

    // A year without results: said so, and no further copy.
    f.prompter.expectInput(caption, QStringLiteral("2005"))
        .expectMessage(YearRescoringTexts::noResults(2005, 2005));
    window.sbPreracunaj->click();
    EXPECT_EQ(backups(f).size(), 1);

    // Without a norm file nothing changes.
    f.folder.removeFile(QStringLiteral("data/baza/Tnorme.dat"));
    f.exec(QStringLiteral("UPDATE T_VREDNOST SET XT=60"));
    f.prompter.expectInput(caption, QStringLiteral("2019-2021")).expectMessage(noNormsForYearText(2019));
    window.sbPreracunaj->click();
    EXPECT_TRUE(f.prompter.done());
    EXPECT_EQ(xt(2019), 60.0);
    EXPECT_FALSE(progress.visible);
}
