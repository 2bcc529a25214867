#include "core/DataModule.h"

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Password.h"
#include "core/Prompter.h"
#include "core/Sql.h"
#include "core/StartupRepair.h"
#include "core/UpgradeLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <utility>

namespace gibomer {

namespace {

// Nothing but white space and "--" comments: SQLite has nothing to run.
bool isBlankStatement(const QString& statement)
{
    for (const QString& line : statement.split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1String("--")))
            return false;
    }
    return true;
}

} // namespace

TDM::TDM(Folders folders, Prompter& prompter)
    : m_folders(std::move(folders)), m_prompter(prompter),
      m_connectionName(QStringLiteral("gibomer-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

TDM::~TDM()
{
    m_resultSums.reset();
    m_nastavitve.reset();
    m_vrednotenje.reset();
    m_vnosu.reset();
    m_vnoso.reset();
    m_vnosv.reset();
    m_db = QSqlDatabase();
    closeDatabase(m_connectionName);
}

QString TDM::scriptName(int number)
{
    return QStringLiteral("D%1.txt").arg(number, 4, 10, QLatin1Char('0'));
}

void TDM::connect()
{
    m_resultSums.reset();
    QDir().mkpath(m_folders.data.baza());
    m_db = openDatabase(m_folders.data.databaseFile(), m_connectionName);
    m_nastavitve = makeDataset();
    m_nastavitve->setSql(QStringLiteral("SELECT rowid, *\nFROM T_NASTAVITVE"));
    m_nastavitve->setUpdateTable(QStringLiteral("T_NASTAVITVE"), QStringLiteral("rowid"));
    m_vrednotenje = makeDataset();
    m_vrednotenje->setSql(QStringLiteral("SELECT *\nFROM T_VREDNOTENJE\nWHERE VRSTA=:p1\nORDER BY BOLJSI"));

    m_vnosu = makeDataset();
    m_vnosu->setSql(pupilListSql(false));
    m_vnosu->setUpdateTable(QStringLiteral("T_UCENEC"), QStringLiteral("ID_UCENEC"));
    m_vnoso = makeDataset();
    m_vnoso->setSql(
        QStringLiteral("SELECT * FROM T_MERITEV\nORDER BY LETO_MERITVE,RAZRED,ODDELEK COLLATE SLOVENSKO"));
    m_vnoso->setUpdateTable(QStringLiteral("T_MERITEV"), QStringLiteral("ID_MERITEV"));
    m_vnosv = makeDataset();
    m_vnosv->setSql(QStringLiteral("SELECT * FROM T_VREDNOST\nWHERE ID_UCENEC=:p1 and id_meritev=:p2"));
    m_vnosv->setUpdateTable(QStringLiteral("T_VREDNOST"), QStringLiteral("ID_VREDNOST"));
}

QString TDM::pupilListSql(bool withImported)
{
    const QString order = QStringLiteral("ORDER BY PRIIMEK COLLATE SLOVENSKO,IME COLLATE SLOVENSKO,SPOL");
    return withImported ? QStringLiteral("SELECT * FROM T_UCENEC\n") + order
                        : QStringLiteral("SELECT * FROM T_UCENEC\nWHERE VNOS=1\n") + order;
}

std::unique_ptr<Dataset> TDM::makeDataset() const
{
    return std::make_unique<Dataset>(m_db);
}

QString TDM::readScriptFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw IoError(QStringLiteral("Datoteke %1 ni mogoče prebrati: %2").arg(path, file.errorString()));
    const QString text = QString::fromUtf8(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QStringLiteral("\r\n"));
}

QList<ScriptFailure> TDM::RunScript(const QString& text, const QString& scriptName)
{
    QList<ScriptFailure> failures;
    QString rest = text;
    const QString separator = QStringLiteral("/*");
    while (true) {
        const int at = rest.indexOf(separator);
        const QString statement = at < 0 ? QString() : rest.left(at);
        // A failing statement is skipped and the script goes on: scripts are
        // written to run again over their own changes.
        if (!isBlankStatement(statement)) {
            QSqlQuery query(m_db);
            if (!query.exec(statement))
                failures << ScriptFailure{scriptName, statement.trimmed(), query.lastError().databaseText()};
        }
        if (at < 0)
            break;
        rest.remove(0, at + separator.size());
        if (!rest.contains(separator))
            break;
    }
    return failures;
}

void TDM::runUpgrades()
{
    QList<ScriptFailure> failures;
    Dataset& settings = *m_nastavitve;
    settings.open();
    if (settings.hasField(QStringLiteral("VERZIJA"))) {
        int n = settings.field(QStringLiteral("VERZIJA")).toInt() + 1;
        settings.close();
        while (true) {
            const QString path = m_folders.program.bazaFile(scriptName(n));
            if (!QFileInfo::exists(path))
                break;
            failures << RunScript(readScriptFile(path), scriptName(n));
            ++n;
        }
    } else {
        settings.close();
        failures << RunScript(readScriptFile(m_folders.program.bazaFile(scriptName(1))), scriptName(1));
    }
    m_untoldUpgradeFailures = logScriptFailures(upgradeLogFile(), failures);
    settings.open();
}

QString TDM::upgradeLogFile() const
{
    return m_folders.data.bazaFile(QStringLiteral("nadgradnja.log"));
}

void TDM::tellUpgradeFailures()
{
    if (m_untoldUpgradeFailures.isEmpty())
        return;
    const QList<ScriptFailure> failures = std::exchange(m_untoldUpgradeFailures, {});
    m_prompter.message(scriptFailureMessage(failures, upgradeLogFile()));
}

void TDM::openEvaluationBands()
{
    m_vrednotenje->close();
    m_vrednotenje->setParam(QStringLiteral(":p1"), 1);
    m_vrednotenje->open();
}

void TDM::prepareDatabase()
{
    runUpgrades();
    const QString repaired = repairAfterOtherPrograms(m_db);
    if (!repaired.isEmpty())
        m_prompter.message(repaired);
}

bool TDM::checkStartPassword(const PasswordCheck& askPassword)
{
    Dataset& settings = *m_nastavitve;
    if (!settings.isOpen())
        settings.open();
    const QString column = QStringLiteral("GESLo");
    const QString stored = settings.hasField(column) ? settings.field(column).toString() : QString();
    if (!stored.isEmpty() && askPassword) {
        const std::optional<QString> typed = askPassword();
        if (!typed)
            return false;
        if (!isPasswordHash(stored)) {
            try {
                settings.edit();
                settings.setField(column, hashPassword(*typed));
                settings.post();
            } catch (const AppError&) {
                // A read-only database keeps the old form until the next start.
                settings.cancel();
            }
        }
    }
    m_unlocked = true;
    return true;
}

bool TDM::DataModuleCreate(const PasswordCheck& askPassword)
{
    connect();
    // Whatever fails while the database is brought up to date, nothing is
    // shown before the password: the failure is reported after it.
    std::exception_ptr failure;
    try {
        prepareDatabase();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!checkStartPassword(askPassword))
        return false;
    tellUpgradeFailures();
    if (failure)
        std::rethrow_exception(failure);
    openEvaluationBands();
    return true;
}

void TDM::closeSharedQueries()
{
    m_resultSums.reset();
    for (Dataset* dataset :
         {m_nastavitve.get(), m_vrednotenje.get(), m_vnosu.get(), m_vnoso.get(), m_vnosv.get()}) {
        if (dataset)
            dataset->close();
    }
}

void TDM::reloadAfterReplace()
{
    closeSharedQueries();
    prepareDatabase();
    tellUpgradeFailures();
    if (!m_nastavitve->isOpen())
        m_nastavitve->open();
    openEvaluationBands();
}

ResultSums& TDM::resultSums()
{
    if (!m_resultSums)
        m_resultSums = std::make_unique<ResultSums>(m_db);
    return *m_resultSums;
}

int TDM::NextId(const QString& column, const QString& table)
{
    const QVariant max = scalar(m_db, QStringLiteral("SELECT MAX(%1)\nFROM %2").arg(column, table));
    return max.toInt() + 1;
}

void TDM::PostIfEditing(Dataset& dataset)
{
    if (dataset.isEditing())
        dataset.post();
}

} // namespace gibomer
