/*
 * A bare frame that only sets its object name; bindData does nothing.
 */
#include "quillet/reports/tfr_zhichu.h"

TFr_zhichu::TFr_zhichu(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Fr_zhichu1"));
}

void TFr_zhichu::bindData(TDataModule2* /*data*/) {}
