#include "quillet/books/tqiehuan.h"

Tqiehuan::Tqiehuan(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qiehuan"));
    setWindowTitle(QStringLiteral("切换账本"));
    setFixedSize(470, 346);
}
