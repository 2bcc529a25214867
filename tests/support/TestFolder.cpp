// Temporary program and data folders.
#include "support/TestFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace gibomer::test {

QString sourcePath(const QString& relative)
{
    return QStringLiteral(GIBOMER_SOURCE_DIR "/") + relative;
}

QString binPath(const QString& relative)
{
    return QStringLiteral(GIBOMER_BIN_DIR "/") + relative;
}

QString shippedPath(const QString& relative)
{
    return QStringLiteral(GIBOMER_PROGRAM_DIR "/") + relative;
}

TestFolder::TestFolder(Norms norms)
{
    QDir().mkpath(programBaza());
    QDir().mkpath(baza());
    QDirIterator it(sourcePath(QStringLiteral("baza")), {QStringLiteral("D*.txt")}, QDir::Files);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile::copy(info.absoluteFilePath(), programBaza() + QLatin1Char('/') + info.fileName());
    }
    if (norms == Norms::Default) {
        for (const char* name : {"Tnorme.dat", "privzete-norme.txt"})
            QFile::copy(shippedPath(QStringLiteral("baza/") + QLatin1String(name)),
                        programBaza() + QLatin1Char('/') + QLatin1String(name));
    }
}

Folders TestFolder::folders() const
{
    return {ProgramFolder(path() + QStringLiteral("/program")), DataFolder(dataPath())};
}

void TestFolder::writeFile(const QString& relativePath, const QByteArray& content) const
{
    const QString full = m_dir.path() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
}

void TestFolder::removeFile(const QString& relativePath) const
{
    QFile::remove(m_dir.path() + QLatin1Char('/') + relativePath);
}

std::unique_ptr<TDM> TestFolder::openDataModule(Prompter& prompter) const
{
    auto dm = std::make_unique<TDM>(folders(), prompter);
    dm->DataModuleCreate({});
    return dm;
}

} // namespace gibomer::test
