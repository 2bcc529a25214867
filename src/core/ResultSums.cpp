// Reading the results into per-group sums, and following this connection's
// writes through the pre-update hook.
// The platform's SQLite is built with the pre-update hook; its declarations
// are there only when asked for.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "core/ResultSums.h"

#include "core/Database.h"
#include "core/Errors.h"
#include "core/SqliteStatement.h"

#include <sqlite3.h>
#include <unordered_map>

namespace gibomer {

namespace {

constexpr int MaxSexes = 250;

std::int64_t key(std::int64_t group, int sex)
{
    return group * 256 + sex;
}

QString resultColumns(const QString& prefix)
{
    QStringList cols;
    for (int t = 1; t <= TestCount; ++t)
        cols << prefix + QLatin1String(TestCodes[t])
             << prefix + QLatin1String(TestCodes[t]) + QLatin1Char('T');
    return cols.join(QLatin1Char(','));
}

int columnIndex(const QSqlDatabase& db, const char* table, const char* column)
{
    SqliteStatement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table)));
    while (info.step())
        if (qstricmp(info.columnText(1).constData(), column) == 0)
            return info.columnInt(0);
    return -1;
}

std::int64_t pragmaValue(const QSqlDatabase& db, const char* pragma)
{
    SqliteStatement statement(db, QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
    return statement.step() ? statement.columnInt64(0) : -1;
}

// Whether two stored values are different values (NULL equals NULL here).
bool differ(sqlite3_value* a, sqlite3_value* b)
{
    if (!a || !b)
        return a != b;
    const int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b))
        return true;
    switch (type) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(a) != sqlite3_value_int64(b);
    case SQLITE_FLOAT:
        return sqlite3_value_double(a) != sqlite3_value_double(b);
    default: {
        const int size = sqlite3_value_bytes(a);
        return size != sqlite3_value_bytes(b) ||
               memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), size_t(size)) != 0;
    }
    }
}

// Holds the connection's lock while rows are read value by value.
class ConnectionLock
{
public:
    explicit ConnectionLock(sqlite3* db) : m_mutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(m_mutex); }
    ~ConnectionLock() { sqlite3_mutex_leave(m_mutex); }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3_mutex* m_mutex;
};

// One read transaction, so that every statement of a read sees the same data.
class ReadTransaction
{
public:
    explicit ReadTransaction(const QSqlDatabase& db) : m_db(db)
    {
        SqliteStatement(db, QStringLiteral("BEGIN")).exec();
    }
    ~ReadTransaction() { sqlite3_exec(sqliteHandle(m_db), "ROLLBACK", nullptr, nullptr, nullptr); }

private:
    QSqlDatabase m_db;
};

} // namespace

ResultSums::ResultSums(const QSqlDatabase& db) : m_db(db), m_handle(sqliteHandle(db)) {}

ResultSums::~ResultSums()
{
    stopBackground();
    // Let go of the hook only when it is still ours.
    void* previous = sqlite3_preupdate_hook(m_handle, nullptr, nullptr);
    if (previous != this)
        sqlite3_preupdate_hook(m_handle, nullptr, previous);
}

void ResultSums::clear()
{
    stopBackground();
    reset();
}

void ResultSums::reset()
{
    m_last = nullptr;
    m_read = false;
    m_sums.clear();
    m_sexes.clear();
    m_changedGroups.clear();
    m_changedPupils.clear();
}

const SexSums* ResultSums::find(std::int64_t group, int sex) const
{
    const auto it = m_sums.find(key(group, sex));
    return it == m_sums.end() ? nullptr : &it->second;
}

std::int64_t ResultSums::rowCount() const
{
    std::int64_t rows = 0;
    for (const auto& [k, sums] : m_sums)
        rows += sums.rows;
    return rows;
}

bool ResultSums::watch()
{
    // The hook is ours unless somebody else set one since: then this
    // connection's writes may have gone unseen.
    void* previous = sqlite3_preupdate_hook(m_handle, &ResultSums::preUpdate, this);
    if (previous != this)
        m_read = false;
    return previous == this;
}

void ResultSums::readInBackground()
{
    if (m_read || m_worker.joinable() || !sqlite3_get_autocommit(m_handle))
        return;
    watch();
    {
        // The versions before the reader's snapshot: any other commit after
        // this shows as a change when the sums are taken.
        ReadTransaction transaction(m_db);
        SqliteStatement(m_db, QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1")).step();
        m_backgroundDataVersion = pragmaValue(m_db, "data_version");
        m_backgroundSchemaVersion = pragmaValue(m_db, "schema_version");
    }
    m_changedGroups.clear();
    m_changedPupils.clear();
    m_stopBackground = false;
    m_backgroundFinished = false;
    m_background = std::make_unique<Snapshot>();
    m_worker = std::thread(
        [this, path = m_db.databaseName(), into = m_background.get()] { readSnapshot(path, *into); });
}

void ResultSums::readSnapshot(const QString& path, Snapshot& into)
{
    const QString name = QStringLiteral("gmr-vsote-%1").arg(quintptr(this));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (db.open()) {
            {
                const std::lock_guard<std::mutex> lock(m_workerMutex);
                m_workerConnection = sqliteHandle(db);
            }
            try {
                ResultSums reader(db);
                reader.m_stop = &m_stopBackground;
                ReadTransaction transaction(db);
                reader.readAll();
                into.sexes = std::move(reader.m_sexes);
                into.sums = std::move(reader.m_sums);
                into.spolColumn = reader.m_spolColumn;
                into.groupColumn = reader.m_groupColumn;
                into.ok = !m_stopBackground;
            } catch (...) {
                into.ok = false; // the sums are read the ordinary way
            }
            {
                const std::lock_guard<std::mutex> lock(m_workerMutex);
                m_workerConnection = nullptr;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    m_backgroundFinished = true;
}

std::unique_ptr<ResultSums::Snapshot> ResultSums::takeBackground()
{
    if (!m_worker.joinable())
        return nullptr;
    m_worker.join();
    std::unique_ptr<Snapshot> snapshot = std::move(m_background);
    if (!snapshot || !snapshot->ok || m_stopBackground)
        return nullptr;
    return snapshot;
}

void ResultSums::stopBackground()
{
    if (!m_worker.joinable())
        return;
    m_stopBackground = true;
    {
        const std::lock_guard<std::mutex> lock(m_workerMutex);
        if (m_workerConnection)
            sqlite3_interrupt(m_workerConnection);
    }
    m_worker.join();
    m_background.reset();
}

bool ResultSums::update()
{
    if (!sqlite3_get_autocommit(m_handle))
        return false;
    const std::unique_ptr<Snapshot> background = takeBackground();
    const bool watched = watch();
    ReadTransaction transaction(m_db);
    // The first read takes the snapshot; the versions below belong to it.
    SqliteStatement(m_db, QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1")).step();
    const std::int64_t dataVersion = pragmaValue(m_db, "data_version");
    const std::int64_t schemaVersion = pragmaValue(m_db, "schema_version");
    // The background read is taken when nobody else wrote since it began
    // and this connection's writes since then were all seen.
    if (background && watched && !m_read && dataVersion == m_backgroundDataVersion &&
        schemaVersion == m_backgroundSchemaVersion) {
        m_sexes = std::move(background->sexes);
        m_sums = std::move(background->sums);
        m_spolColumn = background->spolColumn;
        m_groupColumn = background->groupColumn;
        m_last = nullptr;
        m_read = true;
        m_dataVersion = dataVersion;
        m_schemaVersion = schemaVersion;
        ++m_backgroundReads;
    }
    const std::int64_t rows = rowCount();
    const std::int64_t groups = std::max<std::int64_t>(1, std::int64_t(m_sums.size()) / 2);
    // Reading a group again costs about as much as its rows; finding a
    // pupil's groups about as much as two rows. Small schools always go
    // group by group.
    const bool changed = !m_changedGroups.empty() || !m_changedPupils.empty();
    const bool cheaper = !changed || rows < 100000 ||
                         std::int64_t(m_changedGroups.size()) * (rows / groups + 1) +
                                 2 * std::int64_t(m_changedPupils.size()) <
                             rows;
    try {
        if (!m_read || dataVersion != m_dataVersion || schemaVersion != m_schemaVersion || !cheaper) {
            readAll();
        } else if (changed) {
            std::unordered_set<std::int64_t> groups = std::move(m_changedGroups);
            m_changedGroups.clear();
            SqliteStatement groupsOf(m_db,
                                     QStringLiteral("SELECT ID_MERITEV FROM T_VREDNOST WHERE ID_UCENEC=?"));
            for (const std::int64_t pupil : m_changedPupils) {
                sqlite3_bind_int64(groupsOf.handle(), 1, pupil);
                while (groupsOf.step())
                    if (groupsOf.columnType(0) == SQLITE_INTEGER)
                        groups.insert(groupsOf.columnInt64(0));
                groupsOf.reset();
            }
            m_changedPupils.clear();
            readGroups(std::move(groups));
        }
    } catch (...) {
        // Half read: the next update starts from nothing.
        reset();
        throw;
    }
    if (int(m_sexes.size()) > MaxSexes) {
        reset();
        return false;
    }
    m_dataVersion = dataVersion;
    m_schemaVersion = schemaVersion;
    return true;
}

int ResultSums::sexIndex(sqlite3_stmt* statement, int column)
{
    sqlite3_value* value = sqlite3_column_value(statement, column);
    // A short list: usually 0 and 1.
    for (size_t i = 0; i < m_sexes.size(); ++i) {
        const QVariant& known = m_sexes[i];
        switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            if (known.isNull())
                return int(i);
            break;
        case SQLITE_INTEGER:
            if (known.typeId() == QMetaType::LongLong && known.toLongLong() == sqlite3_value_int64(value))
                return int(i);
            break;
        case SQLITE_FLOAT:
            if (known.typeId() == QMetaType::Double && known.toDouble() == sqlite3_value_double(value))
                return int(i);
            break;
        case SQLITE_TEXT:
            if (known.typeId() == QMetaType::QString && !known.isNull() &&
                known.toString().toUtf8() ==
                    QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                               sqlite3_value_bytes(value)))
                return int(i);
            break;
        default:
            if (known.typeId() == QMetaType::QByteArray &&
                known.toByteArray() == QByteArray(static_cast<const char*>(sqlite3_value_blob(value)),
                                                  sqlite3_value_bytes(value)))
                return int(i);
        }
    }
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        m_sexes.emplace_back();
        break;
    case SQLITE_INTEGER:
        m_sexes.emplace_back(qlonglong(sqlite3_value_int64(value)));
        break;
    case SQLITE_FLOAT:
        m_sexes.emplace_back(sqlite3_value_double(value));
        break;
    case SQLITE_TEXT:
        m_sexes.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                               sqlite3_value_bytes(value)));
        break;
    default:
        m_sexes.emplace_back(
            QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
    }
    // Past the limit every further value shares the last index; update()
    // then gives up on the sums.
    return std::min(int(m_sexes.size()) - 1, MaxSexes);
}

void ResultSums::addRow(sqlite3_stmt* statement, std::int64_t group, int sex, int first)
{
    // Rows come mostly group by group: the last group's sums are at hand.
    const std::int64_t k = key(group, sex);
    if (!m_last || m_lastKey != k) {
        m_last = &m_sums[k];
        m_lastKey = k;
    }
    SexSums& sums = *m_last;
    ++sums.rows;
    for (int t = 1; t <= TestCount; ++t) {
        // The callers hold the connection's lock, so the column's value may
        // be read directly: one call per column instead of two.
        const int raw = first + 2 * (t - 1);
        sqlite3_value* value = sqlite3_column_value(statement, raw);
        // As AVG counts: every value that is not NULL, a text by its numeric prefix.
        if (sqlite3_value_type(value) != SQLITE_NULL) {
            sums.raw[t].sum += sqlite3_value_double(value);
            ++sums.raw[t].count;
        }
        value = sqlite3_column_value(statement, raw + 1);
        const int type = sqlite3_value_type(value);
        if (type == SQLITE_NULL)
            continue;
        ScoreSum& s = sums.scores[t];
        ++s.present;
        const double score = sqlite3_value_double(value);
        // Only a stored number equals 0; a text never does.
        if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && score == 0) {
            ++s.zeros;
        } else {
            s.nonZero.sum += score;
            ++s.nonZero.count;
        }
    }
}

void ResultSums::readAll()
{
    reset();
    ++m_fullReads;
    m_spolColumn = columnIndex(m_db, "T_UCENEC", "SPOL");
    m_groupColumn = columnIndex(m_db, "T_VREDNOST", "ID_MERITEV");

    // Each pupil's sex, by identifier: a plain array when the identifiers are
    // dense, as they are when the program hands them out.
    SqliteStatement range(m_db, QStringLiteral("SELECT MAX(ID_UCENEC), COUNT(*) FROM T_UCENEC"));
    range.step();
    const std::int64_t maxId = range.columnInt64(0), count = range.columnInt64(1);
    const bool dense = maxId >= 0 && maxId <= 4 * count + 1024;
    std::vector<std::int16_t> denseSex(dense ? size_t(maxId) + 1 : 0, -1);
    std::unordered_map<std::int64_t, int> sparseSex;
    {
        SqliteStatement pupils(m_db, QStringLiteral("SELECT ID_UCENEC, SPOL FROM T_UCENEC"));
        const ConnectionLock lock(m_handle);
        while (pupils.step()) {
            const std::int64_t id = pupils.columnInt64(0);
            const int sex = sexIndex(pupils.handle(), 1);
            if (dense && id >= 0)
                denseSex[size_t(id)] = std::int16_t(sex);
            else
                sparseSex[id] = sex;
        }
    }
    SqliteStatement rows(
        m_db,
        QStringLiteral("SELECT ID_UCENEC, ID_MERITEV, %1 FROM T_VREDNOST").arg(resultColumns(QString())));
    sqlite3_stmt* statement = rows.handle();
    const ConnectionLock lock(m_handle);
    std::int64_t seen = 0;
    while (rows.step()) {
        if (m_stop && (++seen & 0xffff) == 0 && *m_stop)
            throw AppError(QStringLiteral("branje prekinjeno"));
        // The joins match only whole numbers: the identifiers are integer keys.
        if (sqlite3_column_type(statement, 0) != SQLITE_INTEGER ||
            sqlite3_column_type(statement, 1) != SQLITE_INTEGER)
            continue;
        const std::int64_t pupil = sqlite3_column_int64(statement, 0);
        int sex = -1;
        if (dense) {
            if (pupil >= 0 && pupil <= maxId)
                sex = denseSex[size_t(pupil)];
        } else if (const auto it = sparseSex.find(pupil); it != sparseSex.end()) {
            sex = it->second;
        }
        if (sex < 0)
            continue;
        addRow(statement, sqlite3_column_int64(statement, 1), sex, 2);
    }
    m_read = true;
}

void ResultSums::readGroups(std::unordered_set<std::int64_t> groups)
{
    SqliteStatement rows(m_db, QStringLiteral("SELECT u.SPOL, %1 FROM T_VREDNOST v\n"
                                              "JOIN T_UCENEC u ON u.ID_UCENEC=v.ID_UCENEC\n"
                                              "WHERE v.ID_MERITEV=?")
                                   .arg(resultColumns(QStringLiteral("v."))));
    sqlite3_stmt* statement = rows.handle();
    const ConnectionLock lock(m_handle);
    for (const std::int64_t group : groups) {
        m_last = nullptr;
        for (int sex = 0; sex <= int(m_sexes.size()); ++sex)
            m_sums.erase(key(group, sex));
        sqlite3_bind_int64(statement, 1, group);
        while (rows.step())
            addRow(statement, group, sexIndex(statement, 0), 1);
        rows.reset();
    }
}

void ResultSums::preUpdate(void* self, sqlite3* db, int op, const char* database, const char* table,
                           long long oldRowid, long long newRowid)
{
    auto* sums = static_cast<ResultSums*>(self);
    if (qstrcmp(database, "main") != 0)
        return;
    if (sums->m_worker.joinable() && !sums->m_stopBackground) {
        // A reader on another connection would hold back this write's commit.
        sums->m_stopBackground = true;
        const std::lock_guard<std::mutex> lock(sums->m_workerMutex);
        if (sums->m_workerConnection)
            sqlite3_interrupt(sums->m_workerConnection);
    }
    if (sqlite3_stricmp(table, "T_VREDNOST") == 0) {
        sqlite3_value* value = nullptr;
        if (op != SQLITE_INSERT && sqlite3_preupdate_old(db, sums->m_groupColumn, &value) == SQLITE_OK &&
            value && sqlite3_value_type(value) == SQLITE_INTEGER)
            sums->m_changedGroups.insert(sqlite3_value_int64(value));
        value = nullptr;
        if (op != SQLITE_DELETE && sqlite3_preupdate_new(db, sums->m_groupColumn, &value) == SQLITE_OK &&
            value && sqlite3_value_type(value) == SQLITE_INTEGER)
            sums->m_changedGroups.insert(sqlite3_value_int64(value));
    } else if (sqlite3_stricmp(table, "T_UCENEC") == 0) {
        if (op == SQLITE_UPDATE && oldRowid == newRowid) {
            sqlite3_value *before = nullptr, *after = nullptr;
            if (sqlite3_preupdate_old(db, sums->m_spolColumn, &before) != SQLITE_OK ||
                sqlite3_preupdate_new(db, sums->m_spolColumn, &after) != SQLITE_OK || differ(before, after))
                sums->m_changedPupils.insert(oldRowid);
            return;
        }
        if (op != SQLITE_INSERT)
            sums->m_changedPupils.insert(oldRowid);
        if (op != SQLITE_DELETE)
            sums->m_changedPupils.insert(newRowid);
    }
}

} // namespace gibomer
