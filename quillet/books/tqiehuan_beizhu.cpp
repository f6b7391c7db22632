/*
 * A dialog that writes the note of one book. The caller sets BookId and fills bsSkinEdit1 first.
 * Saving stores the edit's text in column a3 of that qx_aa row, reopens the shared book list so
 * the switch dialog's grid shows the new note, and closes as accepted.
 */
#include "quillet/books/tqiehuan_beizhu.h"

#include "quillet/books/bookwidgets.h"
#include "quillet/core/datamodule2.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/standingquery.h"
#include "quillet/shell/forms.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>

Tqiehuan_beizhu::Tqiehuan_beizhu(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qiehuan_beizhu"));
    setWindowTitle(QStringLiteral("为账本填写备注"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(363, 68);

    bsSkinEdit1 = bookwidgets::edit(this, "bsSkinEdit1", 40, QRect(92, 21, 160, 24));
    bookwidgets::caption(this, "bsSkinStdLabel1", QStringLiteral("备    注:"), 14, 25, bsSkinEdit1);
    bsSkinButton2 = bookwidgets::button(this, "bsSkinButton2", QStringLiteral("保  存"), QRect(264, 18, 84, 30), true);
    setTabOrder(bsSkinEdit1, bsSkinButton2);
    connect(bsSkinButton2, &QPushButton::clicked, this, &Tqiehuan_beizhu::bsSkinButton2Click);
}

void Tqiehuan_beizhu::bsSkinButton2Click()
{
    // The update goes straight to the main SQLite connection, fetched by name without opening it,
    // and changes the row whose aid is BookId.
    sqlite::exec(sqlite::handleOf(QSqlDatabase::database(TDataModule2::conn_qx_m, false)),
                 QStringLiteral("update qx_aa set a3=:b where aid=:a "), {bsSkinEdit1->text(), BookId});
    // The reopen reloads Query_qx_aa, which the switch dialog's grid reads, so the edited note
    // appears there; the dialog is accepted only if both calls return.
    forms().DataModule2->Query_qx_aa->reopen();
    accept();
}
