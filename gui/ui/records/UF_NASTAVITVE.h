// "Nastavitve": the school's name and address, the norm files of each year,
// the password change, the emptying of the whole database, its restoring
// from a backup copy and the rescoring of chosen years.
#pragma once

#include "core/Progress.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace gibomer {

class DbLineEdit;
class TDM;
class TF_PRVOGESLO;

class TF_NASTAVITVE : public QDialog
{
    Q_OBJECT
public:
    explicit TF_NASTAVITVE(TDM& dm, QWidget* parent = nullptr);
    // Where the rescoring shows its progress; none until set.
    void setProgressDisplay(ProgressDisplay* progress) { m_progress = progress ? progress : &m_noProgress; }

    bool FormCloseQuery();
    void reject() override;

    void sbSpremembaGeslaClick();
    void sbIzprazniClick();
    void sbPreracunajClick();
    // "Obnovi iz varnostne kopije": the database back from a backup copy.
    void sbObnoviClick();
    void sbPomocClick();
    // Lists the norm file of each year with results, again at every showing.
    void showNormFiles();

    DbLineEdit* DBEdit1 = nullptr;
    DbLineEdit* DBEdit2 = nullptr;
    DbLineEdit* DBEdit3 = nullptr;
    DbLineEdit* DBEdit4 = nullptr;
    QPushButton* sbSpremembaGesla = nullptr;
    QPushButton* sbIzprazni = nullptr;
    QPushButton* sbPreracunaj = nullptr;
    QPushButton* sbObnovi = nullptr;
    QPushButton* sbPomoc = nullptr;
    QPushButton* sbZapri = nullptr;
    TF_PRVOGESLO* F_PRVOGESLO = nullptr;
    QTreeWidget* lvNorme = nullptr;
    QLabel* lNorme = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TDM& m_dm;
    NoProgress m_noProgress;
    ProgressDisplay* m_progress = &m_noProgress;
};

} // namespace gibomer
