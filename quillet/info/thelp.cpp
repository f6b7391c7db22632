/*
 * A dialog fixed at 641 by 403, with object name help and its title.
 */
#include "quillet/info/thelp.h"

Thelp::Thelp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("help"));
    setWindowTitle(QStringLiteral("使用指南"));
    setFixedSize(641, 403);
}
