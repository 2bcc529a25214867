// Slovenian texts for Qt's own dialogs (file, print, print preview, colour,
// font) and standard buttons, which the system's Qt ships no translation for.
#pragma once

#include <QTranslator>

namespace gibomer {

class SlovenianQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace gibomer
