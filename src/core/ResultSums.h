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
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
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
    // Starts reading everything on a read-only connection of its own, so
    // that the first update() finds the sums ready. They are taken only when
    // no other connection has written since the start; a write of this
    // connection meanwhile stops the reading (a long read would hold back
    // the write's commit).
    void readInBackground();

    // The stored SPOL values met among the pupils with results, each as the
    // database gives it (an integer, usually 0 or 1; NULL; rarely anything else).
    const std::vector<QVariant>& sexes() const { return m_sexes; }
    // The sums of one group (ID_MERITEV) and one of sexes(); null when no row.
    const SexSums* find(std::int64_t group, int sex) const;

    // Results rows summed so far, for the bench and the tests.
    std::int64_t rowCount() const;
    // How often update() read everything; for the tests.
    int fullReads() const { return m_fullReads; }
    // Whether a background read has ended (or none runs); for the bench.
    bool backgroundFinished() const { return m_backgroundFinished; }
    // How often update() took the background read; for the tests.
    int backgroundReads() const { return m_backgroundReads; }

private:
    // What a background read hands over.
    struct Snapshot
    {
        bool ok = false;
        std::vector<QVariant> sexes;
        std::unordered_map<std::int64_t, SexSums> sums;
        int spolColumn = -1, groupColumn = -1;
    };
    // A reader of its own on another connection: everything in one read transaction.
    void readSnapshot(const QString& path, Snapshot& into);
    // Waits for the background read; null when none ran or it failed.
    std::unique_ptr<Snapshot> takeBackground();
    void stopBackground();
    void reset();
    static void preUpdate(void* self, sqlite3* db, int op, const char* database, const char* table,
                          long long oldRowid, long long newRowid);
    void readAll();
    void readGroups(std::unordered_set<std::int64_t> groups);
    int sexIndex(sqlite3_stmt* statement, int column);
    // Adds a results row read from the statement: the group, the pupil's sex
    // and the 22 result columns starting at column first.
    void addRow(sqlite3_stmt* statement, std::int64_t group, int sex, int first);
    // Sets the hook again; false when somebody else's had taken its place.
    bool watch();

    QSqlDatabase m_db;
    sqlite3* m_handle = nullptr;
    bool m_read = false;
    int m_fullReads = 0;
    int m_backgroundReads = 0;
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

    std::thread m_worker;
    std::unique_ptr<Snapshot> m_background;
    std::mutex m_workerMutex; // guards m_workerConnection
    sqlite3* m_workerConnection = nullptr;
    std::atomic<bool> m_stopBackground{false};
    std::atomic<bool> m_backgroundFinished{true};
    // Set on the background reader: a read that is to end throws.
    const std::atomic<bool>* m_stop = nullptr;
    std::int64_t m_backgroundDataVersion = -1, m_backgroundSchemaVersion = -1;
};

} // namespace gibomer
