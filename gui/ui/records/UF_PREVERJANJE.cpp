#include "ui/records/UF_PREVERJANJE.h"
#include "ui/widgets/WindowFit.h"

#include "analysis/TableSaving.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Formats.h"
#include "core/Prompter.h"
#include "core/TestTables.h"
#include "ui/core/GibomerApplication.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gibomer {

namespace {

QTableWidgetItem* readOnly(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

TF_PREVERJANJE::TF_PREVERJANJE(TDM& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("F_PREVERJANJE"));
    setWindowTitle(QStringLiteral("Preverjanje podatkov"));
    setModal(true);

    cbLeta = new QCheckBox(QStringLiteral("&Le leta od"), this);
    cbLeta->setObjectName(QStringLiteral("cbLeta"));
    seOd = new QSpinBox(this);
    seOd->setObjectName(QStringLiteral("seOd"));
    seDo = new QSpinBox(this);
    seDo->setObjectName(QStringLiteral("seDo"));
    const int thisYear = QDate::currentDate().year();
    for (QSpinBox* year : {seOd, seDo}) {
        year->setRange(1950, 2200);
        year->setValue(thisYear);
        year->setEnabled(false);
    }
    connect(cbLeta, &QCheckBox::toggled, seOd, &QSpinBox::setEnabled);
    connect(cbLeta, &QCheckBox::toggled, seDo, &QSpinBox::setEnabled);
    sbPreveri = new QPushButton(QStringLiteral("&Preveri"), this);
    sbPreveri->setObjectName(QStringLiteral("sbPreveri"));
    sbShrani = new QPushButton(QStringLiteral("&Shrani seznam ..."), this);
    sbShrani->setObjectName(QStringLiteral("sbShrani"));
    sbZapri = new QPushButton(QStringLiteral("&Zapri"), this);
    sbZapri->setObjectName(QStringLiteral("sbZapri"));
    for (QPushButton* button : {sbPreveri, sbShrani, sbZapri})
        button->setAutoDefault(false);
    auto* top = new QHBoxLayout;
    top->addWidget(cbLeta);
    top->addWidget(seOd);
    top->addWidget(new QLabel(QStringLiteral("do"), this));
    top->addWidget(seDo);
    top->addWidget(sbPreveri);
    top->addStretch(1);
    top->addWidget(sbShrani);
    top->addWidget(sbZapri);

    lvNajdeno = new QTableWidget(0, 7, this);
    lvNajdeno->setObjectName(QStringLiteral("lvNajdeno"));
    lvNajdeno->setHorizontalHeaderLabels({QStringLiteral("Zadeva"), QStringLiteral("Učenec"),
                                          QStringLiteral("Oddelek"), QStringLiteral("Leto"),
                                          QStringLiteral("Test"), QStringLiteral("Vrednost"),
                                          QStringLiteral("Razpon / opis")});
    lvNajdeno->verticalHeader()->hide();
    lvNajdeno->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvNajdeno->setSelectionMode(QAbstractItemView::SingleSelection);
    lvNajdeno->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    lvNajdeno->horizontalHeader()->setStretchLastSection(true);
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int widths[] = {16, 24, 8, 6, 22, 14};
    for (int i = 0; i < 6; ++i)
        lvNajdeno->setColumnWidth(i, widths[i] * charWidth);
    connect(lvNajdeno, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != ValueColumn)
            return;
        const int row = item->row();
        const QString typed = item->text();
        // The list is filled again afterwards: leave the item's signal first.
        QMetaObject::invokeMethod(
            this, [this, row, typed] { runReported([&] { correctValue(row, typed); }); },
            Qt::QueuedConnection);
    });

    lPovzetek = new QLabel(this);
    lPovzetek->setObjectName(QStringLiteral("lPovzetek"));
    lPovzetek->setWordWrap(true);
    auto* hint =
        new QLabel(QStringLiteral("Napačno vrednost popravite kar v stolpcu Vrednost (dvojni klik); "
                                  "vrstica se takoj znova izračuna. Prazna vrednost izbriše rezultat."),
                   this);
    hint->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lvNajdeno, 1);
    layout->addWidget(lPovzetek);
    layout->addWidget(hint);

    connect(sbPreveri, &QPushButton::clicked, this, [this] { runReported([&] { sbPreveriClick(); }); });
    connect(sbShrani, &QPushButton::clicked, this, [this] { runReported([&] { sbShraniClick(); }); });
    connect(sbZapri, &QPushButton::clicked, this, &QDialog::accept);
    resizeWithinScreen(*this, QSize(1000, 600));
}

void TF_PREVERJANJE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runReported([&] { sbPreveriClick(); });
}

void TF_PREVERJANJE::sbPreveriClick()
{
    const bool years = cbLeta->isChecked();
    if (years && seOd->value() > seDo->value())
        abortWithMessage(m_dm.prompter(), QStringLiteral("Leto »do« je pred letom »od«. Popravite leti."));
    m_result = years ? checkData(m_dm, seOd->value(), seDo->value()) : checkData(m_dm);
    fill();
}

void TF_PREVERJANJE::sbShraniClick()
{
    const QString path =
        saveTables(m_dm.prompter(), QStringLiteral("Preverjanje podatkov"), {dataCheckSheet(m_result)});
    if (!path.isEmpty())
        m_dm.prompter().message(
            QStringLiteral("Seznam je shranjen v %1.").arg(QDir::toNativeSeparators(path)));
}

void TF_PREVERJANJE::fill()
{
    m_filling = true;
    const int current = lvNajdeno->currentRow();
    lvNajdeno->setRowCount(0);
    lvNajdeno->setRowCount(int(m_result.findings.size()));
    for (int row = 0; row < m_result.findings.size(); ++row) {
        const DataFinding& f = m_result.findings[row];
        lvNajdeno->setItem(row, 0, readOnly(findingKindText(f.kind)));
        lvNajdeno->setItem(row, 1, readOnly(f.pupil));
        lvNajdeno->setItem(row, 2, readOnly(f.className));
        lvNajdeno->setItem(row, 3, readOnly(f.year > 0 ? QString::number(f.year) : QString()));
        lvNajdeno->setItem(row, 4, readOnly(findingTestText(f)));
        auto* value = new QTableWidgetItem(f.value ? formatGeneral(*f.value) : QString());
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!f.correctable())
            value->setFlags(value->flags() & ~Qt::ItemIsEditable);
        else
            value->setToolTip(QStringLiteral("Dvojni klik: popravi vrednost"));
        lvNajdeno->setItem(row, ValueColumn, value);
        lvNajdeno->setItem(row, 6, readOnly(findingDetailText(f)));
    }
    if (current >= 0 && current < lvNajdeno->rowCount())
        lvNajdeno->selectRow(current);
    QString summary = m_result.findings.isEmpty()
                          ? QStringLiteral("Ni najdenih zadev.")
                          : QStringLiteral("Najdenih zadev: %1.").arg(m_result.findings.size());
    if (!m_result.rulesProblem.isEmpty())
        summary += QLatin1Char(' ') + m_result.rulesProblem + QStringLiteral(" Vrednosti niso preverjene.");
    lPovzetek->setText(summary);
    m_filling = false;
}

void TF_PREVERJANJE::correctValue(int row, const QString& typed)
{
    if (row < 0 || row >= m_result.findings.size() || !m_result.findings[row].correctable())
        return;
    const DataFinding finding = m_result.findings[row];
    std::optional<double> value;
    if (!typed.trimmed().isEmpty()) {
        value = parseTypedNumber(typed);
        if (!value) {
            fill(); // the stored value back in its cell
            abortWithMessage(
                m_dm.prompter(),
                QStringLiteral("Vrednost »%1« ni število. Decimalke ločite z vejico.").arg(typed.trimmed()));
        }
    }
    try {
        correctResultValue(m_dm, finding.resultsId, finding.test, value);
    } catch (...) {
        fill();
        throw;
    }
    sbPreveriClick();
}

} // namespace gibomer
