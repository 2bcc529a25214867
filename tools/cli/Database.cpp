// Opening the data folder's database for a command.
#include "Commands.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Password.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace gibomer::cli {

std::vector<OptionSpec> withDatabaseOptions(std::vector<OptionSpec> specs)
{
    specs.push_back({QStringLiteral("data")});
    specs.push_back({QStringLiteral("folder")}); // the earlier name of --data
    specs.push_back({QStringLiteral("password-start")});
    return specs;
}

DataFolder dataFolderOf(const Arguments& args)
{
    args.exclusive({QStringLiteral("data"), QStringLiteral("folder")});
    const QString option =
        args.has(QStringLiteral("folder")) ? QStringLiteral("folder") : QStringLiteral("data");
    QString dir;
    if (args.has(option)) {
        dir = args.required(option);
        // A mistyped folder must not start a new, empty school.
        if (!QFileInfo(dir).isDir())
            throw AppError(QStringLiteral("Mapa %1 ne obstaja.").arg(QDir::toNativeSeparators(dir)));
    }
    return chooseDataFolder(dir, QCoreApplication::applicationDirPath());
}

Folders foldersOf(const Arguments& args)
{
    return {ProgramFolder::forExecutable(QCoreApplication::applicationDirPath()), dataFolderOf(args)};
}

std::unique_ptr<TDM> openDatabase(const Arguments& args, CliPrompter& prompter)
{
    const Folders folders = foldersOf(args);
    // Without the script that creates the database, an empty file without
    // tables would be made and every statement would fail.
    const QString firstScript = folders.program.bazaFile(TDM::scriptName(1));
    if (!QFileInfo::exists(folders.data.databaseFile()) && !QFileInfo::exists(firstScript)) {
        throw AppError(QStringLiteral("Namestitev programa ni popolna: manjka datoteka %1.")
                           .arg(QDir::toNativeSeparators(firstScript)));
    }

    auto dm = std::make_unique<TDM>(folders, prompter);
    const QString typed = secretValue(args.value(QStringLiteral("password-start")));
    const bool given = args.has(QStringLiteral("password-start"));
    bool refused = false;
    const bool mayRun = dm->DataModuleCreate([&]() -> std::optional<QString> {
        const QString stored = dm->A_NASTAVITVE().field(QStringLiteral("GESLo")).toString();
        refused = given;
        if (given && passwordMatches(stored, typed))
            return typed;
        return std::nullopt;
    });
    if (!mayRun) {
        if (refused)
            throw AppError(QStringLiteral("Napačno geslo!"));
        throw AppError(QStringLiteral("Podatkovna baza je zaščitena z geslom. Podajte ga z izbiro "
                                      "--password-start GESLO."));
    }
    return dm;
}

} // namespace gibomer::cli
