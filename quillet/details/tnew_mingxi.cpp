/*
 * Gives the dialog its object name, caption and fixed 398 by 226 size.
 */
#include "quillet/details/tnew_mingxi.h"

Tnew_mingxi::Tnew_mingxi(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("new_mingxi"));
    setWindowTitle(QStringLiteral("新增明细"));
    setFixedSize(398, 226);
}
