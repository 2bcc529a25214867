// Sums and counts of the stored results per class-year group and sex, kept in
// memory for the analyses of groups: a whole school's twenty years are then
// summed from a few thousand groups instead of millions of results rows.
// Nothing is stored in the database file. The sums follow every write of this
// connection (SQLite's pre-update hook names the groups and pupils touched)
// and are read again whole when another connection or program has written.
#pragma once

#include "core/TestTables.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QVariant>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gibomer {

class SqliteStatement;

// What AVG counts of one column: the non-NULL values and their sum.
struct ColumnSum
{
    double sum = 0;
    std::int64_t count = 0;
};

// A T-score column: the values other than 0 (a 0 is a result without a norm),
// how many values there are at all, and how many of them are 0.
struct ScoreSum
{
    ColumnSum nonZero;
    std::int64_t present = 0;
    std::int64_t zeros = 0;
};

// The results rows of one group whose pupils share one stored SPOL value.
struct SexSums
{
    std::int64_t rows = 0;
    std::array<ColumnSum, TestCount + 1> raw;   // by test number, 0 unused
    std::array<ScoreSum, TestCount + 1> scores; // by test number, 0 unused
};

class ResultSums
{
public:
    explicit ResultSums(const QSqlDatabase& db);
    ~ResultSums();
    ResultSums(const ResultSums&) = delete;
    ResultSums& operator=(const ResultSums&) = delete;

    // Makes the sums match the database: reads again what this connection
    // changed since, or everything when another connection has written, the
    // schema changed, or the sums were never read. False inside an open
    // transaction (what it holds may still be taken back): the caller asks
    // the database instead. Throws DbError.
    bool update();
    // Forgets everything (the database's content was replaced).
    void clear();

    // The stored SPOL values met among the pupils with results, each as the
    // database gives it (an integer, usually 0 or 1; NULL; rarely anything else).
    const std::vector<QVariant>& sexes() const { return m_sexes; }
    // The sums of one group (ID_MERITEV) and one of sexes(); null when no row.
    const SexSums* find(std::int64_t group, int sex) const;

    // Results rows summed so far, for the bench and the tests.
    std::int64_t rowCount() const;
    // How often update() read everything; for the tests.
    int fullReads() const { return m_fullReads; }

private:
    static void preUpdate(void* self, sqlite3* db, int op, const char* database, const char* table,
                          long long oldRowid, long long newRowid);
    void readAll();
    void readGroups(std::unordered_set<std::int64_t> groups);
    int sexIndex(sqlite3_stmt* statement, int column);
    // Adds a results row read from the statement: the group, the pupil's sex
    // and the 22 result columns starting at column first.
    void addRow(sqlite3_stmt* statement, std::int64_t group, int sex, int first);
    void watch();

    QSqlDatabase m_db;
    sqlite3* m_handle = nullptr;
    bool m_read = false;
    int m_fullReads = 0;
    std::int64_t m_dataVersion = -1;
    std::int64_t m_schemaVersion = -1;
    int m_spolColumn = -1;  // SPOL's place in T_UCENEC
    int m_groupColumn = -1; // ID_MERITEV's place in T_VREDNOST
    std::vector<QVariant> m_sexes;
    // (group << 8 | sex) -> sums
    std::unordered_map<std::int64_t, SexSums> m_sums;
    SexSums* m_last = nullptr;
    std::int64_t m_lastKey = 0;
    std::unordered_set<std::int64_t> m_changedGroups;
    std::unordered_set<std::int64_t> m_changedPupils;
};

} // namespace gibomer
