// The archive import with archives made by the real tools: traditional
// encryption by zip -P and AES by 7z, members under folders and "..", wrong
// passwords, files that are not archives, and the school data.
#include "core/Errors.h"
#include "core/ImportLock.h"
#include "exchange/ArchiveImport.h"
#include "exchange/Windows1250.h"
#include "support/RecordingProgress.h"
#include "support/TestData.h"
#include "support/ZipBuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <map>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// Selects the archiver for each instance of the suite; the instances are named ZipCrypto and Aes
// after the encryption each tool writes.
enum class Tool
{
    Zip,
    SevenZip
};

QByteArray schoolFile(const QString& text)
{
    // sola.txt is written in Windows-1250, which the import decodes, so the settings later read
    // back as the same Slovenian text.
    return toWindows1250(text);
}

// The one password every archive is built and imported with, unless a test passes a wrong one.
const QString Password = QStringLiteral("Skrivnost7");

// The files under root (relative paths, sorted) whose bytes contain the text.
QStringList filesHolding(const QString& root, const QByteArray& text)
{
    QStringList found;
    // Hidden files are included, so a name left in a dot file is found too.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found << QDir(root).relativeFilePath(file.fileName());
    }
    // Sorted so that the result compares with a fixed list.
    found.sort();
    return found;
}

class ArchiveImport : public ::testing::TestWithParam<Tool>, protected TestSchool
{
protected:
    // Each test starts with an identity norm file, so scoring does not depend on real norms.
    void SetUp() override { normFile(identityNorms()); }

    // Makes the archive with the real tool; empty when the tool is missing.
    QString makeArchive(const QList<ArchiveMember>& members, const QString& password = Password,
                        Packing packing = Packing::Compressed)
    {
        // The archive is written in the fixture's own temporary directory, apart from the school
        // folder whose files are searched afterward.
        return gibomer::test::makeArchive(GetParam() == Tool::Zip ? ArchiveTool::Zip : ArchiveTool::SevenZip,
                                          work.path(), members, password, packing);
    }

    QList<ArchiveMember> schoolArchive()
    {
        // Members come in archive order: sola.txt; S123405 with two pupils of 5 A in year 05;
        // Readme.txt, which holds only a member-like name; s123407 with a lower-case s; and
        // S123406 with one pupil of 6 A in year 06. Only the two capital-S members are imported.
        return {
            {QStringLiteral("sola.txt"),
             schoolFile(
                 QStringLiteral("1234\r\nOŠ Lipa pod Goro\r\nŠolska ulica 5\r\n1234\r\nLipa pod Goro\r\n"))},
            {QStringLiteral("S123405"), exchangeFile({exchangeLine("NOVAK ANA", '5', 'A', "05"),
                                                      exchangeLine("KO{IR ^RT", '5', 'A', "05")})},
            {QStringLiteral("Readme.txt"), "S123499"},
            {QStringLiteral("s123407"), exchangeFile({exchangeLine("MALA S", '5', 'A', "07")})},
            {QStringLiteral("S123406"), exchangeFile({exchangeLine("NOVAK ANA", '6', 'A', "06")})},
        };
    }

    int backupCount() const
    {
        // Backup copies are counted by their gmr-kopija- prefix in the baza folder.
        return QDir(folder.baza()).entryList({QStringLiteral("gmr-kopija-*.mdb")}, QDir::Files).size();
    }

    QString setting(const QString& column)
    {
        // T_NASTAVITVE has a single row, so the column's one value is the setting.
        return value(QStringLiteral("SELECT %1 FROM T_NASTAVITVE").arg(column)).toString();
    }

    // Removed with the fixture, together with every archive the test built in it.
    QTemporaryDir work;
    RecordingProgress progress;
};

// Skips the test when the tool is absent. GTEST_SKIP returns from the test function, so inside a
// loop it ends the whole test, not just that pass.
#define ARCHIVE_OR_SKIP(var, ...)                                                                            \
    const QString var = makeArchive(__VA_ARGS__);                                                            \
    if (var.isEmpty())                                                                                       \
    GTEST_SKIP() << "the archiving tool is not installed"

} // namespace

TEST_P(ArchiveImport, ImportsTheCapitalSMembersInArchiveOrder)
{
    ARCHIVE_OR_SKIP(archive, schoolArchive());
    // Every pupil's 600 m run (456 s) counts as unusual.
    QByteArray rules;
    // Writes 28 rows, for both sexes at every age from 7 to 20, so every pupil is covered whatever
    // age the import works out.
    for (int sex = 1; sex <= 2; ++sex)
        for (int age = 7; age <= 20; ++age)
            rules += QStringLiteral("%1,%2,11,T600,75,900,100,300,x\n").arg(sex).arg(age).toUtf8();
    // The limits file is placed in program/baza, beside the program's other files, for the
    // import's range check.
    folder.writeFile(QStringLiteral("program/baza/meje-rezultatov.csv"), rules);
    const ArchiveImportSummary summary = ImportArchive(*dm, archive, Password, progress);

    EXPECT_EQ(summary.schoolName, QStringLiteral("OŠ Lipa pod Goro"));
    // s123407 is not among them, because its name begins with a lower-case s.
    ASSERT_EQ(summary.imported.size(), 2);
    EXPECT_EQ(summary.imported[0].caption, QStringLiteral("Uvažam šolo OŠ Lipa pod Goro. Leto 05"));
    EXPECT_EQ(summary.imported[1].caption, QStringLiteral("Uvažam šolo OŠ Lipa pod Goro. Leto 06"));
    // Both pupils of S123405 have their results written.
    EXPECT_EQ(summary.imported[0].summary.resultsWritten, 2);
    // the pupil of 2005 is found again in 2006
    EXPECT_EQ(summary.imported[1].summary.pupilsReused, 1);
    // Two pupils in all: NOVAK ANA of 2006 is the same pupil as in 2005, and the other is the
    // second pupil of S123405.
    EXPECT_EQ(count(QStringLiteral("T_UCENEC")), 2);
    EXPECT_EQ(count(QStringLiteral("T_UCENEC"), QStringLiteral("PRIIMEK='KOšIR' AND IME='ČRT'")), 1);
    // Year 07 never reaches the database, because its member was only extracted.
    EXPECT_EQ(count(QStringLiteral("T_MERITEV"), QStringLiteral("LETO_MERITVE=2007")), 0);

    // What the import reads is read in memory and never written; the other
    // members are extracted. No file but the database holds a pupil's name.
    EXPECT_EQ(summary.names(MemberFate::SchoolData), QStringList({"sola.txt"}));
    EXPECT_EQ(summary.names(MemberFate::Imported), QStringList({"S123405", "S123406"}));
    EXPECT_EQ(summary.names(MemberFate::Extracted), QStringList({"Readme.txt", "s123407"}));
    // Apart from the database, no file in the school folder holds a pupil's name, which shows that
    // sola.txt and the imported members were never written out.
    EXPECT_EQ(filesHolding(folder.path(), "NOVAK"), QStringList({"data/baza/gmr.mdb"}));
    EXPECT_FALSE(QFileInfo::exists(folder.baza() + QStringLiteral("/sola.txt")));
    // The report gives each member's fate. Three values are out of range because all three
    // imported 600 m runs are: two in 2005 and one in 2006.
    const QString report = archiveImportReport(summary);
    for (const char* line : {"sola.txt: podatki o šoli", "S123405: uvožena (leto 05)",
                             "Readme.txt: razpakirana v mapo baza", "S123406: uvožena (leto 06)",
                             "Vrednosti zunaj razpona (shranjene so, kot so bile zapisane; preverite jih): 3",
                             "NOVAK ANA, 6 A, 2006: T600 456 (s) je nenavadna (običajno: 100–300)"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(line))) << line << "\n" << report.toStdString();
    // The five lines of sola.txt fill the code, name, address, post code and place, in that order.
    EXPECT_EQ(setting(QStringLiteral("SOLA_SIFRA")), QStringLiteral("1234"));
    EXPECT_EQ(setting(QStringLiteral("NAZIV")), QStringLiteral("OŠ Lipa pod Goro"));
    EXPECT_EQ(setting(QStringLiteral("NASLOV")), QStringLiteral("Šolska ulica 5"));
    EXPECT_EQ(setting(QStringLiteral("POSTA")), QStringLiteral("1234"));
    EXPECT_EQ(setting(QStringLiteral("KRAJ")), QStringLiteral("Lipa pod Goro"));
}

TEST_P(ArchiveImport, AMemberSavedAgainAsUtf8WithEmptyLinesAtItsEnd)
{
    auto entries = schoolArchive();
    // The literal is split so that \x8E and the AN after it are not read as one hex escape. In
    // Windows-1250, 0x8A and 0x8E are Š and Ž.
    const QByteArray original = exchangeFile({exchangeLine("KO\x8AIR \x8E"
                                                           "AN",
                                                           '5', 'B', "05")}) +
                                "\r\n\r\n";
    // The same content with a UTF-8 byte order mark in front, as an editor would save it again.
    // The two trailing CR LF pairs remain as empty lines.
    entries[1].content = "\xEF\xBB\xBF" + fromWindows1250(original).toUtf8();
    ARCHIVE_OR_SKIP(archive, entries);

    const ArchiveImportSummary summary = ImportArchive(*dm, archive, Password, progress);
    ASSERT_EQ(summary.imported.size(), 2);
    EXPECT_TRUE(summary.imported[0].fromUtf8);
    // S123406 is still the original Windows-1250 file.
    EXPECT_FALSE(summary.imported[1].fromUtf8);
    // The two empty lines at the end count as records without a year.
    EXPECT_EQ(summary.imported[0].summary.recordsWithoutYear, 2);
    // Decoded from UTF-8, the letters give KOŠIR ŽAN, with the ATV of 1452 in year 2005.
    EXPECT_EQ(value(QStringLiteral("SELECT v.ATV || '/' || m.LETO_MERITVE FROM T_VREDNOST v JOIN T_UCENEC u "
                                   "USING (ID_UCENEC) JOIN T_MERITEV m USING (ID_MERITEV) "
                                   "WHERE u.PRIIMEK='KOŠIR' AND u.IME='ŽAN'"))
                  .toString(),
              QStringLiteral("1452.0/2005"));
    // Two pupils: KOŠIR ŽAN, the only pupil left in S123405, and NOVAK ANA from S123406.
    EXPECT_EQ(count(QStringLiteral("T_UCENEC")), 2);
    const QString report = archiveImportReport(summary);
    EXPECT_TRUE(report.contains(QStringLiteral("Izpuščenih zapisov brez leta meritve (prazne ali poškodovane "
                                               "vrstice): 2, brez priimka in imena: 0.")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Datoteka S123405 je bila shranjena v kodiranju UTF-8")))
        << report.toStdString();
}

// A pupil that a member lists twice in one class is imported once, with the
// results of the later line, and the report says so.
TEST_P(ArchiveImport, APupilTwiceInAClassIsImportedOnce)
{
    auto entries = schoolArchive();
    const QByteArray first = exchangeLine("NOVAK ANA", '5', 'A', "05");
    QByteArray later = first;
    // Only the result field of the copy changes, so both lines name the same pupil in the same
    // class.
    later.replace("1452312", "1460312"); // ATV 1460 instead of 1452
    entries[1].content = exchangeFile({first, exchangeLine("KO{IR ^RT", '5', 'A', "05"), later});
    ARCHIVE_OR_SKIP(archive, entries);

    const ArchiveImportSummary summary = ImportArchive(*dm, archive, Password, progress);
    ASSERT_EQ(summary.imported.size(), 2);
    // Three lines give two written results, because the duplicate replaces the first line.
    EXPECT_EQ(summary.imported[0].summary.resultsWritten, 2);
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST")), 3); // 2005 twice, 2006 once
    EXPECT_EQ(value(QStringLiteral("SELECT v.ATV FROM T_VREDNOST v JOIN T_UCENEC u USING (ID_UCENEC) "
                                   "JOIN T_MERITEV m USING (ID_MERITEV) "
                                   "WHERE u.PRIIMEK='NOVAK' AND m.LETO_MERITVE=2005"))
                  .toDouble(),
              1460.0);
    const QString report = archiveImportReport(summary);
    EXPECT_TRUE(report.contains(QStringLiteral(
        "Izpuščenih podvojenih zapisov (isti učenec večkrat v istem oddelku): 1.\n"
        "  NOVAK ANA: učenec je v oddelku 5 A naveden večkrat; uvožen je njegov zadnji zapis")))
        << report.toStdString();
    // The first line is not reported as a record without results; it is reported only as a
    // duplicate.
    EXPECT_FALSE(report.contains(QStringLiteral("Zapisov brez rezultatov"))) << report.toStdString();
}

TEST_P(ArchiveImport, MembersLandFlatInBazaAndNowhereElse)
{
    // A fresh name on each run, so a file left by another run cannot make the checks pass.
    const QString outside =
        QStringLiteral("zunaj-%1.txt").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    auto entries = schoolArchive();
    // A member under folders; its base name, S123408, lands in baza.
    entries.push_back({QStringLiteral("mapa/pod/S123408"), exchangeLine("GLOBOK A", '7', 'B', "08")});
    // A name that climbs out of baza; whatever is kept of it must stay inside baza.
    entries.push_back({QStringLiteral("../") + outside, "ven"});
    // Has the database's name, so it must never replace the database.
    entries.push_back({QStringLiteral("gmr.mdb"), "not a database"});
    // Named like an upgrade script and holding SQL.
    entries.push_back({QStringLiteral("D0009.txt"), "DELETE FROM T_UCENEC\n/*\n"});
    ARCHIVE_OR_SKIP(archive, entries);

    const ArchiveImportSummary summary = ImportArchive(*dm, archive, Password, progress);
    EXPECT_TRUE(QFileInfo::exists(folder.baza() + QStringLiteral("/S123408")));
    EXPECT_FALSE(QFileInfo::exists(folder.baza() + QStringLiteral("/mapa")));
    // 7z keeps no "..": it stores the base name, which lands in baza as well
    EXPECT_TRUE(QFileInfo::exists(folder.baza() + QLatin1Char('/') + outside));
    // Neither the data folder nor the school folder above it receives the file.
    EXPECT_FALSE(QFileInfo::exists(folder.dataPath() + QLatin1Char('/') + outside));
    EXPECT_FALSE(QFileInfo::exists(folder.path() + QLatin1Char('/') + outside));
    // the database itself is never replaced from an archive,
    EXPECT_TRUE(summary.names(MemberFate::Refused).contains(QStringLiteral("gmr.mdb")));
    // nor are the upgrade scripts, which the next start would run
    EXPECT_TRUE(summary.names(MemberFate::Refused).contains(QStringLiteral("D0009.txt")));
    EXPECT_FALSE(QFileInfo::exists(folder.baza() + QStringLiteral("/D0009.txt")));
    // Only the results of S123405 and S123406 are stored.
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST")), 3);
    // a stored name under a folder does not begin with S, so it is not imported
    EXPECT_EQ(summary.imported.size(), 2);
}

TEST_P(ArchiveImport, WrongPasswordWritesNothing)
{
    ARCHIVE_OR_SKIP(archive, schoolArchive());
    // A first, successful import provides the result count to compare against.
    ImportArchive(*dm, archive, Password, progress);
    const int results = count(QStringLiteral("T_VREDNOST"));
    // Makes sure baza holds no S123405, so its absence afterward shows that the failed import
    // extracted nothing.
    folder.removeFile(QStringLiteral("data/baza/S123405"));

    // Wrong in letter case, empty, or with a trailing space: each must be refused like any other
    // wrong password.
    for (const QString& wrong : {QStringLiteral("skrivnost7"), QString(), QStringLiteral("Skrivnost7 ")}) {
        // One message is scripted for each attempt, before the import ends silently.
        prompter.expectMessage(QStringLiteral("Geslo je napačno! Poskusite ponolno!"));
        EXPECT_THROW(ImportArchive(*dm, archive, wrong, progress), SilentAbort) << wrong.toStdString();
        // the earlier import's sola.txt is gone, and nothing new was extracted
        EXPECT_FALSE(QFileInfo::exists(folder.baza() + QStringLiteral("/sola.txt")));
        EXPECT_FALSE(QFileInfo::exists(folder.baza() + QStringLiteral("/S123405")));
    }
    // The three failed attempts added and removed no result.
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST")), results);
}

TEST_P(ArchiveImport, NoToReplacingEndsTheWholeArchive)
{
    ARCHIVE_OR_SKIP(archive, schoolArchive());
    // The first import fills years 2005 and 2006, so the next one finds both years already
    // present.
    ImportArchive(*dm, archive, Password, progress);
    // Marks every stored result, so any replacement would show.
    exec(QStringLiteral("UPDATE T_VREDNOST SET ATV=1"));
    // The first question, about replacing 2005, is answered no.
    prompter.expectConfirm({}, false);
    EXPECT_THROW(ImportArchive(*dm, archive, Password, progress), SilentAbort);
    // 2006 was not reached: nothing was replaced
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST"), QStringLiteral("ATV=1")), 3);
}

// Replacing every year of the archive makes one copy of the database, before
// the first year is deleted.
TEST_P(ArchiveImport, ReplacedYearsShareOneBackupCopy)
{
    ARCHIVE_OR_SKIP(archive, schoolArchive());
    // Nothing is replaced on the first import, so it makes no copy.
    ImportArchive(*dm, archive, Password, progress);
    EXPECT_EQ(backupCount(), 0);
    // Both questions, for 2005 and for 2006, are answered yes.
    prompter.expectConfirm({}, true).expectConfirm({}, true);
    const ArchiveImportSummary summary = ImportArchive(*dm, archive, Password, progress);
    ASSERT_EQ(backupCount(), 1);
    EXPECT_TRUE(QFileInfo(summary.backupPath).fileName().startsWith(QStringLiteral("gmr-kopija-")));
    // Both years report the same copy as the archive as a whole.
    EXPECT_EQ(summary.imported[0].summary.backupPath, summary.backupPath);
    EXPECT_EQ(summary.imported[1].summary.backupPath, summary.backupPath);
    EXPECT_TRUE(archiveImportReport(summary).contains(QFileInfo(summary.backupPath).fileName()));
    // After replacing, there are again three results.
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST")), 3);
}

// The archive with one byte in the middle of a member's stored data changed,
// found through the central directory.
static QByteArray withDamagedMember(QByteArray zip, const QByteArray& name)
{
    // Little-endian readers of 16-bit and 32-bit fields at a byte offset, as ZIP stores them.
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    // Starts at the central directory, whose offset the end-of-central-directory record keeps 16
    // bytes after its signature. Each step passes over a 46-byte entry header plus its name, extra
    // field and comment, whose lengths are at offsets 28, 30 and 32.
    for (qsizetype at = u32(zip.lastIndexOf("PK\x05\x06") + 16); zip.mid(at, 4) == "PK\x01\x02";
         at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32)) {
        // Only the entry whose stored name matches exactly is damaged.
        if (zip.mid(at + 46, u16(at + 28)) != name)
            continue;
        // Offset 42 of the entry gives the member's local header. Its data follows that 30-byte
        // header and the name and extra field, whose lengths are at offsets 26 and 28.
        const qsizetype local = u32(at + 42);
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        // XOR with 0x55 always changes the byte that lies halfway through the compressed size read
        // from offset 20. For a member with 1000 bytes of data, byte 500 is changed.
        zip[data + u32(at + 20) / 2] = char(zip[data + u32(at + 20) / 2] ^ 0x55);
    }
    return zip;
}

// A member whose data does not match its checksum (AES: its authentication
// code) after the password proved right is damage, not a wrong password.
TEST_P(ArchiveImport, DamagedMemberIsNotAWrongPassword)
{
    auto entries = schoolArchive();
    QByteArray many;
    // Two hundred lines make the member large, so its middle byte lies well inside the stored
    // content.
    for (int i = 0; i < 200; ++i)
        many += exchangeLine("NOVAK ANA", '5', 'A', "05") + "\r\n";
    entries[1].content = many;
    // The damage must be caught in both the compressed and the stored form, so the archive is
    // built anew for each.
    for (const Packing packing : {Packing::Compressed, Packing::Stored}) {
        ARCHIVE_OR_SKIP(archive, entries, Password, packing);
        // Sound, also where libzip reports the missing checksum as an error.
        EXPECT_EQ(ImportArchive(*dm, archive, Password, progress).imported.size(), 2);
        // Clearing the measurements lets the damaged import run without being asked to replace
        // years.
        exec(QStringLiteral("DELETE FROM T_VREDNOST"));
        exec(QStringLiteral("DELETE FROM T_MERITEV"));

        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The damaged bytes have the same length, so writing them from the start overwrites the
        // file exactly.
        const QByteArray damaged = withDamagedMember(file.readAll(), "S123405");
        file.seek(0);
        file.write(damaged);
        file.close();
        try {
            ImportArchive(*dm, archive, Password, progress);
            // Reaching this line means the damage went unnoticed.
            ADD_FAILURE() << "imported a damaged member, stored: " << (packing == Packing::Stored);
        } catch (const AppError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("S123405 v arhivu je poškodovana")))
                << error.message().toStdString();
        }
        // Nothing of the damaged archive stays in the database.
        EXPECT_EQ(count(QStringLiteral("T_MERITEV")), 0);
    }
}

// Another import on the same database, also from another process, holds the
// lock file: this one stops with a message before it reads anything. A lock
// left by a process that has ended (killed during an import) is taken over.
TEST_P(ArchiveImport, OneImportAtATime)
{
    ARCHIVE_OR_SKIP(archive, schoolArchive());
    // The lock lives at the path ImportLock derives from the data folder.
    const QString lockPath = ImportLock::lockFilePath(folder.folders().data);
    {
        QLockFile other(lockPath);
        // The lock is taken at once, without waiting, so the import must find it held.
        ASSERT_TRUE(other.tryLock(0));
        prompter.expectMessage(ImportRunningMessage);
        EXPECT_THROW(ImportArchive(*dm, archive, Password, progress), SilentAbort);
        // The name is still empty, so sola.txt was not read.
        EXPECT_EQ(setting(QStringLiteral("NAZIV")), QString());
    }
    // A lock file in QLockFile's layout: process id, application name and host name. The id
    // belongs to no running process on this host, so the lock counts as stale.
    QFile stale(lockPath);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray("2147483646\ngibomer\n") + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    // The import takes the stale lock over and completes.
    ImportArchive(*dm, archive, Password, progress);
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST")), 3);
    // The lock file is removed when the import ends.
    EXPECT_FALSE(QFileInfo::exists(lockPath));
}

TEST_P(ArchiveImport, SchoolDataFillsOnlyEmptySettings)
{
    // A set name and an empty place, to show which settings the archive may fill.
    exec(QStringLiteral("UPDATE T_NASTAVITVE SET NAZIV='Naša šola', KRAJ=''"));
    // Reopening the settings dataset makes the data module see the change made beside it.
    dm->A_NASTAVITVE().close();
    dm->A_NASTAVITVE().open();
    // This sola.txt has only a code and a name, on lines ended by LF.
    ARCHIVE_OR_SKIP(archive, {{QStringLiteral("sola.txt"), schoolFile(QStringLiteral("4321\nOŠ Iz Arhiva"))},
                              {QStringLiteral("S432105"), exchangeLine("NOVAK ANA", '5', 'A', "05")}});
    const ArchiveImportSummary summary = ImportArchive(*dm, archive, Password, progress);
    // The existing name is kept; the empty code is filled.
    EXPECT_EQ(setting(QStringLiteral("NAZIV")), QStringLiteral("Naša šola"));
    EXPECT_EQ(setting(QStringLiteral("SOLA_SIFRA")), QStringLiteral("4321"));
    // Address and place stay empty, because sola.txt gives no such lines.
    EXPECT_EQ(setting(QStringLiteral("NASLOV")), QString());
    EXPECT_EQ(setting(QStringLiteral("KRAJ")), QString());
    // The settings are updated in place, not added as a second row.
    EXPECT_EQ(count(QStringLiteral("T_NASTAVITVE")), 1);
    // the caption takes the name from sola.txt
    ASSERT_EQ(summary.imported.size(), 1);
    EXPECT_EQ(summary.imported[0].caption, QStringLiteral("Uvažam šolo OŠ Iz Arhiva. Leto 05"));
}

TEST_P(ArchiveImport, ArchiveWithoutSchoolFile)
{
    // An archive with no sola.txt.
    ARCHIVE_OR_SKIP(archive, {{QStringLiteral("S123405"), exchangeLine("NOVAK ANA", '5', 'A', "05")}});
    try {
        ImportArchive(*dm, archive, Password, progress);
        FAIL() << "imported an archive without sola.txt";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("sola.txt"))) << error.message().toStdString();
    }
    // The error comes before anything is extracted or imported.
    EXPECT_FALSE(QFileInfo::exists(folder.baza() + QStringLiteral("/S123405")));
    EXPECT_EQ(count(QStringLiteral("T_UCENEC")), 0);
}

// Runs every test of the suite once for each tool.
INSTANTIATE_TEST_SUITE_P(Tools, ArchiveImport, ::testing::Values(Tool::Zip, Tool::SevenZip),
                         [](const auto& info) { return info.param == Tool::Zip ? "ZipCrypto" : "Aes"; });

namespace {

// Every file under root with its bytes, by relative path.
std::map<QString, QByteArray> filesUnder(const QString& root)
{
    std::map<QString, QByteArray> files;
    // Hidden files count, so a planted dot file is seen.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files[QDir(root).relativeFilePath(file.fileName())] = file.readAll();
    }
    return files;
}

} // namespace

// Archives built byte by byte with the names no archiving tool writes: every
// program file's name in several letter cases, under folders, "..",
// backslashes and drive letters, and names that are no file names. None of
// them is written; names under folders land flat in baza; nothing is written
// anywhere else; and the norms used are still the program's own.
TEST(ArchiveImportNames, ProgramFilesAndStrangeNamesAreNeverWritten)
{
    // The built archive is written here, outside the school folder that is compared before and
    // after the import.
    QTemporaryDir outer;
    TestSchool school;
    TestFolder& folder = school.folder;
    school.normFile(identityNorms());
    // A second norm file under another name, so that name exists in the folder too.
    school.normFile(identityNorms(), QStringLiteral("Tnorme2004.dat"));
    // A help page exists, so a planted Uvod.htm would have a file to overwrite.
    folder.writeFile(QStringLiteral("help/Uvod.htm"), "<p>pomoč</p>");
    TDM* dm = school.dm.get();
    RecordingProgress progress;

    // Seventeen names of files the program keeps or makes, among them the database's journal and
    // lock, a backup copy and upgrade scripts.
    const QStringList programFiles = {
        "Tnorme.dat",          "Tnorme2005.dat", "Tnorme2004.dat", "gmr.mdb",
        "gmr.mdb-journal",     "gmr.mdb-wal",    "gmr.mdb-shm",    "gmr.mdb.lock",
        "D0001.txt",           "D0009.txt",      "D12345.txt",     "gmr-kopija-20240101-120000.mdb",
        "meje-rezultatov.csv", "Uvod.htm",       "pomoc.html",     "GMR.chm",
        "gibomer.log"};
    // Six ways to place a name: bare, under a relative folder, climbing up with slashes or with
    // backslashes, under a drive path, and under an absolute path.
    const QStringList folders = {"", "mapa/", "../../", "..\\..\\", "C:\\Gibomer\\baza\\", "/tmp/"};
    QStringList refused;
    // Each name in three letter cases under six prefixes gives at most 306 stored names.
    for (const QString& name : programFiles)
        for (const QString& spelled : {name, name.toUpper(), name.toLower()})
            for (const QString& under : folders)
                refused << under + spelled;
    // Names that are no usable file names: dot entries, drive-relative and stream names, trailing
    // dots or spaces, reserved device names, and wildcard or quoting characters.
    refused << ".."
            << "."
            << "mapa/.."
            << "C:zlo.txt"
            << "D:\\zlo.txt:tok"
            << "zlo.txt."
            << "zlo.txt "
            << "CON"
            << "nul.txt"
            << "Com1.log"

            << "zvezda*.txt"
            << "vpr?.txt"
            << "<a>.txt"
            << "cev|.txt"
            << "\"navednice\".txt";
    // Removes repeats, such as a name already in lower case, so each stored name occurs once and
    // maps to one outcome.
    refused.removeDuplicates();
    // Stored names under folders or drives, each with the base name it must land as in baza.
    const QMap<QString, QString> flattened = {{"../../zunaj1.txt", "zunaj1.txt"},
                                              {"..\\..\\zunaj2.txt", "zunaj2.txt"},
                                              {"C:\\Windows\\zunaj3.txt", "zunaj3.txt"},
                                              {"/etc/zunaj4.txt", "zunaj4.txt"},
                                              {"mapa/podmapa/zunaj5.txt", "zunaj5.txt"}};

    const QByteArray password = Password.toUtf8();
    ZipBuilder zip;
    // Every member is encrypted with the suite's password, except the folder entry.
    zip.add(QStringLiteral("sola.txt"), schoolFile(QStringLiteral("1234\r\nOŠ Test\r\n")), password);
    zip.add(QStringLiteral("S123405"), exchangeLine("NOVAK ANA", '5', 'A', "05") + "\r\n", password);
    for (const QString& name : refused)
        zip.add(name, "PODTAKNJENO", password);
    for (auto it = flattened.begin(); it != flattened.end(); ++it)
        zip.add(it.key(), "ZUNAJ", password);
    // A folder entry, which is reported as a folder and not written.
    zip.add(QStringLiteral("mapa/"), QByteArray());
    const QString archive = zip.write(outer.filePath(QStringLiteral("zlonamerni.zip")));

    // A snapshot of every file in the school folder before the import.
    const auto before = filesUnder(folder.path());
    const ArchiveImportSummary summary = ImportArchive(*dm, archive, Password, progress);

    QMap<QString, MemberOutcome> outcome;
    // Outcomes are keyed by stored name; a missing name yields a default outcome, which fails the
    // checks below.
    for (const MemberOutcome& member : summary.members)
        outcome[member.storedName] = member;
    for (const QString& name : refused) {
        const MemberOutcome member = outcome.value(name);
        EXPECT_EQ(member.fate, MemberFate::Refused)
            << name.toStdString() << ": " << memberReportLine(member).toStdString();
        EXPECT_FALSE(member.reason.isEmpty()) << name.toStdString();
    }
    EXPECT_EQ(outcome.value(QStringLiteral("mapa/")).fate, MemberFate::Folder);

    // The program's files are as they were; the only new files are the
    // flattened ones, in baza.
    auto after = filesUnder(folder.path());
    for (const auto& [path, bytes] : before) {
        // The database and its companion files change during the import, so they are left out of
        // the comparison.
        if (!path.startsWith(QStringLiteral("data/baza/gmr.mdb"))) {
            EXPECT_EQ(after[path], bytes) << path.toStdString();
        }
    }
    QStringList added;
    for (const auto& [path, bytes] : after) {
        // New files other than the database's companions are the files the archive added.
        if (!before.count(path) && !path.startsWith(QStringLiteral("data/baza/gmr.mdb")))
            added << path;
    }
    QStringList expected;
    for (const QString& name : flattened)
        expected << QStringLiteral("data/baza/") + name;
    expected.sort();
    EXPECT_EQ(added, expected);
    // No flattened name appears in the folder above the school folder either.
    for (const QString& name : flattened)
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder.path()).absolutePath() + QLatin1Char('/') + name));

    // Scored with the program's own norms: a planted norm file would not read.
    ASSERT_EQ(summary.imported.size(), 1);
    // One written result means the program's identity norms were used.
    EXPECT_EQ(summary.imported[0].summary.resultsWritten, 1);
}

// Every file the program ships beside the database or as help is refused by
// name: a file added later cannot be planted from an archive unnoticed.
TEST(ArchiveImportNames, EveryShippedFileNameIsRefused)
{
    TestFolder folder;
    QStringList shipped;
    // The files of baza and help, from both the source tree and the shipped folders.
    for (const QString& dir : {sourcePath(QStringLiteral("baza")), sourcePath(QStringLiteral("help")),
                               shippedPath(QStringLiteral("baza")), shippedPath(QStringLiteral("help"))})
        shipped << QDir(dir).entryList(QDir::Files);
    // Guards against a near-empty listing that would pass the loop trivially.
    ASSERT_GT(shipped.size(), 6);
    for (const QString& name : shipped)
        EXPECT_FALSE(refusedMemberReason(name, folder.folders().data).isEmpty()) << name.toStdString();
}

TEST(ArchiveImportFiles, FilesThatAreNotUsableArchives)
{
    TestSchool school;
    NoProgress progress;
    QTemporaryDir dir;
    // Writes a file into the temporary directory and returns its path.
    auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return dir.filePath(name);
    };
    // an empty ZIP is just its end-of-directory record
    const QByteArray emptyZip = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    // A local header marker and filler, then an end record that is cut one byte short.
    QByteArray damaged = QByteArray("PK\x03\x04", 4) + QByteArray(40, 'x') + QByteArray("PK\x05\x06", 4) +
                         QByteArray::fromHex("0000000001000100500000000000000000");
    damaged.truncate(damaged.size() - 1);
    struct Case
    {
        QString path;
        const char* contains;
    } cases[] = {
        {write(QStringLiteral("besedilo.zip"), "to ni arhiv"), "ni arhiv ZIP"},
        {write(QStringLiteral("prazen.zip"), emptyZip), "prazen"},
        {write(QStringLiteral("poskodovan.zip"), damaged), ""},
        {dir.filePath(QStringLiteral("ga-ni.zip")), "ni mogoče odpreti"},
        {write(QStringLiteral("nic.zip"), QByteArray()), ""},
        // libzip refuses a name with a control character
        {write(QStringLiteral("znak.zip"), ZipBuilder()
                                               .add(QStringLiteral("sola.txt"), "1234")
                                               .add(QByteArray("zlo\x01.txt"), "x")
                                               .bytes()),
         "poškodovan"},
    };
    for (const Case& c : cases) {
        try {
            ImportArchive(*school.dm, c.path, Password, progress);
            ADD_FAILURE() << "accepted " << c.path.toStdString();
        } catch (const AppError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.contains)))
                << error.message().toStdString();
        }
    }
    // No capital-S member reached baza from any of these files.
    EXPECT_EQ(QDir(school.folder.baza()).entryList({QStringLiteral("S*")}, QDir::Files).size(), 0);
}
