/*
 * A WebBox named tobrisk, 735 by 425 with overhang 4, showing addresses::shopPage() under the
 * connection state it is given.
 */
#include "quillet/info/shopwindow.h"

#include "platform/addresses.h"

ShopWindow::ShopWindow(connectivity::State internet, QWidget* parent)
    : WebBox(QStringLiteral("tobrisk"), QStringLiteral("Velmora办公超市 - 办公用品优之选，只展示给您最好的！"),
             QSize(735, 425), 4, addresses::shopPage(), internet, parent)
{
}
