// What the window "O programu" shows: version, licence, the two folders and
// the norm files that score the school's years.
#pragma once

#include "core/Folders.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>

namespace gibomer {

struct AboutProgram
{
    QString version;
    QString dataFolder;       // native separators
    QString dataFolderReason; // "mapa uporabnika", "izbira --data", ...
    QString databaseFile;
    QString programFolder;
    // One line per norm file that scores the years with results: "2016, 2019–2024: <path>
    // (privzete, neuradne norme)"; without results, the file for the current school year.
    QStringList normFiles;
    bool defaultNormsInUse = false;
};

// db may be invalid (no database could be opened): the norm lines then only
// name the file for the school year of today.
AboutProgram aboutProgram(const Folders& folders, const QSqlDatabase& db, const QDate& today);

// The licence in two sentences, for the window and the documentation.
QString licenceNotice();

} // namespace gibomer
