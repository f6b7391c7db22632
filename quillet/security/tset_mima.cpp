/*
 * Names and titles the empty window and fixes it at 345x234.
 */
#include "quillet/security/tset_mima.h"

Tset_mima::Tset_mima(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("set_mima"));
    setWindowTitle(QStringLiteral("设置软件密码"));
    setFixedSize(345, 234);
}
