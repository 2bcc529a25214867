// The analysis statements of the four kinds and the build sequence.
#include "analysis/AnalysisBuilder.h"

#include "analysis/GroupAnalysis.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Formats.h"
#include "core/Prompter.h"
#include "core/TestTables.h"
#include "scoring/NormFiles.h"

#include <cmath>

namespace gibomer {

namespace {

const char* const ReferenceSelect =
    "SELECT AVG(ATV) AS ATVt,AVG(ATT) AS ATTt,AVG(AKG) AS AKGt,AVG(DPR) AS DPRt,AVG(SDM) AS SDMt,"
    "AVG(PON) AS PONt,AVG(DT) AS DtT,AVG(PRE) AS PREt,AVG(VZG) AS VZGt,AVG(T60) AS T60t,AVG(T600) AS T600t\n"
    "FROM T_REFERENCNE";

const char* const SexSuffix[] = {"(Moški+Ženske)", "(Moški)", "(Ženske)"};

QString sexSuffix(int index)
{
    return QString::fromUtf8(SexSuffix[std::clamp(index, 0, 2)]);
}

// "5.B Razred", "5.razred", "B Oddelek" or nothing.
QString gradeClassPart(const std::optional<int>& grade, const QString& oddelek)
{
    if (grade && !oddelek.isEmpty())
        return QString::number(*grade) + QLatin1Char('.') + oddelek + QStringLiteral(" Razred");
    if (grade)
        return QString::number(*grade) + QStringLiteral(".razred");
    if (!oddelek.isEmpty())
        return oddelek + QStringLiteral(" Oddelek");
    return {};
}

class ConditionBuilder
{
public:
    explicit ConditionBuilder(QString prefix) : m_prefix(std::move(prefix)) {}
    BoundCondition make(const QString& lhs, const QString& op, const QVariant& value)
    {
        return BoundCondition::compare(lhs, op, value, QStringLiteral(":%1%2").arg(m_prefix).arg(++m_n));
    }
    void add(BoundCondition& into, const QString& lhs, const QString& op, const QVariant& value)
    {
        into.append(make(lhs, op, value));
    }
    void addTextEquals(BoundCondition& into, const QString& column, const QString& text)
    {
        into.append(
            BoundCondition::textEquals(column, text, QStringLiteral(":%1%2").arg(m_prefix).arg(++m_n)));
    }

private:
    QString m_prefix;
    int m_n = 0;
};

const QString Ge = QStringLiteral(">=");
const QString Le = QStringLiteral("<=");
const QString Eq = QStringLiteral("=");

// The reference rows that match an analysis of groups: its years, the grades
// it covers (when it names them) and its sex (radio index: 0 both, 1 boys, 2 girls).
void addReferenceConditions(ConditionBuilder& ref, BoundCondition& into, int fromYear, int toYear,
                            std::optional<int> fromGrade, std::optional<int> toGrade, int sexIndex)
{
    ref.add(into, QStringLiteral("LETO"), Ge, fromYear);
    ref.add(into, QStringLiteral("LETO"), Le, toYear);
    if (fromGrade && toGrade && *fromGrade > 0) {
        ref.add(into, QStringLiteral("RAZREDABS"), Ge, std::min(*fromGrade, *toGrade));
        ref.add(into, QStringLiteral("RAZREDABS"), Le, std::max(*fromGrade, *toGrade));
    }
    if (sexIndex > 0)
        ref.add(into, QStringLiteral("SPOL"), Eq, sexIndex - 1);
}

// What the reference strip averages, in words: "1. razred, deklice, 2019–2021".
QString referenceText(std::optional<int> fromGrade, std::optional<int> toGrade, int sexIndex, int fromYear,
                      int toYear)
{
    QString grades = QStringLiteral("vsi razredi");
    if (fromGrade && toGrade && *fromGrade > 0) {
        const int low = std::min(*fromGrade, *toGrade), high = std::max(*fromGrade, *toGrade);
        grades = low == high ? QStringLiteral("%1. razred").arg(low)
                             : QStringLiteral("%1.\u2013%2. razred").arg(low).arg(high);
    }
    const QString sexes[] = {QStringLiteral("oba spola"), QStringLiteral("dečki"), QStringLiteral("deklice")};
    const QString years = fromYear == toYear ? QString::number(fromYear)
                                             : QStringLiteral("%1\u2013%2").arg(fromYear).arg(toYear);
    return grades + QStringLiteral(", ") + sexes[std::clamp(sexIndex, 0, 2)] + QStringLiteral(", ") + years;
}

} // namespace

AnalysisResult analysisConditions(Prompter& prompter, const AnalysisSelection& s)
{
    AnalysisResult r;
    ConditionBuilder w(QStringLiteral("w"));
    ConditionBuilder ref(QStringLiteral("r"));
    switch (s.kind) {
    case AnalysisKind::Pupil: {
        if (s.pupilState == AnalysisSelection::PupilState::NotSearched)
            abortWithMessage(prompter, QString::fromUtf8(NoPupilMessage));
        if (s.pupilState == AnalysisSelection::PupilState::NoneFound)
            abortWithMessage(prompter, QString::fromUtf8(NoPupilFoundMessage));
        w.add(r.where, QStringLiteral("m.LETO_MERITVE"), Ge, s.letoOdU);
        w.add(r.where, QStringLiteral("m.LETO_MERITVE"), Le, s.letoDoU);
        ref.add(r.referenceWhere, QStringLiteral("LETO"), Ge, s.letoOdU);
        ref.add(r.referenceWhere, QStringLiteral("LETO"), Le, s.letoDoU);
        if (s.razredU && *s.razredU > 0)
            ref.add(r.referenceWhere, QStringLiteral("RAZREDABS"), Eq, *s.razredU);
        ref.add(r.referenceWhere, QStringLiteral("SPOL"), Eq, s.pupil.spol == 0 ? 0 : 1);
        w.add(r.where, QStringLiteral("u.ID_UCENEC"), Eq, s.pupil.id);
        r.referenceText =
            referenceText(s.razredU, s.razredU, s.pupil.spol == 0 ? 1 : 2, s.letoOdU, s.letoDoU);
        r.title = s.pupil.ime + QLatin1Char(' ') + s.pupil.priimek + QStringLiteral(", ") +
                  (s.pupil.rojstvo.isValid() ? formatDate(s.pupil.rojstvo) : QString());
        break;
    }
    case AnalysisKind::ClassGrade:
        w.add(r.where, QStringLiteral("m.LETO_MERITVE"), Ge, s.letoOdR);
        w.add(r.where, QStringLiteral("m.LETO_MERITVE"), Le, s.letoDoR);
        if (s.razredR)
            w.add(r.where, QStringLiteral("m.RAZRED"), Eq, *s.razredR);
        if (!s.oddelekR.isEmpty())
            w.addTextEquals(r.where, QStringLiteral("m.ODDELEK"), s.oddelekR);
        if (s.spolR > 0)
            w.add(r.where, QStringLiteral("SPOL"), Eq, s.spolR - 1);
        r.title = QStringLiteral("Povprečni rezultati  ") + gradeClassPart(s.razredR, s.oddelekR) +
                  sexSuffix(s.spolR);
        addReferenceConditions(ref, r.referenceWhere, s.letoOdR, s.letoDoR, s.razredR, s.razredR, s.spolR);
        r.referenceText = referenceText(s.razredR, s.razredR, s.spolR, s.letoOdR, s.letoDoR);
        break;
    case AnalysisKind::Generation: {
        const int first = s.letoOdG, last = s.letoDoG;
        if (last < first)
            abortWithMessage(prompter, QString::fromUtf8(GenerationYearsMessage));
        // In year y the generation attended grade g - (G - y).
        int grade = s.razredG.value_or(0) - (s.genG - first);
        BoundCondition groups;
        for (int y = first; y <= last; ++y, ++grade) {
            BoundCondition group;
            w.add(group, QStringLiteral("m.LETO_MERITVE"), Eq, y);
            if (s.razredG)
                w.add(group, QStringLiteral("m.RAZRED"), Eq, grade);
            if (!s.oddelekG.isEmpty())
                w.addTextEquals(group, QStringLiteral("m.ODDELEK"), s.oddelekG);
            const QString orText = y != last ? QStringLiteral("or") : QString();
            groups.sql += QLatin1Char('(') + group.sql + QLatin1Char(')') + orText;
            groups.text += QLatin1Char('(') + group.text + QLatin1Char(')') + orText;
            groups.params.insert(groups.params.end(), group.params.begin(), group.params.end());
        }
        r.where.sql = QLatin1Char('(') + groups.sql + QLatin1Char(')');
        r.where.text = QLatin1Char('(') + groups.text + QLatin1Char(')');
        r.where.params = groups.params;
        if (s.spolG > 0)
            w.add(r.where, QStringLiteral("SPOL"), Eq, s.spolG - 1);
        {
            // The grades the generation attended over the chosen years.
            std::optional<int> fromGrade, toGrade;
            if (s.razredG) {
                fromGrade = *s.razredG - (s.genG - first);
                toGrade = *s.razredG - (s.genG - last);
            }
            addReferenceConditions(ref, r.referenceWhere, first, last, fromGrade, toGrade, s.spolG);
            r.referenceText = referenceText(fromGrade, toGrade, s.spolG, first, last);
        }
        r.title = QStringLiteral("Povprečni rezultati za generacijo  (") + schoolYearPrefix(s.genG) +
                  QString::number(s.genG) + QLatin1Char(')') + gradeClassPart(s.razredG, s.oddelekG) +
                  QLatin1Char(' ') + sexSuffix(s.spolG);
        break;
    }
    case AnalysisKind::WholeSchool:
        w.add(r.where, QStringLiteral("m.LETO_MERITVE"), Ge, s.letoOdC);
        w.add(r.where, QStringLiteral("m.LETO_MERITVE"), Le, s.letoDoC);
        if (s.spolC > 0)
            w.add(r.where, QStringLiteral("SPOL"), Eq, s.spolC - 1);
        r.title = QStringLiteral("Povprečni rezultati za celotno šolo ") + sexSuffix(s.spolC);
        addReferenceConditions(ref, r.referenceWhere, s.letoOdC, s.letoDoC, std::nullopt, std::nullopt,
                               s.spolC);
        r.referenceText = referenceText(std::nullopt, std::nullopt, s.spolC, s.letoOdC, s.letoDoC);
        break;
    }
    return r;
}

namespace {

bool settingIsOne(Dataset& settings, const char* column)
{
    const QString name = QString::fromLatin1(column);
    return settings.isOpen() && settings.hasField(name) && settings.field(name).toInt() == 1;
}

} // namespace

AnalysisResult BuildAnalysis(TDM& dm, const AnalysisSelection& s)
{
    // The checks come first, so that a build that cannot run leaves the
    // previous analysis in place.
    AnalysisResult r = analysisConditions(dm.prompter(), s);

    QString reference = QString::fromLatin1(ReferenceSelect);
    if (!r.referenceWhere.isEmpty())
        reference += QStringLiteral("\nWHERE ") + r.referenceWhere.sql;
    r.A_REFERENCE = ResultTable::query(dm.db(), reference, r.referenceWhere.params);

    r.statement = analysisStatement(s.kind, r.where.sql);
    std::optional<GroupRows> rows = groupRowsFromSums(dm, s.kind, r.where);
    if (!rows)
        rows = rowsFromStatements(dm, s.kind, r.where);
    r.A_PVRE = std::move(rows->A_PVRE);
    r.zeroScores = rows->zeroScores;

    Dataset& settings = dm.A_NASTAVITVE();
    r.chart = buildChartModel(r.A_PVRE, r.title, settingIsOne(settings, "PRILAGODIGRAF"),
                              settingIsOne(settings, "PRIKAZUJREFERENCNE"));
    r.normNotice = analysisNormNotice(dm.folders(), r.A_PVRE);
    try {
        dm.openEvaluationBands();
    } catch (const AppError&) {
        dm.prompter().message(QString::fromUtf8(EvaluationBandsMessage));
    }
    return r;
}

QString zeroScoresNotice(int count)
{
    return QStringLiteral(
               "Rezultatov brez norme (T = 0, v tabeli \u2014), ki jih povprečja ne upoštevajo: %1.")
        .arg(count);
}

QString analysisNormNotice(const Folders& folders, const ResultTable& analysis)
{
    const int yearColumn = analysis.fieldIndex(QStringLiteral("LETO_MERITVE"));
    if (yearColumn < 0)
        return {};
    std::vector<int> years;
    for (int row = 0; row < analysis.rowCount(); ++row) {
        const QVariant year = analysis.value(row, yearColumn);
        if (!year.isNull())
            years.push_back(qRound(year.toDouble()));
    }
    return defaultNormsInUse(folders, years) ? defaultNormsNotice() : QString();
}

} // namespace gibomer
