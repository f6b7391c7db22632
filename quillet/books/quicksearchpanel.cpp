#include "quillet/books/quicksearchpanel.h"

#include "quillet/common/handler.h"
#include "quillet/core/store.h"
#include "quillet/widgets/framechrome.h"
#include "quillet/widgets/picklistcompleter.h"
#include "quillet/widgets/shortcutkeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStringListModel>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// The search's date pattern from the year and month texts: "2026", "2026-03-", or "-11-" without
// a year.
QString datePattern(const QString& year, const QString& month)
{
    QString m = month;
    m.remove(QLatin1Char(' '));
    if (m.isEmpty())
        return year;
    bool ok = false;
    const int n = m.toInt(&ok);
    if (ok && n >= 0 && n < 10)
        m = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    return year + QLatin1Char('-') + m + QLatin1Char('-');
}

} // namespace

QuickSearchPanel::QuickSearchPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("sucha"));
    buildUi();
}

void QuickSearchPanel::buildUi()
{
    setFixedHeight(43);
    setStyleSheet(QStringLiteral("#sucha { background: #e6eff9; border-bottom: 1px solid #9bb7d8; }"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 6, 0);
    outer->setSpacing(4);
    outer->addWidget(framechrome::pictureLabel(this, QStringLiteral("速查"),
                                               QStringLiteral("background: #2f6db3; color: white; font-weight: bold; "
                                                              "padding: 0 10px;")));
    // On a narrow window the inputs scroll sideways (the focused one is scrolled into view); the
    // close button stays at the right end.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("suchaInputs"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setStyleSheet(QStringLiteral("QScrollArea, #suchaRow { background: transparent; }"));
    scroller->viewport()->setAutoFillBackground(false);
    auto* inputs = new QWidget(scroller);
    inputs->setObjectName(QStringLiteral("suchaRow"));
    auto* row = new QHBoxLayout(inputs);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    outer->addWidget(scroller, 1);

    auto labelled = [&](const QString& caption, QComboBox* combo, const char* name, int width) {
        auto* label = new QLabel(caption, inputs);
        label->setBuddy(combo);
        combo->setObjectName(QString::fromLatin1(name));
        combo->setAccessibleName(caption.chopped(1));
        combo->setMinimumWidth(width);
        row->addWidget(label);
        row->addWidget(combo);
    };
    auto editable = [this] {
        auto* combo = new QComboBox(this);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    };

    category_ = new QComboBox(this);
    category_->addItems({QString(), QStringLiteral("收入"), QStringLiteral("支出")});
    labelled(QStringLiteral("类别:"), category_, "cbLeibie", 60);

    summary_ = editable();
    labelled(QStringLiteral("摘要:"), summary_, "cbZhaiyao", 120);

    counterparty_ = editable();
    labelled(QStringLiteral("单位名称:"), counterparty_, "cbDanwei", 120);

    year_ = editable();
    year_->addItem(QString()); // the book's years when the panel opens (fillYears)
    labelled(QStringLiteral("年:"), year_, "cbNian", 64);

    month_ = editable();
    month_->addItems({QString(), QStringLiteral("12"), QStringLiteral("11"), QStringLiteral("10"), QStringLiteral(" 9"),
                      QStringLiteral(" 8"), QStringLiteral(" 7"), QStringLiteral(" 6"), QStringLiteral(" 5"),
                      QStringLiteral(" 4"), QStringLiteral(" 3"), QStringLiteral(" 2"), QStringLiteral(" 1")});
    labelled(QStringLiteral("月:"), month_, "cbYue", 48);

    for (QComboBox* c : {category_, summary_, counterparty_, year_, month_})
        c->setCurrentIndex(-1);
    // A search uses exactly what was typed: the boxes' own inline completion turned 1 into 12
    // and 工 into 工资. The items stay offered in each box's drop-down list, and summary and
    // counterparty offer matching items in a popup once the lists are bound.
    for (QComboBox* c : {summary_, counterparty_, year_, month_})
        c->setCompleter(nullptr);
    // Esc on an open drop-down closes the drop-down, not the panel.
    for (QComboBox* c : {category_, summary_, counterparty_, year_, month_})
        c->view()->installEventFilter(this);

    auto* search = new QPushButton(QStringLiteral("速 查"), this);
    search->setObjectName(QStringLiteral("bsSkinButton1"));
    search->setAccessibleName(search->text());
    search->setDefault(true);
    onSignal(search, &QPushButton::clicked, this, [this] { this->search(); });
    row->addWidget(search);
    auto* clearButton = new QPushButton(QStringLiteral("清 空"), this);
    clearButton->setObjectName(QStringLiteral("bsSkinButton2"));
    clearButton->setAccessibleName(clearButton->text());
    onSignal(clearButton, &QPushButton::clicked, this, [this] { clear(); });
    row->addWidget(clearButton);
    row->addStretch(1);
    scroller->setWidget(inputs);
    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("bsSkinSpeedButton10"));
    closeButton->setIcon(QIcon(QStringLiteral(":/ledger/ledger_icons/guanbi.svg")));
    closeButton->setIconSize(QSize(12, 12));
    closeButton->setAccessibleName(QStringLiteral("关闭速查"));
    closeButton->setToolTip(QStringLiteral("关闭速查"));
    closeButton->setAutoRaise(true);
    closeButton->setFocusPolicy(Qt::StrongFocus);
    onSignal(closeButton, &QToolButton::clicked, this, [this] { close(); });
    outer->addWidget(closeButton);
    shortcutkeys::bind(closeButton, {Qt::Key_Escape}, this);

    // The panel's default button: Enter anywhere in the panel runs the search, except on a
    // button that has the focus, which Enter presses as in a dialog.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        onSignal(shortcut, &QShortcut::activated, this, [this] {
            if (auto* focused = qobject_cast<QAbstractButton*>(focusWidget()))
                focused->click();
            else
                this->search();
        });
    }
    hide();
}

void QuickSearchPanel::bindStore(Store* store)
{
    store_ = store;
    // Another book is current, or a record was written: its years (the ledger has read the list
    // again by then).
    onSignal(store_, &Store::currentBookChanged, this, [this] {
        if (!isHidden()) // read when the panel opens otherwise
            fillYears();
    });
    onSignal(store_, &Store::recordsChanged, this, [this] {
        if (!isHidden())
            fillYears();
    });
    bindLookup(summary_, PickList::Summaries);
    bindLookup(counterparty_, PickList::Counterparties);
    PickListCompleter::install(summary_->lineEdit(), store_, PickList::Summaries);
    PickListCompleter::install(counterparty_->lineEdit(), store_, PickList::Counterparties);
}

void QuickSearchPanel::bindLookup(QComboBox* combo, PickList list)
{
    combo->setModel(new QStringListModel(combo));
    combo->setModelColumn(0);
    combo->setCurrentIndex(-1);
    // A list read again must not replace what the user typed or picked.
    QAbstractItemModel* model = combo->model();
    onSignal(model, &QAbstractItemModel::modelAboutToBeReset, combo,
             [combo] { combo->setProperty("keptText", combo->currentText()); });
    onSignal(model, &QAbstractItemModel::modelReset, combo, [combo] {
        combo->setCurrentIndex(-1);
        combo->setEditText(combo->property("keptText").toString());
    });
    // Read when the panel opens otherwise.
    const auto follow = [this, combo, list] {
        if (!isHidden())
            fillLookup(combo, list);
    };
    PickItemList* items = store_->pickItems(list);
    onSignal(items, &QAbstractItemModel::modelReset, combo, follow);
    onSignal(items, &QAbstractItemModel::dataChanged, combo, follow);
    onSignal(items, &QAbstractItemModel::rowsRemoved, combo, follow);
}

void QuickSearchPanel::fillLookup(QComboBox* combo, PickList list)
{
    auto* model = static_cast<QStringListModel*>(combo->model());
    const QStringList texts = store_->pickTexts(list);
    if (texts != model->stringList())
        model->setStringList(texts);
}

QString QuickSearchPanel::currentBookId() const
{
    return store_ ? store_->currentBook().id : QString();
}

void QuickSearchPanel::open()
{
    fillYears();
    fillLookup(summary_, PickList::Summaries);
    fillLookup(counterparty_, PickList::Counterparties);
    setVisible(true);
}

void QuickSearchPanel::close()
{
    setVisible(false);
}

void QuickSearchPanel::focusFirst()
{
    category_->setFocus();
}

void QuickSearchPanel::fillYears()
{
    // The years of the book's records and this year, newest first; what was typed or chosen stays.
    QVector<int> years = store_->reportYears({false, currentBookId()});
    const int thisYear = QDate::currentDate().year();
    if (!years.contains(thisYear))
        years.append(thisYear);
    std::sort(years.begin(), years.end(), std::greater<>());
    QStringList items{QString()};
    for (int y : years)
        items << QString::number(y);
    QStringList shown;
    for (int i = 0; i < year_->count(); ++i)
        shown << year_->itemText(i);
    if (shown == items)
        return;
    const QString kept = year_->currentText();
    year_->clear();
    year_->addItems(items);
    year_->setCurrentIndex(-1);
    year_->setEditText(kept);
}

void QuickSearchPanel::search()
{
    store_->searchRecords(currentBookId(),
                          {category_->currentText(), datePattern(year_->currentText(), month_->currentText()),
                           summary_->currentText(), counterparty_->currentText()});
}

void QuickSearchPanel::clear()
{
    for (QComboBox* c : {summary_, counterparty_, category_, year_, month_}) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->clearEditText();
    }
    Q_EMIT cleared();
}

bool QuickSearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            for (QComboBox* c : {category_, summary_, counterparty_, year_, month_}) {
                if (watched == c->view()) {
                    event->accept(); // the key goes on to the drop-down, which closes
                    return true;
                }
            }
        }
        return QFrame::eventFilter(watched, event);
    });
}
