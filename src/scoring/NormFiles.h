// Which norm file scores each measurement year, and whether it is one of the
// default files that ship with the program (default, unofficial norms) or a
// file of the school's own.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace gibomer {

struct Folders;

// The line that every view of T-scores from default norms carries.
QString defaultNormsNotice();

// The list of the shipped default norm files, beside them in the program
// folder: one line
// "<SHA-256 in hex> <file name>" per file.
QString defaultNormsListName();
QString defaultNormsList(const QStringList& paths);

// True when the file's content is one that the list names.
bool isDefaultNormFile(const Folders& folders, const QString& path);

struct NormFileUse
{
    int year = 0;
    QString path; // empty when the search finds no file
    bool isDefault = false;
    QDateTime modified;
};

// "privzete neuradne norme" or "lastne norme šole".
QString normOriginText(const NormFileUse& use);
// The file's date as the lists show it ("3. 5. 2024").
QString normFileDateText(const NormFileUse& use);

// For each year the file that the norm search picks for it.
std::vector<NormFileUse> normFilesForYears(const Folders& folders, const std::vector<int>& years);
// True when any of the years is scored with a default file.
bool defaultNormsInUse(const Folders& folders, const std::vector<int>& years);

} // namespace gibomer
