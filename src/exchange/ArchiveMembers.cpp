#include "exchange/ArchiveMembers.h"

#include "core/DataFolder.h"
#include "core/ImportLock.h"
#include "scoring/NormFiles.h"
#include "scoring/PlausibilityRules.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace gibomer {

namespace {

// The program's own files by name, each with what it is. Names are compared
// without letter case: on Windows and macOS "TNORME.DAT" is "Tnorme.dat".
struct ProgramFileName
{
    QRegularExpression pattern;
    QString what;
};

const std::vector<ProgramFileName>& programFileNames()
{
    static const auto rule = [](const QString& pattern, const QString& what) {
        return ProgramFileName{QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption), what};
    };
    static const std::vector<ProgramFileName> names = {
        rule(QStringLiteral("^D\\d{4,}\\.txt$"), QStringLiteral("skripte za nadgradnjo podatkovne baze")),
        rule(QStringLiteral("^gmr-kopija-.*$"), QStringLiteral("varnostne kopije podatkovne baze")),
        rule(QStringLiteral("^Tnorme.*$"), QStringLiteral("datoteke s t-normami")),
        rule(QStringLiteral("^.*\\.(htm|html|chm)$"), QStringLiteral("strani pomoči")),
        rule(QStringLiteral("^.*\\.log$"), QStringLiteral("dnevniki programa")),
    };
    return names;
}

// Names that Windows gives to devices, with or without an extension.
bool isDeviceName(const QString& name)
{
    static const QRegularExpression devices(QStringLiteral("^(CON|PRN|AUX|NUL|COM\\d|LPT\\d)(\\..*)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return devices.match(name).hasMatch();
}

} // namespace

QString memberBaseName(const QString& storedName)
{
    const qsizetype slash =
        std::max(storedName.lastIndexOf(QLatin1Char('/')), storedName.lastIndexOf(QLatin1Char('\\')));
    return storedName.mid(slash + 1);
}

QString refusedMemberReason(const QString& baseName, const DataFolder& folder)
{
    if (baseName.isEmpty() || baseName == QLatin1String(".") || baseName == QLatin1String(".."))
        return QStringLiteral("ime ni ime datoteke");
    // A drive letter ("C:x"), characters that Windows refuses, control
    // characters, and a trailing dot or blank, which Windows drops.
    static const QString refusedCharacters = QStringLiteral(":*?\"<>|");
    for (const QChar c : baseName) {
        if (c.unicode() < 0x20 || refusedCharacters.contains(c))
            return QStringLiteral("ime vsebuje znak, ki v imenu datoteke ni dovoljen");
    }
    if (baseName.endsWith(QLatin1Char('.')) || baseName.endsWith(QLatin1Char(' ')) || isDeviceName(baseName))
        return QStringLiteral("ime v sistemu Windows ni ime datoteke");

    // The database, its journals ("-journal", "-wal", "-shm") and the import lock.
    const QString database = QFileInfo(folder.databaseFile()).fileName();
    if (baseName.startsWith(database, Qt::CaseInsensitive) ||
        baseName.compare(QFileInfo(ImportLock::lockFilePath(folder)).fileName(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("tako se imenujejo datoteke podatkovne baze programa");
    if (baseName.compare(PlausibilityRules::fileName(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("tako se imenuje datoteka z mejami rezultatov");
    if (baseName.compare(defaultNormsListName(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("tako se imenuje seznam privzetih datotek s t-normami");
    for (const ProgramFileName& name : programFileNames()) {
        if (name.pattern.match(baseName).hasMatch())
            return QStringLiteral("tako se imenujejo ") + name.what;
    }
    return {};
}

} // namespace gibomer
