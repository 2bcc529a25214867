// "Preverjanje podatkov": the data check's list, with the years to check, and
// stored values that the teacher corrects in place.
#pragma once

#include "records/DataCheck.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

namespace gibomer {

class TDM;

class TF_PREVERJANJE : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PREVERJANJE(TDM& dm, QWidget* parent = nullptr);

    // Runs the check for the chosen years and fills the list.
    void sbPreveriClick();
    void sbShraniClick();
    // A value typed into the list's value column: corrected and scored at
    // once, then the list is checked again.
    void correctValue(int row, const QString& typed);

    const DataCheckResult& result() const { return m_result; }

    QCheckBox* cbLeta = nullptr;
    QSpinBox* seOd = nullptr;
    QSpinBox* seDo = nullptr;
    QPushButton* sbPreveri = nullptr;
    QPushButton* sbShrani = nullptr;
    QPushButton* sbZapri = nullptr;
    QTableWidget* lvNajdeno = nullptr;
    QLabel* lPovzetek = nullptr;

    static constexpr int ValueColumn = 5;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();

    TDM& m_dm;
    DataCheckResult m_result;
    bool m_filling = false;
};

} // namespace gibomer
