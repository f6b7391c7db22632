#include "quillet/entries/tedit_zhichu.h"

Tedit_zhichu::Tedit_zhichu(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("edit_zhichu"));
    setWindowTitle(QStringLiteral("修改选中的支出"));
    setFixedSize(474, 229);
}

void Tedit_zhichu::fill(const QString& recordId, const QString&, const QString&, const QString&, const QString&,
                  const QString&, const QString&)
{
    RecordId = recordId;
}
