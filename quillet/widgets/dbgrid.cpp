/*
 * Wraps QTableView so its owner can end in-place editing; each cell is painted by a
 * FigureDelegate, and both commit and discard act only while the view is in EditingState.
 */
#include "quillet/widgets/dbgrid.h"

#include "quillet/widgets/figuredelegate.h"

#include <QApplication>

DbGrid::DbGrid(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new FigureDelegate(this));
}

QWidget* DbGrid::openEditor() const
{
    if (state() != EditingState)
        return nullptr;
    return indexWidget(currentIndex());
}

void DbGrid::commitOpenEditor()
{
    if (QWidget* editor = openEditor()) {
        commitData(editor);
        // NoHint closes the editor without moving on to another cell.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void DbGrid::discardOpenEditor()
{
    if (QWidget* editor = openEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}
