// Qt's own dialogs speak Slovenian: with the program's translator installed
// no English word is left on their buttons, labels and tool tips.
#include "ui/core/SlovenianQtTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/ui/Screenshots.h"

using namespace gibomer;
using namespace gibomer::test;

namespace {

// Every text a user reads on the dialog, except file names and values.
QStringList shownTexts(QWidget& dialog)
{
    QStringList texts{dialog.windowTitle()};
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
        texts << box->title();
    for (QAction* action : dialog.findChildren<QAction*>())
        texts << action->text() << action->toolTip();
    return texts;
}

const QRegularExpression English(QStringLiteral(
    "\\b(Cancel|OK|Open|Save|Close|Print|Preview|Page|Pages|Zoom|Fit|Look|File|Files|Directory|Folder|"
    "Back|Forward|Color|Colors|Select|Font|Size|Sample|Effects|Red|Green|Blue|Landscape|Portrait|Setup|"
    "Next|Previous|First|Last|Show|View)\\b"));

} // namespace

TEST(SlovenianQtTexts, QtsDialogsShowNoEnglishWord)
{
    SlovenianQtTexts texts;
    QCoreApplication::installTranslator(&texts);

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("V redu"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Prekliči"));

    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    QPrinter printer;
    QPrintPreviewDialog preview(&printer);
    QColorDialog colour;
    colour.setOption(QColorDialog::DontUseNativeDialog);
    QFontDialog font;
    font.setOption(QFontDialog::DontUseNativeDialog);
    for (QWidget* dialog : std::initializer_list<QWidget*>{&files, &preview, &colour, &font}) {
        SCOPED_TRACE(dialog->metaObject()->className());
        dialog->resize(dialog->sizeHint().expandedTo(QSize(700, 450)));
        saveScreenshot(*dialog,
                       QStringLiteral("qt-") + QString::fromLatin1(dialog->metaObject()->className()));
        for (const QString& text : shownTexts(*dialog))
            EXPECT_FALSE(English.match(QString(text).remove(QLatin1Char('&'))).hasMatch())
                << text.toStdString();
    }
    // The program's own texts are left alone.
    EXPECT_TRUE(texts.translate("TF_PREGLEDI", "Cancel").isEmpty());
    QCoreApplication::removeTranslator(&texts);
}
