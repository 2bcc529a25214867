// The report for parents on paper: one A4 page per pupil (heading, the table
// of tests, the development chart, how to read it), drawn with QPainter so
// that the windows and gibomer-cli print the same page; one PDF for many
// pupils, or one PDF per pupil in a folder.
#pragma once

#include "analysis/ParentReport.h"

#include <QStringList>
#include <functional>

class QPainter;

namespace gibomer {

// Called before each report of a batch with the reports done and the total,
// and once more at the end; returning false stops the batch.
using BatchProgress = std::function<bool(int done, int total)>;

// Paints one report on the current page; the painter works on an A4 portrait
// device with 10 mm margins (prepareReportDevice).
void paintParentReport(QPainter& painter, const ParentReport& report);

// Every report on a page of its own in one PDF. False when the progress
// stopped the batch: no file is written then. Throws IoError when the file
// cannot be written; no half-written file is left.
bool writeParentReportsPdf(const QString& path, const std::vector<ParentReport>& reports,
                           const BatchProgress& progress = {});

// The file names of one PDF per pupil: surname and name made writable
// ("Novak Ana.pdf"); names that would be the same file (also by letter case)
// get a number ("Novak Ana (2).pdf"), in the order of the reports.
QStringList parentReportFileNames(const std::vector<ParentReport>& reports);

struct FolderWritten
{
    QStringList files; // the paths written, in the order of the reports
    bool stopped = false;
};

// One PDF per pupil in the folder (made when missing); a file of the same
// name is replaced. Throws IoError naming the pupil whose file cannot be
// written and how many were written before it; those stay whole.
FolderWritten writeParentReportFolder(const QString& folder, const std::vector<ParentReport>& reports,
                                      const BatchProgress& progress = {});

// "Poročilo za starše - Novak Ana", a title for file dialogs and documents.
QString parentReportTitle(const ParentReport& report);
// "Poročila za starše - 5.A 2023-2024" for a whole class.
QString classParentReportsTitle(int year, int grade, const QString& oddelek);

} // namespace gibomer
