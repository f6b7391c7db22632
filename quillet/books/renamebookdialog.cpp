#include "quillet/books/renamebookdialog.h"

#include "quillet/books/bookwidgets.h"
#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/store.h"

#include <QKeyEvent>
#include <QPushButton>

void BookNameEdit::keyPressEvent(QKeyEvent* event)
{
    // bsSkinEdit1KeyPress: the space key types nothing here.
    if (event->text() == QStringLiteral(" ")) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

RenameBookDialog::RenameBookDialog(Store* store, QWidget* parent) : QDialog(parent), store_(store)
{
    setObjectName(QStringLiteral("qiehuan_cmm"));
    setWindowTitle(QStringLiteral("修改账本名称"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(363, 70);

    bsSkinEdit1 = new BookNameEdit(this);
    bsSkinEdit1->setObjectName(QStringLiteral("bsSkinEdit1"));
    bsSkinEdit1->setMaxLength(20);
    bsSkinEdit1->setGeometry(92, 22, 160, 24);
    bookwidgets::caption(this, "bsSkinStdLabel1", QStringLiteral("账本名称:"), 14, 26, bsSkinEdit1);
    bsSkinButton2 = bookwidgets::button(this, "bsSkinButton2", QStringLiteral("保  存"), QRect(264, 19, 84, 30), true);
    setTabOrder(bsSkinEdit1, bsSkinButton2);
    onSignal(bsSkinButton2, &QPushButton::clicked, this, &RenameBookDialog::bsSkinButton2Click);
}

void RenameBookDialog::bsSkinButton2Click()
{
    if (bsSkinEdit1->text().isEmpty()) {
        messages::information(kEmptyName);
        return;
    }
    requireDone(store_->renameBook(BookId, bsSkinEdit1->text()));
    accept();
}
