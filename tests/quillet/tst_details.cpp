/*
 * Tests the window that lists the detail lines of one ledger record, and the two dialogs that add
 * and edit those lines, by driving real widgets with QTest and then reading the qx_ua table back
 * through sqlite statements. Each test builds a fresh QuilletSession and seeds lines straight into
 * the table with Details::addLine. It then opens the window through Details::open, which calls
 * prepareFor before show, so the grid already lists the given record when open returns. Dialogs
 * that run a modal loop are driven from inside that loop: a whenModal callback is set up before
 * the button that opens the dialog is clicked. Message boxes are checked afterwards through the
 * session's log, and confirmations are answered through it.
 */
#include "quilletsession.h"

#include "quillet/books/ledgerframe.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/details/detaillinesdialog.h"
#include "quillet/details/editdetaildialog.h"
#include "quillet/details/newdetaildialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/widgets/amountinput.h"
#include "quillet/widgets/datepicker.h"
#include "quillet/widgets/dbgrid.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

using messages::Kind;

namespace {

// Name of the connection that holds qx_ua. QSqlDatabase::database is called with open set to
// false, so the helpers reuse the connection the session has already opened.
const QString kDetails = SqliteStore::conn_qx_u;
// The six stored columns, read as category, date, summary, remark, amount and record number. So an
// allLines row for record 4 reads like category|date|summary||3|4.
const QString kLineColumns = QStringLiteral("select ua1,ua2,ua3,ua4,ua5,ua6 from qx_ua");

// Runs one statement on the details connection and returns only its first result row as text. An
// empty list means no row came back, so a missing line never equals an expected row.
QStringList firstRow(const QString& statement, const QVariantList& params = {})
{
    sqlite::Statement st(sqlite::handleOf(QSqlDatabase::database(kDetails, false)), statement);
    // SQLite placeholders are numbered from 1, so params[0] binds to ?1.
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    QStringList out;
    if (st.step()) {
        for (int i = 0; i < st.columnCount(); ++i)
            out << st.text(i);
    }
    return out;
}

// Every line of the table, oldest first, as "ua1|ua2|ua3|ua4|ua5|ua6".
QStringList allLines()
{
    // Ordering by uaid gives the oldest-first order that the snapshot comparisons (before and
    // after) depend on.
    sqlite::Statement st(sqlite::handleOf(QSqlDatabase::database(kDetails, false)),
                         kLineColumns + QStringLiteral(" order by uaid"));
    QStringList out;
    while (st.step()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << st.text(i);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// A line as the details window lists it, under record 1.
Detail line(const QString& id, const QString& category, const QString& date, const QString& summary,
            const QString& remark, const QString& amount)
{
    // The middle field fixes the record number at "1". The five inner strings follow the grid's
    // column order: category, date, summary, remark, amount.
    return {id, QStringLiteral("1"), {category, date, summary, remark, amount}};
}

// Sends a real left click through the event loop, as a user's press would, rather than calling a
// slot directly.
void click(QWidget* root, const char* name)
{
    QTest::mouseClick(child<QAbstractButton>(root, QString::fromLatin1(name)), Qt::LeftButton);
}

QLineEdit* edit(QWidget* dialog, const char* name)
{
    return child<QLineEdit>(dialog, QString::fromLatin1(name));
}

AmountInput* amount(QWidget* dialog)
{
    // The tests compare amountText as text, not as a parsed number. That is how "12.345" and
    // "2.10" are checked exactly as shown.
    return child<AmountInput>(dialog, QStringLiteral("bsSkinSpinEdit1"));
}

// Category, summary, remark and amount as the dialog shows them.
QStringList inputs(QWidget* dialog)
{
    // The date is left out because the new dialog shows it in a label and the edit dialog in a
    // line edit, so each test reads the date on its own.
    return {edit(dialog, "bsSkinEdit1")->text(), edit(dialog, "bsSkinEdit2")->text(),
            edit(dialog, "bsSkinEdit3")->text(), amount(dialog)->amountText()};
}

void fill(QWidget* dialog, const QString& category, const QString& summary, const QString& remark,
          const QString& amountText)
{
    // The tests expect each field to read back exactly the text passed here, so an empty string
    // leaves that field blank; the required-input rows rely on this.
    typeOver(edit(dialog, "bsSkinEdit1"), category);
    typeOver(edit(dialog, "bsSkinEdit2"), summary);
    typeOver(edit(dialog, "bsSkinEdit3"), remark);
    typeOver(amount(dialog), amountText);
}

QString today()
{
    // Same yyyy-MM-dd form that the tests expect in the new dialog's date label and in ua2 of a
    // saved line.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// A session with the details window of one record, shown as the ledger shows it (without a modal loop).
struct Details {
    // Each Details owns its own session, so every test function starts from whatever state a new
    // session sets up.
    QuilletSession s;
    // Fetched through the session on every call instead of being cached in the struct.
    DetailLinesDialog* w() const { return s.f().detailLines; }
    DbGrid* grid() const { return child<DbGrid>(w(), "bsSkinDBGrid1"); }

    // Adds a line straight to the table; returns its uaid.
    static QString addLine(const QString& record, const QString& summary, const QString& amountText = "1",
                           const QString& date = "2013-07-26", const QString& category = "材料",
                           const QString& remark = "")
    {
        // Designated initialisers name each field, so no default argument can land in the wrong
        // column. The defaults give amount 1 dated 2013-07-26, so most tests tell lines apart by
        // summary alone.
        return addDetail({.kind = category,
                          .date = date,
                          .summary = summary,
                          .remark = remark,
                          .amount = amountText,
                          .record = record});
    }
    // Shows the lines of the record with that number; the banner describes the record shown.
    void open(const QString& record, Record shown = {})
    {
        // An empty category marks a caller that passed no Record, and a fixed income record is
        // filled in. A caller's own category keeps all of that caller's fields.
        if (shown.category.isEmpty()) {
            shown.category = QStringLiteral("收入");
            shown.date = QStringLiteral("2013-07-26");
            shown.summary = QStringLiteral("工资");
            shown.incomeTotal = shown.received = QStringLiteral("5");
            shown.receivable = QStringLiteral("0");
        }
        // The id always comes from the record argument and overrides any id the caller set, so the
        // banner and the listed lines name the same record.
        shown.id = record;
        // prepareFor runs before show, and show (not exec) starts no modal loop, so the test keeps
        // control and can read the grid at once.
        w()->prepareFor(shown);
        w()->show();
    }
    // The summaries of the listed lines, top to bottom.
    QStringList listed() const
    {
        QStringList out;
        QAbstractItemModel* m = grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 2).data().toString();
        return out;
    }
    void selectRow(int row) const
    {
        // Clicks the centre of the row's date cell through the viewport, so selection and the
        // current index change as they would for a user's click.
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 1));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    // -1 when no index is current, as with an empty list.
    int currentRow() const { return grid()->currentIndex().row(); }
    void wheel(int delta) const
    {
        QWidget* vp = grid()->viewport();
        const QPointF at(20, 20);
        // 120 units of angleDelta is one wheel notch, and a negative value is a turn towards the
        // user. sendEvent delivers synchronously, so the current row has already moved when wheel
        // returns.
        QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
    }
};

// Walks the Tab chain from the first control; returns the object names met.
QStringList tabChain(QWidget* root, const QString& first, int count)
{
    // The returned list starts with first. A chain that wraps shows first again at the end.
    QWidget* w = child<QWidget>(root, first);
    QStringList walked;
    for (int i = 0; i < count; ++i) {
        // The current widget is recorded before stepping, so count names are returned, including
        // the start.
        walked << w->objectName();
        do {
            // Skips widgets Tab would not stop on: those without Tab focus, hidden under root,
            // unnamed, or Qt's own children whose names start with qt_.
            w = w->nextInFocusChain();
        } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(root) || w->objectName().isEmpty() ||
                 w->objectName().startsWith(QLatin1String("qt_")));
    }
    return walked;
}

QString accessibleName(QWidget* w)
{
    // Reads the name an assistive tool would get through Qt's accessibility layer. Returns an
    // empty string when the widget has no accessible interface.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

} // namespace

// Each private slot is a Qt Test function. A slot with a _data twin runs once for each row that
// the twin adds.
class TestDetails : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsOnlyTheLinesOfItsRecordNewestFirst_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("expected");
        // Records 1, 10 and 11 share digits, so a prefix or LIKE match on "1" would pull in lines
        // of the others. Record 2 has no lines at all.
        QTest::newRow("record 1") << "1" << QStringList{"1c", "1b", "1a"};
        QTest::newRow("record 11") << "11" << QStringList{"11b", "11a"};
        QTest::newRow("record 10") << "10" << QStringList{"10a"};
        QTest::newRow("a record without lines") << "2" << QStringList{};
    }
    void listsOnlyTheLinesOfItsRecordNewestFirst()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, expected);
        Details d;
        // Interleaved, so neither insertion order nor a prefix or pattern match can pass by accident.
        const char* lines[][2] = {{"1", "1a"},   {"11", "11a"}, {"10", "10a"}, {"1", "1b"},
                                  {"21", "21a"}, {"11", "11b"}, {"1", "1c"},   {"%", "any"}};
        for (const auto& line : lines)
            Details::addLine(QString::fromLatin1(line[0]), QString::fromLatin1(line[1]));
        d.open(record);
        // Newest first: record 1's lines were added as 1a, 1b, 1c and must be listed as 1c, 1b,
        // 1a.
        QCOMPARE(d.listed(), expected);
        // The data layer's count for the record must equal the number of rows the grid lists.
        QCOMPARE(d.s.data()->details(record).size(), expected.size());
        // A non-empty list starts with its top row current. An empty one has no current row, so
        // -1.
        QCOMPARE(d.currentRow(), expected.isEmpty() ? -1 : 0);
        // Opening the window shows no message box.
        QVERIFY(d.s.log.shown.isEmpty());
    }

    void windowShowsTheDescriptionAndItsColumns()
    {
        Details d;
        // Record 7, summary, amount 12.50, date 2013-07-06, category, remark, in the order addLine
        // takes them.
        Details::addLine("7", "螺丝", "12.50", "2013-07-06", "五金", "十盒");
        Record shown;
        shown.category = QStringLiteral("支出");
        shown.date = QStringLiteral("2013-07-26");
        shown.summary = QStringLiteral("装修 ");
        shown.expenseTotal = QStringLiteral("500");
        shown.paid = QStringLiteral("300");
        shown.payable = QStringLiteral("200");
        // The banner pins every separator: category and summary joined by commas with the
        // summary's trailing blank kept, then total, paid and payable, and two spaces before the
        // date.
        const QString description = QStringLiteral("支出,装修 , 总额500 已付300 应付200  2013-07-26");
        d.open("7", shown);
        DetailLinesDialog* w = d.w();
        // The exact window size, and a title built from the record id and the record's category.
        QCOMPARE(w->size(), QSize(661, 331));
        QCOMPARE(w->windowTitle(), QStringLiteral("编号7的支出记录明细"));
        QCOMPARE(child<QLabel>(w, "bsSkinStdLabel1")->text(), description);
        QCOMPARE(child<QLabel>(w, "bsSkinStdLabel1")->font().pixelSize(), 12);
        QCOMPARE(child<QGroupBox>(w, "bsSkinGroupBox2")->title(), QStringLiteral("您选中的记录"));
        QCOMPARE(child<QGroupBox>(w, "bsSkinGroupBox1")->title(), QStringLiteral("记录明细列表"));

        // The buttons: right-aligned in this order, 90 wide, each named by its caption.
        const QStringList captions{"添加明细", "修改明细", "删除明细"};
        // lastRight holds the previous button's right edge, so each x must lie strictly further
        // right. This checks left-to-right order with no overlap.
        int lastRight = -1;
        for (int i = 0; i < 3; ++i) {
            auto* b = child<QPushButton>(w, QStringLiteral("bsSkinSpeedButton%1").arg(i + 1));
            QCOMPARE(b->text(), captions[i]);
            QCOMPARE(b->width(), 90);
            QVERIFY(!b->icon().isNull());
            QCOMPARE(accessibleName(b), captions[i]);
            QVERIFY(b->x() > lastRight);
            lastRight = b->geometry().right();
        }
        // The last button's right edge must sit within 30 pixels of the group box's width, which
        // is what right-aligned means here.
        QVERIFY(lastRight > child<QGroupBox>(w, "bsSkinGroupBox1")->width() - 30);

        DbGrid* grid = d.grid();
        // No edit triggers and whole-row selection: the grid is read-only, and every change goes
        // through the dialogs.
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        const QStringList titles{"类型", "日期", "摘要", "备注", "金额总计"};
        const QList<int> widths{60, 100, 180, 140, 100};
        QCOMPARE(grid->model()->columnCount(), 5);
        QStringList cells;
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            QCOMPARE(grid->columnWidth(c), widths[c]);
            cells << grid->model()->index(0, c).data().toString();
        }
        // Row 0 comes back in column order, with the amount as stored, so 12.50 keeps its trailing
        // zero.
        QCOMPARE(cells, (QStringList{"五金", "2013-07-06", "螺丝", "十盒", "12.50"}));
        QVERIFY(!accessibleName(grid).isEmpty());

        // Five steps from the first button: three buttons, the grid, then the first button again.
        // So the chain is closed and holds nothing else.
        QCOMPARE(tabChain(w, "bsSkinSpeedButton1", 5),
                 (QStringList{"bsSkinSpeedButton1", "bsSkinSpeedButton2", "bsSkinSpeedButton3", "bsSkinDBGrid1",
                              "bsSkinSpeedButton1"}));
    }

    void dialogsFollowTheirForms_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QStringList>("chain");
        // The new dialog's chain has no calendar button. The edit dialog adds bsSkinSpeedButton1
        // after its date field and is 8 pixels taller (234 against 226).
        QTest::newRow("new") << true << "新增明细" << QSize(398, 226)
                             << QStringList{"bsSkinEdit1", "bsSkinDateEdit1", "bsSkinEdit2",   "bsSkinSpinEdit1",
                                            "bsSkinEdit3", "bsSkinButton1",   "bsSkinButton2", "bsSkinEdit1"};
        QTest::newRow("edit") << false << "编辑明细" << QSize(398, 234)
                              << QStringList{"bsSkinEdit1",   "bsSkinDateEdit1", "bsSkinSpeedButton1",
                                             "bsSkinEdit2",   "bsSkinSpinEdit1", "bsSkinEdit3",
                                             "bsSkinButton1", "bsSkinButton2",   "bsSkinEdit1"};
    }
    void dialogsFollowTheirForms()
    {
        QFETCH(bool, isNew);
        QFETCH(QString, title);
        QFETCH(QSize, client);
        QFETCH(QStringList, chain);
        Details d;
        // The static_cast to the shared DetailDialog base gives both arms of the conditional one
        // type.
        DetailDialog* dialog = isNew ? static_cast<DetailDialog*>(d.s.f().newDetail) : d.s.f().editDetail;
        dialog->show();
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->size(), client);
        // Save is the default button; enterSaves checks the same path by pressing Return inside a
        // field.
        QVERIFY(child<QPushButton>(dialog, "bsSkinButton1")->isDefault());
        QCOMPARE(child<QPushButton>(dialog, "bsSkinButton1")->text(), QStringLiteral("保  存"));
        QCOMPARE(child<QPushButton>(dialog, "bsSkinButton2")->text(), QStringLiteral("取  消"));

        // Each input is the buddy of its label, so it is read out by the label's caption.
        const QList<QPair<QString, QString>> named{{"bsSkinEdit1", "类  别:"},
                                                   {"bsSkinDateEdit1", "日  期:"},
                                                   {"bsSkinEdit2", "摘  要:"},
                                                   {"bsSkinSpinEdit1", "金  额:"},
                                                   {"bsSkinEdit3", "备  注:"}};
        for (const auto& [name, caption] : named) {
            QWidget* input = child<QWidget>(dialog, name);
            QCOMPARE(accessibleName(input), caption);
            bool hasLabel = false;
            for (QLabel* l : dialog->findChildren<QLabel*>())
                hasLabel |= l->buddy() == input && l->text() == caption;
            QVERIFY2(hasLabel, qPrintable(name));
        }
        // A red mark stands just before each required label, and only there.
        QStringList marked;
        // A required mark is a label reading "*" with red in its style sheet. For each mark, the
        // buddied labels to its right and within 6 pixels vertically are collected.
        for (QLabel* mark : dialog->findChildren<QLabel*>()) {
            if (mark->text() != QLatin1String("*"))
                continue;
            QVERIFY(mark->styleSheet().contains(QLatin1String("red")));
            for (QLabel* l : dialog->findChildren<QLabel*>()) {
                if (l != mark && l->buddy() && qAbs(l->y() - mark->y()) < 6 && l->x() > mark->x())
                    marked << l->text();
            }
        }
        // Both lists are sorted so the comparison does not depend on the order findChildren
        // returns labels in. Only category, summary and amount may be marked; date and remark must
        // not be.
        marked.sort();
        QStringList required{"类  别:", "摘  要:", "金  额:"};
        required.sort();
        QCOMPARE(marked, required);
        // Category takes 20 characters, summary and remark 160 each.
        // longChineseTextsComeBackUnchanged types one character past each limit.
        QCOMPARE(edit(dialog, "bsSkinEdit1")->maxLength(), 20);
        QCOMPARE(edit(dialog, "bsSkinEdit2")->maxLength(), 160);
        QCOMPARE(edit(dialog, "bsSkinEdit3")->maxLength(), 160);
        // Walks as many steps as the expected chain is long, so the walk ends back on the first
        // control.
        QCOMPARE(tabChain(dialog, chain.first(), int(chain.size())), chain);
        if (!isNew) {
            // In the edit dialog the date is a writable line edit, unlike the picker in the new
            // dialog.
            QVERIFY(!edit(dialog, "bsSkinDateEdit1")->isReadOnly()); // typed, or picked
            QCOMPARE(accessibleName(child<QWidget>(dialog, "bsSkinSpeedButton1")), QStringLiteral("选择日期"));
        }
    }

    void newLineIsSavedAsShown_data()
    {
        QTest::addColumn<QStringList>("typed"); // category, summary, remark, amount
        QTest::addColumn<int>("steps");         // Up presses on the amount after typing
        QTest::addColumn<QString>("stored");
        QTest::newRow("default amount 0 is accepted") << QStringList{"人工", "搬运", "", "0"} << 0 << "0";
        QTest::newRow("amount as typed, not rounded") << QStringList{"材料", "水泥", "十袋", "12.345"} << 0 << "12.345";
        QTest::newRow("negative") << QStringList{"退款", "退回", "", "-20"} << 0 << "-20";
        // 0.1 plus two Up steps of exactly 1 gives 2.10: after a step the amount shows two
        // decimals, while typed values such as 12.345 stay exactly as typed.
        QTest::newRow("a step adds exactly 1") << QStringList{"材料", "砂", "", "0.1"} << 2 << "2.10";
        QTest::newRow("fifteen digits") << QStringList{"材料", "钢", "", "999999999999.99"} << 0 << "999999999999.99";
        // 9999999999999.9 plus one step of 1 is 10000000000000.9, shown as 10000000000000.90 once
        // stepped.
        QTest::newRow("fifteen characters stepped")
            << QStringList{"材料", "钢", "", "9999999999999.9"} << 1 << "10000000000000.90";
        // Single spaces count as filled, so the required check does not trim them.
        QTest::newRow("blanks are content") << QStringList{" ", " ", " ", "5"} << 0 << "5";
    }
    void newLineIsSavedAsShown()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, steps);
        QFETCH(QString, stored);
        Details d;
        // A line under record 11 must not show up when record 1 is opened, neither before the save
        // nor after it.
        Details::addLine("11", "旧的");
        d.open("1");
        QStringList seen;
        // Runs once the new dialog's modal loop has started. It records what the dialog shows
        // before anything is typed, then fills and saves from inside the loop, so the click below
        // returns.
        whenModal([&](QWidget* modal) {
            seen << modal->objectName() << inputs(modal).join(QLatin1Char(','))
                 << child<QLabel>(modal, "bsSkinStdLabel9")->text();
            fill(modal, typed[0], typed[1], typed[2], typed[3]);
            for (int i = 0; i < steps; ++i)
                QTest::keyClick(amount(modal), Qt::Key_Up);
            // The text shown must already equal the stored text before saving, so the save writes
            // exactly what the user saw.
            QCOMPARE(amount(modal)->amountText(), stored);
            click(modal, "bsSkinButton1");
        });
        click(d.w(), "bsSkinSpeedButton1");
        // The dialog opens empty, with amount 0 and today's date in bsSkinStdLabel9.
        QCOMPARE(seen, (QStringList{"new_mingxi", ",,,0", today()}));
        QVERIFY(!d.s.f().newDetail->isVisible());
        QVERIFY(d.s.log.shown.isEmpty());
        // ua6 = '1' finds the line saved under the record that was opened. Its date is today's
        // because the date was never changed.
        QCOMPARE(firstRow(kLineColumns + QStringLiteral(" where ua6 = '1'")),
                 (QStringList{typed[0], today(), typed[1], typed[2], stored, "1"}));
        // The list is reloaded with the new line, and only this record's.
        QCOMPARE(d.listed(), QStringList{typed[1]});
        // EditRole of the amount column gives the stored text, not a display form of it.
        QCOMPARE(d.grid()->model()->index(0, 4).data(Qt::EditRole).toString(), stored);
    }

    void newLinesComeOnTopAndTheDialogStartsEmptyEachTime()
    {
        Details d;
        d.open("3");
        NewDetailDialog* n = d.s.f().newDetail;
        // Two saves in a row. The second showing must start empty again, and both lines must go to
        // record 3, the one passed to open.
        for (const char* summary : {"第一", "第二"}) {
            whenModal([&](QWidget* modal) {
                QCOMPARE(inputs(modal), (QStringList{"", "", "", "0"}));
                QCOMPARE(n->recordId(), QStringLiteral("3"));
                fill(modal, QStringLiteral("类"), QString::fromUtf8(summary), QStringLiteral("备"), "7");
                click(modal, "bsSkinButton1");
            });
            click(d.w(), "bsSkinSpeedButton1");
        }
        // The second line saved is listed on top.
        QCOMPARE(d.listed(), (QStringList{"第二", "第一"}));
        // Cancel writes nothing, and the next showing is cleared again.
        whenModal([&](QWidget* modal) {
            fill(modal, QStringLiteral("类"), QStringLiteral("第三"), QString(), "9");
            // A date is picked too, so the reset after cancel is checked on the picker as well as
            // on the text fields.
            child<DatePicker>(n, "bsSkinDateEdit1")->setDate(QDate(2013, 1, 2));
            click(modal, "bsSkinButton2");
        });
        click(d.w(), "bsSkinSpeedButton1");
        // Still only the two saved lines: cancel inserted nothing.
        QCOMPARE(allLines().size(), 2);
        // Cancel only hides the dialog. Its fields keep the typed text until the next show.
        QCOMPARE(inputs(n)[1], QStringLiteral("第三")); // kept until shown again
        // show alone, without prepareFor, clears the fields and puts the date back to today.
        n->show();
        QCOMPARE(inputs(n), (QStringList{"", "", "", "0"}));
        QCOMPARE(child<DatePicker>(n, "bsSkinDateEdit1")->date(), QDate::currentDate());
        QCOMPARE(child<QLabel>(n, "bsSkinStdLabel9")->text(), today());
    }

    void enterSaves()
    {
        Details d;
        NewDetailDialog* n = d.s.f().newDetail;
        // prepareFor with the record number and then show, the same order the window uses when it
        // opens this dialog.
        n->prepareFor(QStringLiteral("4"));
        n->show();
        // The dialog is made the active window so the key press is handled as in a focused dialog.
        QApplication::setActiveWindow(n);
        fill(n, QStringLiteral("类"), QStringLiteral("摘"), QString(), "3");
        // Return is pressed in the remark field, not on the save button, and must still save.
        QTest::keyClick(edit(n, "bsSkinEdit3"), Qt::Key_Return);
        // Waits up to 5000 ms for the dialog to hide.
        QTRY_VERIFY_WITH_TIMEOUT(!n->isVisible(), 5000);
        // The remark is empty, the amount is 3 and the record is 4, the number passed to
        // prepareFor.
        QCOMPARE(allLines(), QStringList{QStringLiteral("类|%1|摘||3|4").arg(today())});
    }

    void dateIsYearMonthDay_data()
    {
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<QString>("stored");
        QTest::newRow("month and day padded") << QDate(2013, 7, 6) << "2013-07-06";
        QTest::newRow("year end") << QDate(2014, 12, 31) << "2014-12-31";
    }
    void dateIsYearMonthDay()
    {
        QFETCH(QDate, picked);
        QFETCH(QString, stored);
        Details d;
        NewDetailDialog* n = d.s.f().newDetail;
        n->prepareFor(QStringLiteral("5"));
        n->show();
        auto* picker = child<DatePicker>(n, "bsSkinDateEdit1");
        // The picker displays yyyy/MM/dd with weeks starting on Sunday, while the label and the
        // table hold yyyy-MM-dd.
        QCOMPARE(picker->calendarWidget()->firstDayOfWeek(), Qt::Sunday);
        QCOMPARE(picker->displayFormat(), QStringLiteral("yyyy/MM/dd"));
        // F4 opens the picker's calendar; its visibility is then polled for.
        QTest::keyClick(picker, Qt::Key_F4);
        QCalendarWidget* calendar = picker->calendarWidget();
        QTRY_VERIFY_WITH_TIMEOUT(calendar->isVisible(), 5000);
        calendar->setSelectedDate(picked);
        // Setting the date and emitting clicked imitates a mouse pick on that day without
        // computing the cell's position.
        Q_EMIT calendar->clicked(picked);
        QCOMPARE(child<QLabel>(n, "bsSkinStdLabel9")->text(), stored);
        // The text cannot be typed or stepped.
        QTest::keyClicks(picker, QStringLiteral("2099"));
        QTest::keyClick(picker, Qt::Key_Up);
        QCOMPARE(child<QLabel>(n, "bsSkinStdLabel9")->text(), stored);
        fill(n, QStringLiteral("a"), QStringLiteral("b"), QString(), "1");
        click(n, "bsSkinButton1");
        // The only line's ua2 holds the dash-separated form of the picked day.
        QCOMPARE(QuilletSession::sql(kDetails, QStringLiteral("select ua2 from qx_ua")), stored);
    }

    void requiredInputsAreCheckedInOrder_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QStringList>("typed"); // category, summary, remark, amount
        // Each row leaves at least one of category, summary or amount empty. The remark is never
        // required.
        QTest::newRow("no category") << true << QStringList{"", "摘要", "备注", "5"};
        QTest::newRow("no summary") << true << QStringList{"类", "", "备注", "5"};
        QTest::newRow("amount cleared") << true << QStringList{"类", "摘要", "备注", ""};
        QTest::newRow("nothing") << true << QStringList{"", "", "", ""};
        QTest::newRow("edit: no category") << false << QStringList{"", "摘要", "", "5"};
        QTest::newRow("edit: amount cleared") << false << QStringList{"类", "摘要", "", ""};
    }
    void requiredInputsAreCheckedInOrder()
    {
        QFETCH(bool, isNew);
        QFETCH(QStringList, typed);
        Details d;
        // The existing line gives the edit dialog something to load. before is the table to
        // compare with after the refused saves.
        const QString uaid = Details::addLine("1", "旧摘要", "8", "2013-01-01", "旧类", "旧备注");
        const QStringList before = allLines();
        DetailDialog* dialog = isNew ? static_cast<DetailDialog*>(d.s.f().newDetail) : d.s.f().editDetail;
        if (isNew)
            d.s.f().newDetail->prepareFor(QStringLiteral("1"));
        else
            d.s.f().editDetail->prepareFor(line(uaid, "旧类", "2013-01-01", "旧摘要", "旧备注", "8"));
        dialog->show();
        fill(dialog, typed[0], typed[1], typed[2], typed[3]);
        click(dialog, "bsSkinButton1");
        // One information message for the refused press, with the same text whichever field is
        // missing.
        QCOMPARE(d.s.log.texts(), QStringList{QStringLiteral("红色*号项必须填写")});
        QCOMPARE(d.s.log.shown.first().kind, Kind::Information);
        click(dialog, "bsSkinButton1");
        // The second press adds a second message, so repeated refusals are never merged.
        QCOMPARE(d.s.log.shown.size(), 2); // once per press
        QVERIFY(dialog->isVisible());
        // The refusal clears nothing the user typed.
        QCOMPARE(inputs(dialog), (QStringList{typed[0], typed[1], typed[2], typed[3]}));
        QCOMPARE(allLines(), before);
    }

    void aHalfTypedAmountIsNotSaved_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("typed");
        // Texts an amount field can hold part-way through typing but that are not numbers.
        QTest::newRow("a lone minus") << true << "-";
        QTest::newRow("a lone point") << true << ".";
        QTest::newRow("edit: minus point") << false << "-.";
    }
    void aHalfTypedAmountIsNotSaved()
    {
        QFETCH(bool, isNew);
        QFETCH(QString, typed);
        Details d;
        const QString uaid = Details::addLine("1", "旧摘要", "8");
        const QStringList before = allLines();
        DetailDialog* dialog = isNew ? static_cast<DetailDialog*>(d.s.f().newDetail) : d.s.f().editDetail;
        // Both dialogs are prepared in every row, so the row's flag only chooses which one is
        // shown and pressed.
        d.s.f().editDetail->prepareFor(line(uaid, "旧类", "2013-01-01", "旧摘要", "", "8"));
        d.s.f().newDetail->prepareFor(QStringLiteral("1"));
        dialog->show();
        fill(dialog, "类", "摘要", "", typed);
        click(dialog, "bsSkinButton1");
        // Refused with exactly one error and no other message, while the amount text stays as
        // typed.
        QCOMPARE(d.s.log.texts(Kind::Error).size(), 1);
        QCOMPARE(d.s.log.shown.size(), 1);
        QVERIFY(dialog->isVisible());
        QCOMPARE(amount(dialog)->amountText(), typed);
        QCOMPARE(allLines(), before);
    }

    void editFillsAndUpdatesOnlyThatLine()
    {
        Details d;
        Details::addLine("1", "甲", "1", "2013-01-01", "类甲", "备甲");
        // A date text in another form is written back exactly as the list shows it.
        const QString b = Details::addLine("1", "乙", "20.50", "2013/7/6", "类乙", "备乙");
        Details::addLine("1", "丙", "3", "2013-03-03", "类丙", "");
        Details::addLine("11", "别的", "4");
        d.open("1");
        QCOMPARE(d.listed(), (QStringList{"丙", "乙", "甲"}));
        // Row 1 of the newest-first list is the middle line, which was added second.
        d.selectRow(1);
        QCOMPARE(d.currentRow(), 1);
        const QStringList before = allLines();

        EditDetailDialog* e = d.s.f().editDetail;
        QStringList seen;
        whenModal([&](QWidget* modal) {
            // Records the dialog's object name, its four inputs and the date text as the edit
            // dialog received them from the selected line.
            seen << modal->objectName() << inputs(modal) << edit(modal, "bsSkinDateEdit1")->text();
            typeOver(edit(modal, "bsSkinEdit2"), QStringLiteral("乙改"));
            typeOver(edit(modal, "bsSkinEdit3"), QString());
            typeOver(amount(modal), QStringLiteral("0"));
            click(modal, "bsSkinButton1");
        });
        click(d.w(), "bsSkinSpeedButton2");
        QCOMPARE(seen, (QStringList{"edit_mingxi", "类乙", "乙", "备乙", "20.50", "2013/7/6"}));
        QVERIFY(!e->isVisible());
        QVERIFY(d.s.log.shown.isEmpty());
        QStringList after = before;
        // Only the middle line changes: new summary, empty remark and amount 0. Its category, date
        // text and record stay as they were.
        after[1] = QStringLiteral("类乙|2013/7/6|乙改||0|1");
        QCOMPARE(allLines(), after);
        QCOMPARE(d.listed(), (QStringList{"丙", "乙改", "甲"}));

        // Cancel writes nothing.
        d.selectRow(0);
        // Row 0 is selected and the edit is cancelled, so the table must equal the state after the
        // save above.
        whenModal([&](QWidget* modal) {
            typeOver(edit(modal, "bsSkinEdit2"), QStringLiteral("不要"));
            click(modal, "bsSkinButton2");
        });
        click(d.w(), "bsSkinSpeedButton2");
        QCOMPARE(allLines(), after);
    }

    void editCalendarSetsTheDateText()
    {
        Details d;
        const QString uaid = Details::addLine("1", "甲", "1", "2013-07-16");
        d.open("1");
        EditDetailDialog* e = d.s.f().editDetail;
        e->prepareFor(line(uaid, "类", "2013-07-16", "甲", "", "1"));
        e->show();
        // The calendar stays hidden until the button beside the date opens it.
        auto* calendar = child<QCalendarWidget>(e, "bsSkinMonthCalendar1");
        QVERIFY(!calendar->isVisible());
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
        click(e, "bsSkinSpeedButton1");
        QVERIFY(calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), QDate(2013, 7, 16)); // opens on the line's own day
        QCOMPARE(calendar->monthShown(), 7);

        // A click on the background hides it unchanged; a click on a label does not.
        QTest::mouseClick(child<QLabel>(e, "bsSkinStdLabel1"), Qt::LeftButton);
        QVERIFY(calendar->isVisible());
        QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(5, e->height() - 5));
        QVERIFY(!calendar->isVisible());
        QCOMPARE(edit(e, "bsSkinDateEdit1")->text(), QStringLiteral("2013-07-16"));

        // Escape closes the calendar, not the dialog.
        click(e, "bsSkinSpeedButton1");
        QTest::keyClick(calendar, Qt::Key_Escape);
        QVERIFY(!calendar->isVisible());
        QVERIFY(e->isVisible());

        click(e, "bsSkinSpeedButton1");
        calendar->setSelectedDate(QDate(2014, 3, 5));
        // Picking a day writes it as yyyy-MM-dd into the date field and hides the calendar.
        Q_EMIT calendar->clicked(QDate(2014, 3, 5));
        QVERIFY(!calendar->isVisible());
        QCOMPARE(edit(e, "bsSkinDateEdit1")->text(), QStringLiteral("2014-03-05"));
        click(e, "bsSkinButton1");
        QVERIFY(!e->isVisible());
        // Save writes the picked date to ua2 of this uaid only.
        QCOMPARE(firstRow(QStringLiteral("select ua2 from qx_ua where uaid = ?"), {uaid}), QStringList{"2014-03-05"});

        // A date text that is no day: the calendar keeps the day last picked in it.
        e->prepareFor(line(uaid, "类", "七月", "甲", "", "1"));
        e->show();
        click(e, "bsSkinSpeedButton1");
        QCOMPARE(calendar->selectedDate(), QDate(2014, 3, 5));
    }

    void deleteAsksAndRemovesOnlyTheSelectedLine_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void deleteAsksAndRemovesOnlyTheSelectedLine()
    {
        QFETCH(bool, ok);
        Details d;
        Details::addLine("1", "甲");
        Details::addLine("1", "乙");
        Details::addLine("1", "丙");
        Details::addLine("11", "别的");
        d.open("1");
        d.selectRow(1);
        // The log answers the delete confirmation with OK or Cancel, following the data row.
        d.s.log.answerQuestions(ok);
        click(d.w(), "bsSkinSpeedButton3");
        QCOMPARE(d.s.log.shown.size(), 1);
        QCOMPARE(d.s.log.shown.first().kind, Kind::Question);
        QCOMPARE(d.s.log.shown.first().title, QStringLiteral("删除确认"));
        QCOMPARE(d.s.log.shown.first().text, QStringLiteral("您确定要删除此记录吗?此操作不可恢复"));
        // Row 1 of the newest-first list is the middle line, so OK removes that one and keeps the
        // others in order.
        const QStringList left = ok ? QStringList{"丙", "甲"} : QStringList{"丙", "乙", "甲"};
        QCOMPARE(d.listed(), left);
        // Four lines in all before. OK removes one, and record 11's line is untouched either way.
        QCOMPARE(allLines().size(), ok ? 3 : 4);
        QCOMPARE(QuilletSession::sql(kDetails, QStringLiteral("select count(*) from qx_ua where ua6 = '11'")),
                 QStringLiteral("1"));
    }

    void enterPressesTheFocusedButton()
    {
        Details d;
        Details::addLine("1", "甲");
        d.open("1");
        QApplication::setActiveWindow(d.w());
        // Focus is on the delete button, so Return must press that button, not the first one.
        child<QPushButton>(d.w(), "bsSkinSpeedButton3")->setFocus();
        QTest::keyClick(child<QPushButton>(d.w(), "bsSkinSpeedButton3"), Qt::Key_Return);
        QCOMPARE(d.s.log.texts(Kind::Question), QStringList{QStringLiteral("您确定要删除此记录吗?此操作不可恢复")});
        // No answer was set on the log here, and the question is still confirmed: the only line is
        // gone.
        QCOMPARE(d.listed(), QStringList{});
    }

    void emptyListRefusesEditAndDelete_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("修改明细") << "bsSkinSpeedButton2";
        QTest::newRow("删除明细") << "bsSkinSpeedButton3";
    }
    void emptyListRefusesEditAndDelete()
    {
        QFETCH(QString, button);
        Details d;
        Details::addLine("11", "别的"); // another record's line is not this one's
        d.open("1");
        // Whatever dialog might open is closed from inside its own loop; none may.
        QStringList opened;
        // A zero-interval single-shot timer fires inside any modal loop the click starts. It
        // records the modal widget and closes it, so a dialog opened by mistake cannot block the
        // test.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened << modal->objectName();
                modal->close();
            }
        });
        guard.start(0);
        QTest::mouseClick(child<QPushButton>(d.w(), button), Qt::LeftButton);
        // Delivers the pending timeout even when no modal loop ran, so guard has fired before the
        // checks.
        QCoreApplication::processEvents();
        // Exactly one information message, and no dialog opened.
        QCOMPARE(d.s.log.texts(), QStringList{QStringLiteral("此记录没有明细，请您先添加")});
        QCOMPARE(d.s.log.shown.first().kind, Kind::Information);
        QCOMPARE(d.s.log.texts().first(), QStringLiteral("此记录没有明细，请您先添加"));
        QCOMPARE(opened, QStringList{});
        // The other record's line is left in the table.
        QCOMPARE(allLines().size(), 1);
    }

    void wheelMovesOneRowPerNotch()
    {
        Details d;
        for (int i = 0; i < 5; ++i)
            Details::addLine("1", QString::number(i));
        d.open("1");
        QCOMPARE(d.currentRow(), 0);
        // Each notch moves the current row by exactly one line.
        for (int i = 0; i < 3; ++i)
            d.wheel(-120); // towards the user: next line
        QCOMPARE(d.currentRow(), 3);
        d.wheel(-120);
        d.wheel(-120);
        QCOMPARE(d.currentRow(), 4); // stops at the last line
        d.wheel(120);
        QCOMPARE(d.currentRow(), 3);
        for (int i = 0; i < 6; ++i)
            d.wheel(120);
        QCOMPARE(d.currentRow(), 0); // stops at the first
        // Delete acts on the line the wheel moved to.
        d.wheel(-120);
        d.wheel(-120);
        click(d.w(), "bsSkinSpeedButton3");
        QCOMPARE(d.listed(), (QStringList{"4", "3", "1", "0"}));
    }

    void longChineseTextsComeBackUnchanged()
    {
        Details d;
        d.open("1");
        QString summary;
        // 160 distinct characters spaced 7 code points apart, filling the summary to its limit.
        for (int i = 0; i < 160; ++i)
            summary += QChar(0x4E00 + i * 7);
        const QString remark = QString(160, QChar(0x9F98));  // 龘
        const QString category = QString(20, QChar(0x6750)); // 材
        whenModal([&](QWidget* modal) {
            fill(modal, category, summary, remark, "1");
            // One character past each limit must be dropped, so the stored texts equal the filled
            // ones.
            typeText(edit(modal, "bsSkinEdit2"), QStringLiteral("多")); // the 161st
            typeText(edit(modal, "bsSkinEdit1"), QStringLiteral("多")); // the 21st
            click(modal, "bsSkinButton1");
        });
        click(d.w(), "bsSkinSpeedButton1");
        // Category, summary and remark come back in full and unchanged from the table.
        QCOMPARE(firstRow(QStringLiteral("select ua1, ua3, ua4 from qx_ua")), (QStringList{category, summary, remark}));
        QCOMPARE(d.listed(), QStringList{summary});

        // Through the edit dialog and back, untouched.
        whenModal([&](QWidget* modal) {
            // The edit dialog is filled from the only line, with every long text intact.
            QCOMPARE(inputs(modal), (QStringList{category, summary, remark, "1"}));
            click(modal, "bsSkinButton1");
        });
        click(d.w(), "bsSkinSpeedButton2");
        // Saving without changes leaves all three texts exactly as they were.
        QCOMPARE(firstRow(QStringLiteral("select ua1, ua3, ua4 from qx_ua")), (QStringList{category, summary, remark}));
        QVERIFY(d.s.log.shown.isEmpty());
    }

    void textsWithQuotesAreStoredLiterally()
    {
        Details d;
        d.open("1");
        // A quote, a statement separator, a comment marker and LIKE wildcards, all of which must
        // be stored as plain characters.
        const QString nasty = QStringLiteral("a'); drop table qx_ua; --%_");
        whenModal([&](QWidget* modal) {
            fill(modal, QStringLiteral("'"), nasty, QStringLiteral("\"%\""), "1");
            click(modal, "bsSkinButton1");
        });
        click(d.w(), "bsSkinSpeedButton1");
        QVERIFY(d.s.log.shown.isEmpty());
        // Every text comes back as typed, including the quote as a category and the double-quoted
        // percent sign as the remark.
        QCOMPARE(allLines(), QStringList{QStringLiteral("'|%1|%2|\"%\"|1|1").arg(today(), nasty)});
    }

    // The save handler throws; the error stops where the handler was connected, whatever pressed
    // the button: a click or Return in the event loop, or a direct press outside any event, as
    // the save driver and assistive tools do.
    void databaseErrorKeepsTheDialogOpenAndWritesNothing_data()
    {
        QTest::addColumn<QString>("press");
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("Return") << "Return";
        QTest::newRow("direct press") << "direct";
    }

    void databaseErrorKeepsTheDialogOpenAndWritesNothing()
    {
        QFETCH(QString, press);
        Details d;
        // A trigger aborts every insert with a fixed message, so the save fails inside the
        // database.
        QuilletSession::sql(
            kDetails,
            QStringLiteral(
                "create trigger no_write before insert on qx_ua begin select raise(abort, '磁盘已锁定'); end"));
        NewDetailDialog* n = d.s.f().newDetail;
        n->prepareFor(QStringLiteral("1"));
        n->show();
        fill(n, QStringLiteral("类"), QStringLiteral("摘要"), QString(), "5");
        auto* save = child<QPushButton>(n, QStringLiteral("bsSkinButton1"));
        int pressed = 0;
        // Connected after the dialog's own handler, so it counts only if emission carries on past
        // that handler's failure.
        QObject::connect(save, &QPushButton::clicked, [&pressed] { ++pressed; }); // after the handler
        auto pressSave = [&] {
            if (press == QLatin1String("mouse")) {
                QTest::mouseClick(save, Qt::LeftButton);
            } else if (press == QLatin1String("Return")) {
                save->setFocus();
                QTest::keyClick(save, Qt::Key_Return);
            } else {
                // click() emits clicked directly, outside any mouse or key event.
                save->click();
            }
        };
        pressSave();
        // The trigger's abort message reaches the user as an error.
        QCOMPARE(d.s.log.texts(Kind::Error), QStringList{QStringLiteral("磁盘已锁定")});
        QCOMPARE(pressed, 1); // the signal reached its other receivers: nothing went through Qt
        QVERIFY(n->isVisible());
        QCOMPARE(inputs(n), (QStringList{"类", "摘要", "", "5"}));
        QCOMPARE(allLines().size(), 0);
        // With the trigger dropped, the same press saves and hides the dialog, so the failure left
        // it usable.
        QuilletSession::sql(kDetails, QStringLiteral("drop trigger no_write"));
        pressSave();
        QVERIFY(!n->isVisible());
        QCOMPARE(allLines().size(), 1);
        // Still one error: the successful save adds none.
        QCOMPARE(d.s.log.texts(Kind::Error).size(), 1);
    }

    void theLedgerOpensTheDetailsOfItsSelectedRecord()
    {
        QuilletSession s;
        LedgerFrame* ledger = s.f().main->ledgerFrame();
        ledger->openCurrentBook();
        // Two records in book 1, with amounts given as total, paid and received or payable. The
        // second is the newest.
        const QString first = addRecord("1", "收入", "2013-07-26", "工资", "公司", {"500", "300", "200"});
        const QString second = addRecord("1", "支出", "2013-07-27", "房租", "房东", {"80", "80", "0"});
        Details::addLine(first, "一月");
        Details::addLine(second, "押金");
        Details::addLine(second, "房租");
        // Reloads so the ledger lists both records before the button is clicked.
        ledger->reloadLedger();
        QStringList seen;
        // Captures what the details window opened by the ledger shows, then rejects it so the
        // click returns.
        whenModal([&](QWidget* modal) {
            auto* w = qobject_cast<DetailLinesDialog*>(modal);
            QVERIFY(w);
            seen << w->windowTitle() << child<QLabel>(w, "bsSkinStdLabel1")->text();
            QAbstractItemModel* lines = child<DbGrid>(w, "bsSkinDBGrid1")->model();
            for (int r = 0; r < lines->rowCount(); ++r)
                seen << lines->index(r, 2).data().toString();
            w->reject();
        });
        child<QToolButton>(ledger, "bsSkinSpeedButton12")->click(); // the newest record is selected
        // Title and banner describe the second record, and its two lines are listed newest first.
        QCOMPARE(seen, (QStringList{QStringLiteral("编号%1的支出记录明细").arg(second),
                                    QStringLiteral("支出,房租, 总额80 已付80 应付0  2013-07-27"), "房租", "押金"}));
    }

    // The lines 收款 filed for a record add up under the list, exactly, and follow a deletion.
    void theWindowShowsWhatItsLinesAddUpTo()
    {
        QuilletSession s;
        LedgerFrame* ledger = s.f().main->ledgerFrame();
        ledger->openCurrentBook();
        const QString bid = addRecord("1", "收入", "2026-09-05", "货款", "甲", {"4800", "0", "4800"});
        // Two receipts from the same party in book 1, 2000.25 and 350.30, expected to appear as
        // lines of that record.
        for (const auto& [amountText, day] :
             {std::pair{"2000.25", QDate(2026, 10, 1)}, {"350.30", QDate(2026, 12, 13)}})
            s.data()->settle({receivables::Scope{false, QStringLiteral("1")}, QStringLiteral("甲"),
                              receivables::Direction::Receive, QString::fromLatin1(amountText), day});
        // Only the two settled amounts are summed: 2000.25 + 350.30 = 2350.55, shown with a
        // thousands separator.
        Details::addLine(bid, "备忘", " "); // a line without an amount adds nothing
        s.showMain();
        MainWindow* main = s.f().main;
        QApplication::setActiveWindow(main);
        child<QToolButton>(main, QStringLiteral("bsSkinButtonsBar1Sections0Items2"))->click();
        auto* grid = child<QAbstractItemView>(ledger, QStringLiteral("bsSkinDBGrid1"));
        grid->setFocus();
        // Makes the first ledger row current, so Ctrl+D opens its details.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QStringList seen;
        whenModal([&](QWidget* modal) {
            auto* w = qobject_cast<DetailLinesDialog*>(modal);
            QVERIFY(w);
            // qScopeGuard rejects the window whenever the callback leaves, even when a failing
            // QCOMPARE returns early, so the modal loop always ends.
            const auto closeAnyway = qScopeGuard([w] { w->reject(); });
            seen << child<QLabel>(w, "detailTotal")->text();
            // The line of 350.30 is the second from the top; delete it as a person does.
            auto* lines = child<DbGrid>(w, "bsSkinDBGrid1");
            const QRect cell = lines->visualRect(lines->model()->index(1, 1));
            QTest::mouseClick(lines->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            // Row 1 holds 350.30, so once it is deleted the total drops to 2000.25.
            QCOMPARE(lines->model()->index(1, 4).data(Qt::EditRole).toString(), QStringLiteral("350.30"));
            click(w, "bsSkinSpeedButton3");
            seen << child<QLabel>(w, "detailTotal")->text();
        });
        // Ctrl+D on the ledger grid opens the details window of the current record.
        QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
        // Polls until both totals, before and after the deletion, have been recorded.
        QTRY_COMPARE(seen, (QStringList{QStringLiteral("明细合计: 2,350.55"), QStringLiteral("明细合计: 2,000.25")}));
        // The deletion asked for confirmation exactly once.
        QCOMPARE(s.log.texts(messages::Kind::Question).size(), 1);
    }
};

QUILLET_TEST_MAIN(TestDetails)

#include "tst_details.moc"
