/*
 * An empty frame named Fr_wel1 whose bindData ignores the data module.
 */
#include "quillet/shell/tfr_wel.h"

TFr_wel::TFr_wel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Fr_wel1"));
}

void TFr_wel::bindData(TDataModule2* /*data*/) {}
