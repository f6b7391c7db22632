/*
 * Drives PickListDialog through a real QuilletSession and checks both what its grid shows and what
 * reaches the panel's SQLite table. The Lists fixture adds items through addPickItem, has the
 * session reread that list, and shows one panel. Its helpers then read the row marked ▶, the
 * stored rows (newest zid first), the in-memory item list and the two text inputs of all four
 * entry dialogs. Most cases run once per panel through panels(), and many end by checking that the
 * session's message log stayed empty. The failed-write cases instead install SQLite triggers that
 * abort writes, so that exactly one error is shown.
 */
#include "quilletsession.h"

#include "quillet/books/ledgerframe.h"
#include "quillet/common/application.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/entries/editexpensedialog.h"
#include "quillet/entries/editincomedialog.h"
#include "quillet/entries/newexpensedialog.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/entries/picklistdialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/widgets/amountinput.h"
#include "quillet/widgets/dbgrid.h"

#include <QAccessible>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using messages::Kind;

namespace {

// Connection name of the database that holds the pick-list tables. stored() and the trigger cases
// reach that database by this name, with database(kPick, false), so they reuse the session's open
// connection instead of opening another.
const QString kPick = SqliteStore::conn_qx_f;

// Object names for one panel: its table, its own container and the other panel's, its grid,
// navigator, 选择 and 取消 buttons, and the entry-dialog inputs.
struct PanelNames {
    QString table;
    QString panel;
    QString other;
    QString grid;
    QString navigator;
    QString choose;
    QString cancel;
    QString input;      // the entry dialogs' input it fills
    QString otherInput; // the one it leaves alone
};

// Only Summary is tested here; any other value gets the counterparty set. input and otherInput
// swap between the two sets, so a case can watch the field a panel fills while asserting that the
// other field is untouched.
PanelNames names(PickListDialog::Panel panel)
{
    if (panel == PickListDialog::Summary)
        return {"a1",
                "caidan_zhaiyao",
                "caidan_danwei",
                "bsSkinDBGrid2",
                "bsSkinDBNavigator2",
                "bsSkinButton1",
                "bsSkinButton2",
                "bsSkinEdit4",
                "bsSkinEdit5"};
    return {"a2",
            "caidan_danwei",
            "caidan_zhaiyao",
            "bsSkinDBGrid1",
            "bsSkinDBNavigator1",
            "bsSkinButton3",
            "bsSkinButton4",
            "bsSkinEdit5",
            "bsSkinEdit4"};
}

// A session with a pick list filled (oldest first, so the list shows them newest first) and
// PickListDialog showing that panel.
struct Lists {
    // Declared before list, so the session exists when list is initialised from s.f(). Members are
    // constructed in declaration order, so moving this field down would make list read from an
    // unconstructed session.
    QuilletSession s;
    PickListDialog* list;
    PickListDialog::Panel panel;
    PanelNames n;

    // Items go in oldest first, so the last one given becomes row 0. The reread comes after all
    // inserts, so that the in-memory list the dialog uses matches the table before the panel is
    // shown.
    explicit Lists(PickListDialog::Panel p, const QStringList& items = {})
        : list(s.f().pickLists), panel(p), n(names(p))
    {
        for (const QString& item : items)
            addPickItem(p == PickListDialog::Summary ? PickList::Summaries : PickList::Counterparties, item);
        s.data()->readPickListAgain(panel == PickListDialog::Summary ? PickList::Summaries : PickList::Counterparties);
        list->showPanel(panel);
        list->show();
    }
    // The session's in-memory item list for this panel. stored() reads the table instead, so
    // comparing the two shows whether a grid change reached one and not the other.
    PickItemList* items() const
    {
        return s.data()->pickItems(panel == PickListDialog::Summary ? PickList::Summaries : PickList::Counterparties);
    }
    // The row the list marks as the one it works on (▶), and its text: what 选  择 takes.
    int markedRow() const
    {
        // Looks for the ▶ marker in the vertical header; returns -1 when no row carries it, as on
        // an empty list.
        for (int row = 0; row < grid()->model()->rowCount(); ++row) {
            if (grid()->model()->headerData(row, Qt::Vertical).toString() == QStringLiteral("▶"))
                return row;
        }
        return -1;
    }
    // With no marked row, index(-1, 0) is an invalid index, and its data() converts to an empty
    // string rather than failing.
    QString markedText() const { return grid()->model()->index(markedRow(), 0).data().toString(); }
    DbGrid* grid() const { return child<DbGrid>(list, n.grid); }
    // Finds a navigator button such as nbInsert by its object name, inside this panel's navigator
    // only.
    QAbstractButton* nav(const char* button) const
    {
        return child<QAbstractButton>(child<QWidget>(list, n.navigator), QString::fromLatin1(button));
    }
    // Reads the table through the raw sqlite handle, newest zid first, so the result shows what
    // was written regardless of what the grid displays.
    QStringList stored() const
    {
        sqlite::Statement st(sqlite::handleOf(QSqlDatabase::database(kPick, false)),
                             QStringLiteral("select z1 from %1 order by zid desc").arg(n.table));
        QStringList out;
        while (st.step())
            out << st.text(0);
        return out;
    }
    QList<EntryDialog*> dialogs() const
    {
        const ProgramWindows& f = s.f();
        // Always the same four dialogs in this order; inputs() and presetInputs() rely on it.
        return {f.newIncome, f.newExpense, f.editIncome, f.editExpense};
    }
    // Puts fixed old texts into both inputs of all four entry dialogs, so a case can tell an input
    // left alone from one the pick list wrote.
    void presetInputs() const
    {
        for (EntryDialog* d : dialogs()) {
            child<QLineEdit>(d, QStringLiteral("bsSkinEdit4"))->setText(QStringLiteral("旧摘要"));
            child<QLineEdit>(d, QStringLiteral("bsSkinEdit5"))->setText(QStringLiteral("旧单位"));
        }
    }
    // One text per dialog, in dialogs() order, so four entries for any name.
    QStringList inputs(const QString& name) const
    {
        QStringList out;
        for (EntryDialog* d : dialogs())
            out << child<QLineEdit>(d, name)->text();
        return out;
    }
    int currentRow() const { return grid()->currentIndex().row(); }
    // Sends a single wheel event straight to the grid's viewport at (20, 20). A delta of -120 is
    // one notch towards later rows and +120 is one notch back. oneWheelNotchMovesOneRow shows that
    // one event moves one row whatever its size.
    void wheel(int delta) const
    {
        QWidget* vp = grid()->viewport();
        const QPointF at(20, 20);
        QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
    }
    // Types into the open cell editor of the current row.
    QLineEdit* editor() const
    {
        // The open editor is the index widget on the current cell. qFatal ends the whole run when
        // none is open, so typing cannot silently go nowhere.
        auto* e = qobject_cast<QLineEdit*>(grid()->indexWidget(grid()->currentIndex()));
        if (!e)
            qFatal("no cell editor open");
        return e;
    }
};

// A left click at the widget's centre, QTest's default position.
void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton);
}

} // namespace

class TestPickLists : public QObject {
    Q_OBJECT
private:
    // Shared data function: one row per panel, stored as int and cast back to Panel in each case.
    static void panels()
    {
        QTest::addColumn<int>("panel");
        QTest::newRow("summaries") << int(PickListDialog::Summary);
        QTest::newRow("counterparties") << int(PickListDialog::Counterparty);
    }

private Q_SLOTS:
    // The dialog hands the chosen item back to the dialog that asked; it writes into none.
    void chooseReturnsTheSelectedItem_data() { panels(); }
    // 甲, 乙 and 丙 are added in that order, so the grid lists 丙, 乙, 甲 and starts on row 0. One notch
    // down lands on 乙, which chosen() must return. Every entry dialog keeps its preset texts,
    // because the dialog only hands the item back.
    void chooseReturnsTheSelectedItem()
    {
        QFETCH(int, panel);
        Lists l(PickListDialog::Panel(panel), {"甲", "乙", "丙"});
        l.presetInputs();
        const QStringList untouched = l.inputs(l.n.otherInput);
        QCOMPARE(l.currentRow(), 0);
        l.wheel(-120); // to the second newest
        click(child<QPushButton>(l.list, l.n.choose));
        QVERIFY(!l.list->isVisible());
        QCOMPARE(l.list->chosen(), std::optional<QString>(QStringLiteral("乙")));
        // QStringList(4, text) repeats the preset four times: one for each entry dialog's input of
        // this panel.
        QCOMPARE(l.inputs(l.n.input), QStringList(4, l.n.input == QLatin1String("bsSkinEdit4") ? "旧摘要" : "旧单位"));
        QCOMPARE(l.inputs(l.n.otherInput), untouched);
        QVERIFY(l.s.log.shown.isEmpty());
    }

    void cancelChangesNoInput_data() { panels(); }
    // After moving to 乙, 取消 must leave chosen() disengaged, both inputs of every dialog as preset,
    // and the table still 乙, 甲 with the newest first.
    void cancelChangesNoInput()
    {
        QFETCH(int, panel);
        Lists l(PickListDialog::Panel(panel), {"甲", "乙"});
        l.presetInputs();
        const QStringList before = l.inputs(QStringLiteral("bsSkinEdit4")) + l.inputs(QStringLiteral("bsSkinEdit5"));
        l.wheel(-120);
        click(child<QPushButton>(l.list, l.n.cancel));
        QVERIFY(!l.list->isVisible());
        QVERIFY(!l.list->chosen());
        QCOMPARE(l.inputs(QStringLiteral("bsSkinEdit4")) + l.inputs(QStringLiteral("bsSkinEdit5")), before);
        QCOMPARE(l.stored(), (QStringList{"乙", "甲"}));
    }

    // A cell edit is written by post or by moving to another row; cancelling throws it away,
    // however the user cancels, and the grid shows the stored text again next time.
    void cancelDiscardsAnUnpostedCellEdit_data()
    {
        // Only the summary panel is run with keys and close. The click path is run for both
        // panels.
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("how");
        QTest::newRow("summaries, click 取消") << int(PickListDialog::Summary) << "click";
        QTest::newRow("counterparties, click 取消") << int(PickListDialog::Counterparty) << "click";
        QTest::newRow("summaries, Return ends the cell, then Tab Tab Return") << int(PickListDialog::Summary) << "keys";
        QTest::newRow("summaries, the window closed") << int(PickListDialog::Summary) << "close";
    }
    // Overwrites row 0, 乙 (the newer of the two), with 改过 without posting, then leaves the dialog
    // in one of three ways. Afterwards the table, the inputs and the grid must all show 乙 again.
    void cancelDiscardsAnUnpostedCellEdit()
    {
        QFETCH(int, panel);
        QFETCH(QString, how);
        Lists l(PickListDialog::Panel(panel), {"甲", "乙"});
        l.presetInputs();
        // Makes the dialog the active window, so that focusWidget() and the key clicks below act
        // inside it.
        QApplication::setActiveWindow(l.list);
        const QModelIndex first = l.grid()->model()->index(0, 0);
        l.grid()->setFocus();
        l.grid()->edit(first);
        l.editor()->selectAll();
        typeText(l.editor(), QStringLiteral("改过"));
        if (how == QLatin1String("click")) {
            click(child<QPushButton>(l.list, l.n.cancel));
        } else if (how == QLatin1String("keys")) {
            // Return closes the cell editor only. The model now shows the typed text, but the row
            // has not been written, as the next two checks confirm.
            QTest::keyClick(l.editor(), Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(!l.grid()->isEditing(), 5000);
            QCOMPARE(first.data().toString(), QStringLiteral("改过")); // shown, not yet written
            QCOMPARE(l.stored(), (QStringList{"乙", "甲"}));
            // From the grid, two Tabs pass 选择 and reach 取消, which the following check confirms
            // before Return presses it.
            for (int i = 0; i < 2; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(l.list, l.n.cancel));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            l.list->close();
        }
        // Waits up to five seconds, since the dialog may hide from the event loop rather than
        // during the click.
        QTRY_VERIFY_WITH_TIMEOUT(!l.list->isVisible(), 5000);
        QCOMPARE(l.stored(), (QStringList{"乙", "甲"}));
        QCOMPARE(l.inputs(l.n.input), QStringList(4, l.n.input == QLatin1String("bsSkinEdit4") ? "旧摘要" : "旧单位"));
        // first was taken before the edit and still points at row 0, which must show the stored 乙
        // again.
        QCOMPARE(first.data().toString(), QStringLiteral("乙"));
        QVERIFY(l.s.log.shown.isEmpty());
    }

    void chooseFromAnEmptyListReturnsAnEmptyText_data() { panels(); }
    // With no items, 选择 still yields an engaged optional holding an empty string. This differs
    // from the disengaged optional that 取消 leaves.
    void chooseFromAnEmptyListReturnsAnEmptyText()
    {
        QFETCH(int, panel);
        Lists l{PickListDialog::Panel(panel)};
        click(child<QPushButton>(l.list, l.n.choose));
        QCOMPARE(l.list->chosen(), std::optional<QString>(QString()));
    }

    // Each entry dialog by object name, with the tool button that opens the panel under test:
    // bsSkinSpeedButton1 for summaries, bsSkinSpeedButton2 for counterparties.
    void pickButtonsOpenTheirPanel_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("panel");
        QTest::newRow("new income summary") << "new_shouru"
                                            << "bsSkinSpeedButton1" << int(PickListDialog::Summary);
        QTest::newRow("new expense counterparty") << "new_zhichu"
                                                  << "bsSkinSpeedButton2" << int(PickListDialog::Counterparty);
        QTest::newRow("edit income counterparty") << "edit_shouru"
                                                  << "bsSkinSpeedButton2" << int(PickListDialog::Counterparty);
        QTest::newRow("edit expense summary") << "edit_zhichu"
                                              << "bsSkinSpeedButton1" << int(PickListDialog::Summary);
    }
    // The fixture's shown dialog is hidden, so that the entry dialog's button opens it as a modal.
    // The checks run inside the whenModal handler, and its click on 选择 ends the modal. Because 旧
    // is added before 新, 新 is the top row that gets chosen.
    void pickButtonsOpenTheirPanel()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, button);
        QFETCH(int, panel);
        Lists l(PickListDialog::Panel(panel), {"旧", "新"});
        l.list->hide();
        l.presetInputs();
        QWidget* entry = nullptr;
        for (EntryDialog* e : l.dialogs()) {
            if (e->objectName() == dialog)
                entry = e;
        }
        entry->show();
        // Hand-typed text that the chosen item must replace whole rather than extend.
        typeText(child<QLineEdit>(entry, l.n.input), QStringLiteral("手写"));
        bool sawPanel = false;
        bool sawOtherHidden = false;
        // Set up before the click below, so the handler runs once the pick list opens as a modal;
        // both flags are read after the click returns.
        whenModal([&](QWidget* modal) {
            sawPanel = modal == l.list && child<QWidget>(modal, l.n.panel)->isVisible();
            sawOtherHidden = !child<QWidget>(modal, l.n.other)->isVisible();
            click(child<QPushButton>(modal, l.n.choose));
        });
        click(child<QToolButton>(entry, button));
        QVERIFY(sawPanel);
        QVERIFY(sawOtherHidden);
        QCOMPARE(child<QLineEdit>(entry, l.n.input)->text(), QStringLiteral("新")); // replaced completely
        QVERIFY(entry->isVisible());
        // Only the dialog that asked gets the item.
        QCOMPARE(l.inputs(l.n.input).count(QStringLiteral("新")), 1);
        QCOMPARE(l.inputs(l.n.input).count(l.n.input == QLatin1String("bsSkinEdit4") ? QStringLiteral("旧摘要")
                                                                                     : QStringLiteral("旧单位")),
                 3);
    }

    // Five ways to leave an empty new row on the summary panel, plus post on the counterparty
    // panel.
    void aNewRowLeftEmptyIsDiscarded_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("leave");
        for (const char* how : {"post", "another row", "choose", "cancel", "delete"}) {
            QTest::newRow(qPrintable(QStringLiteral("summaries, %1").arg(QLatin1String(how))))
                << int(PickListDialog::Summary) << QString::fromLatin1(how);
        }
        QTest::newRow("counterparties, post") << int(PickListDialog::Counterparty) << "post";
    }
    // 插入 puts a fourth, empty row at the top with its editor open. Whichever way it is left
    // without text, the grid falls back to three rows, and neither the table nor the in-memory
    // list gains one.
    void aNewRowLeftEmptyIsDiscarded()
    {
        QFETCH(int, panel);
        QFETCH(QString, leave);
        Lists l(PickListDialog::Panel(panel), {"甲", "乙", "丙"});
        click(l.nav("nbInsert"));
        QCOMPARE(l.grid()->model()->rowCount(), 4);
        QCOMPARE(l.currentRow(), 0);
        QVERIFY(l.grid()->isEditing());
        if (leave == QLatin1String("post")) {
            click(l.nav("nbPost"));
        } else if (leave == QLatin1String("another row")) {
            l.grid()->setCurrentIndex(l.grid()->model()->index(2, 0));
        } else if (leave == QLatin1String("choose")) {
            click(child<QPushButton>(l.list, l.n.choose));
        } else if (leave == QLatin1String("cancel")) {
            click(child<QPushButton>(l.list, l.n.cancel));
        } else {
            click(l.nav("nbDelete"));
        }
        // The empty row may be dropped from the event loop, hence the wait instead of an immediate
        // compare.
        QTRY_COMPARE_WITH_TIMEOUT(l.grid()->model()->rowCount(), 3, 5000);
        QCOMPARE(l.stored(), (QStringList{"丙", "乙", "甲"}));
        QCOMPARE(l.items()->rowCount(), 3);
        QVERIFY(l.s.log.shown.isEmpty());
        // Rows were empty, 丙, 乙, 甲, so index 2 was 乙. Once the empty row is gone, 乙 must still be
        // the marked row.
        if (leave == QLatin1String("another row"))
            QCOMPARE(l.markedText(), QStringLiteral("乙")); // the row moved to
    }

    void aNewRowWithTextIsStoredOnTop_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("post") << "post";
        QTest::newRow("another row") << "another row";
        QTest::newRow("choose") << "choose";
    }
    // 新项目 typed into a new top row must be stored with the newest zid, ahead of 乙 and 甲, however
    // the row is left.
    void aNewRowWithTextIsStoredOnTop()
    {
        QFETCH(QString, leave);
        Lists l(PickListDialog::Summary, {"甲", "乙"});
        l.presetInputs();
        click(l.nav("nbInsert"));
        typeText(l.editor(), QStringLiteral("新项目"));
        if (leave == QLatin1String("post")) {
            click(l.nav("nbPost"));
            QCOMPARE(l.markedText(), QStringLiteral("新项目"));
            QCOMPARE(l.currentRow(), 0);
        } else if (leave == QLatin1String("another row")) {
            l.grid()->setFocus();                                      // the editor commits its text as it closes
            l.grid()->setCurrentIndex(l.grid()->model()->index(2, 0)); // 乙 below the new row... then 甲
            // The write happens as the row is left and may complete later, so the case waits for
            // the third stored row.
            QTRY_COMPARE_WITH_TIMEOUT(l.stored().size(), 3, 5000);
            // Rows are 新项目, 乙, 甲, so index 2 is 甲, and it stays marked after the write.
            QCOMPARE(l.markedText(), QStringLiteral("甲"));
        } else {
            click(child<QPushButton>(l.list, l.n.choose));
            QCOMPARE(l.list->chosen(), std::optional<QString>(QStringLiteral("新项目")));
        }
        QCOMPARE(l.stored(), (QStringList{"新项目", "乙", "甲"}));
        QCOMPARE(l.grid()->model()->rowCount(), 3);
        QCOMPARE(l.grid()->model()->index(0, 0).data().toString(), QStringLiteral("新项目"));
    }

    // Edits 乙 on row 1 with 170 characters. The editor keeps the first 160, and the grid shows
    // them after Return. The table receives them only when the cursor moves down to row 2.
    void cellsAreEditedInPlace()
    {
        Lists l(PickListDialog::Counterparty, {"甲", "乙", "丙"});
        const QModelIndex second = l.grid()->model()->index(1, 0);
        l.grid()->setCurrentIndex(second);
        l.grid()->edit(second);
        l.editor()->selectAll();
        QString tooLong;
        // 170 consecutive, distinct characters, so left(160) pins down exactly which ones survive.
        for (int i = 0; i < 170; ++i)
            tooLong += QChar(0x5F00 + i);
        typeText(l.editor(), tooLong);
        QCOMPARE(l.editor()->text().size(), 160);
        QTest::keyClick(l.editor(), Qt::Key_Return); // the grid commits it from the event loop
        QTRY_VERIFY_WITH_TIMEOUT(!l.grid()->isEditing(), 5000);
        QCOMPARE(second.data().toString(), tooLong.left(160));
        QCOMPARE(l.stored(), (QStringList{"丙", "乙", "甲"})); // written only on leaving the row
        // Moving down to row 2 is what writes row 1; the next check shows the table changed only
        // now.
        QTest::keyClick(l.grid(), Qt::Key_Down);
        QCOMPARE(l.currentRow(), 2);
        QCOMPARE(l.stored(), (QStringList{"丙", tooLong.left(160), "甲"}));
        QCOMPARE(second.data().toString(), tooLong.left(160));
        QCOMPARE(l.markedText(), QStringLiteral("甲")); // the row moved to
        QVERIFY(l.s.log.shown.isEmpty());
    }

    // The filter box, as a person uses it from an entry dialog: type, Return takes the first item
    // shown. Items are listed newest first.
    void theFilterNarrowsTheListAndReturnTakesTheFirstItem_data()
    {
        // The items are added so that the grid lists 房租, 工资, 出差旅费, Fax 费用. Each row gives the text
        // typed into the filter and the items left in grid order; the first one is what Return
        // takes.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("pinyin initials") << "gz" << QStringList{"工资"};
        QTest::newRow("full pinyin") << "gongzi" << QStringList{"工资"};
        QTest::newRow("a syllable inside items") << "fei" << QStringList{"出差旅费", "Fax 费用"};
        QTest::newRow("Latin without case") << "FAX" << QStringList{"Fax 费用"};
        QTest::newRow("a substring") << "差旅" << QStringList{"出差旅费"};
    }
    // Opened from the new-income dialog's bsSkinSpeedButton1, so Return fills that dialog's
    // bsSkinEdit4.
    void theFilterNarrowsTheListAndReturnTakesTheFirstItem()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        Lists l(PickListDialog::Summary, {"Fax 费用", "出差旅费", "工资", "房租"});
        l.list->hide();
        EntryDialog* entry = l.s.f().newIncome;
        entry->show();
        QStringList seen;
        whenModal([&](QWidget* modal) {
            // Opened ready for typing in the filter.
            QWidget* focus = modal->focusWidget();
            auto* filter = child<QLineEdit>(modal, QStringLiteral("zhaiyaoFilter"));
            typeText(focus, typed);
            QCOMPARE(filter->text(), typed);
            for (int r = 0; r < l.grid()->model()->rowCount(); ++r)
                seen << l.grid()->model()->index(r, 0).data().toString();
            QTest::keyClick(focus, Qt::Key_Return);
        });
        click(child<QToolButton>(entry, QStringLiteral("bsSkinSpeedButton1")));
        QCOMPARE(seen, shown);
        QCOMPARE(child<QLineEdit>(entry, QStringLiteral("bsSkinEdit4"))->text(), shown.first());
        // Filtering and choosing leave the table's contents and order unchanged.
        QCOMPARE(l.stored(), (QStringList{"房租", "工资", "出差旅费", "Fax 费用"})); // nothing written
    }

    // What the filter hides is out of reach of every button: with nothing shown 选  择 takes
    // nothing and 删除 deletes nothing; an item shown is the one deleted.
    void hiddenItemsAreNeverTakenOrDeleted()
    {
        Lists l(PickListDialog::Counterparty, {"甲公司", "乙公司", "丙商店"});
        auto* filter = child<QLineEdit>(l.list, QStringLiteral("danweiFilter"));
        auto* choose = child<QPushButton>(l.list, l.n.choose);
        // A filter matching nothing leaves zero rows: 选择 is disabled, and 删除 must leave all three
        // items stored.
        typeText(filter, QStringLiteral("无此项"));
        QCOMPARE(l.grid()->model()->rowCount(), 0);
        QVERIFY(!choose->isEnabled());
        click(l.nav("nbDelete"));
        QCOMPARE(l.stored(), (QStringList{"丙商店", "乙公司", "甲公司"}));

        filter->clear();
        // 公司 matches 甲公司 and 乙公司, shown newest first as 乙公司, 甲公司. So Down from the filter lands on
        // 乙公司, and one more Down reaches 甲公司.
        typeText(filter, QStringLiteral("公司"));
        QVERIFY(choose->isEnabled());
        QCOMPARE(l.grid()->model()->rowCount(), 2);
        QTest::keyClick(filter, Qt::Key_Down); // to the list, on its first item
        QCOMPARE(l.list->focusWidget(), static_cast<QWidget*>(l.grid()));
        QTest::keyClick(l.grid(), Qt::Key_Down);
        QCOMPARE(l.grid()->currentIndex().data().toString(), QStringLiteral("甲公司"));
        // Deletes the shown 甲公司. 乙公司 is left as the only visible row and the current one, while
        // the hidden 丙商店 stays stored.
        click(l.nav("nbDelete"));
        QCOMPARE(l.stored(), (QStringList{"丙商店", "乙公司"}));
        QCOMPARE(l.grid()->model()->rowCount(), 1);
        QCOMPARE(l.grid()->currentIndex().data().toString(), QStringLiteral("乙公司"));

        // A new item is written on top of the whole list, which 插入 shows again.
        click(l.nav("nbInsert"));
        // 插入 clears the filter, so all remaining items are listed again below the new row.
        QCOMPARE(filter->text(), QString());
        typeText(l.editor(), QStringLiteral("丁工厂"));
        click(l.nav("nbPost"));
        QCOMPARE(l.stored(), (QStringList{"丁工厂", "丙商店", "乙公司"}));
        QCOMPARE(l.grid()->model()->rowCount(), 3);
        QVERIFY(l.s.log.shown.isEmpty());
    }

    // 删除 acts at once with no question shown, on the current row. On an empty list it does nothing
    // and raises no message.
    void deleteRemovesAtOnceWithoutAQuestion()
    {
        Lists l(PickListDialog::Summary, {"甲", "乙", "丙"});
        // A ledger record whose summary is 乙, used to show that deleting the pick item leaves that
        // record's text as it was.
        addRecord(QStringLiteral("1"), QStringLiteral("收入"), QStringLiteral("2013-01-01"), QStringLiteral("乙"),
                  QStringLiteral("x"), {"1", "1", "0"});
        // The list is 丙, 乙, 甲, so one notch down makes 乙 current before the delete.
        l.wheel(-120);
        click(l.nav("nbDelete"));
        QVERIFY(l.s.log.shown.isEmpty());
        QCOMPARE(l.stored(), (QStringList{"丙", "甲"}));
        QCOMPARE(l.grid()->model()->rowCount(), 2);
        // After row 1 is deleted, 甲 moves up into row 1 and becomes both the marked row and the
        // current one.
        QCOMPARE(l.markedText(), QStringLiteral("甲"));
        QCOMPARE(l.grid()->currentIndex().data().toString(), QStringLiteral("甲"));
        QCOMPARE(QuilletSession::sql(SqliteStore::conn_qx_m, QStringLiteral("select b3 from qx_ab")),
                 QStringLiteral("乙"));
        click(l.nav("nbDelete"));
        click(l.nav("nbDelete"));
        QCOMPARE(l.stored(), QStringList());
        click(l.nav("nbDelete")); // on an empty list: nothing
        QVERIFY(l.s.log.shown.isEmpty());
        QCOMPARE(l.grid()->model()->rowCount(), 0);
    }

    // Items "0" to "49" are added in order, so row 0 shows "49" and row 49 shows "0".
    void oneWheelNotchMovesOneRow()
    {
        QStringList items;
        for (int i = 0; i < 50; ++i)
            items << QString::number(i);
        Lists l(PickListDialog::Summary, items);
        QScrollBar* bar = l.grid()->verticalScrollBar();
        QCOMPARE(l.currentRow(), 0);
        l.wheel(-120);
        QCOMPARE(l.currentRow(), 1);
        QCOMPARE(bar->value(), 0); // the grid itself did not scroll
        // -960 is eight notches in one event, yet the grid moves a single row.
        l.wheel(-960);             // one message, however large
        QCOMPARE(l.currentRow(), 2);
        l.wheel(120);
        QCOMPARE(l.currentRow(), 1);
        QCOMPARE(l.markedRow(), 1);
        // Two notches up from row 1 reach row 0; the second one has nowhere to go and leaves it
        // there.
        l.wheel(120);
        l.wheel(120);
        QCOMPARE(l.currentRow(), 0);
        // From the last row, which holds "0", the oldest item, a notch down stays put.
        l.grid()->setCurrentIndex(l.grid()->model()->index(49, 0));
        l.wheel(-120);
        QCOMPARE(l.currentRow(), 49);
        QCOMPARE(l.markedText(), QStringLiteral("0"));
    }

    // A failed post reports one error and keeps the unsaved row on top. Posting again once writing
    // works stores it without a further message.
    void aFailedWriteKeepsTheNewRow()
    {
        Lists l(PickListDialog::Summary, {"甲"});
        // A trigger that aborts every insert into a1, so that the post fails inside SQLite.
        QuilletSession::sql(kPick, QStringLiteral("create trigger no_write before insert on a1 "
                                                  "begin select raise(abort, '文件只读'); end"));
        click(l.nav("nbInsert"));
        typeText(l.editor(), QStringLiteral("乙"));
        click(l.nav("nbPost"));
        QCOMPARE(l.s.log.texts(Kind::Error).size(), 1);
        QCOMPARE(l.grid()->model()->rowCount(), 2);
        QCOMPARE(l.grid()->model()->index(0, 0).data().toString(), QStringLiteral("乙"));
        // With the trigger dropped, posting again writes the kept row, and the log still holds
        // only the earlier error.
        QuilletSession::sql(kPick, QStringLiteral("drop trigger no_write"));
        click(l.nav("nbPost"));
        QCOMPARE(l.stored(), (QStringList{"乙", "甲"}));
        QCOMPARE(l.s.log.shown.size(), 1);
    }

    // A failed update keeps the typed text in the grid until it is posted successfully.
    void aFailedEditStaysUntilPosted()
    {
        Lists l(PickListDialog::Summary, {"甲", "乙"});
        QuilletSession::sql(kPick, QStringLiteral("create trigger no_update before update on a1 "
                                                  "begin select raise(abort, '文件只读'); end"));
        const QModelIndex first = l.grid()->model()->index(0, 0);
        l.grid()->edit(first);
        l.editor()->selectAll();
        typeText(l.editor(), QStringLiteral("丙"));
        // Moves the editor's text into the model only. Nothing is written yet, so no error can
        // appear.
        l.grid()->commitOpenEditor();
        QVERIFY(l.s.log.shown.isEmpty());
        l.grid()->setCurrentIndex(l.grid()->model()->index(1, 0)); // leaving the row writes it
        QCOMPARE(l.s.log.texts(Kind::Error).size(), 1);
        QCOMPARE(first.data().toString(), QStringLiteral("丙")); // still as typed
        QCOMPARE(l.stored(), (QStringList{"乙", "甲"}));
        QuilletSession::sql(kPick, QStringLiteral("drop trigger no_update"));
        // Row 0 was 乙; posting the kept edit after the trigger is dropped turns the table into 丙,
        // 甲.
        click(l.nav("nbPost"));
        QCOMPARE(l.stored(), (QStringList{"丙", "甲"}));
        QCOMPARE(l.s.log.shown.size(), 1);
    }

    // A text saved again is not appended again: it moves to the top. Repeats older saves left in
    // the table stay there and show once, here and in the quick search's drop-down.
    void savedTextsShowOnTopOnce()
    {
        Lists l(PickListDialog::Summary, {"货款", "甲", "货款"});
        l.list->hide();
        LedgerFrame* ledger = l.s.f().main->ledgerFrame();
        ledger->openCurrentBook();
        // Each pass prepares the new-expense dialog for book 1, fills summary, counterparty and an
        // amount of 10, then saves. A successful save hides the dialog.
        for (const char* summary : {"差旅费", "货款", "货款", "货款", "差旅费", "货款"}) {
            auto* d = l.s.f().newExpense.get();
            d->prepareFor(QStringLiteral("1"));
            d->show();
            child<QLineEdit>(d, QStringLiteral("bsSkinEdit4"))->setText(QString::fromUtf8(summary));
            child<QLineEdit>(d, QStringLiteral("bsSkinEdit5"))->setText(QStringLiteral("航空公司"));
            typeOver(child<AmountInput>(d, QStringLiteral("bsSkinEdit1")), QStringLiteral("10"));
            click(child<QPushButton>(d, QStringLiteral("bsSkinButton1")));
            QVERIFY(!d->isVisible());
        }
        QVERIFY(l.s.log.shown.isEmpty());
        // Repeated saves add 差旅费 once and move 货款 to the top. The older duplicate 货款 stays at the
        // bottom of the table.
        QCOMPARE(l.stored(), (QStringList{"货款", "差旅费", "甲", "货款"}));
        // Six saves with the same counterparty leave exactly one row in a2.
        QCOMPARE(QuilletSession::sql(kPick, QStringLiteral("select group_concat(z1) from a2")),
                 QStringLiteral("航空公司"));

        l.list->showPanel(PickListDialog::Summary);
        l.list->show();
        QStringList shown;
        for (int r = 0; r < l.grid()->model()->rowCount(); ++r)
            shown << l.grid()->model()->index(r, 0).data().toString();
        // The grid lists each text once even though the table holds 货款 twice.
        QCOMPARE(shown, (QStringList{"货款", "差旅费", "甲"}));
        QCOMPARE(l.currentRow(), 0);
        // The filter offers each text once too; choosing takes it.
        typeText(child<QLineEdit>(l.list, "zhaiyaoFilter"), QStringLiteral("hk"));
        QCOMPARE(l.grid()->model()->rowCount(), 1);
        QTest::keyClick(child<QLineEdit>(l.list, "zhaiyaoFilter"), Qt::Key_Return);
        QCOMPARE(l.list->chosen(), std::optional<QString>(QStringLiteral("货款")));

        // The quick search's drop-down, as a person opens it.
        l.s.showMain();
        // Reaches, by object name, the main window's button-bar item and the ledger button that
        // lead to the cbZhaiyao combo.
        child<QToolButton>(l.s.f().main, QStringLiteral("bsSkinButtonsBar1Sections0Items2"))->click();
        QTest::mouseClick(child<QAbstractButton>(ledger, QStringLiteral("bsSkinSpeedButton7")), Qt::LeftButton);
        auto* combo = child<QComboBox>(ledger, QStringLiteral("cbZhaiyao"));
        QStringList offered;
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        QCOMPARE(offered, (QStringList{"货款", "差旅费", "甲"}));
    }

    // Checks the window's title and size, then for each panel its grid column, button captions,
    // default button, accessible names and Tab focus. Finally it checks the Tab order of the
    // counterparty panel.
    void layoutAndNames()
    {
        Lists l(PickListDialog::Summary);
        QCOMPARE(l.list->windowTitle(), QStringLiteral("菜单项管理"));
        QCOMPARE(l.list->size(), QSize(410, 301));
        for (PickListDialog::Panel p : {PickListDialog::Summary, PickListDialog::Counterparty}) {
            const PanelNames n = names(p);
            DbGrid* grid = child<DbGrid>(l.list, n.grid);
            QCOMPARE(grid->model()->columnCount(), 1);
            QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("菜单项"));
            QCOMPARE(grid->horizontalHeader()->sectionSize(0), 360);
            QCOMPARE(child<QPushButton>(l.list, n.choose)->text(), QStringLiteral("选  择"));
            // isDefault is checked only after the panel is shown, so each panel's 选择 is checked as
            // the shown one.
            l.list->showPanel(p);
            QVERIFY(child<QPushButton>(l.list, n.choose)->isDefault());
            QCOMPARE(child<QPushButton>(l.list, n.cancel)->text(), QStringLiteral("取  消"));
            for (const char* b : {"nbInsert", "nbDelete", "nbPost"}) {
                auto* button = child<QAbstractButton>(child<QWidget>(l.list, n.navigator), QString::fromLatin1(b));
                QVERIFY(!button->accessibleName().isEmpty());
                QVERIFY(button->focusPolicy() & Qt::TabFocus);
            }
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(grid);
            QCOMPARE(a->text(QAccessible::Name),
                     p == PickListDialog::Summary ? QStringLiteral("摘要") : QStringLiteral("单位名称"));
            auto* filter = child<QLineEdit>(l.list, p == PickListDialog::Summary ? QStringLiteral("zhaiyaoFilter")
                                                                                 : QStringLiteral("danweiFilter"));
            QCOMPARE(QAccessible::queryAccessibleInterface(filter)->text(QAccessible::Name), QStringLiteral("筛选"));
        }
        // Tab reaches every control of the visible panel in order, and leaves the grid.
        l.list->showPanel(PickListDialog::Counterparty);
        QWidget* w = child<QWidget>(child<QWidget>(l.list, QStringLiteral("bsSkinDBNavigator1")), "nbInsert");
        QStringList walked;
        // Follows nextInFocusChain and skips widgets without Tab focus or hidden in the dialog.
        // Eight steps over seven controls force the walk to wrap back to nbInsert.
        for (int i = 0; i < 8; ++i) {
            walked << w->objectName();
            do {
                w = w->nextInFocusChain();
            } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(l.list));
        }
        QCOMPARE(walked, (QStringList{"nbInsert", "nbDelete", "nbPost", "bsSkinDBGrid1", "bsSkinButton3",
                                      "bsSkinButton4", "danweiFilter", "nbInsert"}));
        // Tab key navigation is off on the grid, so Tab leaves it instead of moving between cells.
        QVERIFY(!child<DbGrid>(l.list, QStringLiteral("bsSkinDBGrid1"))->tabKeyNavigation());
        QVERIFY(child<QWidget>(l.list, QStringLiteral("caidan_danwei"))->isVisible());
        QVERIFY(!child<QWidget>(l.list, QStringLiteral("caidan_zhaiyao"))->isVisible());
    }

    // Not a timing assertion: it shows that a save with long lists still works and prints how
    // long it took, for the eye of whoever runs it.
    void savingWithLongListsStaysQuick()
    {
        QuilletSession s;
        for (const char* table : {"a1", "a2"}) {
            // A recursive CTE generates 1 to 100000 and inserts 项目1 to 项目100000 into the table in
            // one statement.
            QuilletSession::sql(kPick, QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                                      "where i < 100000) insert into %1 (z1) select '项目' || i from n")
                                           .arg(QLatin1String(table)));
        }
        // The rows were inserted directly with SQL, so both lists are reread before the save uses
        // them.
        s.data()->readPickListAgain(PickList::Summaries);
        s.data()->readPickListAgain(PickList::Counterparties);
        s.f().main->ledgerFrame()->openCurrentBook();
        auto* d = s.f().newIncome.get();
        d->prepareFor(QStringLiteral("1"));
        d->show();
        child<QLineEdit>(d, QStringLiteral("bsSkinEdit4"))->setText(QStringLiteral("新摘要"));
        child<QLineEdit>(d, QStringLiteral("bsSkinEdit5"))->setText(QStringLiteral("新单位"));
        QElapsedTimer timer;
        timer.start();
        click(child<QPushButton>(d, QStringLiteral("bsSkinButton1")));
        const qint64 ms = timer.elapsed();
        qInfo("saving with two lists of 100000 items: %lld ms", ms);
        QVERIFY(!d->isVisible());
        // 100001 is the 100000 generated items plus the new summary, which becomes row 0.
        QCOMPARE(s.data()->pickItems(PickList::Summaries)->rowCount(), 100001);
        QCOMPARE(s.data()->pickItems(PickList::Summaries)->textAt(0), QStringLiteral("新摘要"));
        QCOMPARE(s.data()->pickItems(PickList::Counterparties)->textAt(0), QStringLiteral("新单位"));
    }
};

int main(int argc, char** argv)
{
    // The application object is created before the test object and before any widget the tests
    // build.
    QuilletApplication app(argc, argv);
    TestPickLists test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_picklists.moc"
