#include "quillet/widgets/picklistcompleter.h"

#include "quillet/common/handler.h"
#include "quillet/core/picklistindex.h"
#include "quillet/core/standingquery.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStringListModel>

namespace {

class ReadWhenShown : public QObject {
public:
    ReadWhenShown(QWidget* widget, StandingQuery* list) : QObject(widget), list_(list)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return guarded([&] {
            if (event->type() == QEvent::Show) {
                watched->removeEventFilter(this);
                if (list_)
                    PickListIndex::of(list_)->readWhenIdle();
                deleteLater();
            }
            return false;
        });
    }

private:
    QPointer<StandingQuery> list_;
};

} // namespace

PickListCompleter::PickListCompleter(QLineEdit* input, StandingQuery* list)
    : QCompleter(input), index_(PickListIndex::of(list)), items_(new QStringListModel(this))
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
    input->setCompleter(this);
    readListWhenShown(input, list);
}

PickListCompleter* PickListCompleter::install(QLineEdit* input, StandingQuery* list)
{
    return new PickListCompleter(input, list);
}

void PickListCompleter::readListWhenShown(QWidget* widget, StandingQuery* list)
{
    new ReadWhenShown(widget, list);
}

QStringList PickListCompleter::offered() const
{
    return items_->stringList();
}

void PickListCompleter::update(const QString& typed)
{
    items_->setStringList(index_->complete(typed, kShown));
}
