// The one builder of test data that every test and benchmark shares: a
// school in a temporary program folder, its pupils, class-year groups and
// results rows, norm files, exchange files, the import's staging table and
// encrypted archives.
//
// How to use it:
//   TestSchool school;                                  // temporary folder, data module opened
//   const int ana = school.pupil({.priimek = "KOŠIR", .ime = "ANA", .spol = Girl});
//   const int cls = school.group({.leto = 2019, .razred = 1, .oddelek = "A"});
//   school.results(ana, cls, {{"ATV", 150}, {"ATVT", 60}});   // NULL where not given
//   school.results(ana, cls, everyTest(60));                   // every raw value and T-score 60, XT 60
//   school.normFile(identityNorms());                          // data/baza/Tnorme.dat
//   stage(*school.dm, {{.priimek = "NOVAK"}, {.priimek = "ZUPAN"}});
//   const QByteArray file = exchangeFile({exchangeLine("NOVAK ANA", '5', 'A', "05")});
//   const QString zip = makeArchive(ArchiveTool::Zip, dir, {{"S123405", file}}, "geslo");
// Every field has a plain default, so a test names only what it looks at.
// Rows go straight into the tables: the scoring hook does not run, and an id
// left out is the next free one. A fixture class of its own derives from
// TestSchool (after ::testing::Test) and keeps the names dm, folder, prompter.
#pragma once

#include "core/DataModule.h"
#include "core/Sql.h"
#include "scoring/NormTable.h"
#include "support/QStringPrinting.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace gibomer::test {

inline constexpr int Boy = 0;
inline constexpr int Girl = 1;

struct Pupil
{
    std::optional<int> id;
    QString priimek = QStringLiteral("NOVAK");
    QString ime = QStringLiteral("ANA");
    QVariant rojstvo = QStringLiteral("1996-05-04"); // ISO date; an invalid QVariant stores NULL
    int spol = Boy;
    QVariant vnos; // 1 for a pupil entered by hand; imported pupils have NULL
};

struct Group
{
    std::optional<int> id;
    int leto = 2005;
    int razred = 5;
    QString oddelek = QStringLiteral("A");
    int vrsta = 9;
    QVariant sola; // ID_SOLA
};

// The columns of a results row by name ("ATV", "ATVT", ..., "XT"); an
// invalid QVariant stores NULL.
using ResultValues = QMap<QString, QVariant>;

// Every raw value and every T-score `value`, XT `value` too; then the
// overrides. XT is left NULL when an override empties a motor T-score.
ResultValues everyTest(const QVariant& value, const ResultValues& overrides = {});

int addPupil(TDM& dm, const Pupil& pupil);
int addGroup(TDM& dm, const Group& group);
int addResults(TDM& dm, int pupil, int group, const ResultValues& values = {},
               std::optional<int> id = std::nullopt);

// A temporary program and data folder with the shipped upgrade scripts, and its data
// module opened (no password asked). The prompter outlives the data module.
struct TestSchool
{
    explicit TestSchool(TestFolder::Norms norms = TestFolder::Norms::None);

    ScriptedPrompter prompter;
    TestFolder folder;
    std::unique_ptr<TDM> dm;

    int pupil(const Pupil& p = {}) const { return addPupil(*dm, p); }
    int group(const Group& g = {}) const { return addGroup(*dm, g); }
    int results(int pupilId, int groupId, const ResultValues& values = {},
                std::optional<int> id = std::nullopt) const
    {
        return addResults(*dm, pupilId, groupId, values, id);
    }
    // Writes data/baza/<name>, a norm file of the school's own.
    void normFile(const NormTableData& table, const QString& name = QStringLiteral("Tnorme.dat")) const;

    QVariant value(const QString& sql, const SqlParams& params = {}) const;
    int count(const QString& table, const QString& where = QString()) const;
    void exec(const QString& sql, const SqlParams& params = {}) const;
    // The first column of every row.
    QList<int> ids(const QString& sql) const;
};

// A small school whose yearly averages can be worked out by hand.
//
// Groups: 2019 1.A (1), 2019 1.B (2), 2020 2.A (3), 2020 2.B (4), 2021 3.A (5).
// Pupils: ANA KOŠIR (girl), BOR NOVAK (boy), CENE ZUPAN (boy), DANA KRAJNC
// (girl), EVA BREZ (girl, born 2011, no results).
// Every T-score of a results row is the row's base score unless noted:
//   2019 1.A  ANA 60 (ATV 150) | BOR 40, no ATV/ATVT | CENE 50 (ATV 130)
//   2019 1.B  DANA 70, SDMT 0 (ATV 160)
//   2020 2.A  ANA 60, T60T empty, T600T 80 | BOR 40, T60T empty, T600T 60
//   2020 2.B  CENE 50, DPRT empty | DANA 70, DPRT empty
//   2021 3.A  ANA 62 | BOR with no T-scores at all
// Stored XT is the base where all eight motor scores are present. Reference
// rows: girls of grade 1 (2019, ATV 120) and 2 (2020, ATV 130), boys of grade
// 1 (2019, ATV 200). Evaluation bands: T 40/50/60 and XT 45/50/55 at
// 20/50/80 percent better.
void fillSmallSchool(TDM& dm);

// A generated school for benchmarks and screenshots: every year from
// firstYear on, grades 1..9 with `classes` classes of `pupils` pupils each;
// a pupil stays in the same class letter as the grades go up. T-scores
// scatter around 50; a few results miss a test. One transaction; returns the
// number of results rows.
int fillGeneratedSchool(TDM& dm, int firstYear, int years, int classes, int pupils, quint32 seed = 7);

// Norm tables. identityNorms: every row holds N(i) = offset + i; with no
// offset a raw value v in 12..88 scores v on a rising test and 100 - v on a
// falling one (rawFor).
NormTableData identityNorms(double offset = 0);
int rawFor(int test, int t);
// Writes a norm file into the data folder's baza (the school's own norm file).
void writeNorms(const TestFolder& folder, const NormTableData& table,
                const QString& name = QStringLiteral("Tnorme.dat"));

// A results string of body measures scored 50 with the identity norms and
// the eight motor T-scores given (-1 leaves a field blank).
QString resultsFor(const std::array<int, 8>& motorT);

// A record of the import's staging table.
struct Staged
{
    QString priimek = QStringLiteral("NOVAK");
    QString ime = QStringLiteral("ANA");
    QDate rojstvo = QDate(1995, 3, 5);
    int razred = 5; // -1 leaves it unset
    QString oddelek = QStringLiteral("A");
    int leto = 2005;
    int sola = 1234;
    int vrsta = 9; // -1 leaves it unset
    int spol = Girl;
    QString meritve = resultsFor({50, 50, 50, 50, 50, 50, 50, 50});
};

// Fills the staging table in the order given; the current record is the
// first, as after reading a file.
void stage(TDM& dm, const std::vector<Staged>& records);

// One exchange line of school 1234, school type 9, born 5.3.1995, a girl,
// with every result present; the name block is "SURNAME NAME" in the
// exchange letters ("KO{IR" for KOŠIR).
QByteArray exchangeLine(const QByteArray& nameBlock, char razred, char oddelek, const QByteArray& year2);
// Lines joined and ended with CR LF, as the exchange files hold them.
QByteArray exchangeFile(const QList<QByteArray>& lines);

// Archives. A member's stored name may hold folders or start with "../".
struct ArchiveMember
{
    QString storedName;
    QByteArray content;
};
enum class ArchiveTool
{
    Zip,     // zip -P: traditional encryption
    SevenZip // 7z: AES-256
};
enum class Packing
{
    Compressed,
    Stored // no compression: a changed byte changes only the content
};
// Makes an encrypted archive with the real tool in a new folder under
// `workFolder`; empty when the tool is not installed (skip the test then).
QString makeArchive(ArchiveTool tool, const QString& workFolder, const QList<ArchiveMember>& members,
                    const QString& password, Packing packing = Packing::Compressed);
// Writes a plain (unencrypted) ZIP file with libzip, members in the order
// given; returns false when it cannot be written.
bool writeZip(const QString& path, const QList<ArchiveMember>& members);

} // namespace gibomer::test
