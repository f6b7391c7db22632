/*
 * Gives the dialog the object name tobrisk, the shop title and a fixed size of 735 by 425.
 */
#include "quillet/info/ttobrisk.h"

Ttobrisk::Ttobrisk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("tobrisk"));
    setWindowTitle(QStringLiteral("Velmora办公超市 - 办公用品优之选，只展示给您最好的！"));
    setFixedSize(735, 425);
}
