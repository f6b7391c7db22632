#pragma once

#include <QString>

class QWidget;

// Pages of the usage guide for the frames that came after the guide's five-page walk: each
// frame's 帮 助 (F1) opens its own page.
namespace framehelp {

enum class Page { Receivables, PeriodReport };

QString title(Page page);
QString html(Page page);
// Shows the page modally over parent.
void show(Page page, QWidget* parent);

} // namespace framehelp
