/*
 * Gives the new-income dialog its object name, title and fixed 472 by 228 size.
 */
#include "quillet/entries/tnew_shouru.h"

Tnew_shouru::Tnew_shouru(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("new_shouru"));
    setWindowTitle(QStringLiteral("新增收入"));
    setFixedSize(472, 228);
}
