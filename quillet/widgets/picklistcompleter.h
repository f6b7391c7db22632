#pragma once

#include "quillet/core/records.h"

#include <QCompleter>
#include <QPointer>

class QLineEdit;
class QStringListModel;
class Store;

// Offers, in a popup under an input, the pick-list items that match what was typed (a substring,
// pinyin initials or pinyin), most recently used first; Up and Down move in the popup, Return or a
// click takes the item. The typed text itself is never replaced while typing. Text committed by an
// input method completes as typed text does.
class PickListCompleter : public QCompleter {
    Q_OBJECT
public:
    static constexpr int kShown = 50;

    // Gives the input a completer over that list (an editable combo box's line edit too).
    static PickListCompleter* install(QLineEdit* input, Store* store, PickList list);

    QStringList offered() const;

    // The list is read while idle once this widget is first shown (the window that completes from
    // it or filters it opened), not before: most starts never need it.
    static void readListWhenShown(QWidget* widget, Store* store, PickList list);

private:
    PickListCompleter(QLineEdit* input, Store* store, PickList list);
    void update(const QString& typed);

    QPointer<Store> store_;
    PickList list_;
    QStringListModel* items_;
};
