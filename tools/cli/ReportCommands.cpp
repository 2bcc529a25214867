// The report commands: one analysis as a printed report in PDF (with its
// charts) or as a table, and the reports of every found pupil in one PDF.
#include "Commands.h"

#include "analysis/AnalysisBuilder.h"
#include "analysis/AnalysisTable.h"
#include "analysis/PercentBetter.h"
#include "analysis/Report.h"
#include "analysis/ReportOutput.h"
#include "charts/AnalysisCharts.h"
#include "charts/ChartReport.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Formats.h"
#include "core/TestTables.h"

#include <QDir>
#include <QSaveFile>
#include <qcustomplot.h>

namespace gibomer::cli {

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The index of the chosen word is cast to AnalysisKind, and the kind is cast back to index this
// list for messages, so its order must follow the values of AnalysisKind.
const QStringList Kinds = {QStringLiteral("pupil"), QStringLiteral("class"), QStringLiteral("generation"),
                           QStringLiteral("school")};
// The index of the chosen word is the value stored in the sex fields of the selection; "all" is 0,
// the value used when --sex is absent.
const QStringList Sexes = {QStringLiteral("all"), QStringLiteral("m"), QStringLiteral("f")};

// The options each kind of analysis reads; the others are refused rather
// than silently ignored.
QStringList kindOptions(AnalysisKind kind)
{
    // The pupil analysis takes no --class or --sex, and only the generation analysis takes
    // --generation-year.
    switch (kind) {
    case AnalysisKind::Pupil:
        return {QStringLiteral("from"),     QStringLiteral("to"),      QStringLiteral("grade"),
                QStringLiteral("pupil-id"), QStringLiteral("surname"), QStringLiteral("name"),
                QStringLiteral("born")};
    case AnalysisKind::ClassGrade:
        return {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("grade"),
                QStringLiteral("class"), QStringLiteral("sex")};
    case AnalysisKind::Generation:
        return {QStringLiteral("from"),  QStringLiteral("to"),    QStringLiteral("generation-year"),
                QStringLiteral("grade"), QStringLiteral("class"), QStringLiteral("sex")};
    case AnalysisKind::WholeSchool:
        return {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("sex")};
    }
    // A kind outside the four cases gets no options, so every selection option would be refused
    // for it.
    return {};
}

// All selection options any kind can read; report declares them all and then refuses those
// kindOptions does not list for the chosen kind.
const QStringList SelectionOptions = {QStringLiteral("from"),     QStringLiteral("to"),
                                      QStringLiteral("grade"),    QStringLiteral("class"),
                                      QStringLiteral("sex"),      QStringLiteral("generation-year"),
                                      QStringLiteral("pupil-id"), QStringLiteral("surname"),
                                      QStringLiteral("name"),     QStringLiteral("born")};

// Years given on the command line are accepted from 1 to 9999.
std::optional<int> yearOf(const Arguments& args, const QString& name)
{
    return args.integer(name, 1, 9999);
}

// The two charts of the analysis view, at the size they have in a window of
// 1024 x 768, drawn for each analysis and recorded into the report.
struct Charts
{
    // The main chart, 900 by 520.
    QCustomPlot main;
    // The narrow chart beside the main one, 112 by 520.
    QCustomPlot xt;
    // Passed to recordAnalysisReport for every report these charts draw.
    bool notes;

    // The size and setup are done once; reportAll then reuses the same two plots for every pupil.
    explicit Charts(bool printNotes) : notes(printNotes)
    {
        main.resize(900, 520);
        xt.resize(112, 520);
        setupAnalysisCharts(main, xt);
    }

    // Draws the analysis into both plots and records them with the report data.
    ChartedReport report(TDM& dm, const AnalysisResult& analysis)
    {
        drawAnalysisCharts(main, xt, analysis.chart, readEvaluationBands(dm.A_VREDNOTENJE()));
        // Both plots are replotted at once, so the recording that follows sees the data just
        // drawn.
        main.replot(QCustomPlot::rpImmediateRefresh);
        xt.replot(QCustomPlot::rpImmediateRefresh);
        // recordAnalysisReport gets only the result rows, so zeroScores is copied from the
        // analysis afterwards.
        ChartedReport report = recordAnalysisReport(dm, analysis.A_PVRE, main, xt, notes);
        report.data.zeroScores = analysis.zeroScores;
        return report;
    }
};

// Adds one report, with its two charts, to the PDF being written.
void print(ReportOutput& output, const ChartedReport& report)
{
    output.add(report.data, report.mainChart, report.xtChart);
}

// The analysis table: the year and the 23 values of each row, as the view
// saves it, without its title and notes.
void writeCsv(const ResultTable& rows, const QString& path)
{
    writeTableCsv(path, {analysisValuesSheet(rows)});
    // The row count printed is that of the result rows, one per year.
    printOut(QStringLiteral("Zapisana tabela %1: vrstic %2").arg(native(path)).arg(rows.rowCount()));
}

// A one-line description of a found pupil for the list of several matches, ending with the
// --pupil-id that picks that pupil.
QString pupilText(const ResultTable& pupils, int row)
{
    // Only the first 10 characters of ROJSTVO are parsed as an ISO date, so "2012-03-05" plus any
    // time part still parses; when parsing fails, the date is left out.
    const QDate born =
        QDate::fromString(pupils.value(row, QStringLiteral("ROJSTVO")).toString().left(10), Qt::ISODate);
    return QStringLiteral("%1 %2, %3 (--pupil-id %4)")
        .arg(pupils.value(row, QStringLiteral("PRIIMEK")).toString(),
             pupils.value(row, QStringLiteral("IME")).toString(),
             born.isValid() ? formatDate(born) : QString())
        .arg(pupils.value(row, QStringLiteral("ID_UCENEC")).toInt());
}

// The pupil the options name: by identifier, or by surname with the first
// name and birth date where given.
struct PupilChoice
{
    // Excludes the other three fields when set.
    std::optional<int> id;
    // Required when id is unset; an empty value counts as not given.
    QString surname;
    QString name;
    std::optional<QDate> born;
};

// Reads the pupil options and enforces that a pupil is named either by identifier alone or by
// surname, optionally with first name and birth date.
PupilChoice pupilChoice(const Arguments& args)
{
    PupilChoice c;
    c.id = args.integer(QStringLiteral("pupil-id"), 1, std::numeric_limits<int>::max());
    c.surname = args.value(QStringLiteral("surname"));
    c.name = args.value(QStringLiteral("name"));
    c.born = args.date(QStringLiteral("born"));
    // --born counts through its parsed value, while --surname and --name count by presence.
    if (c.id && (args.has(QStringLiteral("surname")) || args.has(QStringLiteral("name")) || c.born))
        throw UsageError(QStringLiteral("Učenca izberite z --pupil-id ali s --surname, --name in --born."));
    if (!c.id && c.surname.isEmpty())
        throw UsageError(
            QStringLiteral("Pregled učenca potrebuje --pupil-id ali --surname (z --name in --born)."));
    return c;
}

// Finds the one pupil with the pupil search and makes it the chosen pupil
// of the selection; none or several are a failure.
void choosePupil(TDM& dm, const PupilChoice& choice, AnalysisSelection& selection)
{
    // The search is built anew rather than from the selection; with --pupil-id the name fields are
    // empty, and the identifier is matched in the loop below.
    AnalysisSelection search;
    search.priimekU = choice.surname;
    search.imeU = choice.name;
    if (choice.born)
        search.letnikU = choice.born->year();
    const ResultTable pupils = FindPupils(dm, search).A_PUCENCI;
    QList<int> rows;
    for (int row = 0; row < pupils.rowCount(); ++row) {
        if (choice.id && pupils.value(row, QStringLiteral("ID_UCENEC")).toInt() != *choice.id)
            continue;
        // The stored birth date is compared by its first 10 characters with the ISO form of
        // --born, e.g. "2012-03-05".
        if (choice.born && pupils.value(row, QStringLiteral("ROJSTVO")).toString().left(10) !=
                               choice.born->toString(Qt::ISODate))
            continue;
        rows << row;
    }
    if (rows.isEmpty())
        throw AppError(QString::fromUtf8(NoPupilFoundMessage));
    // Several matches are an error that lists each pupil with its --pupil-id, so the command can
    // be repeated with one of them.
    if (rows.size() > 1) {
        QString list;
        for (int row : rows)
            list += QStringLiteral("\n  ") + pupilText(pupils, row);
        throw AppError(QStringLiteral("Izbiri ustreza več učencev; izberite enega z --pupil-id:") + list);
    }
    // The selection takes the found pupil by its row in the search result.
    takeChosenPupil(selection, &pupils, rows.front());
}

// Starts from the default selection for today's date and fills in only the fields of the chosen
// kind; each kind has its own set of fields.
AnalysisSelection selectionFrom(const Arguments& args, AnalysisKind kind)
{
    AnalysisSelection s = defaultSelection(QDate::currentDate());
    s.kind = kind;
    const std::optional<int> from = yearOf(args, QStringLiteral("from"));
    const std::optional<int> to = yearOf(args, QStringLiteral("to"));
    const std::optional<int> grade = args.integer(QStringLiteral("grade"), 0, 99);
    const QString oddelek = args.value(QStringLiteral("class"));
    // Absent --sex gives 0, "all".
    const int sex = args.choice(QStringLiteral("sex"), Sexes).value_or(0);
    switch (kind) {
    case AnalysisKind::Pupil:
        // --from and --to that are not given keep the default years of the selection.
        s.letoOdU = from.value_or(s.letoOdU);
        s.letoDoU = to.value_or(s.letoDoU);
        s.razredU = grade; // the grade of the reference values
        break;
    case AnalysisKind::ClassGrade:
        s.letoOdR = from.value_or(s.letoOdR);
        s.letoDoR = to.value_or(s.letoDoR);
        s.razredR = grade;
        s.oddelekR = oddelek;
        s.spolR = sex;
        break;
    case AnalysisKind::Generation:
        s.letoOdG = from.value_or(s.letoOdG);
        s.letoDoG = to.value_or(s.letoDoG);
        // The generation year falls back to the default one when --generation-year is not given.
        s.genG = yearOf(args, QStringLiteral("generation-year")).value_or(s.genG);
        s.razredG = grade;
        s.oddelekG = oddelek;
        s.spolG = sex;
        break;
    case AnalysisKind::WholeSchool:
        s.letoOdC = from.value_or(s.letoOdC);
        s.letoDoC = to.value_or(s.letoDoC);
        s.spolC = sex;
        break;
    }
    return s;
}

// Opens the PDF output that the report or the batch goes into.
void openPdf(ReportOutput& output, CliPrompter& prompter, const QString& path, const QString& documentName)
{
    // The prompter is given the path before the output is opened.
    prompter.savePath = path;
    // A PDF that cannot be opened fails with an error naming the path.
    if (!output.open(path, documentName))
        throw AppError(QStringLiteral("Datoteke %1 ni mogoče zapisati.").arg(native(path)));
}

} // namespace

// Makes one analysis of the chosen kind and writes it as a PDF report with charts, as a CSV table,
// or both.
int report(const QStringList& argList)
{
    std::vector<OptionSpec> specs = {{QStringLiteral("kind")},
                                     {QStringLiteral("pdf")},
                                     {QStringLiteral("csv")},
                                     {QStringLiteral("notes"), false}};
    // All selection options are declared so that parsing accepts them; the check against the kind
    // comes after it.
    for (const QString& name : SelectionOptions)
        specs.push_back({name});
    const Arguments args = Arguments::parse(argList, withDatabaseOptions(specs));
    args.expectPositional(0, QString());
    if (!args.has(QStringLiteral("kind")))
        throw UsageError(QStringLiteral("Manjka izbira --kind (pupil, class, generation ali school)."));
    // Read only after the presence check; the index of the word becomes the kind.
    const auto kind = static_cast<AnalysisKind>(*args.choice(QStringLiteral("kind"), Kinds));
    const QStringList allowed = kindOptions(kind);
    // An option the kind does not read is refused, e.g. --kind school --grade 5 fails naming
    // --grade and school.
    for (const QString& name : SelectionOptions)
        if (args.has(name) && !allowed.contains(name))
            throw UsageError(
                QStringLiteral("Izbira --%1 ne velja za --kind %2.").arg(name, Kinds[int(kind)]));
    const QString pdf = args.value(QStringLiteral("pdf"));
    const QString csv = args.value(QStringLiteral("csv"));
    // An option given with an empty value counts as not given here.
    if (pdf.isEmpty() && csv.isEmpty())
        throw UsageError(QStringLiteral("Podajte --pdf IZHOD.pdf ali --csv IZHOD.csv."));

    // The selection and the pupil options are checked before the database is opened, so usage
    // errors fail without it.
    AnalysisSelection selection = selectionFrom(args, kind);
    std::optional<PupilChoice> pupil;
    if (kind == AnalysisKind::Pupil)
        pupil = pupilChoice(args);

    CliPrompter prompter;
    const std::unique_ptr<TDM> dm = openDatabase(args, prompter);
    // The pupil can only be looked up once the database is open.
    if (pupil)
        choosePupil(*dm, *pupil, selection);
    const AnalysisResult analysis = BuildAnalysis(*dm, selection);
    printOut(QStringLiteral("Pregled: %1; let z rezultati: %2")
                 .arg(analysis.title)
                 .arg(analysis.A_PVRE.rowCount()));
    // No results only warn; the report is still written without years.
    if (analysis.A_PVRE.isEmpty())
        printErr(QStringLiteral("Opozorilo: v izbranem obdobju ni rezultatov; poročilo nima nobenega leta."));
    if (!pdf.isEmpty()) {
        // The plots are made only when a PDF is asked for.
        Charts charts(args.has(QStringLiteral("notes")));
        const ChartedReport printed = charts.report(*dm, analysis);
        ReportOutput output(prompter);
        // The report title also names the PDF document.
        openPdf(output, prompter, pdf, printed.data.title);
        print(output, printed);
        output.finish();
        // The path printed is the one the output reports, not the one given.
        printOut(QStringLiteral("Zapisano poročilo %1").arg(native(output.pdfFile())));
    }
    if (!csv.isEmpty())
        writeCsv(analysis.A_PVRE, csv);
    return ExitOk;
}

// Finds pupils by the given filters and writes the report of each found pupil into one PDF, in the
// order of the search result.
int reportAll(const QStringList& argList)
{
    const Arguments args = Arguments::parse(argList, withDatabaseOptions({{QStringLiteral("pdf")},
                                                                          {QStringLiteral("notes"), false},
                                                                          {QStringLiteral("surname")},
                                                                          {QStringLiteral("name")},
                                                                          {QStringLiteral("birth-year")},
                                                                          {QStringLiteral("school-year")},
                                                                          {QStringLiteral("grade")},
                                                                          {QStringLiteral("class")},
                                                                          {QStringLiteral("sex")},
                                                                          {QStringLiteral("from")},
                                                                          {QStringLiteral("to")}}));
    args.expectPositional(0, QString());
    // --pdf is the only output and is required.
    const QString pdf = args.required(QStringLiteral("pdf"));

    // The same selection serves as the search filter and then, with each found pupil taken in
    // turn, as the analysis selection.
    AnalysisSelection s = defaultSelection(QDate::currentDate());
    s.kind = AnalysisKind::Pupil;
    s.priimekU = args.value(QStringLiteral("surname"));
    s.imeU = args.value(QStringLiteral("name"));
    // --birth-year and --school-year go into letnikU and genU.
    s.letnikU = yearOf(args, QStringLiteral("birth-year"));
    s.genU = yearOf(args, QStringLiteral("school-year"));
    s.razredU = args.integer(QStringLiteral("grade"), 0, 99);
    s.oddelekU = args.value(QStringLiteral("class"));
    s.spolU = args.choice(QStringLiteral("sex"), Sexes).value_or(0);
    s.letoOdU = yearOf(args, QStringLiteral("from")).value_or(s.letoOdU);
    s.letoDoU = yearOf(args, QStringLiteral("to")).value_or(s.letoDoU);

    CliPrompter prompter;
    const std::unique_ptr<TDM> dm = openDatabase(args, prompter);
    const ResultTable pupils = FindPupils(*dm, s).A_PUCENCI;
    // Nothing found is an error before the PDF is opened, so no empty file is left.
    if (pupils.isEmpty())
        throw AppError(QString::fromUtf8(NoPupilFoundMessage));

    Charts charts(args.has(QStringLiteral("notes")));
    ReportOutput output(prompter);
    openPdf(output, prompter, pdf, QStringLiteral("Tiskanje analiz učencev"));
    try {
        for (int row = 0; row < pupils.rowCount(); ++row) {
            // Each pass replaces the chosen pupil of the previous pass in the same selection.
            takeChosenPupil(s, &pupils, row);
            const AnalysisResult analysis = BuildAnalysis(*dm, s);
            // The title goes to the error stream as progress, so the standard output keeps only
            // the summary.
            printErr(analysis.title);
            // The same two plots are redrawn for each pupil before the report is recorded.
            print(output, charts.report(*dm, analysis));
        }
    } catch (...) {
        // What was printed stays readable: the document is ended first.
        output.finish();
        // The failure is raised again after the document is finished.
        throw;
    }
    output.finish();
    printOut(
        QStringLiteral("Zapisanih poročil: %1 v %2").arg(output.reportCount()).arg(native(output.pdfFile())));
    return ExitOk;
}

} // namespace gibomer::cli
