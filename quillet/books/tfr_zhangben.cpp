/*
 * A frame for the current book's ledger that holds a standing query over qx_aa, picking the row
 * whose a6 equals the main window's CurrentFlag. bindData must run before openCurrentBook,
 * reloadLedger or refreshTotals, because it creates the query and records the data module.
 * currentBookId and currentBookName tolerate a missing query and then give empty text. The reload
 * and total refreshes pass the current book id to the data module, and the two toolbar handlers
 * hand that id to the income and expense dialogs.
 */
#include "quillet/books/tfr_zhangben.h"

#include "quillet/data/datamodule2.h"
#include "quillet/data/standingquery.h"
#include "quillet/entries/tnew_shouru.h"
#include "quillet/entries/tnew_zhichu.h"
#include "quillet/shell/forms.h"
#include "quillet/shell/tmain.h"

TFr_zhangben::TFr_zhangben(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Fr_zhangben1"));
}

void TFr_zhangben::bindData(TDataModule2* data)
{
    data_ = data;
    // The query is only created here, not opened; openCurrentBook binds the flag and opens it.
    Query_zhangben = new StandingQuery(QStringLiteral("Query_zhangben"), TDataModule2::conn_qx_m,
                                       QStringLiteral("select * from qx_aa where a6 = ? order by aid desc"),
                                       QStringLiteral("qx_aa"), QStringLiteral("aid"), this);
}

QString TFr_zhangben::currentBookId() const
{
    return Query_zhangben ? Query_zhangben->text(QStringLiteral("aid")) : QString();
}

QString TFr_zhangben::currentBookName() const
{
    return Query_zhangben ? Query_zhangben->text(QStringLiteral("a1")) : QString();
}

void TFr_zhangben::openCurrentBook()
{
    // The query is closed before its statement changes, and the flag is bound again on every call,
    // so a new CurrentFlag is picked up.
    Query_zhangben->close();
    Query_zhangben->setStatement(QStringLiteral("select * from qx_aa where a6 = ? order by aid desc"),
                                 {forms().main->CurrentFlag});
    Query_zhangben->open();
}

void TFr_zhangben::reloadLedger()
{
    data_->reloadLedger(currentBookId());
}

void TFr_zhangben::refreshTotals()
{
    data_->refreshBookTotals(currentBookId());
}

void TFr_zhangben::resetTitles() {}

void TFr_zhangben::showLedger()
{
    // The frame is shown before the reload, so the reload fills a frame that is already visible.
    forms().main->showFrame(this);
    reloadLedger();
    resetTitles();
}

void TFr_zhangben::bsSkinSpeedButton2Click()
{
    // BookId is set before exec so the dialog files the entry under the current book; it is empty
    // if bindData never ran.
    forms().new_shouru->BookId = currentBookId();
    forms().new_shouru->exec();
}

void TFr_zhangben::bsSkinSpeedButton3Click()
{
    forms().new_zhichu->BookId = currentBookId();
    forms().new_zhichu->exec();
}
