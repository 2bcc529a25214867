// The grids' common table model: chosen columns with titles, widths in
// characters, number and date formats and optional cell colours, over rows
// that a subclass supplies (a dataset being edited, or a result shown).
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <optional>

class QTableView;

namespace gibomer {

struct GridColumn
{
    QString field;
    QString title;
    int widthChars = 8;
    // Decimals of a number format ("#0" is 0, "#0.0" is 1); -1 shows the value as text.
    int decimals = -1;
    bool isDate = false;
};

class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    GridModel(QList<GridColumn> columns, QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QList<GridColumn>& columns() const { return m_columns; }
    // A new title for one column (a unit that follows the chosen test).
    void setColumnTitle(int column, const QString& title);

    // A background colour for a cell, or nothing for the grid's own colour.
    std::function<std::optional<QColor>(int row, const QString& field)> cellColour;

    // A text of the window's own for a value, or nothing for the column's format.
    std::function<std::optional<QString>(const QString& field, const QVariant& value)> cellText;

    // The text a cell shows.
    QString displayText(int row, int column) const;

protected:
    virtual QVariant cellValue(int row, const QString& field) const = 0;
    // Shows the model in the view, with column widths from the characters
    // of each column and rows one line of text high.
    void showIn(QTableView* view);

private:
    QList<GridColumn> m_columns;
};

} // namespace gibomer
