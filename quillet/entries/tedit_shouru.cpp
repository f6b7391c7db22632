/*
 * Gives the income edit dialog its object name, title and fixed 472 by 228 size; fill keeps only
 * the record id and ignores its other arguments.
 */
#include "quillet/entries/tedit_shouru.h"

Tedit_shouru::Tedit_shouru(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("edit_shouru"));
    setWindowTitle(QStringLiteral("修改选中的收入"));
    setFixedSize(472, 228);
}

void Tedit_shouru::fill(const QString& recordId, const QString&, const QString&, const QString&, const QString&,
                  const QString&, const QString&)
{
    RecordId = recordId;
}
