#pragma once

#include "quillet/core/money.h"

#include <QAbstractSpinBox>

#include <optional>

// An amount typed by the user and kept as the text it shows, never as a binary float: digits,
// one decimal point and a leading minus sign, at most 15 characters typed. What an input method
// sends in full-width mode (１２３．４５, －５, 。) becomes the ASCII text that is stored; a refused
// key beeps and says briefly why, next to the input. Up, Down, the wheel
// and the spin buttons change it by 1.0; a value the program sets shows at least two decimals.
// changed() follows a typed change of the numeric value (emptying counts; a half-typed "-" does
// not) and every set by the program.
class AmountInput : public QAbstractSpinBox {
    Q_OBJECT
public:
    static constexpr int kMaxTyped = 15;

    explicit AmountInput(QWidget* parent = nullptr);

    QString amountText() const;
    // The program's set: shown as given (a stored amount keeps its own form), always signals.
    void setAmountText(const QString& text);
    // The program's set of a value: shown with two decimals, more when the value has them
    // (never rounded); always signals.
    void setValue(const Money& value);
    // The value of the text, or nothing when it is empty or no number.
    std::optional<Money> number() const;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString&) const override {}

    // The hint shown for a refused key.
    static inline const QString kCharactersHint = QStringLiteral("金额只能输入数字、一个小数点和开头的负号");
    static inline const QString kLengthHint = QStringLiteral("金额最多15个字符");
    // Full-width digits, point and minus as ASCII; anything else unchanged.
    static QString asciiAmount(const QString& typed);

Q_SIGNALS:
    void changed();

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void onTextChanged(const QString& text);
    void remember(const QString& text);
    // The text after typed replaces the selection or goes in at the cursor; false (with the
    // hint) when it is no amount.
    bool accepts(const QString& typed);

    bool programSet_ = false;
    bool converting_ = false; // an input method's text on its way to the line edit, already ASCII
    QString accepted_;        // the text as last shown, before the edit being validated

    // What the last change was about: an empty text or a number (a partial text changes neither).
    bool lastEmpty_ = true;
    std::optional<Money> lastNumber_;
};
