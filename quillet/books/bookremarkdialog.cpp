/*
 * A fixed-size dialog with one remark field and a save button. openFor remembers the book's id,
 * shows its present remark and runs the dialog modally; saving writes the edited text to the store
 * under that id and accepts, so openFor returns true only after a save, and false when the dialog
 * is closed.
 */
#include "quillet/books/bookremarkdialog.h"

#include "quillet/books/bookwidgets.h"
#include "quillet/common/handler.h"
#include "quillet/core/records.h"
#include "quillet/core/store.h"

#include <QLineEdit>
#include <QPushButton>

BookRemarkDialog::BookRemarkDialog(Store* store, QWidget* parent) : QDialog(parent), store_(store)
{
    setObjectName(QStringLiteral("qiehuan_beizhu"));
    setWindowTitle(QStringLiteral("为账本填写备注"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(363, 68);

    remarkEdit_ = bookwidgets::edit(this, "bsSkinEdit1", 40, QRect(92, 21, 160, 24));
    bookwidgets::caption(this, "bsSkinStdLabel1", QStringLiteral("备    注:"), 14, 25, remarkEdit_);
    saveButton_ = bookwidgets::button(this, "bsSkinButton2", QStringLiteral("保  存"), QRect(264, 18, 84, 30), true);
    setTabOrder(remarkEdit_, saveButton_);
    onSignal(saveButton_, &QPushButton::clicked, this, &BookRemarkDialog::onSave);
}

bool BookRemarkDialog::openFor(const Book& book)
{
    // The id is kept for onSave, which runs while exec is running and no longer sees the book.
    bookId_ = book.id;
    remarkEdit_->setText(book.remark);
    return exec() == QDialog::Accepted;
}

void BookRemarkDialog::onSave()
{
    requireDone(store_->annotateBook(bookId_, remarkEdit_->text()));
    accept();
}
