// "Pregled oddelka": the pupils of a class (or a whole grade) in one school
// year with their results, T-scores coloured by band and XT, the class's
// statistics per test, reasons for tests not done, a chart of the class's
// T-scores, and the year's completeness on a page of its own; the tables
// saved as .xlsx, CSV or PDF.
#pragma once

#include "analysis/ClassOverview.h"
#include "analysis/ParentReport.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCustomPlot;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;

namespace gibomer {

class Prompter;
class TDM;
struct TableSheet;

class TF_PREGLEDODDELKA : public QDialog
{
    Q_OBJECT
public:
    TF_PREGLEDODDELKA(TDM& dm, Prompter& prompter, QWidget* parent = nullptr);

    // Reads the overview of the chosen year, grade and class, and the year's completeness.
    void sbPrikaziClick();
    // Asks for a file and writes both tables: .xlsx, or CSV or PDF for a name ending so.
    void sbShraniClick();
    // Stores the reason of a pupil's test (a row of the overview) and shows the tables anew;
    // an empty reason removes it. A test with a result needs no reason: the user is told so.
    void setReason(int pupilRow, int test, const QString& reason);
    // The reports for parents of the class shown: every pupil on a page of one PDF, or one PDF
    // per pupil in a chosen folder; with progress, stopped by "Prekini".
    void parentReportsToPdf();
    void parentReportsToFolder();

    const ClassOverview& overview() const { return m_overview; }
    const Completeness& yearCompleteness() const { return m_completeness; }

    QSpinBox* seLeto() const { return m_leto; }
    QSpinBox* seRazred() const { return m_razred; }
    QLineEdit* eOddelek() const { return m_oddelek; }
    QTableWidget* gOddelek() const { return m_grid; }
    QTableWidget* gPopolnost() const { return m_completenessGrid; }
    QTabWidget* pages() const { return m_pages; }
    QCustomPlot* chart() const { return m_chart; }
    QLabel* lStanje() const { return m_status; }

    // The grid column of a test's raw value (its T-score is the next one).
    static int rawColumn(int test);
    // Forgets the choice that new windows start with (kept between openings in one run).
    static void forgetLastChoice();

private:
    void showTables();
    // The reports of the class shown; none (after telling the user why) when there is no class.
    std::vector<ParentReport> classReports();
    // A progress window's step for the core's batch writers.
    std::function<bool(int, int)> progressStep(QProgressDialog& progress);
    std::unique_ptr<QProgressDialog> reportsProgress(int count);
    void reasonMenu(int row, int column);

    TDM& m_dm;
    Prompter& m_prompter;
    QSpinBox* m_leto = nullptr;
    QLabel* m_letoPred = nullptr;
    QSpinBox* m_razred = nullptr;
    QLineEdit* m_oddelek = nullptr;
    QLabel* m_status = nullptr;
    QTabWidget* m_pages = nullptr;
    QTableWidget* m_grid = nullptr;
    QTableWidget* m_completenessGrid = nullptr;
    QLabel* m_completenessTitle = nullptr;
    QCustomPlot* m_chart = nullptr;
    ClassOverview m_overview;
    Completeness m_completeness;
};

} // namespace gibomer
