/*
 * Builds a figure page frame with banner, a fixed-height horizontal tool row that starts with 刷新
 * (F5), and a scope line, and keeps it current with the data module. recordsChanged and
 * currentBookChanged reach one slot that reloads while the frame is visible and otherwise sets
 * stale_. showEvent then reloads a stale frame through reportErrors. Subclasses add tools and
 * switches to the same row, assign allBooks, and read scope() and scopeText().
 */
#include "quillet/ledgers/ledgerframe.h"

#include "quillet/core/datamodule2.h"
#include "quillet/shell/appearance.h"
#include "quillet/shell/application.h"
#include "quillet/shell/handler.h"
#include "quillet/widgets/framechrome.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

static void initLedgerResources()
{
    Q_INIT_RESOURCE(summaries);
}

LedgerFrame::LedgerFrame(Context context, const QString& objectName, const QString& heading, const QString& slogan,
                         QWidget* parent)
    : QFrame(parent), context_(std::move(context))
{
    initLedgerResources();
    setObjectName(objectName);
    setAccessibleName(heading);
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    body_->addWidget(framechrome::banner(this, heading, slogan));
    // The bar widget is reached later only through toolRow_->parentWidget(), which is where
    // addTool and addSwitch parent their widgets.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setFixedHeight(33);
    toolRow_ = new QHBoxLayout(bar);
    toolRow_->setContentsMargins(4, 0, 4, 0);
    toolRow_->setSpacing(2);
    body_->addWidget(bar);
    addTool("refreshButton", QStringLiteral("刷新"), QStringLiteral("shuaxin"), QKeySequence(Qt::Key_F5),
            [this] { reload(); });
    scopeLine = new QLabel(this);
    scopeLine->setObjectName(QStringLiteral("scopeLine"));
    scopeLine->setContentsMargins(6, 2, 6, 2);
    body_->addWidget(scopeLine);

    auto changed = [this] {
        if (!isVisible()) {
            stale_ = true;
            return;
        }
        // What a reload throws stops at this slot: the write that signalled has succeeded.
        reload();
    };
    onSignal(context_.store, &TDataModule2::recordsChanged, this, changed);
    onSignal(context_.store, &TDataModule2::currentBookChanged, this, changed);
}

QToolButton* LedgerFrame::addTool(const char* name, const QString& caption, const QString& icon,
                                  const QKeySequence& key, const std::function<void()>& handler)
{
    // The summaries' pictures where they fit, the navigation's for income and expense.
    const QIcon picture = icon == QLatin1String("income") || icon == QLatin1String("expense")
                              ? appearance::icon(icon)
                              : QIcon(QStringLiteral(":/summaries/summary_icons/%1.svg").arg(icon));
    QToolButton* b = framechrome::toolButton(toolRow_->parentWidget(), name, caption, picture);
    // Drops a parenthesised mnemonic such as "(&H)" from the spoken name; other caption text
    // stays.
    b->setAccessibleName(QString(caption).remove(QRegularExpression(QStringLiteral("\\(&.\\)"))));
    if (!key.isEmpty()) {
        b->setShortcut(key);
        b->setToolTip(QStringLiteral("%1 (%2)").arg(b->accessibleName(), key.toString(QKeySequence::NativeText)));
    }
    onSignal(b, &QToolButton::clicked, this, handler);
    toolRow_->addWidget(b);
    return b;
}

void LedgerFrame::addStandardTools(const std::function<void()>& print)
{
    addTool("printButton", QStringLiteral("打 印"), QStringLiteral("dayin"), QKeySequence(Qt::CTRL | Qt::Key_P), print);
    // Here 帮 助 takes F1 as its own shortcut.
    addTool("helpButton", QStringLiteral("帮 助"), QStringLiteral("bangzhu"), QKeySequence(Qt::Key_F1), [this] {
        if (context_.showHelp)
            context_.showHelp();
    });
    // A 12-pixel gap separates the standard tools from whatever is added to the row after them.
    toolRow_->addSpacing(12);
}

QCheckBox* LedgerFrame::addSwitch(const char* name, const QString& caption, const QString& spoken,
                                  const QString& description)
{
    auto* box = new QCheckBox(caption, toolRow_->parentWidget());
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(spoken);
    box->setAccessibleDescription(description);
    onSignal(box, &QCheckBox::toggled, this, [this] { reload(); });
    toolRow_->addWidget(box);
    return box;
}

receivables::Scope LedgerFrame::scope() const
{
    // allBooks may stay null in a frame without the switch; the scope is then always the current
    // book. When all books are chosen, the id is left empty.
    const bool all = allBooks && allBooks->isChecked();
    return receivables::Scope{all, all ? QString() : context_.currentBookId()};
}

QString LedgerFrame::scopeText() const
{
    return allBooks && allBooks->isChecked() ? QStringLiteral("全部账本")
                                             : QStringLiteral("当前账本“%1”").arg(context_.currentBookName());
}

void LedgerFrame::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // An exception thrown by a reload started from a show goes to reportErrors instead of leaving
    // showEvent.
    if (stale_)
        reportErrors([this] { reload(); });
}
