// The import's in-memory pupil index finds exactly the pupils that the SQL
// lookup finds: the same letter folding, the same birth date text, the same
// doubles, before and after the run adds pupils of its own.
#include "core/Formats.h"
#include "core/Sql.h"
#include "core/TextKeys.h"
#include "exchange/ImportEngine.h"
#include "exchange/PupilIndex.h"
#include "support/RecordingProgress.h"
#include "support/TestData.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

struct PupilIndexTest : ::testing::Test, TestSchool
{
    // FindPupilSql's answer: how many rows (up to two) and the first one's pupil.
    PupilIndex::Match sqlMatch(const QString& priimek, const QString& ime, const QString& rojstvo) const
    {
        QSqlQuery query = execSql(dm->db(), FindPupilSql,
                                  {{QStringLiteral(":p1"), textKey(priimek)},
                                   {QStringLiteral(":p2"), textKey(ime)},
                                   {QStringLiteral(":p3"), rojstvo}});
        PupilIndex::Match match;
        while (query.next()) {
            if (match.count++ == 0)
                match.id = query.value(0).toInt();
        }
        return match;
    }

    // The index's answer for names and an ISO date as the statement takes them.
    static PupilIndex::Match indexMatch(const PupilIndex& index, const QString& priimek, const QString& ime,
                                        const QString& rojstvo)
    {
        return index.find(
            PupilIndex::keyOf(priimek, ime, rojstvo.isNull() ? QByteArray() : rojstvo.toUtf8()));
    }

    void expectSameAnswers(const PupilIndex& index) const
    {
        const char* const surnames[] = {"ČEH",        "čeh",    "C\u030Ceh", "ĆEH",   "DŽAFIĆ",
                                        "\u01C4AFIĆ", "DZAFIC", "košir",     "KOSIR", "KOŠIR ",
                                        "horvat",     " ",      "ŽAGAR",     "đurić", "DURIC"};
        const char* const names[] = {"ana", "ANA", "Ana ", "ÁNA"};
        const QDate dates[] = {{2012, 4, 3}, {2012, 4, 4}, {1899, 12, 30}};
        for (const char* s : surnames) {
            for (const char* n : names) {
                for (const QDate& d : dates) {
                    const QString priimek = QString::fromUtf8(s), ime = QString::fromUtf8(n);
                    const QString rojstvo = d.toString(Qt::ISODate);
                    SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(priimek, ime, rojstvo).toStdString());
                    const PupilIndex::Match expected = sqlMatch(priimek, ime, rojstvo);
                    const PupilIndex::Match found = indexMatch(index, priimek, ime, rojstvo);
                    EXPECT_EQ(found.count, expected.count);
                    if (expected.count == 1) {
                        EXPECT_EQ(found.id, expected.id);
                    }
                }
            }
        }
    }
};

} // namespace

TEST_F(PupilIndexTest, FindsWhatTheStatementFinds)
{
    // Stored spellings and birth dates as the program and other programs leave them.
    const struct
    {
        const char* priimek;
        const char* ime;
        QVariant rojstvo;
    } stored[] = {
        {"Čeh", "Ana", QStringLiteral("2012-04-03")},
        {"Džafić", "ANA", QStringLiteral("2012-04-03")},
        {"\u01C5afić", "ana", QStringLiteral("2012-04-04")}, // the one-character digraph
        {"Košir", "Ana", QStringLiteral("2012-04-03")},
        {"KOŠIR ", "Ana", QStringLiteral("2012-04-03")}, // a trailing blank is kept
        {"Horvat", "Ana", QStringLiteral("2012-04-03")}, // twice: the user chooses
        {"HORVAT", "ana", QStringLiteral("2012-04-03")},
        {"Horvat", "Ana", QStringLiteral("2012-4-3")},            // not the ISO text
        {"Horvat", "Ana", QStringLiteral("2012-04-04T00:00:00")}, // nor this
        {"Žagar", "Ana", QVariant()},                             // no birth date
        {"Žagar", "Ana", 41002},                                  // a day number
        {"Đurić", "Ana", QStringLiteral("1899-12-30")},
        {" ", "Ana", QStringLiteral("2012-04-03")}, // an import's blank surname
    };
    for (const auto& p : stored)
        pupil(
            {.priimek = QString::fromUtf8(p.priimek), .ime = QString::fromUtf8(p.ime), .rojstvo = p.rojstvo});
    // a key that another program left empty is not found until it is repaired
    const int unkeyed = pupil({.priimek = QStringLiteral("Ćeh"),
                               .ime = QStringLiteral("Ana"),
                               .rojstvo = QStringLiteral("2012-04-03")});
    exec(QStringLiteral("UPDATE T_UCENEC SET PRIIMEK_KLJUC=NULL WHERE ID_UCENEC=%1").arg(unkeyed));

    PupilIndex index(dm->db());
    expectSameAnswers(index);
    EXPECT_EQ(indexMatch(index, QStringLiteral("horvat"), QStringLiteral("ANA"), QStringLiteral("2012-04-03"))
                  .count,
              2);
    EXPECT_EQ(indexMatch(index, QStringLiteral("Čeh"), QStringLiteral("Ana"), QString()).count, 0);

    // Pupils that the run adds are found as the statement finds them once written.
    const struct
    {
        const char* priimek;
        const char* ime;
    } added[] = {{"Čeh", "ANA"}, {"Džafić", "Ana"}, {"Zupan", "Ana"}, {" ", "Ana"}};
    for (const auto& p : added) {
        const QString priimek = QString::fromUtf8(p.priimek), ime = QString::fromUtf8(p.ime);
        const int id = pupil({.priimek = priimek, .ime = ime, .rojstvo = QStringLiteral("2012-04-04")});
        index.add(PupilIndex::keyOf(priimek, ime, QByteArrayLiteral("2012-04-04")), id);
    }
    expectSameAnswers(index);
}

// The import writes the name keys itself: they must be the keys that the
// database's own key function gives, or later lookups would miss the pupils.
TEST_F(PupilIndexTest, ImportedPupilsCarryTheDatabasesKeysAndAreFoundAgain)
{
    normFile(identityNorms());
    std::vector<Staged> records;
    for (const char* name : {"Čeh", "\u01C5afić", "C\u0301eh", "KOŠIR ", "novak", "İlter", "Straße", ""}) {
        Staged s;
        s.priimek = QString::fromUtf8(name);
        s.ime = QStringLiteral("ANA");
        records.push_back(s);
    }
    RecordingProgress progress;
    stage(*dm, records);
    EXPECT_EQ(ImportStagedRecords(*dm, progress, QString()).pupilsAdded, int(records.size()));
    EXPECT_EQ(count(QStringLiteral("T_UCENEC"), QStringLiteral("PRIIMEK_KLJUC IS NOT GMR_KLJUC(PRIIMEK) OR "
                                                               "IME_KLJUC IS NOT GMR_KLJUC(IME)")),
              0);

    stage(*dm, records);
    prompter.expectConfirm({}, true);
    const ImportSummary again = ImportStagedRecords(*dm, progress, QString());
    EXPECT_EQ(again.pupilsReused, int(records.size()) - 1); // the nameless one is always new
    EXPECT_EQ(again.pupilsAdded, 1);
}
