#include "core/StartupRepair.h"

#include "core/Database.h"
#include "core/TextKeys.h"

namespace gibomer {

QString repairAfterOtherPrograms(const QSqlDatabase& db)
{
    QStringList told;
    const QStringList indexes = rebuildDisagreeingIndexes(db);
    if (!indexes.isEmpty()) {
        told << QStringLiteral("Indeksi podatkovne baze (%1) se niso ujemali s podatki v tabelah. "
                               "Program jih je na novo zgradil iz tabel; noben podatek ni bil spremenjen "
                               "ali izgubljen.")
                    .arg(indexes.join(QStringLiteral(", ")));
    }
    keepTextKeys(db);
    const KeyRepair keys = repairTextKeys(db);
    if (keys.pupilsCorrected > 0 || keys.groupsCorrected > 0) {
        told << QStringLiteral("Drug program je spremenil imena učencev ali oznake oddelkov "
                               "(učencev: %1, oddelkov: %2). Program je posodobil ključe, po katerih jih "
                               "išče; imena in rezultati so ostali, kot so bili.")
                    .arg(keys.pupilsCorrected)
                    .arg(keys.groupsCorrected);
    }
    return told.join(QStringLiteral("\n\n"));
}

} // namespace gibomer
