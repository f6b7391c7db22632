/*
 * Builds only the fixed-size, titled window for 修改账本名称, with no controls placed in it.
 */
#include "quillet/books/tqiehuan_cmm.h"

Tqiehuan_cmm::Tqiehuan_cmm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qiehuan_cmm"));
    setWindowTitle(QStringLiteral("修改账本名称"));
    setFixedSize(363, 70);
}
