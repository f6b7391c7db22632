#pragma once

#include <QHash>
#include <QPointer>
#include <QVector>
#include <QWidget>

class ElidedLabel;
class QMenu;
class QShortcut;
class QToolButton;

// A toolbar row that never makes its window wider than the screen: its buttons run from the left,
// and those that do not fit fold into a "»" menu whose entries press them. At the right end stand
// widgets that always show (a caption, a name, a link, a button). The name is shown whole
// wherever there is room: buttons fold before it is shortened, down to a dozen characters' width;
// only a longer name ends in an ellipsis.
class FoldingBar : public QWidget {
    Q_OBJECT
public:
    explicit FoldingBar(QWidget* parent = nullptr);

    // Buttons and dividers, left to right; a divider folds with the button after it.
    void addFoldable(QWidget* widget);
    // Right end, left to right; `name` may be one of them.
    void addKept(QWidget* widget);
    void setName(ElidedLabel* name) { name_ = name; }
    // The kept widgets stand at the right end (default) or right after the buttons.
    void setKeptAtRightEnd(bool right) { keptRight_ = right; }

    QToolButton* moreButton() const { return more_; }
    // The buttons folded into the menu now, left to right.
    QVector<QToolButton*> foldedButtons() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void updateKeys(); // the keys of folded buttons, while the bar is shown
    void fillMenu();
    int nameRoom() const; // the width below which the name is not pressed while buttons can fold
    int keptWidth(int nameWidth) const;

    QVector<QWidget*> foldable_;
    QVector<QWidget*> kept_;
    ElidedLabel* name_ = nullptr;
    QToolButton* more_ = nullptr;
    QMenu* menu_ = nullptr;
    int shown_ = 0; // foldables shown from the left
    bool arranging_ = false;
    bool keptRight_ = true;
    // The keys of a folded button (its shortcut, its Alt+letter) press it from the bar.
    QHash<QToolButton*, QVector<QShortcut*>> keys_;
};
