#include "quillet/widgets/amountinput.h"

#include "quillet/common/handler.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolTip>

#include <algorithm>

namespace {

bool looksLikeAmount(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]*\\.?[0-9]*$"));
    return pattern.match(text).hasMatch();
}

} // namespace

AmountInput::AmountInput(QWidget* parent) : QAbstractSpinBox(parent)
{
    setButtonSymbols(UpDownArrows);
    setAccelerated(false);
    setCorrectionMode(CorrectToPreviousValue);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter); // as amounts stand in the grids
    onSignal(lineEdit(), &QLineEdit::textChanged, this, &AmountInput::onTextChanged);
    lineEdit()->installEventFilter(this);
    // An input method (full-width mode too) talks to the box that has the focus.
    setAttribute(Qt::WA_InputMethodEnabled);
}

QString AmountInput::amountText() const
{
    return lineEdit()->text();
}

std::optional<Money> AmountInput::number() const
{
    const QString t = amountText();
    if (t.isEmpty() || !looksLikeAmount(t))
        return std::nullopt;
    return Money::parse(t);
}

void AmountInput::setAmountText(const QString& text)
{
    programSet_ = true;
    lineEdit()->setText(text);
    programSet_ = false;
    remember(text);
    Q_EMIT changed();
}

void AmountInput::setValue(const Money& value)
{
    // Two decimals, and every further one the value has: a set value is never rounded.
    setAmountText(value.shown());
}

void AmountInput::stepBy(int steps)
{
    // An empty or half-typed text steps from zero.
    const Money base = number().value_or(Money());
    setValue(base + Money::fromUnits(steps, 0));
}

QValidator::State AmountInput::validate(QString& input, int&) const
{
    if (!looksLikeAmount(input))
        return QValidator::Invalid;
    // Typing or pasting may not grow past the limit; a longer amount set by the program may
    // still shrink. Compared with the text before the edit: a paste has already changed the
    // line edit's own text when it is validated.
    if (input.size() > kMaxTyped && input.size() > accepted_.size())
        return QValidator::Invalid;
    return QValidator::Acceptable;
}

QString AmountInput::asciiAmount(const QString& typed)
{
    QString out = typed;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(u'0' + (u - 0xFF10));
        else if (u == 0xFF0E || u == 0x3002) // full-width point, the ideographic full stop
            c = QLatin1Char('.');
        else if (u == 0xFF0D || u == 0x2212) // full-width minus, the minus sign
            c = QLatin1Char('-');
    }
    return out;
}

bool AmountInput::accepts(const QString& typed)
{
    QLineEdit* edit = lineEdit();
    QString candidate = edit->text();
    if (edit->hasSelectedText())
        candidate.replace(edit->selectionStart(), edit->selectedText().size(), typed);
    else
        candidate.insert(edit->cursorPosition(), typed);
    int pos = 0;
    if (validate(candidate, pos) != QValidator::Invalid)
        return true;
    QApplication::beep();
    const bool tooLong = candidate.size() > kMaxTyped && looksLikeAmount(candidate);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), tooLong ? kLengthHint : kCharactersHint, this);
    return false;
}

void AmountInput::keyPressEvent(QKeyEvent* event)
{
    guarded([&] {
        const QString typed = asciiAmount(event->text());
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (printable && !isReadOnly()) {
            if (!accepts(typed)) {
                event->accept();
                return;
            }
            if (typed != event->text()) {
                QKeyEvent ascii(event->type(), event->key(), event->modifiers(), typed, event->isAutoRepeat(),
                                ushort(event->count()));
                QAbstractSpinBox::keyPressEvent(&ascii);
                event->setAccepted(ascii.isAccepted());
                return;
            }
        }
        QAbstractSpinBox::keyPressEvent(event);
    });
}

void AmountInput::inputMethodEvent(QInputMethodEvent* event)
{
    guarded([&] {
        // An input method commits whole texts; they go the way typed keys go.
        QString commit = asciiAmount(event->commitString());
        if (!commit.isEmpty() && (isReadOnly() || !accepts(commit)))
            commit.clear();
        QInputMethodEvent ascii(event->preeditString(), event->attributes());
        ascii.setCommitString(commit, event->replacementStart(), event->replacementLength());
        converting_ = true;
        QCoreApplication::sendEvent(lineEdit(), &ascii);
        converting_ = false;
        event->accept();
    });
}

bool AmountInput::event(QEvent* event)
{
    return guarded([&] {
        // The spin box would hand an input method's text to the line edit unconverted.
        if (event->type() == QEvent::InputMethod) {
            inputMethodEvent(static_cast<QInputMethodEvent*>(event));
            return true;
        }
        return QAbstractSpinBox::event(event);
    });
}

bool AmountInput::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        // The line edit inside has the keyboard focus, so an input method talks to it directly.
        if (watched == lineEdit() && event->type() == QEvent::InputMethod && !converting_) {
            inputMethodEvent(static_cast<QInputMethodEvent*>(event));
            return true;
        }
        return QAbstractSpinBox::eventFilter(watched, event);
    });
}

void AmountInput::remember(const QString& text)
{
    if (text.isEmpty()) {
        lastEmpty_ = true;
        lastNumber_.reset();
        return;
    }
    if (auto n = number()) {
        lastEmpty_ = false;
        lastNumber_ = n;
    }
}

void AmountInput::onTextChanged(const QString& text)
{
    accepted_ = text;
    if (programSet_)
        return;
    bool differs = false;
    if (text.isEmpty()) {
        differs = !lastEmpty_;
    } else if (auto n = number()) {
        differs = lastEmpty_ || !lastNumber_ || !(*lastNumber_ == *n);
    }
    remember(text);
    if (differs)
        Q_EMIT changed();
}
