#include "ui/core/QtPrompter.h"
#include "ui/widgets/WindowFit.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gibomer {

QWidget* QtPrompter::parentWindow()
{
    return QApplication::activeWindow();
}

// A message longer than a screen (the report of an archive with hundreds of
// files) is shown in a box that scrolls.
static void showLongMessage(const QString& text, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Gibomer"));
    auto* view = new QPlainTextEdit(text);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* ok = new QPushButton(QStringLiteral("&V redu"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(view);
    layout->addLayout(buttons);
    resizeWithinScreen(dialog, QSize(640, 480));
    dialog.exec();
}

void QtPrompter::message(const QString& text)
{
    constexpr int LinesOfAMessageBox = 24;
    if (text.count(QLatin1Char('\n')) >= LinesOfAMessageBox) {
        showLongMessage(text, parentWindow());
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Gibomer"), text, QMessageBox::NoButton,
                    parentWindow());
    box.addButton(QStringLiteral("&V redu"), QMessageBox::AcceptRole);
    box.exec();
}

bool QtPrompter::confirm(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Potrditev"), text, QMessageBox::NoButton,
                    parentWindow());
    QPushButton* yes = box.addButton(QStringLiteral("&Da"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Ne"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

std::optional<QString> QtPrompter::inputText(const QString& caption, const QString& prompt,
                                             const QString& proposed)
{
    QInputDialog dialog(parentWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(proposed);
    dialog.setOkButtonText(QStringLiteral("&V redu"));
    dialog.setCancelButtonText(QStringLiteral("&Prekliči"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QStringList QtPrompter::openFiles(const QString& caption, const QString& proposedPath, const QString& filter)
{
    return QFileDialog::getOpenFileNames(parentWindow(), caption, proposedPath, filter);
}

QString QtPrompter::openFile(const QString& caption, const QString& proposedPath, const QString& filter)
{
    return QFileDialog::getOpenFileName(parentWindow(), caption, proposedPath, filter);
}

QString QtPrompter::saveFile(const QString& caption, const QString& proposedPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(parentWindow(), caption, proposedPath, filter);
}

QString QtPrompter::chooseFolder(const QString& caption, const QString& proposedPath)
{
    return QFileDialog::getExistingDirectory(parentWindow(), caption, proposedPath);
}

std::optional<int> QtPrompter::choosePupil(const QList<PupilCandidate>& candidates)
{
    if (!pupilChooser)
        return std::nullopt;
    return pupilChooser(candidates);
}

} // namespace gibomer
