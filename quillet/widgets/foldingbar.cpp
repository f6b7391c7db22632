#include "quillet/widgets/foldingbar.h"

#include "quillet/common/handler.h"
#include "quillet/widgets/elidedlabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kMargin = 4;
constexpr int kSpacing = 2;
constexpr int kNameChars = 12;

int hintWidth(const QWidget* w)
{
    return w->sizeHint().expandedTo(w->minimumSize()).width();
}

} // namespace

FoldingBar::FoldingBar(QWidget* parent) : QWidget(parent)
{
    more_ = new QToolButton(this);
    more_->setObjectName(QStringLiteral("moreTools"));
    more_->setText(QStringLiteral("»"));
    more_->setAccessibleName(QStringLiteral("更多按钮"));
    more_->setToolTip(QStringLiteral("更多按钮"));
    more_->setAutoRaise(true);
    more_->setFocusPolicy(Qt::StrongFocus);
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    menu_ = new QMenu(more_);
    menu_->setObjectName(QStringLiteral("moreToolsMenu"));
    more_->setMenu(menu_);
    onSignal(menu_, &QMenu::aboutToShow, this, &FoldingBar::fillMenu);
    more_->hide();
}

void FoldingBar::addFoldable(QWidget* widget)
{
    widget->setParent(this);
    foldable_.append(widget);
    if (auto* b = qobject_cast<QToolButton*>(widget)) {
        // A hidden button's own shortcut and mnemonic do nothing: the bar's stand in while it is folded.
        // A caption's &letter is the button's shortcut as well: one key, one stand-in, or the two
        // would make it ambiguous and do nothing.
        QList<QKeySequence> keys;
        for (const QKeySequence& key : {b->shortcut(), QKeySequence::mnemonic(b->text())})
            if (!key.isEmpty() && !keys.contains(key))
                keys.append(key);
        for (const QKeySequence& key : std::as_const(keys)) {
            auto* shortcut = new QShortcut(key, this);
            shortcut->setEnabled(false);
            onSignal(shortcut, &QShortcut::activated, b, [b] {
                if (b->isEnabled())
                    b->click();
            });
            keys_[b].append(shortcut);
        }
    }
    updateGeometry();
}

void FoldingBar::addKept(QWidget* widget)
{
    widget->setParent(this);
    // Tab goes through the shown buttons, then the menu button, then the right end.
    if (kept_.isEmpty() && !foldable_.isEmpty())
        setTabOrder(foldable_.last(), more_);
    kept_.append(widget);
    updateGeometry();
}

QVector<QToolButton*> FoldingBar::foldedButtons() const
{
    QVector<QToolButton*> folded;
    for (int i = shown_; i < foldable_.size(); ++i) {
        if (auto* b = qobject_cast<QToolButton*>(foldable_[i]))
            folded.append(b);
    }
    return folded;
}

int FoldingBar::nameRoom() const
{
    if (!name_)
        return 0;
    const int whole = name_->sizeHint().width();
    const int dozen = QFontMetrics(name_->font()).horizontalAdvance(QString(kNameChars, QChar(0x8d26))) + 2;
    return std::min(whole, dozen);
}

int FoldingBar::keptWidth(int nameWidth) const
{
    int w = 0;
    for (QWidget* k : kept_)
        w += (k == name_ ? nameWidth : hintWidth(k)) + kSpacing;
    return w;
}

QSize FoldingBar::sizeHint() const
{
    int w = 2 * kMargin + keptWidth(name_ ? name_->sizeHint().width() : 0);
    for (QWidget* f : foldable_)
        w += hintWidth(f) + kSpacing;
    return {w, 33};
}

QSize FoldingBar::minimumSizeHint() const
{
    return {2 * kMargin + hintWidth(more_) + kSpacing + keptWidth(nameRoom()), 33};
}

bool FoldingBar::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        arrange();
        updateGeometry(); // a longer or shorter name changes what the bar needs
    }
    const bool result = QWidget::event(event);
    // The bar of a frame not shown lets go of its keys: another frame's bar may fold the same
    // Alt+letter, and two owners would make the key do nothing.
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        updateKeys();
    return result;
}

void FoldingBar::updateKeys()
{
    for (int i = 0; i < foldable_.size(); ++i)
        if (auto* b = qobject_cast<QToolButton*>(foldable_[i]))
            for (QShortcut* key : keys_.value(b))
                key->setEnabled(i >= shown_ && isVisible());
}

void FoldingBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void FoldingBar::arrange()
{
    if (arranging_)
        return;
    arranging_ = true;
    const int width = this->width();
    const int wholeName = name_ ? name_->sizeHint().width() : 0;
    QVector<int> widths;
    int all = 0;
    for (QWidget* f : foldable_) {
        widths.append(hintWidth(f));
        all += widths.back() + kSpacing;
    }
    // As many buttons as leave the name its room; the menu button only when something folds.
    const int room = width - 2 * kMargin;
    int shown = int(foldable_.size());
    if (all + keptWidth(nameRoom()) > room) {
        const int left = room - keptWidth(nameRoom()) - hintWidth(more_) - kSpacing;
        int used = 0;
        shown = 0;
        while (shown < foldable_.size() && used + widths[shown] + kSpacing <= left) {
            used += widths[shown] + kSpacing;
            ++shown;
        }
        // A divider never ends the shown row.
        while (shown > 0 && !qobject_cast<QToolButton*>(foldable_[shown - 1]))
            --shown;
    }
    shown_ = shown;
    updateKeys();
    const bool folding = shown < foldable_.size();

    const int h = height();
    auto place = [h](QWidget* w, int x, int width) {
        const auto* line = qobject_cast<QFrame*>(w);
        const int wh = line && line->frameShape() == QFrame::VLine ? h - 8 : std::min(h, w->sizeHint().height());
        w->setGeometry(x, (h - wh) / 2, width, wh);
    };
    int x = kMargin;
    for (int i = 0; i < foldable_.size(); ++i) {
        foldable_[i]->setVisible(i < shown);
        if (i < shown) {
            place(foldable_[i], x, widths[i]);
            x += widths[i] + kSpacing;
        }
    }
    if (folding) {
        place(more_, x, hintWidth(more_));
        x += hintWidth(more_) + kSpacing;
    }
    more_->setVisible(folding);
    fillMenu();

    // The right end, aligned to the right; the name takes what is left, up to its whole width.
    const int free = width - kMargin - x - keptWidth(0);
    const int nameWidth = std::max(0, std::min(wholeName, free));
    int r = keptRight_ ? width - kMargin - keptWidth(nameWidth) + kSpacing : x + (kept_.isEmpty() ? 0 : 10);
    for (QWidget* k : kept_) {
        const int w = k == name_ ? nameWidth : hintWidth(k);
        place(k, r, w);
        r += w + kSpacing;
    }
    arranging_ = false;
}

void FoldingBar::fillMenu()
{
    menu_->clear();
    for (QToolButton* b : foldedButtons()) {
        QAction* a = menu_->addAction(b->icon(), b->text());
        a->setObjectName(b->objectName());
        a->setEnabled(b->isEnabled());
        a->setToolTip(b->toolTip());
        onSignal(a, &QAction::triggered, b, [b] { b->click(); });
    }
}
