/*
 * Drives the entry window's data: the pupil list A_VNOSU, the class-year group list A_VNOSO, and
 * A_VNOSV, which holds at most the one results row of the current pupil in the current group.
 * A_VNOSUAfterScroll is the hub. attach hooks it to both lists' moves, and show, addPupil,
 * addResults and setShowImported call it themselves after changing rows. Saves run pupil, then
 * group, then results, so a results row is scored against the saved pupil. Cancels run the other
 * way. Refusals go through abortWithMessage.
 */
#include "records/PupilEntry.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Prompter.h"
#include "core/Sql.h"
#include "records/CorrectionRescoring.h"
#include "scoring/ResultScoring.h"

namespace gibomer {

const QString PupilEntry::NoPupilText =
    QStringLiteral("Na seznamu ni še nobenega učenca, zato morate najprej pritisniti gumb dodaj!");
const QString PupilEntry::NoResultsText =
    QStringLiteral("Na seznamu ni še nobene meritve zato pritisnite na gumb dodaj!");
const QString PupilEntry::HasResultsText =
    QStringLiteral("Učenec ima za izbrano leto že vnešene meritve! Uporabite gumb popravi!");
const QString PupilEntry::DeletePupilQuestion = QStringLiteral("Ali res želite pobrisati učenca ?");
const QString PupilEntry::DiscardQuestion = QStringLiteral(
    "Sprememb ni mogoče shraniti. Ali jih želite preklicati in zapreti okno? Shranjeni podatki "
    "ostanejo taki, kot so bili.");

QString PupilEntry::badDateText(const QString& typed)
{
    return QStringLiteral("Datum »%1« ni pravilen. Vpišite ga kot dan.mesec.leto, na primer 04.05.1996.")
        .arg(typed);
}

// In the text, %1 takes the typed value and %2 the column name.
QString PupilEntry::badResultText(const QString& column, const QString& typed)
{
    return QStringLiteral("Vrednost »%1« v stolpcu %2 ni število. Decimalke ločite z vejico (150,5); pika "
                          "loči le tisočice (1.450 je 1450).")
        .arg(typed, column);
}

namespace {
const QString IdUcenec = QStringLiteral("ID_UCENEC");
const QString IdMeritev = QStringLiteral("ID_MERITEV");
const QString IdVrednost = QStringLiteral("ID_VREDNOST");

// A current row alone is not enough: a row whose key field is null or empty counts as having no
// key.
bool hasCurrentKey(const Dataset& dataset, const QString& key)
{
    return dataset.currentRow() >= 0 && !dataset.field(key).toString().isEmpty();
}
} // namespace

// Does nothing while either list is closed. Closes the results when either list has no keyed row.
// Otherwise reads the results again with :p1 as the pupil and :p2 as the group.
void A_VNOSUAfterScroll(TDM& dm)
{
    Dataset& pupils = dm.A_VNOSU();
    Dataset& groups = dm.A_VNOSO();
    Dataset& results = dm.A_VNOSV();
    if (!pupils.isOpen() || !groups.isOpen())
        return;
    if (!hasCurrentKey(pupils, IdUcenec) || !hasCurrentKey(groups, IdMeritev)) {
        results.close();
        return;
    }
    const int pupil = pupils.field(IdUcenec).toInt();
    const int group = groups.field(IdMeritev).toInt();
    // A row being entered for this very pupil and group is kept, not re-read away.
    if (results.isEditing() && results.field(IdUcenec).toInt() == pupil &&
        results.field(IdMeritev).toInt() == group)
        return;
    // The dataset is closed before its parameters are set, so the new pupil and group take effect
    // on open.
    results.close();
    results.setParam(QStringLiteral(":p1"), pupil);
    results.setParam(QStringLiteral(":p2"), group);
    results.open();
}

namespace {

// A closed dataset or one without a current row gives a null key, and reopenAtKey then stays on
// the first row.
QVariant currentKey(const Dataset& dataset, const QString& keyField)
{
    return dataset.isOpen() && dataset.currentRow() >= 0 ? dataset.field(keyField) : QVariant();
}

// Reads the dataset again and moves to the row with this key, or stays on
// the first row when there is none.
void reopenAtKey(Dataset& dataset, const QString& keyField, const QVariant& key)
{
    // The after-move handler runs once, on the row finally chosen.
    auto afterScroll = std::move(dataset.afterScroll);
    dataset.afterScroll = nullptr;
    try {
        dataset.close();
        dataset.open();
        if (!key.isNull()) {
            // A linear search; the first row whose key compares equal is chosen.
            for (int row = 0; row < dataset.rowCount(); ++row) {
                if (dataset.value(row, keyField) == key) {
                    dataset.moveTo(row);
                    break;
                }
            }
        }
    } catch (...) {
        // The handler is restored on failure as well, so a failed open never leaves the list
        // without its after-move handler.
        dataset.afterScroll = std::move(afterScroll);
        throw;
    }
    dataset.afterScroll = std::move(afterScroll);
}

} // namespace

// The after-move handler does not run here; callers that need the results row refreshed call
// A_VNOSUAfterScroll afterwards, as show does.
void reopenKeepingRow(Dataset& dataset, const QString& keyField)
{
    reopenAtKey(dataset, keyField, currentKey(dataset, keyField));
}

PupilEntry::PupilEntry(TDM& dm) : m_dm(dm) {}

void PupilEntry::attach()
{
    TDM* dm = &m_dm;
    // Both lists share one handler, so moving either list re-reads the results row. The lambdas
    // keep a pointer to dm, so dm has to outlive these datasets' handlers.
    m_dm.A_VNOSU().afterScroll = [dm] { A_VNOSUAfterScroll(*dm); };
    m_dm.A_VNOSO().afterScroll = [dm] { A_VNOSUAfterScroll(*dm); };
    // Before each results save, the row is scored from the current pupil and group rows.
    m_dm.A_VNOSV().beforePost = [dm] {
        A_VNOSVBeforePost(dm->A_VNOSV(), dm->A_VNOSU(), dm->A_VNOSO(), dm->folders(), dm->prompter());
    };
    rescoreOnPupilCorrection(m_dm);
}

// Pending pupil and group edits are saved first, so the re-read lists contain them.
void PupilEntry::show()
{
    TDM::PostIfEditing(m_dm.A_VNOSU());
    TDM::PostIfEditing(m_dm.A_VNOSO());
    reopenKeepingRow(m_dm.A_VNOSU(), IdUcenec);
    reopenKeepingRow(m_dm.A_VNOSO(), IdMeritev);
    // reopenAtKey suppressed the handlers, so the results row is refreshed once here for the row
    // finally chosen.
    A_VNOSUAfterScroll(m_dm);
}

void PupilEntry::addPupil()
{
    // Moving to the new row re-reads the results row; save it first.
    TDM::PostIfEditing(m_dm.A_VNOSV());
    Dataset& pupils = m_dm.A_VNOSU();
    pupils.insert();
    pupils.setField(IdUcenec, m_dm.NextId(IdUcenec, QStringLiteral("T_UCENEC")));
    pupils.setField(QStringLiteral("SPOL"), 0);
    pupils.setField(QStringLiteral("VNOS"), 1);
    // The new row already has its ID, so the results are read for a pupil with no rows and show
    // none.
    A_VNOSUAfterScroll(m_dm);
}

bool PupilEntry::deletePupil()
{
    if (!m_dm.prompter().confirm(DeletePupilQuestion))
        return false;
    Dataset& pupils = m_dm.A_VNOSU();
    // A row still being inserted is only dropped; no SQL is run.
    if (pupils.state() == Dataset::State::Insert) {
        // Never written: nothing of it is in the database yet.
        pupils.cancel();
        return true;
    }
    // With no current row there is nothing to delete.
    if (pupils.currentRow() < 0)
        return true;
    // Its rows are deleted with the pupil anyway.
    if (m_dm.A_VNOSV().isEditing())
        m_dm.A_VNOSV().cancel();
    // Both DELETEs and the removal of the pupil row run before commit, so they are written
    // together.
    Transaction transaction(m_dm.db());
    execSql(m_dm.db(), QStringLiteral("DELETE FROM T_VREDNOST WHERE ID_UCENEC=:p1"),
            {{QStringLiteral(":p1"), pupils.field(IdUcenec)}});
    // Its reasons for tests not done too: a new pupil may get the same identifier.
    execSql(m_dm.db(), QStringLiteral("DELETE FROM T_OPRAVICILO WHERE ID_UCENEC=:p1"),
            {{QStringLiteral(":p1"), pupils.field(IdUcenec)}});
    pupils.remove();
    transaction.commit();
    return true;
}

void PupilEntry::checkPupilEditable()
{
    if (!hasCurrentKey(m_dm.A_VNOSU(), IdUcenec))
        abortWithMessage(m_dm.prompter(), NoPupilText);
}

void PupilEntry::addResults()
{
    Dataset& results = m_dm.A_VNOSV();
    // Refuses when the results dataset already holds a row for this pupil and group.
    if (results.isOpen() && !results.isEmpty())
        abortWithMessage(m_dm.prompter(), HasResultsText);
    TDM::PostIfEditing(m_dm.A_VNOSU());
    Dataset& pupils = m_dm.A_VNOSU();
    Dataset& groups = m_dm.A_VNOSO();
    // If the results were closed, the after-move handler opens them for the current pupil and
    // group before the insert.
    if (!results.isOpen())
        A_VNOSUAfterScroll(m_dm);
    // The keys are read after the pupil is saved, so a pupil that was just inserted has its key in
    // place.
    const QVariant pupil = pupils.field(IdUcenec);
    const QVariant group = groups.field(IdMeritev);
    results.insert();
    results.setField(IdVrednost, m_dm.NextId(IdVrednost, QStringLiteral("T_VREDNOST")));
    results.setField(IdMeritev, group);
    results.setField(IdUcenec, pupil);
}

void PupilEntry::deleteResults()
{
    // No question or check is made here; the current results row is removed.
    m_dm.A_VNOSV().remove();
}

void PupilEntry::checkResultsEditable()
{
    const Dataset& results = m_dm.A_VNOSV();
    if (!results.isOpen() || results.isEmpty())
        abortWithMessage(m_dm.prompter(), NoResultsText);
    TDM::PostIfEditing(m_dm.A_VNOSU());
}

// If the results save throws, the pupil and the group have already been saved and stay saved.
void PupilEntry::saveAll()
{
    TDM::PostIfEditing(m_dm.A_VNOSU());
    TDM::PostIfEditing(m_dm.A_VNOSO());
    TDM::PostIfEditing(m_dm.A_VNOSV());
}

void PupilEntry::cancelAll()
{
    // The results row first: cancelling the pupil or group moves away from it.
    for (Dataset* dataset : {&m_dm.A_VNOSV(), &m_dm.A_VNOSU(), &m_dm.A_VNOSO()})
        dataset->cancel();
}

void PupilEntry::setShowImported(bool show)
{
    // An unchanged setting does nothing, so the list is not read again.
    if (show == m_showImported)
        return;
    Dataset& pupils = m_dm.A_VNOSU();
    TDM::PostIfEditing(pupils);
    m_showImported = show;
    const bool wasOpen = pupils.isOpen();
    // The key is captured before the SQL changes. A closed list only gets its new SQL and uses it
    // at its next open.
    const QVariant key = currentKey(pupils, IdUcenec);
    pupils.setSql(TDM::pupilListSql(show));
    if (wasOpen) {
        reopenAtKey(pupils, IdUcenec, key);
        A_VNOSUAfterScroll(m_dm);
    }
}

} // namespace gibomer
