/*
 * Builds the insert, delete and post strip: three fixed-size tool buttons packed at the left of a
 * row, each click forwarded unchanged as one of the navigator's three signals, so what a button
 * does is up to whoever connects to them.
 */
#include "quillet/widgets/dbnavigator.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

QToolButton* navButton(QWidget* parent, const char* name, const QString& glyph, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(glyph);
    b->setToolTip(caption);
    b->setAccessibleName(caption);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoRaise(false);
    // Each button is 33 by 23 pixels whatever its glyph, so the strip keeps one width.
    b->setFixedSize(33, 23);
    return b;
}

} // namespace

DbNavigator::DbNavigator(QWidget* parent) : QWidget(parent)
{
    insert_ = navButton(this, "nbInsert", QStringLiteral("＋"), QStringLiteral("插入"));
    delete_ = navButton(this, "nbDelete", QStringLiteral("－"), QStringLiteral("删除"));
    post_ = navButton(this, "nbPost", QStringLiteral("✔"), QStringLiteral("保存"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 1, 10, 1);
    layout->setSpacing(2);
    layout->addWidget(insert_);
    layout->addWidget(delete_);
    layout->addWidget(post_);
    // The stretch holds the buttons at the left when the strip is wider than they are.
    layout->addStretch(1);
    // Pressing a button moves focus off an open cell editor first, so its text is committed.
    connect(insert_, &QToolButton::clicked, this, &DbNavigator::insertClicked);
    connect(delete_, &QToolButton::clicked, this, &DbNavigator::deleteClicked);
    connect(post_, &QToolButton::clicked, this, &DbNavigator::postClicked);
}
