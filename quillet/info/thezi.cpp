/*
 * A WebBox named hezi, 736 by 426 with overhang 3, showing addresses::customerServicePage().
 */
#include "quillet/info/thezi.h"

#include "platform/addresses.h"

Thezi::Thezi(QWidget* parent)
    : WebBox(QStringLiteral("hezi"), QStringLiteral("Corvane客服"), QSize(736, 426), 3,
             addresses::customerServicePage(), parent)
{
}
