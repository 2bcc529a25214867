// "Pregledi": the analysis view with the main chart, the XT chart beside
// it, the grid of yearly values and the reference strip.
#pragma once

#include "analysis/AnalysisBuilder.h"

#include <QDialog>
#include <functional>

class QCustomPlot;
class QLabel;
class QPushButton;
class QTableView;
class QFrame;

namespace gibomer {

class TDM;
class ResultTableModel;
class TF_PREGLEDI_IZBIRA;
class TF_UREDIGRAF;

class TF_PREGLEDI : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PREGLEDI(TDM& dm, QWidget* parent = nullptr);
    ~TF_PREGLEDI() override;

    void setSelectionWindow(TF_PREGLEDI_IZBIRA* selection) { m_selection = selection; }
    void setChartSettings(TF_UREDIGRAF* settings) { m_settings = settings; }
    // "Natisni pregled"; the button stays disabled while there is none.
    void setPrintHandler(std::function<void()> handler);

    // Each showing: preview mode, the caption with the school's name, a new build.
    void FormShow();
    // Draws a finished build: charts, grid colours and widths, reference strip.
    // `pupil` names the pupil of a pupil's analysis (the parents' report is offered then).
    void showAnalysis(const AnalysisResult& result, std::optional<int> pupil = {});
    const AnalysisResult& analysis() const { return m_analysis; }

    void fcImageBtn3Click(); // "Izberi vrsto pregleda"
    void sbBrisiClick();     // "Natisni pregled"
    void sbShraniClick();    // "Shrani tabelo ..."
    void fcImageBtn2Click(); // "Uredi graf"
    void sbOdpriClick();     // "Pomoč"
    // "Poročilo za starše ...": the pupil's report for the latest year shown, saved as a PDF.
    void sbStarsiClick();
    void sbZapriClick(); // "Zapri"

    // Column widths of the analysis grid for a screen width.
    void applyGridWidths(int screenWidth);
    // The screen width the grid's columns are fitted to (the window's screen).
    std::function<int()> screenWidth;

    QPushButton* fcImageBtn3 = nullptr;
    QPushButton* sbNAtisni = nullptr;
    QPushButton* sbShrani = nullptr;
    QPushButton* fcImageBtn2 = nullptr;
    QPushButton* sbStarsi = nullptr; // shown for a pupil's analysis only
    QPushButton* sbOdpri = nullptr;
    QPushButton* sbZapri = nullptr;
    // The default-norms notice of the analysis shown; hidden when it has none.
    QLabel* lNorme = nullptr;
    QCustomPlot* DBChart = nullptr;
    QCustomPlot* DBChartX = nullptr;
    QTableView* wwDBGrid1 = nullptr;
    QFrame* pReferencne = nullptr;
    // "Refrenčne vrednosti" and what they average (grades, sex, years).
    QLabel* lReferencne = nullptr;
    QTableView* wwDBGrid3 = nullptr;
    // How many T-scores of 0 (no norm) the averages leave out; hidden when none.
    QLabel* lBrezNorme = nullptr;

    // True: "Natisni pregled" shows a preview; false: it prints directly.
    bool PreviewReport = true;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitGridHeight();
    // Sets the grid's columns under the chart's: the year column up to the
    // first test, "vr." and "T" of a test sharing its chart column, XT up to
    // the XT chart's right edge. False (nothing set) where a column would
    // get less than `least` pixels.
    bool alignGridWithCharts(int least);

    TDM& m_dm;
    TF_PREGLEDI_IZBIRA* m_selection = nullptr;
    TF_UREDIGRAF* m_settings = nullptr;
    std::function<void()> m_printHandler;
    ResultTableModel* m_gridModel = nullptr;
    ResultTableModel* m_referenceModel = nullptr;
    AnalysisResult m_analysis;
    std::optional<int> m_pupil;
};

} // namespace gibomer
