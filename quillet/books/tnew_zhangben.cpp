/*
 * Builds only the fixed-size, titled window for 新建账本, with no controls placed in it.
 */
#include "quillet/books/tnew_zhangben.h"

Tnew_zhangben::Tnew_zhangben(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("new_zhangben"));
    setWindowTitle(QStringLiteral("新建账本"));
    setFixedSize(352, 199);
}
