/*
 * Builds the "Izbira pregleda" tool window, which collects what an analysis should cover and hands
 * the finished build to the TF_PREGLEDI view. Four kind radio buttons switch a page stack: pupil,
 * class/section, generation or whole school. The pupil page has two sub-pages: a search form, and
 * a grid of found pupils to choose one from. selection() reads every page's widgets into one
 * AnalysisSelection. BuildAnalysis() passes that selection to the builder and shows the result in
 * the view. Batch printing sets the first found pupil current, switches the view to direct
 * printing and runs the installed batch handler.
 */
#include "ui/analysis/UF_PREGLEDI_IZBIRA.h"

#include "analysis/AnalysisBuilder.h"
#include "core/DataModule.h"
#include "core/Prompter.h"
#include "ui/analysis/UF_PREGLEDI.h"
#include "ui/core/GibomerApplication.h"
#include "ui/widgets/ResultTableModel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace gibomer {

OptionalSpinBox::OptionalSpinBox(int minimum, int maximum, QWidget* parent) : QSpinBox(parent)
{
    // The range starts one below the real minimum, and that extra value is shown as the blank
    // special text. For (0, 9) the range becomes -1..9, and -1 displays as " ".
    setRange(minimum - 1, maximum);
    setSpecialValueText(QStringLiteral(" "));
    setValue(minimum - 1);
}

std::optional<int> OptionalSpinBox::optionalValue() const
{
    // A blank box yields nullopt and any other value yields itself, so a caller can tell "not
    // given" apart from the real minimum.
    return isEmpty() ? std::nullopt : std::optional<int>(value());
}

void OptionalSpinBox::setOptionalValue(std::optional<int> v)
{
    // nullopt maps to minimum(), the extra value below the caller's range, which puts the box back
    // to blank.
    setValue(v ? *v : minimum());
}

QValidator::State OptionalSpinBox::validate(QString& input, int& pos) const
{
    // Without this, QSpinBox would reject an emptied field, and the user could not erase a value
    // by typing.
    if (input.trimmed().isEmpty())
        return QValidator::Acceptable;
    return QSpinBox::validate(input, pos);
}

int OptionalSpinBox::valueFromText(const QString& text) const
{
    // Empty typed text maps to the blank value rather than failing to parse.
    if (text.trimmed().isEmpty())
        return minimum();
    return QSpinBox::valueFromText(text);
}

namespace {

// A width of 0 or less leaves the width to the layout.
QLineEdit* upperCaseEdit(QWidget* parent, const QString& name, int width)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (width > 0)
        e->setFixedWidth(width);
    // textEdited fires only on user edits and not on setText, so the setText inside does not
    // re-enter this lambda.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end, so the position is saved first and put back
            // after upper-casing.
            const int pos = e->cursorPosition();
            e->setText(upper);
            e->setCursorPosition(pos);
        }
    });
    return e;
}

QSpinBox* yearSpin(QWidget* parent, const QString& name, int minimum)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    // The upper bound 2200 is shared by every year field; only the lower bound differs per page.
    s->setRange(minimum, 2200);
    s->setFixedWidth(72);
    return s;
}

OptionalSpinBox* optionalSpin(QWidget* parent, const QString& name, int minimum, int maximum, int width)
{
    auto* s = new OptionalSpinBox(minimum, maximum, parent);
    s->setObjectName(name);
    s->setFixedWidth(width);
    return s;
}

// The created button group is returned through `group` and owned by the box. The ids are 0
// "Skupaj", 1 "Moški" and 2 "Ženska"; these ids are what selection() stores as the sex.
QGroupBox* sexGroup(QWidget* parent, const QString& name, QButtonGroup*& group)
{
    auto* box = new QGroupBox(QStringLiteral("Spol"), parent);
    box->setObjectName(name);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 2, 8, 2);
    group = new QButtonGroup(box);
    const QString items[] = {QStringLiteral("&Skupaj"), QStringLiteral("&Moški"), QStringLiteral("Ž&enska")};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(items[i], box);
        group->addButton(radio, i);
        row->addWidget(radio);
    }
    row->addStretch();
    // Starting on "Skupaj" means a checked button always exists, so checkedId() does not return -1
    // here.
    group->button(0)->setChecked(true);
    return box;
}

void setSex(QButtonGroup* group, int index)
{
    // `index` must be 0..2; other values make button() return null.
    group->button(index)->setChecked(true);
}

// The spin boxes are returned through `from` and `to`. The row has no parent until the caller adds
// it to a layout.
QHBoxLayout* yearRange(QWidget* parent, QSpinBox*& from, const QString& fromName, QSpinBox*& to,
                       const QString& toName, int minimum)
{
    auto* row = new QHBoxLayout;
    from = yearSpin(parent, fromName, minimum);
    to = yearSpin(parent, toName, minimum);
    row->addWidget(new QLabel(QStringLiteral("Prikaži rezultate od leta "), parent));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("do leta"), parent));
    row->addWidget(to);
    row->addStretch();
    return row;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Auto-default is off, so focusing one of these buttons does not make it the default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TF_PREGLEDI_IZBIRA::TF_PREGLEDI_IZBIRA(TDM& dm, TF_PREGLEDI& view, const QDate& today)
    : QWidget(&view, Qt::Tool | Qt::WindowStaysOnTopHint), m_dm(dm), m_view(view)
{
    setObjectName(QStringLiteral("F_PREGLEDI_IZBIRA"));
    setWindowTitle(QStringLiteral("Izbira pregleda"));
    resize(632, 364);

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* tipBox = new QGroupBox(QStringLiteral("Izberi tip pregleda"), this);
    tipBox->setObjectName(QStringLiteral("rgTip"));
    auto* tipLayout = new QVBoxLayout(tipBox);
    rgTip = new QButtonGroup(tipBox);
    const QString kinds[] = {QStringLiteral("po &Učencu"), QStringLiteral("po &razredu/oddelku"),
                             QStringLiteral("po &generaciji"), QStringLiteral("&celotna šola")};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(kinds[i], tipBox);
        rgTip->addButton(radio, i);
        tipLayout->addWidget(radio);
    }
    left->addWidget(tipBox);
    left->addStretch();
    cbOstani = new QCheckBox(QStringLiteral("&Ostani na vrhu"), this);
    cbOstani->setObjectName(QStringLiteral("cbOstani"));
    left->addWidget(cbOstani);
    sbZapri = button(this, QStringLiteral("sbZapri"), QStringLiteral("&Zapri"));
    left->addWidget(sbZapri);
    layout->addLayout(left);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsUcenec = new QWidget(PageControl1);
    tsUcenec->setObjectName(QStringLiteral("tsUcenec"));
    auto* pupilLayout = new QVBoxLayout(tsUcenec);
    pupilLayout->setContentsMargins(0, 0, 0, 0);
    PageControl2 = new QStackedWidget(tsUcenec);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    // The page builders assign the member widgets that the connections below use, so every page
    // must be built before the connect calls.
    tsU1 = buildPupilSearchPage();
    tsU2 = buildFoundPupilsPage();
    PageControl2->addWidget(tsU1);
    PageControl2->addWidget(tsU2);
    pupilLayout->addWidget(PageControl2);
    tsRazred = buildClassPage();
    tsGeneracija = buildGenerationPage();
    tsCelotna = buildSchoolPage();
    // The stack order matches the kind ids 0..3, although rgTipClick selects pages by widget and
    // not by index.
    for (QWidget* page : {tsUcenec, tsRazred, tsGeneracija, tsCelotna})
        PageControl1->addWidget(page);
    layout->addWidget(PageControl1, 1);

    // Wraps a member handler so that it runs through runReported; only the two generation spin
    // boxes are connected without this wrapper.
    auto guarded = [this](void (TF_PREGLEDI_IZBIRA::*handler)()) {
        return [this, handler] { runReported([&] { (this->*handler)(); }); };
    };
    connect(rgTip, &QButtonGroup::idClicked, this, guarded(&TF_PREGLEDI_IZBIRA::rgTipClick));
    connect(sbZapri, &QPushButton::clicked, this, guarded(&TF_PREGLEDI_IZBIRA::sbZapriClick));
    // valueChanged already fires while FormCreate sets the defaults, because these connections are
    // made before FormCreate runs.
    connect(seGenU, &QSpinBox::valueChanged, this, [this] { seGenUChange(); });
    connect(seGenG, &QSpinBox::valueChanged, this, [this] { seGenGChange(); });
    connect(sbIzprazniU, &QPushButton::clicked, this, guarded(&TF_PREGLEDI_IZBIRA::sbIzprazniUClick));
    connect(sbIzprazniR, &QPushButton::clicked, this, guarded(&TF_PREGLEDI_IZBIRA::sbIzprazniRClick));
    connect(sbIzprazniG, &QPushButton::clicked, this, guarded(&TF_PREGLEDI_IZBIRA::sbIzprazniGClick));
    connect(fcImageBtn8, &QPushButton::clicked, this, guarded(&TF_PREGLEDI_IZBIRA::fcImageBtn8Click));
    connect(fcImageBtn3, &QPushButton::clicked, this, guarded(&TF_PREGLEDI_IZBIRA::fcImageBtn3Click));
    // Every "Prikaži pregled" button on the pages leads to the same build; the current kind
    // decides which fields count.
    for (QPushButton* b : {fcImageBtn6, fcImageBtn1, fcImageBtn5, sbPregled})
        connect(b, &QPushButton::clicked, this, guarded(&TF_PREGLEDI_IZBIRA::sbPregledClick));
    connect(sbNAtisni, &QPushButton::clicked, this, guarded(&TF_PREGLEDI_IZBIRA::sbNAtisniClick));
    connect(wwDBGrid1, &QTableView::doubleClicked, this, guarded(&TF_PREGLEDI_IZBIRA::sbPregledClick));
    // QList::value gives a default column for an out-of-range section, and its empty field makes
    // the title handler do nothing.
    connect(wwDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        runReported([&] { wwDBGrid1TitleButtonClick(m_pupilModel->columns().value(section).field); });
    });
    // Batch printing stays off until setShowBatchPrint installs a handler.
    sbNAtisni->setEnabled(false);

    FormCreate(today);
}

QWidget* TF_PREGLEDI_IZBIRA::buildPupilSearchPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsU1"));
    auto* grid = new QGridLayout(page);
    // Pupil generation is optional here (1980..2200, blank when unset), unlike seGenG on the
    // generation page.
    seGenU = optionalSpin(page, QStringLiteral("seGenU"), 1980, 2200, 72);
    lLetoU = new QLabel(page);
    lLetoU->setObjectName(QStringLiteral("lLetoU"));
    lLetoU->setMinimumWidth(40);
    lLetoU->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* genRow = new QHBoxLayout;
    genRow->addWidget(new QLabel(QStringLiteral("Poišči učenca za generacijo ki je šolsko leto"), page));
    genRow->addWidget(lLetoU);
    genRow->addWidget(seGenU);
    genRow->addStretch();
    grid->addLayout(genRow, 0, 0, 1, 2);

    seRazredU = optionalSpin(page, QStringLiteral("seRazredU"), 0, 9, 48);
    seOddelekU = upperCaseEdit(page, QStringLiteral("seOddelekU"), 48);
    auto* gradeRow = new QHBoxLayout;
    gradeRow->addWidget(new QLabel(QStringLiteral("obiskoval/a"), page));
    gradeRow->addWidget(seRazredU);
    gradeRow->addWidget(new QLabel(QStringLiteral("razred, ter oddelek"), page));
    gradeRow->addWidget(seOddelekU);
    gradeRow->addStretch();
    grid->addLayout(gradeRow, 1, 0, 1, 2);

    seLetnikU = optionalSpin(page, QStringLiteral("seLetnikU"), 1, 2200, 72);
    ePriimekU = upperCaseEdit(page, QStringLiteral("ePriimekU"), 0);
    eImeU = upperCaseEdit(page, QStringLiteral("eImeU"), 0);
    grid->addWidget(new QLabel(QStringLiteral("Letnik učenca"), page), 2, 0);
    grid->addWidget(seLetnikU, 2, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Priimek"), page), 3, 0);
    grid->addWidget(ePriimekU, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ime"), page), 4, 0);
    grid->addWidget(eImeU, 4, 1);
    grid->addWidget(sexGroup(page, QStringLiteral("rgSpolU"), rgSpolU), 5, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    sbIzprazniU = button(page, QStringLiteral("sbIzprazniU"), QStringLiteral("&Izprazni polja"));
    fcImageBtn8 = button(page, QStringLiteral("fcImageBtn8"), QStringLiteral("&Najdi učenc-a\\e"));
    buttons->addStretch();
    buttons->addWidget(sbIzprazniU);
    buttons->addWidget(fcImageBtn8);
    grid->addLayout(buttons, 6, 0, 1, 2);
    // The stretch row below the buttons pushes the form to the top of the page.
    grid->setRowStretch(7, 1);
    return page;
}

QWidget* TF_PREGLEDI_IZBIRA::buildFoundPupilsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsU2"));
    auto* v = new QVBoxLayout(page);
    v->addLayout(yearRange(page, seLEtoOdU, QStringLiteral("seLEtoOdU"), seLetoDoU,
                           QStringLiteral("seLetoDoU"), 1980));
    v->addWidget(
        new QLabel(QStringLiteral("za učenca: (ustreznega učenca izberite iz seznama v tabeli)"), page));
    wwDBGrid1 = new QTableView(page);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->verticalHeader()->hide();
    wwDBGrid1->horizontalHeader()->setSectionsClickable(true);
    wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
    // The model is parented to this window and not to the page; its columns carry a field, a title
    // and a width.
    m_pupilModel = new ResultTableModel({{QStringLiteral("ID_UCENEC"), QStringLiteral("ID"), 5},
                                         {QStringLiteral("PRIIMEK"), QStringLiteral("PRIIMEK"), 13},
                                         {QStringLiteral("IME"), QStringLiteral("IME"), 10},
                                         {QStringLiteral("ROJSTVO"), QStringLiteral("ROJSTVO"), 9, -1, true},
                                         {QStringLiteral("SPOL"), QStringLiteral("SPOL"), 6}},
                                        this);
    m_pupilModel->attachTo(wwDBGrid1);
    v->addWidget(wwDBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    fcImageBtn6 = button(page, QStringLiteral("fcImageBtn6"), QStringLiteral("&Prikaži pregled"));
    sbNAtisni = button(page, QStringLiteral("sbNAtisni"), QStringLiteral("&Natisni vse"));
    fcImageBtn3 = button(page, QStringLiteral("fcImageBtn3"), QStringLiteral("Ponovni &izbor"));
    buttons->addWidget(fcImageBtn6);
    buttons->addWidget(sbNAtisni);
    buttons->addStretch();
    buttons->addWidget(fcImageBtn3);
    v->addLayout(buttons);
    return page;
}

QWidget* TF_PREGLEDI_IZBIRA::buildClassPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsRazred"));
    auto* v = new QVBoxLayout(page);
    v->addLayout(yearRange(page, seLEtoODR, QStringLiteral("seLEtoODR"), seLEtoDor,
                           QStringLiteral("seLEtoDor"), 1980));
    auto* grid = new QGridLayout;
    seRazredR = optionalSpin(page, QStringLiteral("seRazredR"), 0, 9, 48);
    eOddelekR = upperCaseEdit(page, QStringLiteral("eOddelekR"), 48);
    grid->addWidget(new QLabel(QStringLiteral("za Razred"), page), 0, 0);
    grid->addWidget(seRazredR, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("za Oddelek"), page), 1, 0);
    grid->addWidget(eOddelekR, 1, 1);
    grid->setColumnStretch(2, 1);
    v->addLayout(grid);
    v->addWidget(sexGroup(page, QStringLiteral("RgSpolR"), RgSpolR));
    v->addStretch();
    auto* buttons = new QHBoxLayout;
    fcImageBtn1 = button(page, QStringLiteral("fcImageBtn1"), QStringLiteral("&Prikaži pregled"));
    sbIzprazniR = button(page, QStringLiteral("sbIzprazniR"), QStringLiteral("&Izprazni polja"));
    buttons->addWidget(fcImageBtn1);
    buttons->addStretch();
    buttons->addWidget(sbIzprazniR);
    v->addLayout(buttons);
    return page;
}

QWidget* TF_PREGLEDI_IZBIRA::buildGenerationPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsGeneracija"));
    auto* v = new QVBoxLayout(page);
    v->addLayout(yearRange(page, seLEtoOdG, QStringLiteral("seLEtoOdG"), SeLetoDoG,
                           QStringLiteral("SeLetoDoG"), 1950));
    // seGenG is a plain year spin box, so a generation analysis always has a generation year; its
    // years start at 1950, whereas the pupil and class years start at 1980.
    auto* genRow = new QHBoxLayout;
    seGenG = yearSpin(page, QStringLiteral("seGenG"), 1950);
    lLEto = new QLabel(page);
    lLEto->setObjectName(QStringLiteral("lLEto"));
    lLEto->setMinimumWidth(40);
    lLEto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    genRow->addWidget(new QLabel(QStringLiteral("za generacijo ki je šolsko leto"), page));
    genRow->addWidget(lLEto);
    genRow->addWidget(seGenG);
    genRow->addStretch();
    v->addLayout(genRow);
    auto* gradeRow = new QHBoxLayout;
    seRazredG = optionalSpin(page, QStringLiteral("seRazredG"), 0, 9, 48);
    eOddelekG = upperCaseEdit(page, QStringLiteral("eOddelekG"), 48);
    gradeRow->addWidget(new QLabel(QStringLiteral("obiskovala "), page));
    gradeRow->addWidget(seRazredG);
    gradeRow->addWidget(new QLabel(QStringLiteral("razred"), page));
    gradeRow->addWidget(new QLabel(QStringLiteral("ter oddelek"), page));
    gradeRow->addWidget(eOddelekG);
    gradeRow->addStretch();
    v->addLayout(gradeRow);
    v->addWidget(sexGroup(page, QStringLiteral("rgSpolG"), rgSpolG));
    v->addStretch();
    auto* buttons = new QHBoxLayout;
    fcImageBtn5 = button(page, QStringLiteral("fcImageBtn5"), QStringLiteral("&Prikaži pregled"));
    sbIzprazniG = button(page, QStringLiteral("sbIzprazniG"), QStringLiteral("&Izprazni polja"));
    buttons->addWidget(fcImageBtn5);
    buttons->addStretch();
    buttons->addWidget(sbIzprazniG);
    v->addLayout(buttons);
    return page;
}

QWidget* TF_PREGLEDI_IZBIRA::buildSchoolPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsCelotna"));
    auto* v = new QVBoxLayout(page);
    v->addLayout(yearRange(page, seLEtoOdC, QStringLiteral("seLEtoOdC"), seLEtoDoC,
                           QStringLiteral("seLEtoDoC"), 1950));
    v->addWidget(sexGroup(page, QStringLiteral("rgSpolC"), rgSpolC));
    v->addStretch();
    auto* buttons = new QHBoxLayout;
    sbPregled = button(page, QStringLiteral("sbPregled"), QStringLiteral("&Prikaži pregled"));
    buttons->addWidget(sbPregled);
    buttons->addStretch();
    v->addLayout(buttons);
    return page;
}

void TF_PREGLEDI_IZBIRA::FormCreate(const QDate& today)
{
    // Defaults are derived from `today` by defaultSelection.
    const AnalysisSelection d = defaultSelection(today);
    seGenG->setValue(d.genG);
    seGenU->setValue(d.genG);
    // These labels are also refreshed explicitly, since setValue emits no signal when the value is
    // unchanged and the labels would then stay empty.
    seGenGChange();
    seGenUChange();
    seLEtoOdU->setValue(d.letoOdU);
    seLetoDoU->setValue(d.letoDoU);
    seLEtoODR->setValue(d.letoOdR);
    seLEtoDor->setValue(d.letoDoR);
    seLEtoOdG->setValue(d.letoOdG);
    SeLetoDoG->setValue(d.letoDoG);
    seLEtoOdC->setValue(d.letoOdC);
    seLEtoDoC->setValue(d.letoDoC);
    // The clear handlers run after the defaults, so the search and filter fields start blank and
    // every sex group starts on "Skupaj".
    sbIzprazniUClick();
    sbIzprazniRClick();
    sbIzprazniGClick();
    // This relies on the AnalysisKind values matching the radio ids 0..3.
    rgTip->button(static_cast<int>(d.kind))->setChecked(true);
    rgTipClick();
}

void TF_PREGLEDI_IZBIRA::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page is set again on every show, so the window always opens on the page of the checked
    // kind.
    rgTipClick(); // the page always matches the chosen kind
}

void TF_PREGLEDI_IZBIRA::rgTipClick()
{
    switch (rgTip->checkedId()) {
    case 0:
        PageControl1->setCurrentWidget(tsUcenec);
        // Only the first time the pupil kind is shown does the sub-page switch to the search form.
        // After that, the pupil sub-page stays on whichever of the two pages the user left it.
        if (!m_subPageChosen) {
            PageControl2->setCurrentWidget(tsU1);
            m_subPageChosen = true;
        }
        break;
    case 1:
        PageControl1->setCurrentWidget(tsRazred);
        break;
    case 2:
        PageControl1->setCurrentWidget(tsGeneracija);
        break;
    // This also catches -1, meaning no kind checked, and shows the whole-school page.
    default:
        PageControl1->setCurrentWidget(tsCelotna);
        break;
    }
}

void TF_PREGLEDI_IZBIRA::seGenUChange()
{
    // Shows nothing while the pupil generation is blank.
    lLetoU->setText(seGenU->isEmpty() ? QString() : schoolYearPrefix(seGenU->value()));
}

void TF_PREGLEDI_IZBIRA::seGenGChange()
{
    lLEto->setText(schoolYearPrefix(seGenG->value()));
}

void TF_PREGLEDI_IZBIRA::sbIzprazniUClick()
{
    seLetnikU->clear();
    seRazredU->clear();
    seOddelekU->clear();
    ePriimekU->clear();
    eImeU->clear();
    seGenU->clear();
    setSex(rgSpolU, 0);
}

void TF_PREGLEDI_IZBIRA::sbIzprazniRClick()
{
    seRazredR->clear();
    eOddelekR->clear();
    setSex(RgSpolR, 0);
}

void TF_PREGLEDI_IZBIRA::sbIzprazniGClick()
{
    seRazredG->clear();
    eOddelekG->clear();
    setSex(rgSpolG, 0);
}

AnalysisSelection TF_PREGLEDI_IZBIRA::selection() const
{
    AnalysisSelection s;
    // checkedId() is -1 when no kind is checked; clamping maps that to kind 0, the first button.
    s.kind = static_cast<AnalysisKind>(std::max(0, rgTip->checkedId()));
    s.genU = seGenU->optionalValue();
    s.razredU = seRazredU->optionalValue();
    s.oddelekU = seOddelekU->text().trimmed();
    s.letnikU = seLetnikU->optionalValue();
    s.priimekU = ePriimekU->text().trimmed();
    s.imeU = eImeU->text().trimmed();
    // The sex values are the sexGroup ids 0..2.
    s.spolU = rgSpolU->checkedId();
    s.letoOdU = seLEtoOdU->value();
    s.letoDoU = seLetoDoU->value();
    s.letoOdR = seLEtoODR->value();
    s.letoDoR = seLEtoDor->value();
    s.razredR = seRazredR->optionalValue();
    s.oddelekR = eOddelekR->text().trimmed();
    s.spolR = RgSpolR->checkedId();
    s.letoOdG = seLEtoOdG->value();
    s.letoDoG = SeLetoDoG->value();
    s.genG = seGenG->value();
    s.razredG = seRazredG->optionalValue();
    s.oddelekG = eOddelekG->text().trimmed();
    s.spolG = rgSpolG->checkedId();
    s.letoOdC = seLEtoOdC->value();
    s.letoDoC = seLEtoDoC->value();
    s.spolC = rgSpolC->checkedId();
    s.ostaniNaVrhu = cbOstani->isChecked();
    // The pupil part of the selection comes from the found table, which is null before any search,
    // and from the current grid row, which is -1 when none.
    takeChosenPupil(s, foundPupils(), currentPupilRow());
    return s;
}

void TF_PREGLEDI_IZBIRA::BuildAnalysis()
{
    // The wait cursor is restored by the local struct's destructor, so it is also restored when
    // building or showing throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor
    {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    const AnalysisSelection chosen = selection();
    const AnalysisResult result = gibomer::BuildAnalysis(m_dm, chosen);
    // A pupil id is passed only for a pupil analysis whose pupil was actually chosen from the
    // grid; the view then offers the parents' report.
    const bool pupil =
        chosen.kind == AnalysisKind::Pupil && chosen.pupilState == AnalysisSelection::PupilState::Chosen;
    m_view.showAnalysis(result, pupil ? std::optional<int>(chosen.pupil.id) : std::nullopt);
    // Unless "Ostani na vrhu" is checked, the window hides after each shown build.
    if (!cbOstani->isChecked() && isVisible())
        hide();
}

void TF_PREGLEDI_IZBIRA::fcImageBtn8Click()
{
    // Replaces the grid with the search result. m_subPageChosen is set so that a later kind change
    // does not jump back to the search form.
    m_pupilModel->setTable(FindPupils(m_dm, selection()).A_PUCENCI);
    m_searched = true;
    PageControl2->setCurrentWidget(tsU2);
    m_subPageChosen = true;
}

void TF_PREGLEDI_IZBIRA::fcImageBtn3Click()
{
    // Only the sub-page changes; the found table and m_searched stay, so the earlier result still
    // counts in selection().
    PageControl2->setCurrentWidget(tsU1);
}

void TF_PREGLEDI_IZBIRA::wwDBGrid1TitleButtonClick(const QString& field)
{
    // Sorting is ignored before the first search and for header sections that have no field.
    if (field.isEmpty() || !m_searched)
        return;
    m_pupilModel->setSort(toggledSort(m_pupilModel->sort(), field));
}

const ResultTable* TF_PREGLEDI_IZBIRA::foundPupils() const
{
    // Null means no search has been made, which is different from a search that found nobody.
    return m_searched ? &m_pupilModel->table() : nullptr;
}

int TF_PREGLEDI_IZBIRA::currentPupilRow() const
{
    const QModelIndex current = wwDBGrid1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TF_PREGLEDI_IZBIRA::choosePupil(int row)
{
    // Out-of-range rows, including any row of an empty table, are ignored.
    if (row < 0 || row >= m_pupilModel->rowCount())
        return;
    // The current index is what currentPupilRow() and so selection() read, and the whole row is
    // selected with it.
    wwDBGrid1->selectionModel()->setCurrentIndex(
        m_pupilModel->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TF_PREGLEDI_IZBIRA::sbPregledClick()
{
    BuildAnalysis();
}

void TF_PREGLEDI_IZBIRA::setShowBatchPrint(std::function<void()> handler)
{
    m_showBatchPrint = std::move(handler);
    // An empty handler disables the "Natisni vse" button.
    sbNAtisni->setEnabled(static_cast<bool>(m_showBatchPrint));
}

void TF_PREGLEDI_IZBIRA::sbNAtisniClick()
{
    if (!m_showBatchPrint)
        return;
    const ResultTable* found = foundPupils();
    // Both "no search yet" and "nothing found" end with the same message.
    if (!found || found->isEmpty()) {
        m_dm.prompter().message(QStringLiteral("Ni najdenih učencev, zato ni česa natisniti. "
                                               "Najprej poiščite učence s tipko „Najdi učenc-a\\e“."));
        return;
    }
    // The run starts from the first found pupil, made current in the grid.
    choosePupil(0);
    cbOstani->setChecked(true); // the window stays open during and after the run
    // Direct printing is switched on for the run only. The local struct's destructor switches
    // preview back on when the handler returns or throws.
    m_view.PreviewReport = false;
    struct RestorePreview
    {
        TF_PREGLEDI& view;
        ~RestorePreview() { view.PreviewReport = true; }
    } restore{m_view};
    m_showBatchPrint();
}

void TF_PREGLEDI_IZBIRA::sbZapriClick()
{
    // The window is only hidden, so every field, the found list and the chosen sub-page remain for
    // the next show.
    hide();
}

} // namespace gibomer
