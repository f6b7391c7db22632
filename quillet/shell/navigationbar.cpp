/*
 * Builds a fixed-width vertical bar of sections. Each section is a header button above a page of
 * item buttons, and only the open section's page is visible. addSection puts a header and a page
 * above a trailing stretch and wires the header's click to openSection. addItem adds a button to a
 * section's page. openSection stores the index in open_ and shows only that page. Object names
 * come from the bar's own name plus section and item indices, so other code can find each button
 * by name.
 */
#include "quillet/shell/navigationbar.h"

#include "quillet/common/handler.h"

#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

NavigationBar::NavigationBar(const QString& name, QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(kWidth);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The stretch stays the last entry in the layout, so sections added later stack at the top;
    // addSection relies on this when it inserts at count() - 1.
    layout_->addStretch(1);
}

int NavigationBar::addSection(const QString& caption)
{
    // n equals the number of sections before this one is appended, so sections are numbered 0, 1,
    // 2 in the order they are added.
    const int n = int(sections_.size());
    Section s;
    s.header = new QToolButton(this);
    s.header->setObjectName(QStringLiteral("%1Sections%2").arg(objectName()).arg(n));
    s.header->setProperty("navSection", true);
    s.header->setText(caption);
    s.header->setAccessibleName(caption);
    s.header->setToolButtonStyle(Qt::ToolButtonTextOnly);
    s.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    s.header->setFixedHeight(24);
    s.header->setFocusPolicy(Qt::StrongFocus);
    s.header->setCursor(Qt::PointingHandCursor);
    // n is captured by value, so each header opens its own section and not the one added last.
    onSignal(s.header, &QToolButton::clicked, this, [this, n] { openSection(n); });

    s.page = new QWidget(this);
    s.page->setObjectName(QStringLiteral("%1Page%2").arg(objectName()).arg(n));
    s.items = new QVBoxLayout(s.page);
    s.items->setContentsMargins(4, 6, 4, 6);
    s.items->setSpacing(4);

    // Above the stretch that keeps the sections at the top.
    const int at = layout_->count() - 1;
    // Header and page go just before the stretch. Example: with one section already added, count()
    // is 3 (header, page, stretch), so at is 2; the header lands at 2, the page at 3, and the
    // stretch moves to 4.
    layout_->insertWidget(at, s.header);
    layout_->insertWidget(at + 1, s.page);
    sections_.append(s);
    // open_ is -1 until the first section exists, so the first section opens itself. Later calls
    // reapply the current open_ and so hide the new page. This must run after the append so the
    // loop in openSection reaches the new page.
    openSection(open_ < 0 ? n : open_);
    return n;
}

QToolButton* NavigationBar::addItem(int section, int index, const QString& caption, const QIcon& icon)
{
    // Expects an existing section index. index affects only the object name; the on-screen order
    // follows the order of calls.
    Section& s = sections_[section];
    auto* item = new QToolButton(s.page);
    item->setObjectName(QStringLiteral("%1Sections%2Items%3").arg(objectName()).arg(section).arg(index));
    item->setProperty("navItem", true);
    item->setText(caption);
    item->setAccessibleName(caption);
    item->setIcon(icon);
    item->setIconSize(QSize(32, 32));
    item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    item->setAutoRaise(true);
    item->setFixedHeight(kItemHeight);
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    item->setFocusPolicy(Qt::StrongFocus);
    item->setCursor(Qt::PointingHandCursor);
    s.items->addWidget(item);
    return item;
}

void NavigationBar::openSection(int section)
{
    // No range check: an index that matches no section is still stored, and every page is hidden.
    open_ = section;
    for (int i = 0; i < sections_.size(); ++i)
        sections_[i].page->setVisible(i == section);
}
