// "Tiskanje analiz učencev": prints the pupil analysis of every found pupil,
// one after another, with the current pupil's name and a stop button; pupils
// without results in the chosen years are left out and named at the end.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace gibomer {

class AnalysisReportPrinter;
class ResultTable;

class TF_PREGLEDI_IZTIS : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PREGLEDI_IZTIS(AnalysisReportPrinter& printer, QWidget* parent = nullptr);

    // The found pupils in the order the selection shows them (A_PUCENCI);
    // null or empty leaves nothing to print.
    std::function<const ResultTable*()> foundPupils;
    // Builds the analysis of the pupil in that row into the charts.
    std::function<void(int row)> buildAnalysis;

    // The batch loop; runs once per showing of the window.
    void FormActivate();
    // "Prekini tiskanje": stops after the pupil being printed, closes the window.
    // Once the batch has ended it reads "Zapri".
    void sbIzhodClick();

    bool isRunning() const { return m_running; }
    // True once the last found pupil has been dealt with, until the next showing.
    bool isFinished() const { return m_finished; }
    // Pupils (surname and name) left out because they have no results.
    QStringList leftOut() const { return m_leftOut; }
    // The stop flag: 0 go on, 1 stop.
    int tag = 0;

    QLabel* lCaption = nullptr;
    QLabel* lUcenec = nullptr;
    QLabel* lPreskoceni = nullptr;
    QPlainTextEdit* mPreskoceni = nullptr;
    QPushButton* sbIzhod = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void letEventsThrough();
    void showRunning();
    void showEnded(const QString& caption, const QString& summary);

    AnalysisReportPrinter& m_printer;
    bool m_startedThisShowing = false;
    bool m_running = false;
    bool m_finished = false;
    QStringList m_leftOut;
};

} // namespace gibomer
