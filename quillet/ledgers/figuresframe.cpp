/*
 * Builds the frame that figure pages share and keeps it current. The constructor stacks a banner,
 * a folding toolbar that starts with 刷新 (F5) and the scope line in a zero-margin column. It ties
 * three store signals to one slot that reloads while the frame is visible and otherwise only sets
 * stale_. Subclasses add tools and switches through addTool and addSwitch, whose clicks and
 * toggles end in the subclass's reload. They assign allBooks_, which drives scope(), scopeText()
 * and the export file name.
 */
#include "quillet/ledgers/figuresframe.h"

#include "quillet/common/appearance.h"
#include "quillet/common/application.h"
#include "quillet/common/handler.h"
#include "quillet/core/store.h"
#include "quillet/exchange/exportaction.h"
#include "quillet/ledgers/figuretable.h"
#include "quillet/widgets/foldingbar.h"
#include "quillet/widgets/framechrome.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

// Registers the summaries resource so that the ":/summaries/..." icon paths built in addTool
// resolve; the constructor calls it before the first tool is made.
static void initLedgerResources()
{
    Q_INIT_RESOURCE(summaries);
}

FiguresFrame::FiguresFrame(Context context, const QString& objectName, const QString& heading, const QString& slogan,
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
    // Buttons that do not fit a narrow window fold into a "»" menu; the switches stay.
    toolBar_ = new FoldingBar(this);
    toolBar_->setObjectName(QStringLiteral("toolbar"));
    toolBar_->setFixedHeight(33);
    toolBar_->setKeptAtRightEnd(false);
    body_->addWidget(toolBar_);
    addTool("refreshButton", QStringLiteral("刷新"), QStringLiteral("shuaxin"), QKeySequence(Qt::Key_F5),
            [this] { reload(); });
    scopeLine_ = new QLabel(this);
    scopeLine_->setObjectName(QStringLiteral("scopeLine"));
    scopeLine_->setContentsMargins(6, 2, 6, 2);
    body_->addWidget(scopeLine_);

    // One slot serves every store change. A hidden frame only marks itself stale, so several
    // changes made while another page is shown cost a single reload at the next showEvent.
    auto changed = [this] {
        if (!isVisible()) {
            stale_ = true;
            return;
        }
        // What a reload throws stops at this slot: the write that signalled has succeeded.
        reload();
    };
    onSignal(context_.store, &Store::recordsChanged, this, changed);
    onSignal(context_.store, &Store::currentBookChanged, this, changed);
    onSignal(context_.store, &Store::booksChanged, this, changed); // a renamed book is named anew
}

QToolButton* FiguresFrame::addTool(const char* name, const QString& caption, const QString& icon,
                                   const QKeySequence& key, const std::function<void()>& handler)
{
    // The summaries' pictures where they fit, the navigation's for income and expense.
    const QIcon picture = icon == QLatin1String("income") || icon == QLatin1String("expense")
                              ? appearance::icon(icon)
                              : QIcon(QStringLiteral(":/summaries/summary_icons/%1.svg").arg(icon));
    QToolButton* b = framechrome::toolButton(toolBar_, name, caption, picture);
    // Drops a parenthesised mnemonic from the spoken name, so "帮 助(&H)" is read as "帮 助"; any
    // other text in the caption stays.
    b->setAccessibleName(QString(caption).remove(QRegularExpression(QStringLiteral("\\(&.\\)"))));
    if (!key.isEmpty()) {
        b->setShortcut(key);
        // The tooltip repeats that name with the key in the platform's notation, for example "刷新
        // (F5)"; a button without a key gets no tooltip here.
        b->setToolTip(QStringLiteral("%1 (%2)").arg(b->accessibleName(), key.toString(QKeySequence::NativeText)));
    }
    onSignal(b, &QToolButton::clicked, this, handler);
    // Foldable, so when the bar runs out of width this button moves into the "»" menu, unlike the
    // kept switches of addSwitch.
    toolBar_->addFoldable(b);
    return b;
}

void FiguresFrame::addStandardTools(const std::function<void()>& print, const std::function<void()>& exportFigures)
{
    addTool("printButton", QStringLiteral("打 印"), QStringLiteral("dayin"), QKeySequence(Qt::CTRL | Qt::Key_P), print);
    addTool("exportButton", QStringLiteral("导 出"), QStringLiteral("daochu"), {}, exportFigures)
        ->setToolTip(QStringLiteral("把表格按当前的排序导出为 Excel 或 CSV 文件，合计行在最后"));
    // F1 belongs to the navigation bar's 帮 助 in every frame; this button opens the frame's own page.
    addTool("helpButton", QStringLiteral("帮 助(&H)"), QStringLiteral("bangzhu"), {}, [this] {
        if (context_.showHelp)
            context_.showHelp();
    })->setToolTip(QStringLiteral("帮 助 (Alt+H)"));
}

void FiguresFrame::exportFigures(const FigureTable& figures, const QVector<ExportColumn>& columns, const QString& title)
{
    ExportTable table;
    table.title = title;
    table.columns = columns;
    table.setRows(figures.shownRows());
    // Names all books when the switch is on and the current book otherwise, as scope() does; a
    // frame that never assigns allBooks_ always uses the current book.
    const QString book = allBooks_ && allBooks_->isChecked() ? QStringLiteral("全部账本") : context_.currentBookName();
    exchange::exportTable(this, table, book + QLatin1Char(' ') + title);
}

QCheckBox* FiguresFrame::addSwitch(const char* name, const QString& caption, const QString& spoken,
                                   const QString& description)
{
    auto* box = new QCheckBox(caption, toolBar_);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(spoken);
    box->setAccessibleDescription(description);
    onSignal(box, &QCheckBox::toggled, this, [this] { reload(); });
    // Kept rather than foldable, so the switch stays on the bar while buttons fold away.
    toolBar_->addKept(box);
    return box;
}

receivables::Scope FiguresFrame::scope() const
{
    const bool all = allBooks_ && allBooks_->isChecked();
    // With all books the id is left empty and the flag alone selects them; with the switch off or
    // absent, the current book's id is read at each call.
    return receivables::Scope{all, all ? QString() : context_.currentBookId()};
}

QString FiguresFrame::scopeText() const
{
    return allBooks_ && allBooks_->isChecked() ? QStringLiteral("全部账本")
                                               : QStringLiteral("当前账本“%1”").arg(context_.currentBookName());
}

void FiguresFrame::showEvent(QShowEvent* event)
{
    // Only a stale frame reloads on show, and stale_ starts true, so the first show always loads.
    // The base showEvent runs first, inside the same guarded call as the reload.
    guarded([&] {
        QFrame::showEvent(event);
        if (stale_)
            reload();
    });
}
