#include "quillet/widgets/dbgrid.h"

#include <QApplication>

DbGrid::DbGrid(QWidget* parent) : QTableView(parent) {}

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
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void DbGrid::discardOpenEditor()
{
    if (QWidget* editor = openEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}
