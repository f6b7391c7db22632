/*
 * Gives the menu-item dialog its object name, title and fixed 410 by 301 size.
 */
#include "quillet/entries/tlist.h"

Tlist::Tlist(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("list"));
    setWindowTitle(QStringLiteral("菜单项管理"));
    setFixedSize(410, 301);
}
