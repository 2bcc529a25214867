#include "ui/records/UF_NASTAVITVE.h"
#include "ui/widgets/WindowFit.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Restore.h"
#include "records/Settings.h"
#include "records/YearRescoring.h"
#include "ui/core/GibomerApplication.h"
#include "ui/core/Help.h"
#include "ui/records/UF_PRVOGESLO.h"
#include "ui/widgets/DataEditors.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gibomer {

TF_NASTAVITVE::TF_NASTAVITVE(TDM& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("F_NASTAVITVE"));
    setWindowTitle(QStringLiteral("Nastavitve"));
    setModal(true);
    Dataset& settings = m_dm.A_NASTAVITVE();

    auto* school = new QGroupBox(QStringLiteral("Šola"), this);
    auto* grid = new QGridLayout(school);
    DBEdit1 = new DbLineEdit(settings, QStringLiteral("NAZIV"), school);
    DBEdit2 = new DbLineEdit(settings, QStringLiteral("NASLOV"), school);
    DBEdit3 = new DbLineEdit(settings, QStringLiteral("POSTA"), school);
    DBEdit4 = new DbLineEdit(settings, QStringLiteral("KRAJ"), school);
    const QStringList names{QStringLiteral("DBEdit1"), QStringLiteral("DBEdit2"), QStringLiteral("DBEdit3"),
                            QStringLiteral("DBEdit4")};
    const QStringList captions{QStringLiteral("Naziv šole"), QStringLiteral("Naslov"),
                               QStringLiteral("Pošta"), QStringLiteral("Kraj")};
    const QList<DbLineEdit*> edits{DBEdit1, DBEdit2, DBEdit3, DBEdit4};
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < edits.size(); ++i) {
        edits[i]->setObjectName(names[i]);
        grid->addWidget(new QLabel(captions[i], school), i, 0);
    }
    DBEdit1->setMinimumWidth(44 * charWidth);
    DBEdit2->setMinimumWidth(44 * charWidth);
    DBEdit3->setFixedWidth(10 * charWidth);
    DBEdit4->setMinimumWidth(26 * charWidth);
    grid->addWidget(DBEdit1, 0, 1, 1, 2);
    grid->addWidget(DBEdit2, 1, 1, 1, 2);
    grid->addWidget(DBEdit3, 2, 1, Qt::AlignLeft);
    grid->addWidget(DBEdit4, 3, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);

    sbSpremembaGesla = new QPushButton(QStringLiteral("&Spremenba gesla"), this);
    sbIzprazni = new QPushButton(QStringLiteral("&Izprazni celotno bazo"), this);
    sbPreracunaj = new QPushButton(
        QString(YearRescoringTexts::Caption).replace(QStringLiteral("T-"), QStringLiteral("&T-")), this);
    sbPreracunaj->setToolTip(
        QStringLiteral("Po zamenjavi datotek s t-normami: T-vrednosti in XT izbranih let "
                       "izračuna znova iz vpisanih rezultatov."));
    sbObnovi = new QPushButton(QStringLiteral("&Obnovi iz varnostne kopije"), this);
    sbPomoc = new QPushButton(QStringLiteral("&Pomoč"), this);
    sbZapri = new QPushButton(QStringLiteral("&Zapri"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {sbSpremembaGesla, sbIzprazni, sbPreracunaj, sbObnovi, sbPomoc}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    sbZapri->setAutoDefault(false);
    int widest = 0;
    for (QPushButton* button : {sbSpremembaGesla, sbIzprazni, sbPreracunaj, sbObnovi, sbPomoc, sbZapri})
        widest = std::max(widest, button->fontMetrics().horizontalAdvance(button->text()));
    for (QPushButton* button : {sbSpremembaGesla, sbIzprazni, sbPreracunaj, sbObnovi, sbPomoc, sbZapri})
        button->setMinimumWidth(widest + 32);
    buttons->addStretch(1);
    buttons->addWidget(sbZapri);
    sbSpremembaGesla->setObjectName(QStringLiteral("sbSpremembaGesla"));
    sbIzprazni->setObjectName(QStringLiteral("sbIzprazni"));
    sbPreracunaj->setObjectName(QStringLiteral("sbPreracunaj"));
    sbObnovi->setObjectName(QStringLiteral("sbObnovi"));
    sbPomoc->setObjectName(QStringLiteral("sbPomoc"));
    sbZapri->setObjectName(QStringLiteral("sbZapri"));
    connect(sbSpremembaGesla, &QPushButton::clicked, this, &TF_NASTAVITVE::sbSpremembaGeslaClick);
    connect(sbIzprazni, &QPushButton::clicked, this, &TF_NASTAVITVE::sbIzprazniClick);
    connect(sbPreracunaj, &QPushButton::clicked, this, &TF_NASTAVITVE::sbPreracunajClick);
    connect(sbObnovi, &QPushButton::clicked, this, &TF_NASTAVITVE::sbObnoviClick);
    connect(sbPomoc, &QPushButton::clicked, this, &TF_NASTAVITVE::sbPomocClick);
    connect(sbZapri, &QPushButton::clicked, this, &TF_NASTAVITVE::reject);

    auto* norms = new QGroupBox(QStringLiteral("Norme po letih meritev"), this);
    auto* normsLayout = new QVBoxLayout(norms);
    lvNorme = new QTreeWidget(norms);
    lvNorme->setObjectName(QStringLiteral("lvNorme"));
    lvNorme->setRootIsDecorated(false);
    lvNorme->setSelectionMode(QAbstractItemView::NoSelection);
    lvNorme->setHeaderLabels({QStringLiteral("Leto"), QStringLiteral("Datoteka"), QStringLiteral("Izvor"),
                              QStringLiteral("Datum")});
    // Every column whole, the date included, at the window's own width.
    lvNorme->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lvNorme->header()->setStretchLastSection(true);
    normsLayout->addWidget(lvNorme);
    lNorme = new QLabel(norms);
    lNorme->setObjectName(QStringLiteral("lNorme"));
    lNorme->setWordWrap(true);
    normsLayout->addWidget(lNorme);

    auto* left = new QVBoxLayout;
    left->addWidget(school);
    left->addWidget(norms, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    // Tab goes through the school's fields and the norms first, then down the buttons.
    const QList<QWidget*> tabOrder{DBEdit1,    DBEdit2,      DBEdit3,  DBEdit4, lvNorme, sbSpremembaGesla,
                                   sbIzprazni, sbPreracunaj, sbObnovi, sbPomoc, sbZapri};
    for (qsizetype i = 0; i + 1 < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);

    F_PRVOGESLO = new TF_PRVOGESLO(m_dm, this);
    resizeWithinScreen(*this, QSize(680, 480));
}

void TF_NASTAVITVE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runReported([&] { showNormFiles(); });
}

void TF_NASTAVITVE::showNormFiles()
{
    lvNorme->clear();
    bool anyDefault = false;
    const std::vector<NormFileUse> uses = normFilesOfYearsWithResults(m_dm);
    for (const NormFileUse& use : uses) {
        anyDefault = anyDefault || use.isDefault;
        const QStringList cells =
            use.path.isEmpty()
                ? QStringList{QString::number(use.year), QStringLiteral("ni datoteke s t-normami")}
                : QStringList{QString::number(use.year), QFileInfo(use.path).fileName(), normOriginText(use),
                              normFileDateText(use)};
        lvNorme->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    if (uses.empty())
        lNorme->setText(QStringLiteral("V bazi še ni rezultatov."));
    else
        lNorme->setText(anyDefault ? defaultNormsNotice() : QString());
    lNorme->setVisible(!lNorme->text().isEmpty());
}

bool TF_NASTAVITVE::FormCloseQuery()
{
    TDM::PostIfEditing(m_dm.A_NASTAVITVE());
    return true;
}

void TF_NASTAVITVE::reject()
{
    if (FormCloseQuery())
        QDialog::reject();
}

void TF_NASTAVITVE::sbSpremembaGeslaClick()
{
    F_PRVOGESLO->exec();
}

void TF_NASTAVITVE::sbIzprazniClick()
{
    emptyDatabase(m_dm);
}

void TF_NASTAVITVE::sbPreracunajClick()
{
    // Corrections of the school data typed so far are saved first.
    TDM::PostIfEditing(m_dm.A_NASTAVITVE());
    try {
        askAndRescoreYears(m_dm, *m_progress);
    } catch (const SilentAbort&) {
        // The user has been told why nothing was changed.
    }
}

void TF_NASTAVITVE::sbObnoviClick()
{
    // What was typed goes into the copy made before the restore.
    TDM::PostIfEditing(m_dm.A_NASTAVITVE());
    if (RestoreFromBackup(m_dm)) {
        for (DbLineEdit* edit : {DBEdit1, DBEdit2, DBEdit3, DBEdit4})
            edit->refresh();
    }
}

void TF_NASTAVITVE::sbPomocClick()
{
    ShowHelpTopic(QStringLiteral("Nastavitve"));
}

} // namespace gibomer
