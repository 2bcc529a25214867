// Rescoring the results rows of a corrected pupil or group within its save.
#include "records/CorrectionRescoring.h"

#include "core/DataModule.h"
#include "core/Prompter.h"
#include "records/PupilEntry.h"
#include "scoring/Rescoring.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

namespace gibomer {

QString pupilRescoredText(int rows, int changed)
{
    return QStringLiteral(
               "Popravek spremeni izračun T-vrednosti, zato so T-vrednosti in XT učenčevih meritev "
               "izračunane znova (število vrstic z meritvami: %1, od tega spremenjenih: %2).")
        .arg(rows)
        .arg(changed);
}

QString groupRescoredText(int rows, int changed)
{
    return QStringLiteral("Popravek spremeni izračun T-vrednosti, zato so T-vrednosti in XT meritev oddelka "
                          "izračunane znova (število vrstic z meritvami: %1, od tega spremenjenih: %2).")
        .arg(rows)
        .arg(changed);
}

namespace {

using Rescore = std::function<RescoreSummary(TDM&, int id)>;
using Report = QString (*)(int rows, int changed);

void rescoreOnCorrection(TDM& dm, Dataset& dataset, const QString& keyField, const QStringList& scoringFields,
                         Rescore rescore, Report report)
{
    // What the write found, told once the save is done.
    auto done = std::make_shared<RescoreSummary>();
    TDM* module = &dm;
    Dataset* rows = &dataset;
    dataset.afterWrite = [=] {
        *done = {};
        // A new pupil or group has no results rows yet.
        if (rows->state() != Dataset::State::Edit)
            return;
        for (const QString& field : scoringFields) {
            if (rows->isChanged(field)) {
                *done = rescore(*module, rows->field(keyField).toInt());
                return;
            }
        }
    };
    dataset.afterPost = [=] {
        if (done->rows == 0)
            return;
        const RescoreSummary summary = std::exchange(*done, {});
        // The entry window's results row holds the scores read before.
        Dataset& results = module->A_VNOSV();
        if (results.isOpen() && !results.isEditing()) {
            results.close();
            A_VNOSUAfterScroll(*module);
        }
        module->prompter().message(report(summary.rows, summary.changed));
    };
}

} // namespace

void rescoreOnPupilCorrection(TDM& dm)
{
    rescoreOnCorrection(
        dm, dm.A_VNOSU(), QStringLiteral("ID_UCENEC"), {QStringLiteral("SPOL"), QStringLiteral("ROJSTVO")},
        [](TDM& m, int id) { return rescorePupilResults(m.db(), m.folders(), m.prompter(), id); },
        pupilRescoredText);
}

void rescoreOnGroupCorrection(TDM& dm)
{
    rescoreOnCorrection(
        dm, dm.A_VNOSO(), QStringLiteral("ID_MERITEV"),
        {QStringLiteral("LETO_MERITVE"), QStringLiteral("RAZRED"), QStringLiteral("VRSTA")},
        [](TDM& m, int id) { return rescoreGroupResults(m.db(), m.folders(), m.prompter(), id); },
        groupRescoredText);
}

} // namespace gibomer
