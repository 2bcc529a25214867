// "Primerjalna analiza": fixed comparison charts of two measuring years, one
// picture per page, read from the folder "primerjave" of the data folder.
#pragma once

#include "core/DataFolder.h"

#include <QList>
#include <QString>
#include <QWidget>

class QTabWidget;

namespace gibomer {

// A page that shows one picture; file is its name without extension.
struct ComparisonPage
{
    QString caption;
    QString file;
};

// A top-level page: its own picture, or a nested page control of pictures.
struct ComparisonSection
{
    QString caption;
    QString folder;
    QList<ComparisonPage> pages; // one entry without a caption for a page with no nested pages
};

class TF_PRIMERJALNA_ANLIZA : public QWidget
{
    Q_OBJECT
public:
    // Freed when closed; the caller only shows it.
    explicit TF_PRIMERJALNA_ANLIZA(const DataFolder& folder, QWidget* parent = nullptr);

    static QList<ComparisonSection> sections();
    // <data folder>/primerjave: one subfolder per top-level page ("1" to "4").
    static QString picturesFolder(const DataFolder& folder);
    // The installed picture of a page (.png, .gif or .jpg), or empty.
    static QString picturePath(const DataFolder& folder, const ComparisonSection& section,
                               const ComparisonPage& page);

    QTabWidget* PageControl1() const { return m_pages; }

private:
    QWidget* pageWidget(const DataFolder& folder, const ComparisonSection& section,
                        const ComparisonPage& page);

    QTabWidget* m_pages = nullptr;
};

} // namespace gibomer
