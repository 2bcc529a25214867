// The archive import: a password-protected ZIP file with the school file
// sola.txt and the exchange files, read in memory and imported.
#pragma once

#include "exchange/ArchiveMembers.h"
#include "exchange/ImportEngine.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace gibomer {

class TDM;
class ProgressDisplay;

struct ImportedMember
{
    QString storedName;
    QString caption;
    ImportSummary summary;
    bool fromUtf8 = false; // saved again as UTF-8, turned back into the 8-bit form
};

// What became of one member of the archive.
enum class MemberFate
{
    Imported,   // an exchange file, read and imported (never written to disk)
    SchoolData, // sola.txt, read into the settings (never written to disk)
    Kept,       // an exchange file whose school year the user kept
    Extracted,  // another file, written into baza
    Refused,    // not written: a program file's name, or no plain file name
    Folder      // a folder entry: nothing to write
};

struct MemberOutcome
{
    QString storedName;
    MemberFate fate = MemberFate::Extracted;
    QString reason; // why a member was refused
};

struct ArchiveImportSummary
{
    QString schoolName;           // the second line of sola.txt
    QList<MemberOutcome> members; // every member, in archive order
    QList<ImportedMember> imported;
    QString backupPath; // the one copy made before replacing years; empty when none

    // Stored names of the members with that fate, in archive order.
    QStringList names(MemberFate fate) const;
};

// What the user's No to replacing an already imported year does: the window
// ends the whole archive there; batch work goes on with the next member.
enum class KeptYear
{
    EndsArchive,
    SkipsMember
};

inline const QString WrongPasswordMessage = QStringLiteral("Geslo je napačno! Poskusite ponolno!");

// One import at a time (ImportLock: another one running shows its message and
// throws SilentAbort; a read-only database throws AppError). Deletes a
// baza/sola.txt left by earlier versions, then reads every member with the
// password, in memory. A wrong password shows WrongPasswordMessage and throws
// SilentAbort with nothing written; an archive that cannot be opened, is
// damaged, empty, has no sola.txt or an exchange file of more lines than any
// school has throws AppError, also with nothing written. Then the members
// that the import does not read are written flat into baza under their base
// names, except under the program's own file names (refusedMemberReason);
// sola.txt fills the empty school columns of the settings row; and every
// member whose stored name begins with a capital S is read from memory and
// imported, in archive order. Neither sola.txt nor the exchange files, which
// hold the pupils' names and birth dates, are written to disk. At most one
// backup copy is made, before the first replaced year. The user's No to
// replacing a year ends the whole archive (ImportDeclined), or with
// KeptYear::SkipsMember only that member. A failure after some years were
// imported throws AppError that names them (they stay imported).
ArchiveImportSummary ImportArchive(TDM& dm, const QString& path, const QString& password,
                                   ProgressDisplay& progress, KeptYear keptYear = KeptYear::EndsArchive);

// What a finished archive import tells the user: the school, the years, the
// records and pupils, what was skipped, the files read from UTF-8, the backup
// copy, and every member with what became of it.
QString archiveImportReport(const ArchiveImportSummary& summary);

// One member's line of the report: "S123405: uvožena (leto 05)".
QString memberReportLine(const MemberOutcome& member);

} // namespace gibomer
