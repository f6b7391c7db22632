#include "quillet/entries/tnew_zhichu.h"

Tnew_zhichu::Tnew_zhichu(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("new_zhichu"));
    setWindowTitle(QStringLiteral("新增支出"));
    setFixedSize(474, 228);
}
