#include "quillet/widgets/amountinput.h"

#include "quillet/shell/handler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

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
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    onSignal(lineEdit(), &QLineEdit::textChanged, this, &AmountInput::onTextChanged);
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
    QString text = value.toString();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
    if (point < 0)
        text += QLatin1Char('.');
    text += QString(std::max<qsizetype>(0, 2 - decimals), QLatin1Char('0'));
    setAmountText(text);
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

void AmountInput::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable && !isReadOnly()) {
        QLineEdit* edit = lineEdit();
        QString candidate = edit->text();
        if (edit->hasSelectedText())
            candidate.replace(edit->selectionStart(), edit->selectedText().size(), typed);
        else
            candidate.insert(edit->cursorPosition(), typed);
        int pos = 0;
        if (validate(candidate, pos) == QValidator::Invalid) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QAbstractSpinBox::keyPressEvent(event);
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
