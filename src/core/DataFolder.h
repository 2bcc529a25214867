// The data folder: what the school owns (the database, what an import
// writes, its own norm files, backups, logs), and the rule that picks it.
// Shipped files are read from the program folder (core/ProgramFolder.h).
#pragma once

#include <QString>

namespace gibomer {

enum class DataFolderSource
{
    Option,
    Environment,
    Portable,
    PerUser
};

class DataFolder
{
public:
    explicit DataFolder(const QString& root, DataFolderSource source = DataFolderSource::Option);

    QString root() const { return m_root; }
    // Why this folder: how chooseDataFolder found it.
    DataFolderSource source() const { return m_source; }
    QString baza() const;
    QString bazaFile(const QString& name) const;
    QString databaseFile() const;

private:
    QString m_root; // absolute, without a trailing separator
    DataFolderSource m_source;
};

// What the choice looks at, gathered by the caller so that it can be tested.
struct DataFolderInputs
{
    QString option;        // --data DIR
    QString environment;   // GIBOMER_DATA
    QString executableDir; // the program's own folder
    bool inBuildTree = false;
    QString perUserFolder;
};

// --data, else GIBOMER_DATA, else the program's own folder when it already
// holds baza/gmr.mdb (a portable installation; never a build tree, which
// `make clean` deletes), else the per-user data folder.
DataFolder chooseDataFolder(const DataFolderInputs& inputs);
// The same with the real environment, executable folder and per-user folder.
DataFolder chooseDataFolder(const QString& option, const QString& executableDir);

// Why this folder, for the user: "izbira --data", "mapa uporabnika", ...
QString describeSource(DataFolderSource source);

} // namespace gibomer
