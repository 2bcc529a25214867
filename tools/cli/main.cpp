// gibomer-cli: the imports, workbooks, reports and norm files of Gibomer as
// commands, on the same data folder and database as the windows.
#include "Commands.h"

#include "core/Errors.h"
#include "core/Formats.h"

#include <QApplication>
#include <QMap>
#include <cstdlib>

using namespace gibomer;
using namespace gibomer::cli;

namespace {

const char* const Overview =
    "Uporaba: gibomer-cli [--data MAPA] [--password-start GESLO] UKAZ [IZBIRE]\n"
    "\n"
    "Ukazi:\n"
    "  import-archive   uvoz arhiva ZIP z geslom\n"
    "  import-workbook  uvoz izpolnjenega delovnega zvezka za leto\n"
    "  create-workbook  prazen delovni zvezek z oddelki leta\n"
    "  export-workbook  izvoz učencev leta (in njihovih rezultatov) v delovni zvezek\n"
    "  report           pregled kot poročilo PDF ali tabela CSV\n"
    "  report-all       poročila vseh najdenih učencev v enem PDF\n"
    "  norms            datoteke s t-normami: build in dump\n"
    "  info             stanje podatkovne baze in datoteke s t-normami\n"
    "  folders          mapa s podatki šole in mapa programa\n"
    "  rescore          ponoven izračun T-vrednosti in XT izbranih let\n"
    "  check-data       preverjanje podatkov: vrednosti zunaj razpona, manjkajoči podatki, podvojeni učenci\n"
    "  restore          podatkovna baza iz varnostne kopije (trenutna se prej shrani)\n"
    "  class-overview   pregled oddelka ali razreda v šolskem letu kot tabela CSV, .xlsx ali PDF\n"
    "  completeness     popolnost meritev leta po oddelkih in testih\n"
    "  exemption        razlog, zakaj učenec testa ni opravljal (opravičen, poškodba, odsoten)\n"
    "  parent-report    poročila za starše učencev oddelka: en PDF ali PDF za vsakega učenca v mapi\n"
    "\n"
    "Ukazi s podatkovno bazo delajo v mapi s podatki, ki jo izbere program (GIBOMER_DATA ali mapa\n"
    "uporabnika, izpiše jo folders); drugo mapo izbere --data MAPA, pred ukazom ali za njim.\n"
    "Bazo, zaščiteno z geslom, odpre --password-start GESLO (brez njega ukaz odneha).\n"
    "Geslo \"-\" (pri --password in --password-start) se prebere kot vrstica s standardnega vhoda.\n"
    "Podrobnosti: gibomer-cli UKAZ --help\n"
    "Izhodne kode: 0 uspeh, 1 napaka (sporočilo na standardnem izhodu za napake), 2 napačni argumenti.\n";

const QMap<QString, const char*> CommandHelp = {
    {QStringLiteral("import-archive"),
     "gibomer-cli import-archive ARHIV.zip --password GESLO [--replace | --keep] [--match first | --match "
     "new]\n"
     "  Razpakira arhiv v mapo baza, vpiše podatke o šoli in uvozi vsa leta arhiva.\n"
     "  --replace   leto, ki je že v bazi, zbriše (prej naredi varnostno kopijo baze) in uvozi znova\n"
     "  --keep      leto, ki je že v bazi, ostane in je izpisano; ostala leta se uvozijo (tudi brez izbire)\n"
     "  --match     kadar več učencev ustreza imenu in datumu rojstva: first izbere prvega,\n"
     "              new (privzeto) doda novega učenca\n"
     "  Primer: gibomer-cli import-archive sola.zip --password telovadba --keep\n"},
    {QStringLiteral("import-workbook"),
     "gibomer-cli import-workbook ZVEZEK.xlsx --year LETO [--replace | --keep] [--match first | --match "
     "new]\n"
     "  Uvozi izpolnjen delovni zvezek (.xlsx ali .xls) za leto, katerega oddelki so že vpisani.\n"
     "  Zamenja le oddelke z učenci na listih zvezka; drugi oddelki leta ostanejo, kot so.\n"
     "  Če imajo ti oddelki že meritve, jih brez --replace ne zamenja in zvezka ne uvozi.\n"
     "  Primer: gibomer-cli import-workbook \"Oddelki 2024.xlsx\" --year 2024 --replace\n"},
    {QStringLiteral("create-workbook"),
     "gibomer-cli create-workbook --year LETO --out ZVEZEK.xlsx\n"
     "  Zapiše prazen delovni zvezek z enim listom za vsak oddelek leta.\n"
     "  Primer: gibomer-cli create-workbook --year 2025 --out \"Oddelki 2025.xlsx\"\n"},
    {QStringLiteral("export-workbook"),
     "gibomer-cli export-workbook --year LETO [--pupils-only] --out ZVEZEK.xlsx\n"
     "  Izvozi učence leta z njihovimi rezultati (z --pupils-only brez rezultatov).\n"
     "  Primer: gibomer-cli export-workbook --year 2024 --out \"Izvoz 2024.xlsx\"\n"},
    {QStringLiteral("report"),
     "gibomer-cli report --kind pupil|class|generation|school [IZBIRE] (--pdf IZHOD.pdf | --csv IZHOD.csv)\n"
     "  --from LETO --to LETO     obdobje (šolsko leto po letu, v katerem se konča)\n"
     "  --sex all|m|f            spol (class, generation, school)\n"
     "  --grade R --class O      razred in oddelek (class, generation; pri pupil razred referenc)\n"
     "  --generation-year LETO   šolsko leto, v katerem je generacija v razredu --grade\n"
     "  učenec (pupil): --pupil-id N ali --surname PRIIMEK [--name IME] [--born dd.mm.llll]\n"
     "  --notes                  natisne opombe na poročilu\n"
     "  --pdf zapiše natisnjeno poročilo z grafi, --csv tabelo pregleda (let po vrsticah,\n"
     "  vrednosti z decimalno vejico, ločene s podpičjem).\n"
     "  Primer: gibomer-cli report --kind generation --generation-year 2024 --grade 9 --from 2019 --to 2024"
     " --pdf generacija.pdf\n"},
    {QStringLiteral("report-all"),
     "gibomer-cli report-all [--surname P] [--name I] [--birth-year L] [--school-year L] [--grade R]\n"
     "                       [--class O] [--sex all|m|f] [--from LETO --to LETO] [--notes] --pdf IZHOD.pdf\n"
     "  Poišče učence kot iskanje v izbiri pregleda in zapiše pregled vsakega v en PDF, po vrsti iskanja.\n"
     "  Primer: gibomer-cli report-all --school-year 2024 --grade 9 --class A --from 2016 --to 2024"
     " --pdf 9a.pdf\n"},
    {QStringLiteral("norms"),
     "gibomer-cli norms build MODEL.csv IZHOD.dat\n"
     "  Iz modela (vrstice spol,starost,test,oznaka,povprečje,odklon) zgradi datoteko s t-normami.\n"
     "gibomer-cli norms dump DATOTEKA.dat [--sex 1|2] [--age 7..20] [--test 1..11]\n"
     "  Izpiše datoteko s t-normami kot tabelo.\n"
     "  Primer: gibomer-cli norms dump baza/Tnorme.dat --sex 2 --age 12 --test 5\n"},
    {QStringLiteral("rescore"),
     "gibomer-cli rescore --from LETO [--to LETO]\n"
     "  Znova izračuna T-vrednosti in XT vseh meritev let od --from do --to (brez --to le leta --from)\n"
     "  iz vpisanih rezultatov in sedanjih datotek s t-normami, npr. po zamenjavi norm. Prej naredi\n"
     "  varnostno kopijo baze. Izračun se izvede v celoti ali pa sploh ne.\n"
     "  Primer: gibomer-cli rescore --from 2020 --to 2024\n"},
    {QStringLiteral("check-data"),
     "gibomer-cli check-data [--from LETO] [--to LETO]\n"
     "  Izpiše, kar je vredno preveriti: vsako vrednost zunaj običajnega ali mogočega razpona (z enoto\n"
     "  in razponom), učence brez datuma rojstva, meritve brez XT, ker manjka en gibalni rezultat,\n"
     "  T-vrednosti 0 (ni norme) in učence, ki so videti podvojeni (enak priimek, ime in datum\n"
     "  rojstva). Z --from in --to le leta od do (šolsko leto po letu, v katerem se konča).\n"
     "  Ne spremeni ničesar; popravite v oknu Pregledi → Preverjanje podatkov.\n"
     "  Primer: gibomer-cli check-data --from 2023 --to 2024\n"},
    {QStringLiteral("info"),
     "gibomer-cli info\n"
     "  Izpiše podatkovno bazo, VERZIJA, število učencev, po letih oddelke, vrstice rezultatov in\n"
     "  učence, in najdene datoteke s t-normami.\n"
     "  Primer: gibomer-cli info --data /srv/gibomer/os-lipa\n"},
    {QStringLiteral("folders"),
     "gibomer-cli folders\n"
     "  Izpiše mapo s podatki šole (podatkovna baza, varnostne kopije, lastne norme) in zakaj je\n"
     "  izbrana, ter mapo programa s priloženimi datotekami. Podatkovne baze ne odpre.\n"
     "  Primer: gibomer-cli folders --data /media/usb/gibomer\n"},
    {QStringLiteral("restore"),
     "gibomer-cli restore KOPIJA.mdb\n"
     "  Podatkovno bazo zamenja z varnostno kopijo. Trenutna baza se prej shrani kot nova varnostna\n"
     "  kopija (baza/gmr-kopija-...), tako da se lahko vrnete tudi k njej. Izbrana datoteka mora biti\n"
     "  podatkovna baza programa Gibomer; drugače ukaz odneha in ne spremeni ničesar.\n"
     "  Primer: gibomer-cli restore baza/gmr-kopija-20250301-101500.mdb\n"},
    {QStringLiteral("class-overview"),
     "gibomer-cli class-overview --year LETO --grade RAZRED [--class ODDELEK]\n"
     "                           (--csv IZHOD.csv | --xlsx IZHOD.xlsx | --pdf IZHOD.pdf)\n"
     "  Vsi učenci oddelka (brez --class vsega razreda) v šolskem letu po abecedi: spol, starost, rezultati\n"
     "  enajstih testov z enotami, njihove T-vrednosti, XT in odstotek boljših rezultatov za XT; pod njimi\n"
     "  po testih povprečje, mediana, število izmerjenih, manjkajočih in opravičenih. PDF je ležeča A4 s\n"
     "  T-vrednostmi, obarvanimi po petih pasovih.\n"
     "  Primer: gibomer-cli class-overview --year 2024 --grade 9 --class A --xlsx 9a.xlsx\n"},
    {QStringLiteral("completeness"),
     "gibomer-cli completeness --year LETO [--csv IZHOD.csv] [--xlsx IZHOD.xlsx]\n"
     "  Po oddelkih in testih leta izpiše, koliko rezultatov je izmerjenih, koliko manjka in koliko je\n"
     "  opravičenih, in odstotek izmerjenih med tistimi, ki bi morali biti (opravičeni se ne štejejo).\n"
     "  Primer: gibomer-cli completeness --year 2024 --xlsx popolnost-2024.xlsx\n"},
    {QStringLiteral("exemption"),
     "gibomer-cli exemption --pupil-id N --year LETO --test KODA (--reason opravičen|poškodba|odsoten | "
     "--clear)\n"
     "  Zapiše, zakaj učenec v šolskem letu testa ni opravljal; tak test šteje kot opravičen, ne kot\n"
     "  manjkajoč. --clear razlog zbriše. ID učenca je v prvem stolpcu pregleda oddelka.\n"
     "  Primer: gibomer-cli exemption --pupil-id 17 --year 2024 --test T600 --reason poškodba\n"},
    {QStringLiteral("parent-report"),
     "gibomer-cli parent-report --year LETO --grade RAZRED --class ODDELEK (--pdf IZHOD.pdf | --pdf-folder "
     "MAPA)\n"
     "  Poročilo za starše vsakega učenca oddelka v šolskem letu: ena stran A4 z rezultati testov v\n"
     "  enotah, oceno in primerjavo z vrstniki istega spola in starosti ter grafom skupnega gibalnega\n"
     "  rezultata po letih. Na strani ni ničesar o drugih učencih.\n"
     "  --pdf         vsa poročila v en PDF, stran za vsakega učenca (za tiskanje)\n"
     "  --pdf-folder  PDF za vsakega učenca v mapi (naredi jo, če je ni), ime datoteke iz priimka in\n"
     "                imena; drugi učenec z enakim imenom dobi \"Priimek Ime (2).pdf\"; datoteka z enakim\n"
     "                imenom se zamenja\n"
     "  Primer: gibomer-cli parent-report --year 2024 --grade 9 --class A --pdf-folder porocila-9a\n"},
};

const QMap<QString, int (*)(const QStringList&)> Commands = {
    {QStringLiteral("import-archive"), importArchive},
    {QStringLiteral("import-workbook"), importWorkbook},
    {QStringLiteral("create-workbook"), createWorkbook},
    {QStringLiteral("export-workbook"), exportWorkbook},
    {QStringLiteral("report"), report},
    {QStringLiteral("report-all"), reportAll},
    {QStringLiteral("norms"), norms},
    {QStringLiteral("info"), info},
    {QStringLiteral("folders"), folders},
    {QStringLiteral("rescore"), rescore},
    {QStringLiteral("check-data"), checkData},
    {QStringLiteral("restore"), restore},
    {QStringLiteral("class-overview"), classOverviewCommand},
    {QStringLiteral("completeness"), completenessCommand},
    {QStringLiteral("exemption"), exemptionCommand},
    {QStringLiteral("parent-report"), parentReportCommand},
};

// The options that every command with a database takes; given before the
// command (gibomer-cli --data MAPA info) they are handed on to it.
bool isGlobalOption(const QString& arg)
{
    for (const char* name : {"--data", "--folder", "--password-start"}) {
        const QLatin1String option(name);
        if (arg == option || arg.startsWith(option + QLatin1Char('=')))
            return true;
    }
    return false;
}

QStringList takeGlobalOptions(QStringList& args)
{
    QStringList global;
    while (!args.isEmpty() && isGlobalOption(args.first())) {
        const QString option = args.takeFirst();
        global << option;
        if (!option.contains(QLatin1Char('=')) && !args.isEmpty())
            global << args.takeFirst();
    }
    return global;
}

bool asksForHelp(const QStringList& args)
{
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

QString errorText(const AppError& error)
{
    return error.details().isEmpty()
               ? error.message()
               : error.message() + QStringLiteral(" (") + error.details() + QLatin1Char(')');
}

} // namespace

int main(int argc, char** argv)
{
    // The reports draw their charts with widgets, which need an application
    // object but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Without an organisation the per-user data folder is .../Gibomer itself.
    app.setApplicationName(QStringLiteral("Gibomer"));
    applyProgramFormats();

    QStringList args = app.arguments().mid(1);
    const QStringList global = takeGlobalOptions(args);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    args << global;
    if (command.isEmpty()) {
        printErr(QStringLiteral("Manjka ukaz.\n") + QString::fromUtf8(Overview).trimmed());
        return ExitUsage;
    }
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        const QString topic = args.value(0);
        printOut(CommandHelp.contains(topic) ? QString::fromUtf8(CommandHelp.value(topic)).trimmed()
                                             : QString::fromUtf8(Overview).trimmed());
        return ExitOk;
    }
    const auto run = Commands.value(command);
    if (!run && command.startsWith(QLatin1Char('-'))) {
        printErr(QStringLiteral("Neznana možnost %1. Pred ukazom sta dovoljeni le --data MAPA in "
                                "--password-start GESLO.\n")
                     .arg(command) +
                 QString::fromUtf8(Overview).trimmed());
        return ExitUsage;
    }
    if (!run) {
        printErr(QStringLiteral("Neznan ukaz %1.\n").arg(command) + QString::fromUtf8(Overview).trimmed());
        return ExitUsage;
    }
    if (asksForHelp(args)) {
        printOut(QString::fromUtf8(CommandHelp.value(command)).trimmed());
        return ExitOk;
    }
    try {
        return run(args);
    } catch (const UsageError& error) {
        printErr(error.text + QStringLiteral("\nUporaba: ") +
                 QString::fromUtf8(CommandHelp.value(command)).section(QLatin1Char('\n'), 0, 0) +
                 QStringLiteral("\nVeč: gibomer-cli %1 --help").arg(command));
        return ExitUsage;
    } catch (const SilentAbort&) {
        // The message that ended the work has been printed already.
        return ExitFailure;
    } catch (const AppError& error) {
        printErr(errorText(error));
        return ExitFailure;
    } catch (const std::exception& error) {
        printErr(QString::fromLocal8Bit(error.what()));
        return ExitFailure;
    }
}
