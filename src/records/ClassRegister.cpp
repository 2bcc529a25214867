#include "records/ClassRegister.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Formats.h"
#include "core/Prompter.h"
#include "core/Sql.h"
#include "records/CorrectionRescoring.h"

namespace gibomer {

const QString ClassRegister::NoGroupText =
    QStringLiteral("Na seznamu ni še nobenege oddelka, zato morate najprej pritisniti gumb dodaj!");
const QString ClassRegister::DeleteGroupQuestion = QStringLiteral("Ali res želite pobrisati oddelek ?");
const QString ClassRegister::BadYearText =
    QStringLiteral("Leto mora biti med %1 in %2. Šolsko leto vpišite z letom, v katerem se konča "
                   "(2001/2002 je 2002).")
        .arg(FirstYear)
        .arg(LastYear);

QString ClassRegister::deleteResultsQuestion(int count)
{
    return QStringLiteral(
               "Oddelek ima vnešene meritve učencev (število vrstic z meritvami: %1). "
               "Če pobrišete oddelek, bodo pobrisane tudi te meritve. Ali jih res želite pobrisati?")
        .arg(count);
}

namespace {
const QString IdMeritev = QStringLiteral("ID_MERITEV");
}

ClassRegister::ClassRegister(TDM& dm) : m_dm(dm) {}

void ClassRegister::attach()
{
    // The data module outlives the window that owns this register.
    TDM* dm = &m_dm;
    m_dm.A_VNOSO().beforePost = [dm] { checkGroupBeforeSave(*dm); };
    rescoreOnGroupCorrection(m_dm);
}

void ClassRegister::checkGroupBeforeSave(TDM& dm)
{
    const QVariant year = dm.A_VNOSO().field(QStringLiteral("LETO_MERITVE"));
    if (year.isNull())
        return;
    bool ok = false;
    const int value = year.toInt(&ok);
    if (!ok || value < FirstYear || value > LastYear)
        abortWithMessage(dm.prompter(), BadYearText);
}

void ClassRegister::addGroup()
{
    // The entry window's results row follows the current group; keep its edits.
    TDM::PostIfEditing(m_dm.A_VNOSV());
    Dataset& groups = m_dm.A_VNOSO();
    groups.insert();
    groups.setField(IdMeritev, m_dm.NextId(IdMeritev, QStringLiteral("T_MERITEV")));
}

void ClassRegister::checkGroupEditable()
{
    const Dataset& groups = m_dm.A_VNOSO();
    if (groups.currentRow() < 0 || groups.field(IdMeritev).toString().isEmpty())
        abortWithMessage(m_dm.prompter(), NoGroupText);
}

int ClassRegister::resultsInGroup(const QVariant& groupId) const
{
    return scalar(m_dm.db(), QStringLiteral("SELECT COUNT(*) FROM T_VREDNOST WHERE ID_MERITEV=:p1"),
                  {{QStringLiteral(":p1"), groupId}})
        .toInt();
}

bool ClassRegister::deleteGroup()
{
    Prompter& prompter = m_dm.prompter();
    if (!prompter.confirm(DeleteGroupQuestion))
        return false;
    Dataset& groups = m_dm.A_VNOSO();
    if (groups.state() == Dataset::State::Insert) {
        groups.cancel();
        return true;
    }
    if (groups.currentRow() < 0)
        return false;
    const QVariant id = groups.field(IdMeritev);
    const int count = resultsInGroup(id);
    if (count > 0 && !prompter.confirm(deleteResultsQuestion(count)))
        return false;
    if (m_dm.A_VNOSV().isEditing())
        m_dm.A_VNOSV().cancel();
    Transaction transaction(m_dm.db());
    execSql(m_dm.db(), QStringLiteral("DELETE FROM T_VREDNOST WHERE ID_MERITEV=:p1"),
            {{QStringLiteral(":p1"), id}});
    groups.remove();
    transaction.commit();
    return true;
}

QString ClassRegister::schoolYearLabel(const QString& yearText)
{
    const auto year = parseInteger(yearText);
    if (!year)
        return {};
    return QString::number(*year - 1) + QLatin1Char('/');
}

} // namespace gibomer
