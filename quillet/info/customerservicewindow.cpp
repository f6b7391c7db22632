/*
 * Shows the customer-service page from addresses in a fixed-size WebBox, passing the connectivity
 * state through.
 */
#include "quillet/info/customerservicewindow.h"

#include "platform/addresses.h"

CustomerServiceWindow::CustomerServiceWindow(connectivity::State internet, QWidget* parent)
    : WebBox(QStringLiteral("hezi"), QStringLiteral("Corvane客服"), QSize(736, 426), 3,
             addresses::customerServicePage(), internet, parent)
{
}
