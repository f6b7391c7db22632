/*
 * Shows the program's message boxes, all through show. Information and error boxes carry the
 * application title and one OK button; a question box carries its own title and OK and Cancel,
 * with OK as the default. Every button gets a Chinese caption. A responder set through
 * setResponder takes every box in place of a real one and supplies its answer.
 */
#include "quillet/common/messages.h"

#include "platform/names.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace messages {
namespace {

Responder& responder()
{
    // A function-local static, made on first use and empty until setResponder stores one.
    static Responder r;
    return r;
}

QWidget* owner()
{
    QWidget* w = QApplication::activeModalWidget();
    // The box is parented to the open modal dialog when there is one, so it stacks above that
    // dialog; otherwise to the active window, which may be null.
    return w ? w : QApplication::activeWindow();
}

bool show(const Shown& shown)
{
    // Whatever the responder returns stands as the answer, and no box is shown.
    if (responder())
        return responder()(shown);
    QMessageBox box(owner());
    box.setWindowTitle(shown.title);
    box.setText(shown.text);
    switch (shown.kind) {
    case Kind::Information:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        // Only the question box has a Cancel button, so only this case renames it.
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    // True only when OK was pressed, so closing a question box counts as Cancel. information and
    // error ignore the result.
    return box.exec() == QMessageBox::Ok;
}

} // namespace

void information(const QString& text)
{
    show({Kind::Information, names::kApplicationTitle, text});
}

bool question(const QString& title, const QString& text)
{
    return show({Kind::Question, title, text});
}

void error(const QString& text)
{
    show({Kind::Error, names::kApplicationTitle, text});
}

QString noRecordsText()
{
    // The doubled backslash puts one backslash between 收入 and 支出 in the shown text.
    return QStringLiteral("此账本无收支记录,请先新增收入\\支出记录。");
}

void setResponder(Responder r)
{
    responder() = std::move(r);
}

} // namespace messages
