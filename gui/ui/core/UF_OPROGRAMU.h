// "O programu" under Pomoč: version, licence, where the school's data lives
// and which norm files score its years.
#pragma once

#include "analysis/AboutProgram.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace gibomer {

class Prompter;

class TF_OPROGRAMU : public QDialog
{
    Q_OBJECT
public:
    TF_OPROGRAMU(const AboutProgram& about, Prompter& prompter, QWidget* parent = nullptr);

    QLabel* lRazlicica;
    QLabel* lMapaPodatkov;
    QLabel* lNorme;
    QPushButton* sbOdpriMapo;
    QPushButton* sbZapri;

private:
    void sbOdpriMapoClick();

    AboutProgram m_about;
    Prompter& m_prompter;
};

} // namespace gibomer
