// What an import puts in place of the data already stored: the stored
// class-year groups that the staged records stand for, the question asked
// before their results are deleted, and the deletion itself.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace gibomer {

class StagedRecord;
class StagingTable;

// Which stored data an import replaces.
enum class ReplaceScope
{
    // Every class of the staged records' schools and years: an exchange file
    // carries a school's whole year.
    SchoolYears,
    // Only the classes (grade and class label) that have staged records, in
    // their year, whatever school code or school type the stored groups
    // carry: a workbook holds the classes its sheets name, and the classes
    // the user entered in the class register carry no school code.
    Classes
};

// The class a staged record belongs to. Records with one key go into one
// class-year group, however they are ordered. The class label is compared by
// its folded key.
QString stagedClassKey(const StagedRecord& record, ReplaceScope scope);

// A stored group that records of one class are written into.
struct StoredClass
{
    int id = 0;
    std::optional<int> vrsta; // the group's school type, when it has one
};

struct ReplacementPlan
{
    // Stored groups whose results are deleted and which are kept, by class key.
    std::map<QString, StoredClass> kept;
    // Stored groups deleted with their results.
    QList<int> deleted;
    // Whether any results would be deleted, or (for school years) any group.
    bool asks = false;
    // For SchoolYears: the years found, in increasing order.
    QList<int> years;
    // For Classes: the classes whose results would be deleted ("5 A"), by grade and label.
    QStringList classesWithResults;
};

// The stored groups that the records at `records` (indexes into the staging
// table) replace. Only reads.
ReplacementPlan planReplacement(const QSqlDatabase& db, const StagingTable& staging,
                                const std::vector<int>& records, ReplaceScope scope);

// Deletes the results of every group of the plan and the groups it does not
// keep. Runs inside the caller's transaction.
void applyReplacement(const QSqlDatabase& db, const ReplacementPlan& plan);

// The already-imported question of an exchange file: its text for one year
// is the program's long-standing one.
QString alreadyImportedQuestion(const QString& leto);
QString alreadyImportedQuestion(const QList<int>& years);
// The question before a workbook replaces the results of some classes of a year.
QString classesImportedQuestion(int leto, const QStringList& classes);

} // namespace gibomer
