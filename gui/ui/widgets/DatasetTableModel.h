// A table model over a Dataset for the grids of the editing windows: the
// current row follows the dataset, and cells of the row being edited may be
// typed into.
#pragma once

#include "core/Dataset.h"
#include "ui/widgets/GridModel.h"

namespace gibomer {

class DatasetTableModel : public GridModel
{
    Q_OBJECT
public:
    DatasetTableModel(Dataset& dataset, QList<GridColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    Dataset& dataset() const { return m_dataset; }

    // Cells of the current row may be typed into while the dataset is editing.
    void setEditable(bool editable) { m_editable = editable; }
    // Told about a typed text that is not a number; the cell keeps its value.
    std::function<void(const QModelIndex& index, const QString& text)> rejectedInput;

    // Sets the column widths from the characters of each column, and keeps the
    // view's current row in step with the dataset.
    void attachTo(QTableView* view);

protected:
    QVariant cellValue(int row, const QString& field) const override;

private:
    Dataset& m_dataset;
    bool m_editable = false;
};

} // namespace gibomer
