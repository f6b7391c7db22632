#include "quillet/books/tqiehuan_beizhu.h"

Tqiehuan_beizhu::Tqiehuan_beizhu(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qiehuan_beizhu"));
    setWindowTitle(QStringLiteral("为账本填写备注"));
    setFixedSize(363, 68);
}
