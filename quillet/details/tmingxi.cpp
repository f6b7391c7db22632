#include "quillet/details/tmingxi.h"

Tmingxi::Tmingxi(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mingxi"));
    setWindowTitle(QStringLiteral("记录明细"));
    setFixedSize(661, 331);
}
