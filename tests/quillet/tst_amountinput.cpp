/*
 * Drives a single AmountInput through key clicks, wheel events and values set by the program, then
 * checks the text it keeps and how often it emits changed. Each case builds a fresh input, gives
 * it a starting text with setAmountText or setValue, and reads amountText back. The data-driven
 * cases pair a _data table with the slot of the same name, one row per run. main creates the
 * QuilletApplication before the test object, so every input is built inside the program's own
 * application.
 */
#include "quillet/common/application.h"
#include "quillet/widgets/amountinput.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

// The amount input on its own: what it accepts, how it steps, when it signals.
class TestAmountInput : public QObject {
    Q_OBJECT
private:
    // Replaces the whole text by typing, as a user who selects all first.
    static void typeOver(AmountInput& input, const QString& keys)
    {
        // Selecting all first makes the typed keys replace the text rather than add to it. An
        // empty string still needs one Backspace to clear the selection, and that is how the
        // emptied step in the signal test reaches an empty text.
        input.selectAll();
        if (keys.isEmpty())
            QTest::keyClick(&input, Qt::Key_Backspace);
        else
            QTest::keyClicks(&input, keys);
    }

private Q_SLOTS:
    // Each row starts from a text the program sets, moves to the end and types. The expected text
    // shows which keys were dropped: of 16 digits only the first 15 stay, and a second point or
    // minus is refused.
    void keepsOnlyWhatAnAmountMayHold_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("digits and a point") << ""
                                            << "1250.5"
                                            << "1250.5";
        QTest::newRow("letters refused") << ""
                                         << "1a2b"
                                         << "12";
        QTest::newRow("second point refused") << ""
                                              << "1.2.3"
                                              << "1.23";
        QTest::newRow("leading minus") << ""
                                       << "-20"
                                       << "-20";
        QTest::newRow("second minus refused") << ""
                                              << "--2-0"
                                              << "-20";
        QTest::newRow("comma and blank refused") << ""
                                                 << "1,000 5"
                                                 << "10005";
        QTest::newRow("fifteen characters") << ""
                                            << "123456789012.45"
                                            << "123456789012.45";
        QTest::newRow("sixteenth character refused") << ""
                                                     << "1234567890123456"
                                                     << "123456789012345";
        // Typing does not reformat the program's 0.00: the 7 lands after it, giving 0.007.
        QTest::newRow("appended to the program's text") << "0.00"
                                                        << "7"
                                                        << "0.007";
    }
    void keepsOnlyWhatAnAmountMayHold()
    {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        AmountInput input;
        input.setAmountText(start);
        // End puts the cursor after the set text, so the typed keys append, as the last row needs.
        QTest::keyClick(&input, Qt::Key_End);
        QTest::keyClicks(&input, typed);
        QCOMPARE(input.amountText(), expected);
    }

    // A stored text over the typing limit is kept whole and may be shortened. Any added key is
    // refused while the text is still over 15 characters, here 21 after one Backspace.
    void aLongerStoredAmountStaysAndMayShrink()
    {
        AmountInput input;
        const QString stored = QStringLiteral("12345678901234567890.5"); // 22 characters, as a file may hold
        input.setAmountText(stored);
        QCOMPARE(input.amountText(), stored);
        QTest::keyClick(&input, Qt::Key_End);
        QTest::keyClick(&input, Qt::Key_Backspace);
        QCOMPARE(input.amountText(), stored.chopped(1));
        QTest::keyClick(&input, Qt::Key_5);
        QCOMPARE(input.amountText(), stored.chopped(1));
    }

    // Up and Down change the amount by 1, and PageUp by 10 (5 to 15.00). The result shows at least
    // two decimals and keeps longer ones, so 99.995 becomes 100.995; an empty start counts as
    // zero.
    void stepsByOne_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("up") << "0.00" << int(Qt::Key_Up) << "1.00";
        QTest::newRow("down below zero") << "0.00" << int(Qt::Key_Down) << "-1.00";
        QTest::newRow("up keeps the decimals exact") << "0.1" << int(Qt::Key_Up) << "1.10";
        QTest::newRow("up from a typed amount keeps its decimals") << "99.995" << int(Qt::Key_Up) << "100.995";
        QTest::newRow("up from empty") << "" << int(Qt::Key_Up) << "1.00";
        QTest::newRow("page up is one step too") << "5" << int(Qt::Key_PageUp) << "15.00";
    }
    void stepsByOne()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, expected);
        AmountInput input;
        input.setAmountText(start);
        QTest::keyClick(&input, Qt::Key(key));
        QCOMPARE(input.amountText(), expected);
    }

    // A delta of 120 is one standard wheel notch. One notch up from 10 gives 11.00, and two
    // notches down then give 9.00.
    void wheelStepsOnePerNotch()
    {
        AmountInput input;
        // The size puts the point (10, 10) inside the widget.
        input.resize(120, 22);
        input.setAmountText(QStringLiteral("10"));
        const QPointF at(10, 10);
        QWheelEvent up(at, input.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(&input, &up);
        QCOMPARE(input.amountText(), QStringLiteral("11.00"));
        QWheelEvent down(at, input.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(&input, &down);
        QApplication::sendEvent(&input, &down);
        QCOMPARE(input.amountText(), QStringLiteral("9.00"));
    }

    // Values set by the program show at least two decimals, and extra decimals are never rounded
    // away: 0.125 keeps its three.
    void programValuesShowTwoDecimals_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << "0"
                              << "0.00";
        QTest::newRow("one decimal") << "1250.5"
                                     << "1250.50";
        QTest::newRow("negative") << "-20"
                                  << "-20.00";
        QTest::newRow("more decimals are never rounded away") << "0.125"
                                                              << "0.125";
        QTest::newRow("fifteen digits, no float noise") << "999999999999.99"
                                                        << "999999999999.99";
    }
    void programValuesShowTwoDecimals()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        AmountInput input;
        // The result of Money::parse is dereferenced at once, so every row's value must parse.
        input.setValue(*Money::parse(value));
        QCOMPARE(input.amountText(), shown);
        // Typed amounts stand as the grids show them.
        QVERIFY(input.alignment() & Qt::AlignRight);
    }

    // The first two calls set the same text and still emit twice: each set by the program counts.
    // A typed key counts only when the value it leaves differs from the one before.
    void signalsValueChangesNotKeystrokes()
    {
        AmountInput input;
        QSignalSpy spy(&input, &AmountInput::changed);
        input.setAmountText(QStringLiteral("0.00"));
        input.setAmountText(QStringLiteral("0.00"));
        QCOMPARE(spy.count(), 2); // every set by the program, also to the same text

        spy.clear();
        // Typing 100 passes through 1, 10 and 100, which are three different values and give three
        // signals.
        typeOver(input, QStringLiteral("100")); // 1, 10, 100
        QCOMPARE(spy.count(), 3);
        spy.clear();
        QTest::keyClicks(&input, QStringLiteral(".0")); // 100. and 100.0 are still 100
        QCOMPARE(spy.count(), 0);
        // Emptying the text counts once. The lone minus that follows holds no value and adds
        // nothing, and -5 then adds one signal.
        typeOver(input, QString()); // emptied
        QCOMPARE(spy.count(), 1);
        QTest::keyClick(&input, Qt::Key_Minus); // half typed: no value yet
        QCOMPARE(spy.count(), 1);
        QTest::keyClick(&input, Qt::Key_5);
        QCOMPARE(spy.count(), 2);
        // Up from -5 steps to -4.00 and signals once more.
        QTest::keyClick(&input, Qt::Key_Up);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(input.amountText(), QStringLiteral("-4.00"));
    }
};

int main(int argc, char** argv)
{
    QuilletApplication app(argc, argv);
    TestAmountInput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_amountinput.moc"
