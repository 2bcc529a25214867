// The school's folder and where it is.
#include "core/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace gibomer {

DataFolder::DataFolder(const QString& root, DataFolderSource source)
    : m_root(QDir::cleanPath(QDir(root).absolutePath())), m_source(source)
{
}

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

DataFolder chooseDataFolder(const DataFolderInputs& inputs)
{
    if (!inputs.option.isEmpty())
        return DataFolder(inputs.option, DataFolderSource::Option);
    if (!inputs.environment.isEmpty())
        return DataFolder(inputs.environment, DataFolderSource::Environment);
    if (!inputs.inBuildTree && !inputs.executableDir.isEmpty() &&
        QFileInfo(DataFolder(inputs.executableDir).databaseFile()).isFile())
        return DataFolder(inputs.executableDir, DataFolderSource::Portable);
    return DataFolder(inputs.perUserFolder, DataFolderSource::PerUser);
}

DataFolder chooseDataFolder(const QString& option, const QString& executableDir)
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
