/*
 * A small dialog that renames one book. openFor loads the book's id and name and runs the dialog
 * modally, and the save button writes the edited name through the store. BookNameEdit drops typed
 * spaces. The save handler is connected through onSignal, so an error thrown while saving goes to
 * the general error report instead of escaping the click.
 */
#include "quillet/books/renamebookdialog.h"

#include "quillet/books/bookwidgets.h"
#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/records.h"
#include "quillet/core/store.h"

#include <QKeyEvent>
#include <QPushButton>

void BookNameEdit::keyPressEvent(QKeyEvent* event)
{
    // The space key types nothing here.
    if (event->text() == QStringLiteral(" ")) {
        // Accepting the event without passing it on keeps QLineEdit from ever inserting the blank.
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

    nameEdit_ = new BookNameEdit(this);
    nameEdit_->setObjectName(QStringLiteral("bsSkinEdit1"));
    nameEdit_->setMaxLength(20);
    nameEdit_->setGeometry(92, 22, 160, 24);
    bookwidgets::caption(this, "bsSkinStdLabel1", QStringLiteral("账本名称:"), 14, 26, nameEdit_);
    saveButton_ = bookwidgets::button(this, "bsSkinButton2", QStringLiteral("保  存"), QRect(264, 19, 84, 30), true);
    setTabOrder(nameEdit_, saveButton_);
    onSignal(saveButton_, &QPushButton::clicked, this, &RenameBookDialog::onSave);
}

bool RenameBookDialog::openFor(const Book& book)
{
    bookId_ = book.id;
    nameEdit_->setText(book.name);
    // The result is true only when onSave reached accept(); the close button and Escape reject the
    // dialog.
    return exec() == QDialog::Accepted;
}

void RenameBookDialog::onSave()
{
    // An empty name shows kEmptyName and leaves the dialog open, so the user can type again.
    if (nameEdit_->text().isEmpty()) {
        messages::information(kEmptyName);
        return;
    }
    // accept() runs only after requireDone returns, so a throw from it leaves the dialog open with
    // the typed name.
    requireDone(store_->renameBook(bookId_, nameEdit_->text()));
    accept();
}
