// Norm files per year and their origin, told apart by the list of the shipped defaults.
#include "scoring/NormFiles.h"

#include "core/Folders.h"
#include "scoring/NormTable.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace gibomer {

namespace {

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

QSet<QByteArray> defaultHashes(const Folders& folders)
{
    QFile list(folders.program.bazaFile(defaultNormsListName()));
    QSet<QByteArray> hashes;
    if (!list.open(QIODevice::ReadOnly))
        return hashes;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QByteArray hash = line.trimmed().split(' ').value(0);
        if (hash.size() == 64)
            hashes.insert(hash.toLower());
    }
    return hashes;
}

} // namespace

QString defaultNormsNotice()
{
    return QStringLiteral("T-vrednosti so izračunane s privzetimi, neuradnimi normami.");
}

QString defaultNormsListName()
{
    return QStringLiteral("privzete-norme.txt");
}

QString defaultNormsList(const QStringList& paths)
{
    QString text;
    for (const QString& path : paths)
        text += QString::fromLatin1(fileHash(path)) + QLatin1Char(' ') + QFileInfo(path).fileName() +
                QLatin1Char('\n');
    return text;
}

QString normOriginText(const NormFileUse& use)
{
    return use.isDefault ? QStringLiteral("privzete neuradne norme") : QStringLiteral("lastne norme šole");
}

QString normFileDateText(const NormFileUse& use)
{
    return use.modified.toString(QStringLiteral("d. M. yyyy"));
}

bool isDefaultNormFile(const Folders& folders, const QString& path)
{
    const QByteArray hash = fileHash(path);
    return !hash.isEmpty() && defaultHashes(folders).contains(hash);
}

std::vector<NormFileUse> normFilesForYears(const Folders& folders, const std::vector<int>& years)
{
    const QSet<QByteArray> defaults = defaultHashes(folders);
    std::vector<NormFileUse> uses;
    for (int year : years) {
        NormFileUse use{year, {}, false, {}};
        if (const std::optional<QString> path = findNormFile(folders, year)) {
            use.path = *path;
            use.isDefault = defaults.contains(fileHash(*path));
            use.modified = QFileInfo(*path).lastModified();
        }
        uses.push_back(use);
    }
    return uses;
}

bool defaultNormsInUse(const Folders& folders, const std::vector<int>& years)
{
    for (const NormFileUse& use : normFilesForYears(folders, years))
        if (use.isDefault)
            return true;
    return false;
}

} // namespace gibomer
