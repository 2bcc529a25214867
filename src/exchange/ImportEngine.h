// The import engine: writes the staging table into the database as
// class-year rows, pupils (found again or added) and scored results rows.
#pragma once

#include "core/Errors.h"
#include "core/Prompter.h"
#include "exchange/ImportReplacement.h"
#include "scoring/ResultRanges.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace gibomer {

class TDM;
class NormTableData;
class ProgressDisplay;
struct Folders;
class PupilIndex;

// The user's No to replacing an already imported school year: nothing of
// the run was written.
class ImportDeclined : public SilentAbort
{
};

// A staged record that got no results row, and why.
struct SkippedRecord
{
    int index = 0; // position in the staging table, 0 first
    QString priimek;
    QString ime;
    QString reason;
    // It repeats a pupil already written into its class: a pupil has one
    // results row per class and year, and a second would count the pupil twice.
    bool duplicate = false;
};

// How many values outside their range an import keeps for its report.
inline constexpr int OutOfRangeKept = 100;

// What one run did.
struct ImportSummary
{
    int recordsRead = 0;
    int classesAdded = 0;
    int pupilsAdded = 0;
    int pupilsReused = 0;
    int resultsWritten = 0;
    QList<SkippedRecord> skipped;
    // The school year was already there and was replaced; the copy of the
    // database made before it was deleted.
    bool replaced = false;
    QString backupPath;
    // A workbook: the classes whose earlier results were replaced ("5 A").
    QStringList replacedClasses;
    // Records left out before anything was written: those of empty or
    // damaged lines, without a usable year, and those without any name.
    int recordsWithoutYear = 0;
    int recordsWithoutName = 0;
    // Years whose records got no results row because no norm file was found.
    QList<int> yearsWithoutNorms;
    // Values stored as they arrived although they lie outside their range:
    // how many, the first OutOfRangeKept of them for the report (a file of
    // nonsense values must not fill the memory with millions of lines), and
    // why none could be checked (a faulty rules file), if so.
    int outOfRangeCount = 0;
    QList<PupilValueOutOfRange> outOfRange;
    QString rulesProblem;
    // Some of the results were scored with the shipped default norms.
    bool defaultNorms = false;

    int recordsSkipped() const { return static_cast<int>(skipped.size()); }
    // Of them, those that repeat a pupil of their class.
    int recordsDuplicated() const
    {
        return static_cast<int>(std::count_if(skipped.begin(), skipped.end(),
                                              [](const SkippedRecord& s) { return s.duplicate; }));
    }
};

// The closing report's part about the values of one or more runs: those
// outside their range, a rules file that could not be read, and the notice
// when default norms scored them. Empty when there is nothing to say.
QString valueChecksReport(const QList<const ImportSummary*>& summaries);

// What the runs of one import share: the one backup copy, however many
// school years it replaces (made before the first replacement, reused for the
// others), and the stored pupils in memory, read by the first run and handed
// on to the next while nothing but the runs themselves writes to the database.
class ImportSession
{
public:
    ImportSession();
    ~ImportSession();
    ImportSession(const ImportSession&) = delete;
    ImportSession& operator=(const ImportSession&) = delete;

    // The copy's path; writes it the first time (backupBeforeReplacing).
    QString ensure(TDM& dm);
    QString path() const { return m_path; }

    // A run begins, before it writes anything.
    void beginRun(const QSqlDatabase& db);
    // The pupils as stored, for a run inside its transaction after its first
    // statement: those the last run left when no other write came since,
    // otherwise read again.
    PupilIndex& pupils(const QSqlDatabase& db);
    // The run's transaction is committed: its pupils are stored.
    void runCommitted(const QSqlDatabase& db);
    // How often the pupils were read; for the tests.
    int pupilReads() const { return m_pupilReads; }
    // A norm file's table, and whether the file is one of the shipped
    // defaults: each file is read once per import, however many school years
    // it scores. readNormFile's errors pass through and are not kept.
    std::shared_ptr<const NormTableData> normTable(const QString& path);
    bool isDefaultNormFile(const Folders& folders, const QString& path);

private:
    QString m_path;
    std::unique_ptr<PupilIndex> m_pupils;
    // This connection's count of changed rows and SQLite's count of other
    // connections' commits, after the last committed run.
    std::optional<std::pair<std::int64_t, std::int64_t>> m_committed;
    std::int64_t m_committedVersion = -1;
    bool m_untouched = false;
    int m_pupilReads = 0;
    std::map<QString, std::shared_ptr<const NormTableData>> m_normTables;
    std::map<QString, bool> m_defaultNormFiles;
};

// The years a staged record may have; a record outside them is not imported.
inline constexpr int FirstUsableYear = 1900;
inline constexpr int LastUsableYear = 2099;

// Imports the records of dm.RxMMeritve() in one transaction. Records without
// a usable year or without any name are counted and left out. Records of one
// class go into one class-year group. When stored data would be replaced
// (`scope`: every class of the records' schools and years, or only the
// records' classes of their year, which are then written into), asks first:
// No throws ImportDeclined with nothing written; Yes first makes the backup
// copy (`session`'s, or one of the run's own). A record that fails is skipped
// (what it wrote stays), and so is one that repeats a pupil already written
// into its class (nothing is asked or written for it); a failure of the
// database as a whole (full disk, read-only file) or any other error that
// ends the run rolls the whole run back and throws AppError naming the cause.
ImportSummary ImportStagedRecords(TDM& dm, ProgressDisplay& progress, const QString& caption,
                                  ReplaceScope scope = ReplaceScope::SchoolYears,
                                  ImportSession* session = nullptr);

// The pupil with this surname, first name and birth date (a day serial, 0 for
// none): 0 when there is none or a name is empty, the user's choice among
// several (0 for none of them).
int FindPupil(TDM& dm, const QString& priimek, const QString& ime, double rojstvo);
// FindPupil's statement: name keys (:p1, :p2) and the ISO birth date (:p3).
extern const QString FindPupilSql;

// The candidates of the pupil matching dialog (A_NAJDIUC): every pupil of that
// surname, first name and birth date, once per year of their class history.
// A birth date of 0 lists every pupil of that surname and first name.
QList<PupilCandidate> pupilCandidates(TDM& dm, const QString& priimek, const QString& ime, double rojstvo);

// Lists the candidates and asks the user; the chosen pupil's identifier or 0.
int ChoosePupil(TDM& dm, const QString& priimek, const QString& ime, double rojstvo);

} // namespace gibomer
