#include "exchange/ImportEngine.h"

#include "core/Backup.h"
#include "core/DataModule.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Formats.h"
#include "core/ImportLock.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/ResultTable.h"
#include "core/Sql.h"
#include "core/SqliteStatement.h"
#include "core/TestTables.h"
#include "core/TextKeys.h"
#include "exchange/ImportReplacement.h"
#include "exchange/PupilIndex.h"
#include "exchange/ResultsString.h"
#include "scoring/NormFiles.h"
#include "scoring/NormTable.h"
#include "scoring/TScore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlQuery>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <unordered_set>

namespace gibomer {

namespace {

const QString ImportingText = QStringLiteral("Uvažam učence v podatkovno bazo...");
const QString NoNormsMessage = QStringLiteral("Datoteka z t-normami ne obstaja!");

const QString SqlInsertClass =
    QStringLiteral("INSERT INTO T_MERITEV (ID_MERITEV,ID_SOLA,LETO_MERITVE,RAZRED,ODDELEK,VRSTA)\n"
                   "VALUES (:p1,:p2,:p3,:p4,:p5,:p6)");
} // namespace

// Names are compared by their keys, which ignore letter case; the birth date
// as ISO text. Two rows are enough to know that the user must choose.
const QString FindPupilSql = QStringLiteral(
    "SELECT ID_UCENEC FROM T_UCENEC\nWHERE (PRIIMEK_KLJUC=:p1)and(IME_KLJUC=:p2)and(ROJSTVO=:p3)\nLIMIT 2");

namespace {

// With the name keys, which spares the key trigger its update of the row.
const QString SqlInsertPupil =
    QStringLiteral("INSERT INTO T_UCENEC (ID_UCENEC,PRIIMEK,IME,ROJSTVO,SPOL,PRIIMEK_KLJUC,IME_KLJUC)\n"
                   "VALUES (:p1,:p2,:p3,:p4,:p5,:p6,:p7)");
const QString SqlInsertResult = QStringLiteral(
    "INSERT INTO T_VREDNOST "
    "(ID_UCENEC,ID_MERITEV,ATV,ATVT,ATT,ATTT,AKG,AKGT,DPR,DPRT,SDM,SDMT,PON,PONT,DT,DTT,"
    "PRE,PRET,VZG,VZGT,T60,T60T,T600,T600T,XT,VNOS)\n"
    "VALUES "
    "(:p1,:p2,:ATV,:ATVT,:ATT,:ATTT,:AKG,:AKGT,:DPR,:DPRT,:SDM,:SDMT,:PON,:PONT,:DT,:DTT,:PRE,:PRET,:VZG,"
    ":VZGT,:T60,:T60T,:T600,:T600T,:XT,0)"); // VNOS 0: written by an import

// ROJSTVO's ISO text of a date; null for a date that has none.
QByteArray isoDateUtf8(const QDate& date)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (y < 1 || y > 9999) { // and an invalid date: what QDate writes (nothing)
        const QString text = date.toString(Qt::ISODate);
        return text.isNull() ? QByteArray() : text.toUtf8();
    }
    // once per staged record: written by hand, as QDate writes it
    const char text[10] = {char('0' + y / 1000),
                           char('0' + y / 100 % 10),
                           char('0' + y / 10 % 10),
                           char('0' + y % 10),
                           '-',
                           char('0' + m / 10),
                           char('0' + m % 10),
                           '-',
                           char('0' + d / 10),
                           char('0' + d % 10)};
    return QByteArray(text, 10);
}

QString isoDate(double serial)
{
    const QByteArray text = isoDateUtf8(dateFromSerial(serial));
    return text.isNull() ? QString() : QString::fromLatin1(text);
}

QSqlQuery prepare(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw DbError(QStringLiteral("Napaka podatkovne baze: stavka ni mogoče pripraviti."), sql);
    return query;
}

// A record's problem that ends only that record.
class RecordSkipped : public std::runtime_error
{
public:
    explicit RecordSkipped(const QString& reason, bool duplicate = false)
        : std::runtime_error(reason.toStdString()), text(reason), duplicate(duplicate)
    {
    }
    QString text;
    bool duplicate; // the record repeats a pupil already written into its group
};

std::uint64_t pupilInGroup(int group, int pupil)
{
    return std::uint64_t(std::uint32_t(group)) << 32 | std::uint32_t(pupil);
}

// A name asked about in a class-year group.
struct NameInGroup
{
    int group;
    PupilIndex::Key name;
    bool operator==(const NameInGroup&) const = default;
};

struct NameInGroupHash
{
    std::size_t operator()(const NameInGroup& k) const noexcept
    {
        return qHashMulti(QHashSeed::globalSeed(), k.group, k.name.priimek, k.name.ime, k.name.rojstvo);
    }
};

// Closes the progress window however the run ends.
class ProgressShown
{
public:
    explicit ProgressShown(ProgressDisplay& progress) : m_progress(progress) { m_progress.show(); }
    ~ProgressShown() { m_progress.close(); }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    ProgressDisplay& m_progress;
};

int findPupilWith(QSqlQuery& query, TDM& dm, const QString& priimek, const QString& ime, double rojstvo)
{
    if (priimek.isEmpty() || ime.isEmpty())
        return 0;
    query.bindValue(0, textKey(priimek));
    query.bindValue(1, textKey(ime));
    query.bindValue(2, isoDate(rojstvo));
    execPrepared(query);
    int found = 0;
    int rows = 0;
    while (query.next()) {
        if (rows++ == 0)
            found = query.value(0).toInt();
    }
    query.finish();
    if (rows <= 1)
        return found;
    return ChoosePupil(dm, priimek, ime, rojstvo);
}

// A year that a school year can have; records of an empty or damaged line
// have none and are skipped.
bool usableYear(const StagedRecord& record)
{
    return record.hasLeto() && record.leto() >= FirstUsableYear && record.leto() <= LastUsableYear;
}

bool hasName(const StagedRecord& record)
{
    return !record.priimek().trimmed().isEmpty() || !record.ime().trimmed().isEmpty();
}

// One run of the engine over the staging table.
class ImportRun
{
public:
    ImportRun(TDM& dm, ProgressDisplay& progress, ReplaceScope scope, ImportSession& session)
        : m_dm(dm), m_db(dm.db()), m_progress(progress), m_scope(scope), m_session(session)
    {
    }

    ImportSummary run(const QString& caption);

private:
    std::vector<int> usableRecords(const StagingTable& staging);
    bool askBeforeReplacing(const ReplacementPlan& plan, const StagingTable& staging,
                            const std::vector<int>& records);
    const StoredClass& classOf(const StagedRecord& record);
    int findPupil(const StagedRecord& record, const PupilIndex::Key& key, int group, bool& asked);
    void importRecord(const StagedRecord& record);
    bool transactionLost() const;
    void noteOutOfRange(const StagedRecord& record, int ageGroup, const TestValues& raw);
    void noteDefaultNorms();
    const NormTableData& normsFor(int year);

    TDM& m_dm;
    QSqlDatabase m_db;
    ProgressDisplay& m_progress;
    ReplaceScope m_scope;
    ImportSession& m_session;
    ImportSummary m_summary;

    // The group that each class's records go into, by class key.
    std::map<QString, StoredClass> m_classes;
    // The record before and its group: records of a class come in runs.
    const StagedRecord* m_lastRecord = nullptr;
    const StoredClass* m_lastClass = nullptr;
    QString m_shownClass;
    int m_nextClassId = 1;
    int m_nextPupilId = 1;

    // Each year's norms are read once per run; nullptr marks a year without.
    std::map<int, std::shared_ptr<const NormTableData>> m_norms;
    std::map<int, QString> m_normProblems;
    std::map<int, QString> m_normFiles; // the file each year's norms came from
    LoadedRules m_rules;

    // The stored pupils and those the run adds, found as FindPupil finds them.
    PupilIndex* m_pupils = nullptr;
    // The pupils that got a results row in each group during this run, and
    // the names whose choice among several pupils was asked in each group.
    std::unordered_set<std::uint64_t> m_written;
    std::unordered_set<NameInGroup, NameInGroupHash> m_chosen;
    std::unique_ptr<SqliteStatement> m_insertClass, m_insertPupil, m_insertResult;
};

std::vector<int> ImportRun::usableRecords(const StagingTable& staging)
{
    std::vector<int> records;
    for (int i = 0; i < staging.size(); ++i) {
        const StagedRecord& record = staging.at(i);
        if (!usableYear(record))
            ++m_summary.recordsWithoutYear;
        else if (!hasName(record))
            ++m_summary.recordsWithoutName;
        else
            records.push_back(i);
    }
    return records;
}

bool ImportRun::askBeforeReplacing(const ReplacementPlan& plan, const StagingTable& staging,
                                   const std::vector<int>& records)
{
    if (!plan.asks)
        return false;
    const QString question =
        m_scope == ReplaceScope::SchoolYears
            ? alreadyImportedQuestion(plan.years)
            : classesImportedQuestion(staging.at(records.front()).leto(), plan.classesWithResults);
    if (!m_dm.prompter().confirm(question))
        throw ImportDeclined();
    return true;
}

const NormTableData& ImportRun::normsFor(int year)
{
    auto it = m_norms.find(year);
    if (it == m_norms.end()) {
        std::shared_ptr<const NormTableData> table;
        if (const auto path = findNormFile(m_dm.folders(), year)) {
            try {
                table = m_session.normTable(*path);
                m_normFiles[year] = *path;
            } catch (const AppError& error) {
                m_normProblems[year] = error.message();
                m_dm.prompter().message(error.message());
            }
        } else {
            m_normProblems[year] = QStringLiteral("ni datoteke s t-normami za leto %1").arg(year);
            m_summary.yearsWithoutNorms << year;
            m_dm.prompter().message(NoNormsMessage);
        }
        it = m_norms.emplace(year, std::move(table)).first;
    }
    if (!it->second)
        throw RecordSkipped(m_normProblems[year]);
    return *it->second;
}

const StoredClass& ImportRun::classOf(const StagedRecord& record)
{
    const QString key = stagedClassKey(record, m_scope);
    auto it = m_classes.find(key);
    if (it == m_classes.end()) {
        const std::optional<int> vrsta =
            record.vrstaText().isEmpty() ? std::nullopt : std::optional<int>(record.vrsta());
        SqliteStatement& insert = *m_insertClass;
        insert.bind(1, m_nextClassId);
        insert.bind(2, record.sola());
        insert.bind(3, record.leto());
        if (record.razredText().isEmpty())
            insert.bindNull(4);
        else
            insert.bind(4, record.razred());
        insert.bind(5, record.oddelek());
        if (vrsta)
            insert.bind(6, *vrsta);
        else
            insert.bindNull(6);
        insert.exec();
        it = m_classes.emplace(key, StoredClass{m_nextClassId++, vrsta}).first;
        ++m_summary.classesAdded;
    }
    return it->second;
}

// FindPupil's answer from the index: nobody for an empty name, the user's
// choice among several. A pupil has one results row per group, so a record
// that repeats a pupil already written into the group (or the same choice
// among several) goes no further, and nothing is asked for it.
int ImportRun::findPupil(const StagedRecord& record, const PupilIndex::Key& key, int group, bool& asked)
{
    asked = false;
    if (record.priimek().isEmpty() || record.ime().isEmpty())
        return 0;
    const PupilIndex::Match match = m_pupils->find(key);
    const bool repeated = match.count <= 1
                              ? match.id != 0 && m_written.contains(pupilInGroup(group, match.id))
                              : m_chosen.contains({group, key});
    if (repeated)
        throw RecordSkipped(
            QStringLiteral("učenec je v oddelku %1 naveden večkrat; uvožen je njegov zadnji zapis")
                .arg(record.razredText() + QLatin1Char(' ') + record.oddelek()),
            true);
    if (match.count <= 1)
        return match.id;
    asked = true;
    return ChoosePupil(m_dm, record.priimek(), record.ime(), record.rojstvo());
}

// SQLite takes back the whole transaction on some failures (no memory, a
// full disk); after that no record may be written outside it.
bool ImportRun::transactionLost() const
{
    return sqlite3_get_autocommit(m_insertResult->connection()) != 0;
}

void ImportRun::importRecord(const StagedRecord& record)
{
    if (!m_lastRecord || !record.sameClassFields(*m_lastRecord)) {
        m_lastClass = &classOf(record);
        m_lastRecord = &record;
        const QString shown = record.razredText() + QLatin1Char('.') + record.oddelek();
        if (shown != m_shownClass) {
            m_shownClass = shown;
            m_progress.setLowerText(ImportingText + shown);
            m_progress.repaint();
        }
    }
    const StoredClass& stored = *m_lastClass;
    // A class keeps its school type: its pupils are scored by it.
    const int vrsta = stored.vrsta.value_or(record.vrsta());

    const QDate birthDate = dateFromSerial(record.rojstvo());
    const QByteArray rojstvo = isoDateUtf8(birthDate);
    PupilIndex::Key key = PupilIndex::keyOf(record.priimek(), record.ime(), rojstvo);
    bool asked = false;
    int pupil = findPupil(record, key, stored.id, asked);
    // the key goes into the index with a new pupil
    const std::optional<NameInGroup> chosen =
        asked ? std::optional<NameInGroup>(NameInGroup{stored.id, key}) : std::nullopt;
    if (pupil == 0) {
        const QString blank = QStringLiteral(" ");
        const QString priimek = record.priimek().isEmpty() ? blank : record.priimek();
        const QString ime = record.ime().isEmpty() ? blank : record.ime();
        if (priimek != record.priimek() || ime != record.ime())
            key = PupilIndex::keyOf(priimek, ime, rojstvo);
        SqliteStatement& insert = *m_insertPupil;
        insert.bind(1, m_nextPupilId);
        insert.bind(2, priimek);
        insert.bind(3, ime);
        insert.bindText(4, rojstvo);
        insert.bind(5, record.spol());
        insert.bindText(6, key.priimek);
        insert.bindText(7, key.ime);
        insert.exec();
        m_pupils->add(std::move(key), m_nextPupilId);
        pupil = m_nextPupilId++;
        ++m_summary.pupilsAdded;
    } else {
        ++m_summary.pupilsReused;
    }

    const NormTableData& norms = normsFor(record.leto());

    SqliteStatement& insert = *m_insertResult;
    insert.bind(1, pupil);
    insert.bind(2, stored.id);
    // The fields are cut from the front by the test widths, as CutResultsString cuts them.
    const QString meritve = record.meritve();
    QStringView rest = meritve;
    TestValues raw;
    for (int i = 1; i <= TestCount; ++i) {
        const QStringView field = rest.first(std::min<qsizetype>(TestWidths[i], rest.size()));
        rest = rest.sliced(field.size());
        if (const int v = ParseResultField(field); v != -1)
            raw[i] = v;
    }
    // The import's XT rule: unlike hand entry, a motor result of 0 counts.
    const RowScores scores = scoreResultsRow(norms, ResultsRoad::Import, record.spol(), record.razred(),
                                             vrsta, birthDate, record.leto(), raw);
    for (int i = 1; i <= TestCount; ++i) {
        const int rawAt = 2 * i + 1;
        insert.bind(rawAt, raw[i]);
        insert.bind(rawAt + 1, scores.tScores[i]);
    }
    insert.bind(2 * TestCount + 3, scores.xt);
    insert.exec();
    ++m_summary.resultsWritten;
    m_written.insert(pupilInGroup(stored.id, pupil));
    if (chosen)
        m_chosen.insert(*chosen);
    noteOutOfRange(record, scores.ageGroup, raw);
}

// Values are stored as they arrive; the closing report names those outside their range.
void ImportRun::noteOutOfRange(const StagedRecord& record, int ageGroup, const TestValues& raw)
{
    for (const OutOfRange& finding : resultsOutOfRange(m_rules.rules, record.spol(), ageGroup, raw)) {
        if (m_summary.outOfRangeCount++ >= OutOfRangeKept)
            continue;
        m_summary.outOfRange.push_back({record.priimek() + QLatin1Char(' ') + record.ime(),
                                        record.razredText() + QLatin1Char(' ') + record.oddelek(),
                                        record.leto(), finding});
    }
}

void ImportRun::noteDefaultNorms()
{
    for (const auto& [year, path] : m_normFiles)
        m_summary.defaultNorms = m_summary.defaultNorms || m_session.isDefaultNormFile(m_dm.folders(), path);
}

ImportSummary ImportRun::run(const QString& caption)
{
    requireWritableDatabase(m_dm); // before the question: a No or a Yes would change nothing
    StagingTable& staging = m_dm.RxMMeritve();
    m_summary.recordsRead = staging.size();
    const std::vector<int> records = usableRecords(staging);

    // Nothing to import replaces nothing: the question is only asked when
    // there are records to put in the old ones' place.
    const ReplacementPlan plan =
        records.empty() ? ReplacementPlan() : planReplacement(m_db, staging, records, m_scope);
    m_summary.replaced = askBeforeReplacing(plan, staging, records);
    if (m_summary.replaced) {
        m_summary.backupPath = m_session.ensure(m_dm);
        m_summary.replacedClasses = plan.classesWithResults;
    }

    m_session.beginRun(m_db);
    Transaction transaction(m_db);
    // Without a question the plan deletes only groups that hold no results.
    applyReplacement(m_db, plan);
    m_classes = plan.kept;

    m_nextClassId = m_dm.NextId(QStringLiteral("ID_MERITEV"), QStringLiteral("T_MERITEV"));
    m_nextPupilId = m_dm.NextId(QStringLiteral("ID_UCENEC"), QStringLiteral("T_UCENEC"));
    m_insertClass = std::make_unique<SqliteStatement>(m_db, SqlInsertClass);
    m_insertPupil = std::make_unique<SqliteStatement>(m_db, SqlInsertPupil);
    m_insertResult = std::make_unique<SqliteStatement>(m_db, SqlInsertResult);
    m_pupils = &m_session.pupils(m_db);
    m_written.reserve(records.size());

    m_rules = loadPlausibilityRules(m_dm.folders());
    m_summary.rulesProblem = m_rules.problem;

    m_progress.setUpperText(caption);
    m_progress.setLowerText(ImportingText + QStringLiteral(".."));
    m_progress.setRange(staging.size());
    m_progress.setPosition(0);
    ProgressShown shown(m_progress);

    std::size_t next = 0; // the next usable record
    for (int i = 0; i < staging.size(); ++i) {
        m_progress.setPosition(i + 1);
        m_progress.repaint();
        if (next == records.size() || records[next] != i)
            continue;
        ++next;
        const StagedRecord& record = staging.at(i);
        // What a failing record wrote stays: a statement that SQLite refuses
        // takes back only its own row, so the record needs no savepoint.
        try {
            importRecord(record);
        } catch (const RecordSkipped& skip) {
            m_summary.skipped.push_back({i, record.priimek(), record.ime(), skip.text, skip.duplicate});
        } catch (const DbError& error) {
            // A full disk or a read-only file fails every record alike: the
            // run ends, and the transaction takes back what it wrote.
            if (error.isStorageFailure())
                throw AppError(error.message() +
                                   QStringLiteral(" Uvoz je preklican; podatki v bazi so ostali, "
                                                  "kot so bili."),
                               error.details());
            m_summary.skipped.push_back({i, record.priimek(), record.ime(), error.message()});
        } catch (const AppError& error) {
            m_summary.skipped.push_back({i, record.priimek(), record.ime(), error.message()});
        } catch (const std::exception& error) {
            m_summary.skipped.push_back(
                {i, record.priimek(), record.ime(), QString::fromLocal8Bit(error.what())});
        }
        if (transactionLost())
            throw DbError(QStringLiteral("Podatkovna baza je preklicala uvoz. Uvoz je preklican; podatki v "
                                         "bazi so ostali, kot so bili."),
                          m_summary.skipped.isEmpty() ? QString() : m_summary.skipped.back().reason);
    }
    transaction.commit();
    m_session.runCommitted(m_db);
    noteDefaultNorms();
    return m_summary;
}

} // namespace

ImportSummary ImportStagedRecords(TDM& dm, ProgressDisplay& progress, const QString& caption,
                                  ReplaceScope scope, ImportSession* session)
{
    ImportSession ownSession;
    ImportRun run(dm, progress, scope, session ? *session : ownSession);
    return run.run(caption);
}

int FindPupil(TDM& dm, const QString& priimek, const QString& ime, double rojstvo)
{
    QSqlQuery query = prepare(dm.db(), FindPupilSql);
    return findPupilWith(query, dm, priimek, ime, rojstvo);
}

QList<PupilCandidate> pupilCandidates(TDM& dm, const QString& priimek, const QString& ime, double rojstvo)
{
    QStringList lines{
        QStringLiteral("SELECT DISTINCT u.ID_UCENEC AS ID_UCENCA,u.IME,u.PRIIMEK,u.ROJSTVO,u.SPOL,"
                       "m.LETO_MERITVE,m.RAZRED,m.ODDELEK,v.ATV"),
        QStringLiteral("FROM T_UCENEC u"),
        QStringLiteral(" LEFT JOIN (T_VREDNOST v LEFT JOIN T_MERITEV m ON m.ID_MERITEV=v.ID_MERITEV)"),
        QStringLiteral("       ON u.ID_UCENEC=v.ID_UCENEC")};
    SqlParams params{{QStringLiteral(":p1"), textKey(priimek)}, {QStringLiteral(":p2"), textKey(ime)}};
    if (rojstvo != 0) {
        lines << QStringLiteral(" WHERE (u.PRIIMEK_KLJUC=:p1)and(u.IME_KLJUC=:p2)and(u.ROJSTVO=:p3)");
        params.emplace_back(QStringLiteral(":p3"), isoDate(rojstvo));
    } else {
        lines << QStringLiteral(" WHERE (u.PRIIMEK_KLJUC=:p1)and(u.IME_KLJUC=:p2)");
    }
    lines << QStringLiteral("ORDER BY u.PRIIMEK COLLATE SLOVENSKO,u.ID_UCENEC,m.LETO_MERITVE");
    const ResultTable A_NAJDIUC = ResultTable::query(dm.db(), lines.join(QLatin1Char('\n')), params);
    QList<PupilCandidate> list;
    for (int row = 0; row < A_NAJDIUC.rowCount(); ++row) {
        PupilCandidate c;
        c.id = A_NAJDIUC.value(row, QStringLiteral("ID_UCENCA")).toInt();
        c.ime = A_NAJDIUC.value(row, QStringLiteral("IME")).toString();
        c.priimek = A_NAJDIUC.value(row, QStringLiteral("PRIIMEK")).toString();
        c.rojstvo = A_NAJDIUC.value(row, QStringLiteral("ROJSTVO"));
        c.spol = A_NAJDIUC.value(row, QStringLiteral("SPOL"));
        c.letoMeritve = A_NAJDIUC.value(row, QStringLiteral("LETO_MERITVE"));
        c.razred = A_NAJDIUC.value(row, QStringLiteral("RAZRED"));
        c.oddelek = A_NAJDIUC.value(row, QStringLiteral("ODDELEK"));
        c.atv = A_NAJDIUC.value(row, QStringLiteral("ATV"));
        list << c;
    }
    return list;
}

int ChoosePupil(TDM& dm, const QString& priimek, const QString& ime, double rojstvo)
{
    try {
        const QList<PupilCandidate> candidates = pupilCandidates(dm, priimek, ime, rojstvo);
        const std::optional<int> choice = dm.prompter().choosePupil(candidates);
        if (!choice || *choice < 0 || *choice >= candidates.size())
            return 0;
        return candidates[*choice].id;
    } catch (const AppError&) {
        return 0;
    }
}

QString valueChecksReport(const QList<const ImportSummary*>& summaries)
{
    QList<PupilValueOutOfRange> outOfRange;
    qsizetype outOfRangeCount = 0;
    QStringList problems;
    bool defaultNorms = false;
    for (const ImportSummary* summary : summaries) {
        outOfRange += summary->outOfRange;
        outOfRangeCount += summary->outOfRangeCount;
        if (!summary->rulesProblem.isEmpty() && !problems.contains(summary->rulesProblem))
            problems << summary->rulesProblem;
        defaultNorms = defaultNorms || summary->defaultNorms;
    }
    QStringList parts;
    if (defaultNorms)
        parts << defaultNormsNotice();
    for (const QString& problem : problems)
        parts << problem + QStringLiteral(" Vrednosti niso preverjene.");
    if (outOfRangeCount > 0)
        parts << outOfRangeReport(outOfRange, outOfRangeCount);
    return parts.join(QLatin1Char('\n'));
}

ImportSession::ImportSession() = default;
ImportSession::~ImportSession() = default;

namespace {

// Rows changed by this connection, and SQLite's count of other connections'
// commits as this connection last saw it.
std::pair<std::int64_t, std::int64_t> writeStamp(const QSqlDatabase& db)
{
    SqliteStatement version(db, QStringLiteral("PRAGMA data_version"));
    version.step();
    return {sqlite3_total_changes64(version.connection()), version.columnInt64(0)};
}

} // namespace

void ImportSession::beginRun(const QSqlDatabase& db)
{
    // This connection wrote nothing since the last run committed; another
    // program's commit is looked for once the run holds the database.
    m_untouched = m_pupils && m_committed && writeStamp(db).first == m_committed->first;
    m_committedVersion = m_committed ? m_committed->second : -1;
    // Whatever this run writes, its pupils are handed on only when it commits.
    m_committed.reset();
}

PupilIndex& ImportSession::pupils(const QSqlDatabase& db)
{
    // The run's first statement has taken the database: a commit of another
    // connection since the last run shows now, and none can come before this
    // run ends.
    if (!m_untouched || writeStamp(db).second != m_committedVersion) {
        m_pupils = std::make_unique<PupilIndex>(db);
        ++m_pupilReads;
    }
    m_untouched = false;
    return *m_pupils;
}

void ImportSession::runCommitted(const QSqlDatabase& db)
{
    if (m_pupils)
        m_committed = writeStamp(db);
}

std::shared_ptr<const NormTableData> ImportSession::normTable(const QString& path)
{
    auto it = m_normTables.find(path);
    if (it == m_normTables.end())
        it = m_normTables.emplace(path, std::make_shared<const NormTableData>(readNormFile(path))).first;
    return it->second;
}

bool ImportSession::isDefaultNormFile(const Folders& folders, const QString& path)
{
    auto it = m_defaultNormFiles.find(path);
    if (it == m_defaultNormFiles.end())
        it = m_defaultNormFiles.emplace(path, gibomer::isDefaultNormFile(folders, path)).first;
    return it->second;
}

QString ImportSession::ensure(TDM& dm)
{
    if (m_path.isEmpty())
        m_path = backupBeforeReplacing(dm);
    return m_path;
}

} // namespace gibomer
