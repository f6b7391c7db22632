/*
 * A dialog fixed at 495 by 257, with object name about and its title.
 */
#include "quillet/info/tabout.h"

Tabout::Tabout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("关于Corvane软件"));
    setFixedSize(495, 257);
}
