/*
 * An empty fixed-size dialog with StatisticsDialog's object name, title and size.
 */
#include "quillet/reports/tzongtongji.h"

Tzongtongji::Tzongtongji(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("zongtongji"));
    setWindowTitle(QStringLiteral("汇总统计"));
    setFixedSize(300, 298);
}
