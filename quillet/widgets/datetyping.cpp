#include "quillet/widgets/datetyping.h"

#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/typeddate.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

DateTyping::DateTyping(QLineEdit* edit, const QString& format) : QObject(edit), edit_(edit), format_(format)
{
    edit->setReadOnly(false);
    edit->installEventFilter(this);
    lastGood_ = edit->text();
    // A text the program sets (a record's stored date, a day picked in a calendar) is good as set.
    onSignal(edit, &QLineEdit::textChanged, this, [this] {
        if (!edit_->isModified())
            lastGood_ = edit_->text();
    });
}

void DateTyping::setText(const QString& text)
{
    lastGood_ = text;
    edit_->setText(text);
}

QDate DateTyping::date() const
{
    const QDate d = QDate::fromString(lastGood_, format_);
    return d.isValid() ? d : typeddate::parse(lastGood_, QDate::currentDate()).date;
}

void DateTyping::take(const QDate& date)
{
    setText(date.toString(format_));
    Q_EMIT dateTyped(date);
}

bool DateTyping::commit()
{
    const QString typed = edit_->text();
    if (typed == lastGood_ || !edit_->isModified())
        return true;
    const typeddate::Result r = typeddate::parse(typed, QDate::currentDate());
    if (r.problem == typeddate::Problem::None) {
        take(r.date);
        return true;
    }
    edit_->setText(lastGood_);
    // Not from inside the focus change or key press that asked: the box takes the focus.
    const QString text = typeddate::message(typed, r.problem);
    later(this, [text] { messages::information(text); });
    return false;
}

bool DateTyping::step(int days)
{
    const typeddate::Result r = typeddate::parse(edit_->text(), QDate::currentDate());
    if (r.problem != typeddate::Problem::None)
        return false;
    take(r.date.addDays(days));
    return true;
}

bool DateTyping::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        if (watched != edit_)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::FocusOut) {
            // Checked when the person moves on within the window. A window that closes or loses the
            // activation (Esc, cancel, another program) asks nothing: what was typed is checked when
            // the input is left again, by the dialog's save, or dropped with the dialog.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                commit();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // A good date goes on to the dialog's default button; a refused one stops here.
                if (!commit())
                    return true;
            } else if (text == QLatin1String("+") || text == QStringLiteral("＋")) {
                step(1);
                return true;
            } else if (text == QLatin1String("-") || text == QStringLiteral("－")) {
                // A minus inside a date being typed (2026-) is a separator; after a whole date, a day back.
                if (step(-1))
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    });
}
