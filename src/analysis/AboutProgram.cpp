// The facts of "O programu", computed without a window.
#include "analysis/AboutProgram.h"

#include "analysis/AnalysisSelection.h"
#include "core/Version.h"
#include "scoring/NormFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>

namespace gibomer {

namespace {

const QString YearsWithResults =
    QStringLiteral("SELECT DISTINCT m.LETO_MERITVE FROM T_MERITEV m\n"
                   "WHERE EXISTS (SELECT 1 FROM T_VREDNOST v WHERE v.ID_MERITEV=m.ID_MERITEV)\n"
                   "ORDER BY m.LETO_MERITVE");

std::vector<int> yearsWithResults(const QSqlDatabase& db)
{
    std::vector<int> years;
    if (!db.isValid() || !db.isOpen())
        return years;
    QSqlQuery query(db);
    if (!query.exec(YearsWithResults))
        return years; // a database without the tables yet
    while (query.next())
        years.push_back(query.value(0).toInt());
    return years;
}

// "2016, 2019–2024": runs of consecutive years joined by a dash.
QString yearList(const std::vector<int>& years)
{
    QStringList parts;
    for (std::size_t i = 0; i < years.size();) {
        std::size_t end = i + 1;
        while (end < years.size() && years[end] == years[end - 1] + 1)
            ++end;
        parts << (end - i == 1 ? QString::number(years[i])
                               : QStringLiteral("%1–%2").arg(years[i]).arg(years[end - 1]));
        i = end;
    }
    return parts.join(QStringLiteral(", "));
}

QString describeUse(const NormFileUse& use)
{
    if (use.path.isEmpty())
        return QStringLiteral("ni datoteke s t-normami");
    return QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(use.path),
                                         use.isDefault ? QStringLiteral("privzete, neuradne norme")
                                                       : QStringLiteral("lastne norme šole"));
}

} // namespace

AboutProgram aboutProgram(const Folders& folders, const QSqlDatabase& db, const QDate& today)
{
    AboutProgram about;
    about.version = programVersion();
    about.dataFolder = QDir::toNativeSeparators(folders.data.root());
    about.dataFolderReason = describeSource(folders.data.source());
    about.databaseFile = QDir::toNativeSeparators(folders.data.databaseFile());
    about.programFolder = QDir::toNativeSeparators(folders.program.root());

    std::vector<int> years = yearsWithResults(db);
    const bool anyResults = !years.empty();
    if (!anyResults)
        years.push_back(SchoolYearEnd(today));
    // One line per file, in the order of the first year it scores.
    std::vector<std::pair<NormFileUse, std::vector<int>>> perFile;
    for (const NormFileUse& use : normFilesForYears(folders, years)) {
        auto same = std::find_if(perFile.begin(), perFile.end(),
                                 [&](const auto& entry) { return entry.first.path == use.path; });
        if (same == perFile.end())
            perFile.push_back({use, {use.year}});
        else
            same->second.push_back(use.year);
    }
    for (const auto& [use, fileYears] : perFile) {
        const QString label = anyResults
                                  ? yearList(fileYears)
                                  : QStringLiteral("šolsko leto %1/%2").arg(use.year - 1).arg(use.year);
        about.normFiles << label + QStringLiteral(": ") + describeUse(use);
        about.defaultNormsInUse = about.defaultNormsInUse || use.isDefault;
    }
    return about;
}

QString licenceNotice()
{
    return QStringLiteral(
        "Gibomer je prosto programje: lahko ga razširjate in spreminjate pod pogoji Splošnega "
        "dovoljenja GNU (GNU General Public License), ki ga je objavila Free Software Foundation, "
        "različice 3 ali (po vaši izbiri) katerekoli poznejše različice. Program je na voljo v upanju, "
        "da bo uporaben, vendar BREZ KAKRŠNEGAKOLI JAMSTVA.");
}

} // namespace gibomer
