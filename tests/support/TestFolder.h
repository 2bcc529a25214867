// Temporary folders for one test: program/ with the shipped upgrade scripts
// (and, on request, the default norm files) in its baza, and data/ for what
// the school owns. Paths given to writeFile are relative to the root above both.
#pragma once

#include "core/DataModule.h"
#include "core/Folders.h"

#include <QTemporaryDir>
#include <memory>

namespace gibomer::test {

class TestFolder
{
public:
    enum class Norms
    {
        None,
        Default
    };
    explicit TestFolder(Norms norms = Norms::None);

    Folders folders() const;
    // The root above program/ and data/, for a test's other files.
    QString path() const { return m_dir.path(); }
    QString dataPath() const { return path() + QStringLiteral("/data"); }
    // The data folder's baza: the database, backups, imported files.
    QString baza() const { return folders().data.baza(); }
    QString programBaza() const { return folders().program.baza(); }
    void writeFile(const QString& relativePath, const QByteArray& content) const;
    void removeFile(const QString& relativePath) const;

    // A data module whose DataModuleCreate has run (no password asked).
    std::unique_ptr<TDM> openDataModule(Prompter& prompter) const;

private:
    QTemporaryDir m_dir;
};

QString sourcePath(const QString& relative);
QString binPath(const QString& relative);
// A file of the build's program folder (the shipped files, laid out as installed).
QString shippedPath(const QString& relative);

} // namespace gibomer::test
