#include "exchange/ArchiveImport.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/ImportLock.h"
#include "core/Prompter.h"
#include "exchange/AesMember.h"
#include "exchange/ExchangeReader.h"
#include "exchange/Windows1250.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <memory>
#include <zip.h>

namespace gibomer {

namespace {

// Far above any school's data; keeps a hostile archive from filling memory.
constexpr qint64 MaxArchiveContent = 512LL * 1024 * 1024;

const QStringList SchoolColumns = {QStringLiteral("SOLA_SIFRA"), QStringLiteral("NAZIV"),
                                   QStringLiteral("NASLOV"), QStringLiteral("POSTA"), QStringLiteral("KRAJ")};

struct ZipCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

struct Member
{
    QString storedName;
    QString baseName;
    QByteArray content;
};

class WrongPassword
{
};

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

ZipArchive openArchive(const QString& path)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (archive)
        return ZipArchive(archive);
    const QString name = QFileInfo(path).fileName();
    switch (code) {
    case ZIP_ER_NOZIP:
        throw AppError(QStringLiteral("Datoteka %1 ni arhiv ZIP, zato je ni mogoče uvoziti.").arg(name),
                       path);
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
        throw AppError(QStringLiteral("Arhiv %1 je poškodovan, zato ga ni mogoče uvoziti.").arg(name),
                       zipErrorText(code));
    default:
        throw AppError(QStringLiteral("Arhiva %1 ni mogoče odpreti.").arg(name), zipErrorText(code));
    }
}

bool isPasswordError(int code)
{
    return code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD;
}

bool isDataError(int code)
{
    return code == ZIP_ER_CRC || code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA;
}

struct Encryption
{
    bool encrypted = false;
    int aesKeyBytes = 0; // 16, 24 or 32 for AES; 0 for none or the traditional scheme
    bool aes() const { return aesKeyBytes > 0; }
};

Encryption encryptionOf(const zip_stat_t& stat)
{
    Encryption e;
    e.encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    if (e.encrypted && stat.encryption_method == ZIP_EM_AES_128)
        e.aesKeyBytes = 16;
    else if (e.encrypted && stat.encryption_method == ZIP_EM_AES_192)
        e.aesKeyBytes = 24;
    else if (e.encrypted && stat.encryption_method == ZIP_EM_AES_256)
        e.aesKeyBytes = 32;
    return e;
}

// The member's bytes as stored in the archive, still encrypted; empty when
// they cannot all be read. (libzip compares its checksum even here, and so
// reports the 0 of an AES member after the last byte.)
QByteArray storedBytes(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat)
{
    ZipFile file(zip_fopen_index(archive, index, ZIP_FL_ENCRYPTED));
    QByteArray bytes;
    char buffer[64 * 1024];
    zip_int64_t n = 0;
    while (file && (n = zip_fread(file.get(), buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<qsizetype>(n));
    const bool whole = (stat.valid & ZIP_STAT_COMP_SIZE) && zip_uint64_t(bytes.size()) == stat.comp_size;
    return whole ? bytes : QByteArray();
}

// A member's bytes could not be read. A wrong password shows as a refused
// password check, and with the traditional scheme also as bad data: its
// one-byte check lets about one wrong password in 256 through. AES checks the
// password with two bytes and then authenticates the data, so bad data with a
// password that passed is damage, and so it is with the traditional scheme
// once another member has read correctly with the same password.
[[noreturn]] void memberFailed(const QString& storedName, Encryption encryption, int code,
                               bool passwordProven)
{
    if (isPasswordError(code) ||
        (encryption.encrypted && !encryption.aes() && !passwordProven && isDataError(code)))
        throw WrongPassword();
    if (code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_COMPNOTSUPP)
        throw AppError(QStringLiteral("Datoteke %1 v arhivu ni mogoče prebrati: program ne pozna njenega "
                                      "šifriranja ali stiskanja.")
                           .arg(storedName),
                       zipErrorText(code));
    if (encryption.encrypted && isDataError(code))
        throw AppError(
            QStringLiteral("Datoteka %1 v arhivu je poškodovana: geslo je pravo, vsebina pa se ne "
                           "ujema s kontrolnim zapisom. Arhiv ni bil uvožen; zahtevajte nov arhiv.")
                .arg(storedName),
            zipErrorText(code));
    throw AppError(
        QStringLiteral("Datoteke %1 v arhivu ni mogoče prebrati: arhiv je poškodovan.").arg(storedName),
        zipErrorText(code));
}

bool isFolderName(const QString& storedName)
{
    return storedName.endsWith(QLatin1Char('/')) || storedName.endsWith(QLatin1Char('\\'));
}

std::vector<Member> readMembers(zip_t* archive, const QByteArray& password)
{
    zip_set_default_password(archive, password.isEmpty() ? nullptr : password.constData());
    std::vector<Member> members;
    qint64 total = 0;
    bool passwordProven = false;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        const QString storedName = rawName ? QString::fromUtf8(rawName) : QString();
        Member member{storedName, memberBaseName(storedName), {}};
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            memberFailed(storedName, {}, zip_error_code_zip(zip_get_error(archive)), passwordProven);
        const Encryption encryption = encryptionOf(stat);
        if (isFolderName(storedName)) {
            members.push_back(std::move(member)); // nothing to read
            continue;
        }

        ZipFile file(zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0));
        if (!file)
            memberFailed(storedName, encryption, zip_error_code_zip(zip_get_error(archive)), passwordProven);
        char buffer[64 * 1024];
        while (true) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0) {
                const int code = zip_error_code_zip(zip_file_get_error(file.get()));
                // AES members of the second kind carry no checksum (it is 0) and
                // are authenticated instead; libzip reports a checksum error at the
                // end of a sound member as of a damaged one. The authentication
                // code tells them apart.
                if (code == ZIP_ER_CRC && encryption.aes() && (stat.valid & ZIP_STAT_SIZE) &&
                    zip_uint64_t(member.content.size()) == stat.size &&
                    aesMemberIsAuthentic(storedBytes(archive, zip_uint64_t(i), stat), password,
                                         encryption.aesKeyBytes))
                    break;
                memberFailed(storedName, encryption, code, passwordProven);
            }
            if (n == 0)
                break;
            total += n;
            if (total > MaxArchiveContent)
                throw AppError(
                    QStringLiteral("Arhiv je prevelik za podatke šole, zato ga ni mogoče uvoziti."));
            member.content.append(buffer, static_cast<qsizetype>(n));
        }
        if ((stat.valid & ZIP_STAT_SIZE) && zip_uint64_t(member.content.size()) != stat.size)
            memberFailed(storedName, encryption, ZIP_ER_INCONS, passwordProven);
        passwordProven = passwordProven || encryption.encrypted;
        members.push_back(std::move(member));
    }
    return members;
}

void writeMember(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw IoError(QStringLiteral("Datoteke %1 ni mogoče zapisati: %2").arg(path, file.errorString()));
}

QStringList schoolLines(QByteArray content)
{
    if (const qsizetype eof = content.indexOf('\x1A'); eof >= 0)
        content.truncate(eof);
    QString text = fromWindows1250(content);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    while (lines.size() < SchoolColumns.size())
        lines << QString();
    return lines;
}

// Fills only the empty school columns of the settings row.
void fillSchoolData(TDM& dm, const QStringList& lines)
{
    Dataset& settings = dm.A_NASTAVITVE();
    if (!settings.isOpen())
        settings.open();
    if (!settings.isEditing()) {
        if (settings.isEmpty())
            settings.insert();
        else
            settings.edit();
    }
    try {
        for (int i = 0; i < SchoolColumns.size(); ++i) {
            if (settings.field(SchoolColumns[i]).toString().isEmpty() && !lines[i].isEmpty())
                settings.setField(SchoolColumns[i], lines[i]);
        }
    } catch (...) {
        settings.post();
        throw;
    }
    settings.post();
}

bool isSchoolFile(const Member& member)
{
    return member.baseName.compare(QStringLiteral("sola.txt"), Qt::CaseInsensitive) == 0;
}

bool isExchangeFile(const Member& member)
{
    return !isFolderName(member.storedName) && member.storedName.startsWith(QLatin1Char('S'));
}

// Reads the members with the password as typed, and with its Windows-1250
// bytes: archives made on older systems may hold a password with Slovenian
// letters in that form.
std::vector<Member> readWithPassword(TDM& dm, zip_t* archive, const QString& password)
{
    QList<QByteArray> passwords{password.toUtf8()};
    if (toWindows1250(password) != passwords.front())
        passwords << toWindows1250(password);
    for (const QByteArray& candidate : passwords) {
        try {
            return readMembers(archive, candidate);
        } catch (const WrongPassword&) {
        }
    }
    abortWithMessage(dm.prompter(), WrongPasswordMessage);
}

// Everything that would stop the import is found before anything is written.
const Member& checkMembers(const std::vector<Member>& members, const QString& archiveName)
{
    const Member* school = nullptr;
    for (const Member& member : members) {
        if (isSchoolFile(member) && !school)
            school = &member;
        if (isExchangeFile(member) && exchangeLineCount(member.content) > MaxExchangeLines)
            throw AppError(QStringLiteral("Datoteka %1 v arhivu %2: %3")
                               .arg(member.storedName, archiveName, tooManyLinesMessage()));
    }
    if (!school)
        throw AppError(QStringLiteral("V arhivu %1 ni podatkov o šoli (datoteke sola.txt), zato ga ni mogoče "
                                      "uvoziti.")
                           .arg(archiveName));
    return *school;
}

// Writes the members the import does not read into baza, and notes what
// becomes of every member.
void extractOtherMembers(TDM& dm, const std::vector<Member>& members, ArchiveImportSummary& summary)
{
    for (const Member& member : members) {
        MemberOutcome outcome{member.storedName, MemberFate::Extracted, {}};
        if (isFolderName(member.storedName)) {
            outcome.fate = MemberFate::Folder;
        } else if (isSchoolFile(member)) {
            outcome.fate = MemberFate::SchoolData;
        } else if (isExchangeFile(member)) {
            outcome.fate = MemberFate::Imported; // until a kept year says otherwise
        } else if (const QString reason = refusedMemberReason(member.baseName, dm.dataFolder());
                   !reason.isEmpty()) {
            outcome.fate = MemberFate::Refused;
            outcome.reason = reason;
        } else {
            writeMember(dm.dataFolder().bazaFile(member.baseName), member.content);
        }
        summary.members << outcome;
    }
}

QString importedYears(const ArchiveImportSummary& summary)
{
    QStringList years;
    for (const ImportedMember& member : summary.imported)
        years << member.storedName.right(2);
    return years.join(QStringLiteral(", "));
}

} // namespace

QStringList ArchiveImportSummary::names(MemberFate fate) const
{
    QStringList result;
    for (const MemberOutcome& member : members) {
        if (member.fate == fate)
            result << member.storedName;
    }
    return result;
}

ArchiveImportSummary ImportArchive(TDM& dm, const QString& path, const QString& password,
                                   ProgressDisplay& progress, KeptYear keptYear)
{
    const ImportLock lock(dm);
    // Earlier versions left the school file here after every import.
    QFile::remove(dm.dataFolder().bazaFile(QStringLiteral("sola.txt")));

    const QString archiveName = QFileInfo(path).fileName();
    ZipArchive archive = openArchive(path);
    if (zip_get_num_entries(archive.get(), 0) <= 0)
        throw AppError(QStringLiteral("Arhiv %1 je prazen, zato ga ni mogoče uvoziti.").arg(archiveName));
    const std::vector<Member> members = readWithPassword(dm, archive.get(), password);
    const Member& school = checkMembers(members, archiveName);

    ArchiveImportSummary summary;
    extractOtherMembers(dm, members, summary);
    const QStringList lines = schoolLines(school.content);
    summary.schoolName = lines[1];
    fillSchoolData(dm, lines);

    ImportSession session;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Member& member = members[i];
        if (!isExchangeFile(member))
            continue;
        const QString caption = QStringLiteral("Uvažam šolo ") + summary.schoolName +
                                QStringLiteral(". Leto ") + member.storedName.right(2);
        try {
            const ExchangeRead read = ReadExchangeData(member.content, dm.RxMMeritve());
            summary.imported.push_back(
                {member.storedName, caption,
                 ImportStagedRecords(dm, progress, caption, ReplaceScope::SchoolYears, &session),
                 read.fromUtf8});
        } catch (const ImportDeclined&) {
            if (keptYear == KeptYear::EndsArchive)
                throw;
            summary.members[qsizetype(i)].fate = MemberFate::Kept;
        } catch (const AppError& error) {
            if (summary.imported.isEmpty())
                throw;
            throw AppError(error.message() +
                               QStringLiteral("\nPred napako uvožena leta (%1) so ostala v bazi.")
                                   .arg(importedYears(summary)),
                           error.details());
        }
        summary.backupPath = session.path();
    }
    return summary;
}

QString memberReportLine(const MemberOutcome& member)
{
    QString what;
    switch (member.fate) {
    case MemberFate::Imported:
        what = QStringLiteral("uvožena (leto %1)").arg(member.storedName.right(2));
        break;
    case MemberFate::SchoolData:
        what = QStringLiteral("podatki o šoli");
        break;
    case MemberFate::Kept:
        what = QStringLiteral("ni uvožena: leto je že v bazi in je ostalo nespremenjeno");
        break;
    case MemberFate::Extracted:
        what = QStringLiteral("razpakirana v mapo baza");
        break;
    case MemberFate::Refused:
        what = QStringLiteral("ni razpakirana: %1").arg(member.reason);
        break;
    case MemberFate::Folder:
        what = QStringLiteral("mapa");
        break;
    }
    return member.storedName + QStringLiteral(": ") + what;
}

QString archiveImportReport(const ArchiveImportSummary& summary)
{
    int records = 0, written = 0, added = 0, reused = 0, skipped = 0, duplicated = 0, withoutYear = 0,
        withoutName = 0;
    QStringList years, utf8, duplicateLines;
    QSet<QString> duplicatePupils;
    constexpr int DuplicatesNamed = 10;
    for (const ImportedMember& member : summary.imported) {
        records += member.summary.recordsRead;
        written += member.summary.resultsWritten;
        added += member.summary.pupilsAdded;
        reused += member.summary.pupilsReused;
        skipped += member.summary.recordsSkipped() - member.summary.recordsDuplicated();
        for (const SkippedRecord& record : member.summary.skipped) {
            if (!record.duplicate)
                continue;
            ++duplicated;
            // each pupil once, however often the line repeats
            const QString line = QStringLiteral("  %1 %2: %3").arg(record.priimek, record.ime, record.reason);
            if (!duplicatePupils.contains(line)) {
                duplicatePupils.insert(line);
                if (duplicateLines.size() < DuplicatesNamed)
                    duplicateLines << line;
            }
        }
        withoutYear += member.summary.recordsWithoutYear;
        withoutName += member.summary.recordsWithoutName;
        years << member.storedName.right(2);
        if (member.fromUtf8)
            utf8 << member.storedName;
    }
    QString text = QStringLiteral("Uvoz je končan. Šola: %1.\nUvoženih datotek: %2 (leta %3).\n"
                                  "Prebranih zapisov: %4, zapisanih rezultatov: %5.\n"
                                  "Novih učencev: %6, že znanih učencev: %7.")
                       .arg(summary.schoolName)
                       .arg(summary.imported.size())
                       .arg(years.isEmpty() ? QStringLiteral("-") : years.join(QStringLiteral(", ")))
                       .arg(records)
                       .arg(written)
                       .arg(added)
                       .arg(reused);
    if (skipped > 0)
        text += QStringLiteral("\nZapisov brez rezultatov (napačno zapisani rezultati): %1.").arg(skipped);
    if (duplicated > 0) {
        text += QStringLiteral("\nIzpuščenih podvojenih zapisov (isti učenec večkrat v istem oddelku): %1.")
                    .arg(duplicated);
        if (duplicatePupils.size() > duplicateLines.size())
            duplicateLines
                << QStringLiteral("  ... in še %1").arg(duplicatePupils.size() - duplicateLines.size());
        text += QLatin1Char('\n') + duplicateLines.join(QLatin1Char('\n'));
    }
    if (withoutYear + withoutName > 0)
        text += QStringLiteral("\nIzpuščenih zapisov brez leta meritve (prazne ali poškodovane vrstice): %1, "
                               "brez priimka in imena: %2.")
                    .arg(withoutYear)
                    .arg(withoutName);
    if (utf8.size() == 1)
        text +=
            QStringLiteral("\nDatoteka %1 je bila shranjena v kodiranju UTF-8; program jo je pred branjem "
                           "pretvoril v kodiranje Windows-1250.")
                .arg(utf8.front());
    else if (utf8.size() > 1)
        text += QStringLiteral("\nDatoteke %1 so bile shranjene v kodiranju UTF-8; program jih je pred "
                               "branjem pretvoril v kodiranje Windows-1250.")
                    .arg(utf8.join(QStringLiteral(", ")));
    if (!summary.backupPath.isEmpty())
        text += QStringLiteral("\nPred zamenjavo podatkov je bila narejena varnostna kopija baze %1.")
                    .arg(QFileInfo(summary.backupPath).fileName());
    QList<const ImportSummary*> runs;
    for (const ImportedMember& member : summary.imported)
        runs << &member.summary;
    if (const QString checks = valueChecksReport(runs); !checks.isEmpty())
        text += QStringLiteral("\n\n") + checks;
    text += QStringLiteral("\n\nDatoteke v arhivu:");
    for (const MemberOutcome& member : summary.members)
        text += QStringLiteral("\n  ") + memberReportLine(member);
    return text;
}

} // namespace gibomer
