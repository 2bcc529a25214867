// The shipped files: where the installed program keeps them.
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace gibomer {

ProgramFolder::ProgramFolder(const QString& root) : m_root(QDir(root).absolutePath()) {}

QString ProgramFolder::baza() const
{
    return m_root + QStringLiteral("/baza");
}

QString ProgramFolder::bazaFile(const QString& name) const
{
    return baza() + QLatin1Char('/') + name;
}

QString ProgramFolder::helpFolder() const
{
    return m_root + QStringLiteral("/help");
}

ProgramFolder ProgramFolder::forExecutable(const QString& executableDir)
{
    // The build tree lays its files out the same way as an installation.
    const QString installed = QDir(executableDir).absoluteFilePath(QStringLiteral("../share/gibomer"));
    if (QFileInfo(installed + QStringLiteral("/baza")).isDir())
        return ProgramFolder(QDir::cleanPath(installed));
    return ProgramFolder(executableDir);
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace gibomer
