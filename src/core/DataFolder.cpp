// The school's folder and where it is.
#include "core/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace gibomer {

DataFolder::DataFolder(const QString& root) : m_root(QDir(root).absolutePath()) {}

QString DataFolder::baza() const
{
    return m_root + QStringLiteral("/baza");
}

QString DataFolder::bazaFile(const QString& name) const
{
    return baza() + QLatin1Char('/') + name;
}

QString DataFolder::databaseFile() const
{
    return bazaFile(QStringLiteral("gmr.mdb"));
}

DataFolderChoice chooseDataFolder(const DataFolderInputs& inputs)
{
    const auto absolute = [](const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); };
    if (!inputs.option.isEmpty())
        return {absolute(inputs.option), DataFolderSource::Option};
    if (!inputs.environment.isEmpty())
        return {absolute(inputs.environment), DataFolderSource::Environment};
    if (!inputs.inBuildTree && !inputs.executableDir.isEmpty() &&
        QFileInfo(DataFolder(inputs.executableDir).databaseFile()).isFile())
        return {absolute(inputs.executableDir), DataFolderSource::Portable};
    return {absolute(inputs.perUserFolder), DataFolderSource::PerUser};
}

DataFolderChoice chooseDataFolder(const QString& option, const QString& executableDir)
{
    DataFolderInputs inputs;
    inputs.option = option;
    inputs.environment = qEnvironmentVariable("GIBOMER_DATA");
    inputs.executableDir = executableDir;
    // CMake's cache beside the executables' folder marks a build tree.
    inputs.inBuildTree = QFileInfo::exists(executableDir + QStringLiteral("/../CMakeCache.txt"));
    inputs.perUserFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return chooseDataFolder(inputs);
}

QString describeSource(DataFolderSource source)
{
    switch (source) {
    case DataFolderSource::Option:
        return QStringLiteral("izbira --data");
    case DataFolderSource::Environment:
        return QStringLiteral("spremenljivka okolja GIBOMER_DATA");
    case DataFolderSource::Portable:
        return QStringLiteral("mapa programa (prenosna namestitev)");
    case DataFolderSource::PerUser:
        break;
    }
    return QStringLiteral("mapa uporabnika");
}

} // namespace gibomer
