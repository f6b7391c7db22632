#include "quillet/books/tfr_zhangben.h"

TFr_zhangben::TFr_zhangben(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Fr_zhangben1"));
}

void TFr_zhangben::bindData(TDataModule2* /*data*/) {}
