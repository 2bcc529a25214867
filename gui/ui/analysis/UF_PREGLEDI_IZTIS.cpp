/*
 * Prints the analysis of every found pupil into one printer job or PDF. Showing the window starts
 * FormActivate on a zero-delay timer, so the window is painted first. FormActivate copies the
 * found pupils, opens a single ReportOutput and, for each row, has the buildAnalysis callback fill
 * the charts. It skips pupils with no result and otherwise prints one report. The public flag tag
 * is how a stop gets in: closing, Esc or the button set it to 1, and processEvents calls inside
 * the loop let those clicks be handled between steps. m_running and m_startedThisShowing keep the
 * loop to one run per showing.
 */
#include "ui/analysis/UF_PREGLEDI_IZTIS.h"

#include "analysis/Report.h"
#include "core/ResultTable.h"
#include "ui/analysis/QR_IZPIS1.h"
#include "ui/analysis/ReportPrinting.h"
#include "ui/core/GibomerApplication.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace gibomer {

// Builds a blue panel holding the pupil name, which becomes the summary at the end, and the hidden
// list of skipped pupils, over a dark strip with the single stop button. It ends with showRunning,
// so the first showing starts from the same state as any later one.
TF_PREGLEDI_IZTIS::TF_PREGLEDI_IZTIS(AnalysisReportPrinter& printer, QWidget* parent)
    : QDialog(parent), m_printer(printer)
{
    setObjectName(QStringLiteral("F_PREGLEDI_IZTIS"));
    setWindowTitle(QStringLiteral("Tiskanje analiz učencev"));
    setMinimumSize(405, 148);
    setModal(true);

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAutoFillBackground(true);
    QPalette blue = panel->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 200));
    blue.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(blue);
    auto* caption = new QLabel(QStringLiteral("Tiskam učenca "));
    lCaption = caption;
    lUcenec = new QLabel;
    lUcenec->setObjectName(QStringLiteral("lUcenec"));
    QFont bold = lUcenec->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lUcenec->setFont(bold);
    caption->setFont(bold);
    lUcenec->setMinimumWidth(200);
    lUcenec->setWordWrap(true); // a long name takes two lines
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(caption);
    nameRow->addWidget(lUcenec, 1);
    lPreskoceni = new QLabel;
    lPreskoceni->setObjectName(QStringLiteral("lPreskoceni"));
    lPreskoceni->setWordWrap(true);
    mPreskoceni = new QPlainTextEdit;
    mPreskoceni->setObjectName(QStringLiteral("mPreskoceni"));
    mPreskoceni->setReadOnly(true);
    mPreskoceni->setMinimumHeight(120);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(16, 12, 16, 12);
    panelLayout->addStretch();
    panelLayout->addLayout(nameRow);
    panelLayout->addWidget(lPreskoceni);
    panelLayout->addWidget(mPreskoceni, 1);
    panelLayout->addStretch();

    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("Panel2"));
    strip->setAutoFillBackground(true);
    QPalette darkBlue = strip->palette();
    darkBlue.setColor(QPalette::Window, QColor(0, 0, 110));
    strip->setPalette(darkBlue);
    strip->setFixedHeight(46);
    sbIzhod = new QPushButton(QStringLiteral("&Prekini tiskanje"));
    sbIzhod->setObjectName(QStringLiteral("sbIzhod"));
    sbIzhod->setFont(bold);
    sbIzhod->setStyleSheet(QStringLiteral("QPushButton { color: yellow; background: rgb(0, 0, 150);"
                                          " border: 1px solid rgb(120, 120, 220); padding: 4px 14px; }"
                                          "QPushButton:pressed { background: rgb(0, 0, 90); }"));
    sbIzhod->setAutoDefault(false);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(8, 6, 8, 6);
    stripLayout->addStretch();
    stripLayout->addWidget(sbIzhod);
    stripLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel, 1);
    layout->addWidget(strip);

    connect(sbIzhod, &QPushButton::clicked, this, &TF_PREGLEDI_IZTIS::sbIzhodClick);
    showRunning();
}

void TF_PREGLEDI_IZTIS::showRunning()
{
    m_finished = false;
    m_leftOut.clear();
    lCaption->setText(QStringLiteral("Tiskam učenca "));
    lUcenec->clear();
    lPreskoceni->hide();
    mPreskoceni->hide();
    mPreskoceni->clear();
    sbIzhod->setText(QStringLiteral("&Prekini tiskanje"));
    // Shrinks back to the minimum, because showEnded may have enlarged the window at the end of an
    // earlier batch.
    resize(minimumSize());
}

// The end of a batch: what happened, the pupils left out, and a close button.
void TF_PREGLEDI_IZTIS::showEnded(const QString& caption, const QString& summary)
{
    lCaption->setText(caption);
    lUcenec->setText(summary);
    // The label and list of skipped pupils appear only when at least one pupil was left out;
    // otherwise they stay hidden from showRunning.
    if (!m_leftOut.isEmpty()) {
        lPreskoceni->setText(QStringLiteral("Brez rezultatov v izbranih letih, zato niso natisnjeni (%1):")
                                 .arg(m_leftOut.size()));
        mPreskoceni->setPlainText(m_leftOut.join(QLatin1Char('\n')));
        lPreskoceni->show();
        mPreskoceni->show();
    }
    // The width becomes at least 500. The height grows to at least 360 only when the skipped list
    // is shown, e.g. a 405×148 window with skipped pupils becomes 500×360.
    resize(qMax(width(), 500), m_leftOut.isEmpty() ? height() : qMax(height(), 360));
    sbIzhod->setText(QStringLiteral("&Zapri"));
}

void TF_PREGLEDI_IZTIS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Activation can come more than once while the window is up; the loop
    // starts only once per showing, after the window has been painted.
    if (m_startedThisShowing || m_running)
        return;
    m_startedThisShowing = true;
    showRunning();
    // The zero-delay timer runs FormActivate after this event returns and the window has been
    // painted. Exceptions are caught here and shown, because Qt does not support exceptions
    // leaving an event handler.
    QTimer::singleShot(0, this, [this] {
        try {
            FormActivate();
        } catch (...) {
            showError(std::current_exception());
        }
    });
}

void TF_PREGLEDI_IZTIS::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // While the loop still runs, the flag stays set so that showing again cannot start a second
    // loop; Running's destructor clears it once the loop ends.
    if (!m_running)
        m_startedThisShowing = false;
}

void TF_PREGLEDI_IZTIS::closeEvent(QCloseEvent* event)
{
    // Closing by any route sets the stop flag, so the loop ends after the pupil being printed.
    tag = 1;
    QDialog::closeEvent(event);
}

void TF_PREGLEDI_IZTIS::done(int result)
{
    tag = 1; // Esc and the close box stop the batch as the button does
    QDialog::done(result);
}

void TF_PREGLEDI_IZTIS::sbIzhodClick()
{
    tag = 1;
    close();
}

void TF_PREGLEDI_IZTIS::letEventsThrough()
{
    // These calls are what let a click on the stop button, Esc or the close box set tag during the
    // loop.
    QApplication::processEvents();
}

void TF_PREGLEDI_IZTIS::FormActivate()
{
    if (m_running)
        return;
    m_running = true;
    // This guard clears m_running on every way out of FormActivate, including the early returns
    // and a rethrown exception.
    struct Running
    {
        TF_PREGLEDI_IZTIS& window;
        ~Running()
        {
            window.m_running = false;
            // If the window was closed during the batch, hideEvent left m_startedThisShowing set;
            // it is cleared here so that the next showing starts a new batch.
            if (!window.isVisible())
                window.m_startedThisShowing = false;
        }
    } running{*this};

    // The flag is cleared at the start of each batch, so a stop from the previous showing does not
    // carry over.
    tag = 0;
    const ResultTable* found = foundPupils ? foundPupils() : nullptr;
    if (!found || found->isEmpty()) {
        close(); // the selection window says that there is nothing to print
        return;
    }
    // The pupils as they were when the batch began, whatever the selection does meanwhile.
    const ResultTable pupils = *found;

    // One output for the whole batch: one printer job, or one PDF file asked
    // for once, one report after another.
    ReportOutput output(m_printer.prompter(), m_printer.printer());
    // If opening fails or the PDF file dialog is cancelled, the window closes and nothing is
    // printed.
    if (!output.open(proposedPdfPath(QStringLiteral("Analize učencev")), windowTitle())) {
        close();
        return;
    }
    const auto printedSummary = [&output] {
        QString text = QStringLiteral("Natisnjenih poročil: %1.").arg(output.reportCount());
        if (!output.pdfFile().isEmpty())
            text += QStringLiteral("\nDatoteka: %1").arg(QFileInfo(output.pdfFile()).fileName());
        return text;
    };
    try {
        // The stop flag is tested before each pupil, so a stop takes effect once the current
        // pupil's report is done.
        for (int row = 0; row < pupils.rowCount() && tag == 0; ++row) {
            letEventsThrough();
            const QString name = pupils.value(row, QStringLiteral("PRIIMEK")).toString() + QLatin1Char(' ') +
                                 pupils.value(row, QStringLiteral("IME")).toString();
            lUcenec->setText(name);
            lUcenec->repaint();
            repaint();
            letEventsThrough();
            if (buildAnalysis)
                buildAnalysis(row);
            // When analysisRows is not set, an empty table is tested, and the pupil counts as
            // having no results.
            if (!hasAnyResult(m_printer.analysisRows ? m_printer.analysisRows() : ResultTable())) {
                m_leftOut << name; // an empty report helps nobody
                continue;
            }
            // Redraws at once, so the chart already shows this pupil's analysis when makeReport is
            // called.
            if (m_printer.mainChart)
                m_printer.mainChart->replot(QCustomPlot::rpImmediateRefresh);
            letEventsThrough();
            m_printer.makeReport()->Print(output);
            letEventsThrough();
        }
    } catch (...) {
        // What was printed stays: the document is ended before the error shows.
        output.finish();
        showEnded(QStringLiteral("Tiskanje je ustavila napaka. "), printedSummary());
        // The rethrow reaches the catch in showEvent's timer lambda, which shows the error over
        // the summary.
        throw;
    }
    output.finish();
    // After a stop tag is 1, so no end summary is shown and m_finished stays false.
    if (tag == 0) {
        m_finished = true;
        showEnded(QStringLiteral("Tiskanje je končano. "), printedSummary());
    }
}

} // namespace gibomer
