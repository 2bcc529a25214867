// Gibomer: the yearly physical-fitness results of a school's pupils.
#include "core/Folders.h"
#include "core/Version.h"
#include "ui/Program.h"
#include "ui/core/GibomerApplication.h"
#include "ui/core/QtPrompter.h"
#include "ui/core/SlovenianQtTexts.h"
#include "ui/core/UF_MAIN.h"
#include "ui/core/WindowKeys.h"

#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv)
{
    gibomer::GibomerApplication app(argc, argv);
    // Without an organisation the per-user data folder is .../Gibomer itself.
    app.setApplicationName(QStringLiteral("Gibomer"));
    app.setApplicationVersion(gibomer::programVersion());
    // Qt's own dialogs (file dialogs, the print preview) in Slovenian too:
    // the system's translation where it has one, ours for what it lacks.
    gibomer::WindowKeys windowKeys;
    app.installEventFilter(&windowKeys);
    gibomer::SlovenianQtTexts ownTexts;
    app.installTranslator(&ownTexts);
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qt_sl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Gibomer: letni rezultati meritev telesne pripravljenosti učencev šole."));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption data(
        QStringLiteral("data"),
        QStringLiteral("Mapa s podatki šole (sicer GIBOMER_DATA ali mapa uporabnika)."),
        QStringLiteral("MAPA"));
    options.addOption(data);
    options.process(app);

    const gibomer::Folders folders{gibomer::ProgramFolder::forExecutable(app.applicationDirPath()),
                                   gibomer::chooseDataFolder(options.value(data), app.applicationDirPath())};
    gibomer::QtPrompter prompter;
    gibomer::Program program(folders, prompter);
    if (!program.mayRun())
        return 0;
    program.main().show();
    return app.exec();
}
