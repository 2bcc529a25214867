// The about window: a thin layer over the facts the core gathers.
#include "ui/core/UF_OPROGRAMU.h"

#include "core/Prompter.h"
#include "scoring/NormFiles.h"
#include "ui/core/ProgramIcon.h"

#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace gibomer {

namespace {

QLabel* selectableText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TF_OPROGRAMU::TF_OPROGRAMU(const AboutProgram& about, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_about(about), m_prompter(prompter)
{
    setObjectName(QStringLiteral("F_OPROGRAMU"));
    setWindowTitle(QStringLiteral("O programu"));

    auto* icon = new QLabel;
    icon->setPixmap(programIcon().pixmap(64, 64));
    auto* title = new QLabel(QStringLiteral("Gibomer"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(28);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: rgb(117, 124, 228);"));
    lRazlicica = new QLabel(QStringLiteral("Različica ") + about.version);
    lRazlicica->setObjectName(QStringLiteral("lRazlicica"));
    auto* purpose =
        new QLabel(QStringLiteral("Letni rezultati meritev telesne pripravljenosti učencev šole."));
    auto* heading = new QVBoxLayout;
    heading->addWidget(title);
    heading->addWidget(lRazlicica);
    heading->addWidget(purpose);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(heading, 1);

    lMapaPodatkov =
        selectableText(about.dataFolder + QStringLiteral("\n(") + about.dataFolderReason + QLatin1Char(')'));
    lMapaPodatkov->setObjectName(QStringLiteral("lMapaPodatkov"));
    QStringList normLines = about.normFiles;
    if (about.defaultNormsInUse)
        normLines << defaultNormsNotice();
    lNorme = selectableText(normLines.join(QLatin1Char('\n')));
    lNorme->setObjectName(QStringLiteral("lNorme"));
    auto* facts = new QFormLayout;
    facts->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop);
    facts->addRow(QStringLiteral("Mapa s podatki:"), lMapaPodatkov);
    facts->addRow(QStringLiteral("Podatkovna baza:"), selectableText(about.databaseFile));
    facts->addRow(QStringLiteral("Mapa programa:"), selectableText(about.programFolder));
    facts->addRow(QStringLiteral("Datoteke s t-normami:"), lNorme);

    auto* licence = selectableText(licenceNotice());
    licence->setStyleSheet(QStringLiteral("color: #444;"));

    sbOdpriMapo = new QPushButton(QStringLiteral("&Odpri mapo s podatki"));
    sbOdpriMapo->setObjectName(QStringLiteral("sbOdpriMapo"));
    sbZapri = new QPushButton(QStringLiteral("&Zapri"));
    sbZapri->setObjectName(QStringLiteral("sbZapri"));
    sbZapri->setDefault(true);
    sbOdpriMapo->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbOdpriMapo);
    buttons->addStretch(1);
    buttons->addWidget(sbZapri);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(14);
    layout->addLayout(top);
    layout->addLayout(facts);
    layout->addWidget(licence);
    layout->addLayout(buttons);
    setMinimumWidth(620);
    sbZapri->setFocus();

    connect(sbOdpriMapo, &QPushButton::clicked, this, &TF_OPROGRAMU::sbOdpriMapoClick);
    connect(sbZapri, &QPushButton::clicked, this, &QDialog::accept);
}

void TF_OPROGRAMU::sbOdpriMapoClick()
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::fromNativeSeparators(m_about.dataFolder))))
        m_prompter.message(QStringLiteral("Mape %1 ni bilo mogoče odpreti v upravljalniku datotek.")
                               .arg(m_about.dataFolder));
}

} // namespace gibomer
