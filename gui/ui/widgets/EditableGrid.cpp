#include "ui/widgets/EditableGrid.h"

#include <QApplication>
#include <QLineEdit>

namespace gibomer {

namespace {

// The open cell editor: the one with the focus, or without the focus (an
// inactive window) the visible one.
QLineEdit* openEditor(const QWidget* viewport)
{
    if (auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        focused && viewport->isAncestorOf(focused))
        return focused;
    QLineEdit* editor = nullptr;
    const auto children = viewport->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    for (QLineEdit* child : children) {
        if (child->isVisible())
            editor = child;
    }
    return editor;
}

} // namespace

void EditableGrid::editWithText(const QModelIndex& index, const QString& text)
{
    // Focusing the grid would close (and commit) an editor that is open already.
    if (!isEditingCell() || currentIndex() != index) {
        setFocus();
        setCurrentIndex(index); // may open the editor already (edit on current change)
        if (!isEditingCell())
            edit(index);
    }
    if (QLineEdit* editor = openEditor(viewport())) {
        editor->setText(text);
        editor->selectAll();
        editor->setFocus();
    }
}

void EditableGrid::focusForTyping(const QModelIndex& first)
{
    if (isEditingCell()) {
        if (QLineEdit* editor = openEditor(viewport()))
            editor->setFocus();
        return;
    }
    setFocus();
    setCurrentIndex(first);
}

void EditableGrid::discardOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QLineEdit* editor = openEditor(viewport()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void EditableGrid::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    QLineEdit* editor = openEditor(viewport());
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

} // namespace gibomer
