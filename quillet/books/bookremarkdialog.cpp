#include "quillet/books/bookremarkdialog.h"

#include "quillet/books/bookwidgets.h"
#include "quillet/common/handler.h"
#include "quillet/core/store.h"

#include <QLineEdit>
#include <QPushButton>

BookRemarkDialog::BookRemarkDialog(Store* store, QWidget* parent) : QDialog(parent), store_(store)
{
    setObjectName(QStringLiteral("qiehuan_beizhu"));
    setWindowTitle(QStringLiteral("为账本填写备注"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(363, 68);

    bsSkinEdit1 = bookwidgets::edit(this, "bsSkinEdit1", 40, QRect(92, 21, 160, 24));
    bookwidgets::caption(this, "bsSkinStdLabel1", QStringLiteral("备    注:"), 14, 25, bsSkinEdit1);
    bsSkinButton2 = bookwidgets::button(this, "bsSkinButton2", QStringLiteral("保  存"), QRect(264, 18, 84, 30), true);
    setTabOrder(bsSkinEdit1, bsSkinButton2);
    onSignal(bsSkinButton2, &QPushButton::clicked, this, &BookRemarkDialog::bsSkinButton2Click);
}

void BookRemarkDialog::bsSkinButton2Click()
{
    requireDone(store_->annotateBook(BookId, bsSkinEdit1->text()));
    accept();
}
