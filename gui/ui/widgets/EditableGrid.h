// A table view whose open cell editor can be committed on demand, so that a
// value still being typed is saved by a button or by closing the window.
#pragma once

#include <QTableView>

namespace gibomer {

class EditableGrid : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
    // Writes an open cell editor's text to the model and closes the editor.
    void commitOpenEditor();
    // Opens the cell's editor with this text, all of it selected, for the
    // user to correct.
    void editWithText(const QModelIndex& index, const QString& text);
    // Takes the focus for typing: into an open cell editor, or else onto the
    // given cell.
    void focusForTyping(const QModelIndex& first);
    bool isEditingCell() const { return state() == QAbstractItemView::EditingState; }
    // Closes an open cell editor without writing its text.
    void discardOpenEditor();
};

} // namespace gibomer
