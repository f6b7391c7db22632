#include "quillet/info/thezi.h"

Thezi::Thezi(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("hezi"));
    setWindowTitle(QStringLiteral("Corvane客服"));
    setFixedSize(736, 426);
}
