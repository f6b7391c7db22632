/*
 * Gives a line edit a completer whose list model is refilled from the Store on each textEdited,
 * and puts off reading the pick list until the input is first shown, through a one-shot event
 * filter. The filter and completer are parented to the input and the model to the completer, so
 * all go with the input.
 */
#include "quillet/widgets/picklistcompleter.h"

#include "quillet/common/handler.h"
#include "quillet/core/store.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStringListModel>

namespace {

class ReadWhenShown : public QObject {
public:
    ReadWhenShown(QWidget* widget, Store* store, PickList list) : QObject(widget), store_(store), list_(list)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return guarded([&] {
            if (event->type() == QEvent::Show) {
                // Removed at the first Show and deleted afterwards, so preparePickList runs once
                // per widget; deleteLater waits until this filter has returned.
                watched->removeEventFilter(this);
                // store_ is a QPointer, so a Store destroyed before the show is skipped.
                if (store_)
                    store_->preparePickList(list_);
                deleteLater();
            }
            // The Show event always goes on to the widget.
            return false;
        });
    }

private:
    QPointer<Store> store_;
    PickList list_;
};

} // namespace

PickListCompleter::PickListCompleter(QLineEdit* input, Store* store, PickList list)
    : QCompleter(input), store_(store), list_(list), items_(new QStringListModel(this))
{
    setObjectName(QStringLiteral("pickListCompleter"));
    setModel(items_);
    // The matching is ours (pinyin too); the popup shows what we found, as found.
    setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    setModelSorting(QCompleter::UnsortedModel);
    setCaseSensitivity(Qt::CaseInsensitive);
    setMaxVisibleItems(10);
    popup()->setAccessibleName(QStringLiteral("候选项"));
    // Filled before the input asks the completer to show itself: textEdited comes first.
    onSignal(input, &QLineEdit::textEdited, this, &PickListCompleter::update);
    // From here the input shows this completer's popup as the user types.
    input->setCompleter(this);
    readListWhenShown(input, store, list);
}

PickListCompleter* PickListCompleter::install(QLineEdit* input, Store* store, PickList list)
{
    return new PickListCompleter(input, store, list);
}

void PickListCompleter::readListWhenShown(QWidget* widget, Store* store, PickList list)
{
    new ReadWhenShown(widget, store, list);
}

QStringList PickListCompleter::offered() const
{
    return items_->stringList();
}

void PickListCompleter::update(const QString& typed)
{
    // Asks the Store for at most kShown matches; with the Store gone the popup gets an empty list.
    items_->setStringList(store_ ? store_->completePick(list_, typed, kShown) : QStringList());
}
