// The data module: the one database connection, the datasets that the
// editing windows share, identifiers, the upgrade scripts, and start-up's
// checks. Read-only results (analysis, ranking, pupil searches) are not kept
// here: the core returns them as values (core/ResultTable.h).
#pragma once

#include "core/Dataset.h"
#include "core/Folders.h"
#include "core/ResultSums.h"
#include "core/UpgradeLog.h"
#include "exchange/StagingTable.h"

#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <optional>

namespace gibomer {

class Prompter;

class TDM
{
public:
    TDM(Folders folders, Prompter& prompter);
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Asked when a password is set: the password typed when it was accepted,
    // nullopt when it was refused (start-up must end).
    using PasswordCheck = std::function<std::optional<QString>()>;

    // Connects to baza/gmr.mdb of the data folder (creating it when missing),
    // runs the program folder's upgrade scripts and the repairs, asks for the
    // password when one is set, opens the evaluation bands. Returns false when
    // start-up must not go on (password refused). Throws when the database
    // cannot be used. A set password is asked also when a step before it
    // fails (its error is thrown after the password was accepted); when the
    // settings row cannot be read at all, the data stays locked. A password
    // stored as plain text by an older version is stored as a hash once it has
    // been typed correctly.
    bool DataModuleCreate(const PasswordCheck& askPassword);

    bool isConnected() const { return m_db.isValid() && m_db.isOpen(); }
    // Connected, and the start-up password (if one is set) accepted: only
    // then may any window show data.
    bool mayShowData() const { return isConnected() && m_unlocked; }

    // Before the database's content is replaced (a restore): the shared
    // queries let go of it. After: the upgrade scripts and repairs run on the
    // new content, and the settings and evaluation bands are read again.
    void closeSharedQueries();
    void reloadAfterReplace();
    QSqlDatabase db() const { return m_db; }
    const Folders& folders() const { return m_folders; }
    // The school's files (database, imports, backups) and the shipped ones.
    const DataFolder& dataFolder() const { return m_folders.data; }
    const ProgramFolder& programFolder() const { return m_folders.program; }
    Prompter& prompter() const { return m_prompter; }

    // The largest value of the column plus one; 1 for an empty table.
    int NextId(const QString& column, const QString& table);
    // Saves the dataset's row when it is being edited or inserted.
    static void PostIfEditing(Dataset& dataset);
    // Runs a script of statements each ended by "/*". A failing statement is
    // skipped and the script goes on; the failures are returned.
    QList<ScriptFailure> RunScript(const QString& text, const QString& scriptName = {});
    // Where the failing statements of upgrade scripts are logged.
    QString upgradeLogFile() const;
    // The text of the upgrade script, lines joined with CR LF.
    static QString readScriptFile(const QString& path);

    // The settings row ("SELECT rowid, * FROM T_NASTAVITVE"); open for the whole run.
    Dataset& A_NASTAVITVE() { return *m_nastavitve; }
    // Evaluation bands of VRSTA 1, in ascending BOLJSI.
    Dataset& A_VREDNOTENJE() { return *m_vrednotenje; }
    void openEvaluationBands();

    // Pupils entered by hand, all class-year groups, and the results row of the
    // current pupil in the current group (":p1" pupil, ":p2" group).
    // pupilListSql gives A_VNOSU's statement, with or without imported pupils.
    static QString pupilListSql(bool withImported);
    Dataset& A_VNOSU() { return *m_vnosu; }
    Dataset& A_VNOSO() { return *m_vnoso; }
    Dataset& A_VNOSV() { return *m_vnosv; }
    // The one staging table of imports.
    StagingTable& RxMMeritve() { return m_staging; }

    // The per-group sums the analyses of groups read, made on first use.
    ResultSums& resultSums();

    // A new dataset on this connection, owned by the caller's parent.
    std::unique_ptr<Dataset> makeDataset() const;

    static QString scriptName(int number);

private:
    void connect();
    void runUpgrades();
    void prepareDatabase();
    bool checkStartPassword(const PasswordCheck& askPassword);
    // Shows the failing upgrade statements the user has not been told about.
    void tellUpgradeFailures();

    Folders m_folders;
    Prompter& m_prompter;
    QString m_connectionName;
    QSqlDatabase m_db;
    std::unique_ptr<Dataset> m_nastavitve;
    std::unique_ptr<Dataset> m_vrednotenje;
    std::unique_ptr<Dataset> m_vnosu, m_vnoso, m_vnosv;
    std::unique_ptr<ResultSums> m_resultSums;
    StagingTable m_staging;
    bool m_unlocked = false;
    QList<ScriptFailure> m_untoldUpgradeFailures;
};

} // namespace gibomer
