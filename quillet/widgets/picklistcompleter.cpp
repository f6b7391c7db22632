#include "quillet/widgets/picklistcompleter.h"

#include "quillet/core/picklistindex.h"
#include "quillet/shell/handler.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStringListModel>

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
}

PickListCompleter* PickListCompleter::install(QLineEdit* input, StandingQuery* list)
{
    return new PickListCompleter(input, list);
}

QStringList PickListCompleter::offered() const
{
    return items_->stringList();
}

void PickListCompleter::update(const QString& typed)
{
    items_->setStringList(index_->complete(typed, kShown));
}
