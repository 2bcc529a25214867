// The program folder: what ships with the program (upgrade scripts, default
// norm files, plausibility rules, help pages). It is only ever read; what the
// school owns lives in the data folder (core/DataFolder.h).
#pragma once

#include <QString>

namespace gibomer {

class ProgramFolder
{
public:
    explicit ProgramFolder(const QString& root);

    // The shipped files of the program whose executable lies in
    // executableDir: the installed share folder beside it
    // (<prefix>/bin -> <prefix>/share/gibomer) when there is one, else the
    // executable's own folder (everything unpacked into one folder).
    static ProgramFolder forExecutable(const QString& executableDir);

    QString root() const { return m_root; }
    QString baza() const;
    QString bazaFile(const QString& name) const;
    QString helpFolder() const;

private:
    QString m_root; // absolute, without a trailing separator
};

// Where dialogs propose the user's files: the documents folder when it
// exists, else the home folder (a dialog proposing a missing folder shows its
// name as a file name).
QString documentsFolder();

} // namespace gibomer
