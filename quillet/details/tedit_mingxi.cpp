/*
 * Gives an otherwise empty dialog its object name, caption and fixed 398 by 234 size.
 */
#include "quillet/details/tedit_mingxi.h"

Tedit_mingxi::Tedit_mingxi(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("edit_mingxi"));
    setWindowTitle(QStringLiteral("编辑明细"));
    setFixedSize(398, 234);
}
