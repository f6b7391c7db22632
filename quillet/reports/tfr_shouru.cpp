/*
 * A bare frame that only sets its object name; bindData does nothing.
 */
#include "quillet/reports/tfr_shouru.h"

TFr_shouru::TFr_shouru(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Fr_shouru1"));
}

void TFr_shouru::bindData(TDataModule2* /*data*/) {}
