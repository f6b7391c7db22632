/*
 * Checks what the program's windows look like under QtTest: Chinese texts from Qt itself, 14-pixel
 * captions, calendars that show six whole weeks and colour other months' days apart, a shortened
 * long book name, where the main window opens, the welcome pictures and the time box arrows. Most
 * tests make a QuilletSession, reach a dialog through form() or the main window through
 * showMain(), and close any dialog or calendar window they opened. The helpers in the anonymous
 * namespace stop the whole run with qFatal when a form or label is missing. init runs before every
 * test and makes the main window see an offline connection.
 */
#include "quilletsession.h"

#include "quillet/books/ledgerframe.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/welcomeframe.h"
#include "quillet/widgets/datepicker.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// A form of the program by its object name, made if it was not yet.
QWidget* form(const QuilletSession& s, const QString& name)
{
    // Every form is made before each lookup, so a form that has not been shown yet can still be
    // found among the top-level widgets.
    s.makeEveryForm();
    // Only windows are matched, so a child widget that has the same object name is never returned.
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->isWindow() && w->objectName() == name)
            return w;
    }
    // qFatal ends the process, so callers never receive a null pointer.
    qFatal("no form %s", qPrintable(name));
}

// Returns the first label anywhere under root whose text matches exactly, spaces included; if none
// matches, the run stops as in form().
QLabel* labelReading(QWidget* root, const QString& text)
{
    for (QLabel* l : root->findChildren<QLabel*>()) {
        if (l->text() == text)
            return l;
    }
    qFatal("no label %s", qPrintable(text));
}

// A month in which the calendar needs all six week rows for its own days.
QDate sixWeekMonth(Qt::DayOfWeek firstDay)
{
    // Steps a month at a time until one fits the rule, so it always returns the first month that
    // qualifies.
    for (QDate d(2026, 1, 1);; d = d.addMonths(1)) {
        // Counts the days of the previous month that come before the 1st in the first week row.
        // For example, a month whose 1st is weekday 6 in a calendar starting on weekday 1 gives
        // lead (6 - 1 + 7) % 7 = 5, and a 31-day month then needs 5 + 31 = 36 cells, more than the
        // 35 in five rows.
        const int lead = (d.dayOfWeek() - firstDay + 7) % 7;
        if (lead + d.daysInMonth() > 35)
            return d;
    }
}

// The calendar a person sees for a date control: the drop-down opened by its arrow, or the
// month calendar that the button beside a read-only date box shows.
QCalendarWidget* openCalendar(QWidget* dialog, const QString& control)
{
    if (auto* picker = dialog->findChild<DatePicker*>(control)) {
        // The 15th of that month keeps the page on the six-week month and away from its edges.
        picker->setDate(sixWeekMonth(picker->calendarWidget()->firstDayOfWeek()).addDays(14));
        picker->openCalendar();
        return picker->calendarWidget();
    }
    // A control that is not a DatePicker is treated as an embedded calendar, which is given the
    // same month as its selected date and current page.
    auto* calendar = child<QCalendarWidget>(dialog, control);
    const QDate shown = sixWeekMonth(calendar->firstDayOfWeek()).addDays(14);
    calendar->setSelectedDate(shown);
    calendar->setCurrentPage(shown.year(), shown.month());
    // Clicks every tool button with this accessible name, which opens the month calendar beside
    // the read-only date box.
    for (QToolButton* b : dialog->findChildren<QToolButton*>()) {
        if (b->accessibleName() == QStringLiteral("选择日期"))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    return calendar;
}

// The object name is the one Qt gives to the calendar's inner table of days.
QAbstractItemView* daysView(QCalendarWidget* calendar)
{
    return child<QAbstractItemView>(calendar, QStringLiteral("qt_calendar_calendarview"));
}

} // namespace

// Each private slot is one QtTest function, and QtTest calls init before each of them.
class TestLooks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Replacing the hook makes every test start with the main window reporting an offline
        // connection.
        MainWindow::internetState = [] { return connectivity::State::Offline; };
    }

    void qtOwnTextsAreChinese();
    void captionsKeepTheirFourteenPixels_data();
    void captionsKeepTheirFourteenPixels();
    void calendarsShowSixWeeksAndGreyOtherMonths_data();
    void calendarsShowSixWeeksAndGreyOtherMonths();
    void longBookNameIsShortenedNotTheWindowWidened();
    void mainWindowIsCentredOnTheScreen();
    void welcomeFrameHasItsPictures();
    void timeInputArrowsAreDrawn();
};

void TestLooks::qtOwnTextsAreChinese()
{
    // With a Chinese system language, Qt's texts would be Chinese anyway, and the checks below
    // would prove nothing about the program's own translation.
    QVERIFY2(QLocale::system().language() != QLocale::Chinese, "run with a non-Chinese system language");
    QuilletSession s;
    QWidget* dialog = form(s, QStringLiteral("new_zhangben"));
    dialog->show();
    auto* picker = child<DatePicker>(dialog, QStringLiteral("bsSkinDateEdit1"));
    picker->setDate(QDate(2026, 7, 15));
    picker->openCalendar();
    QCalendarWidget* calendar = picker->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    // Read in Chinese order, the year before the month: 2026年 7月.
    QCOMPARE(child<QToolButton>(calendar, QStringLiteral("qt_calendar_monthbutton"))->text(), QStringLiteral("7月"));
    // The header row names the days; the new-book calendar starts on Monday.
    QCOMPARE(daysView(calendar)->model()->index(0, 0).data().toString(), QStringLiteral("周一"));
    // The drop-down calendar is a window of its own, so it is closed before its dialog.
    calendar->window()->close();
    dialog->close();

    // Buttons and a dialog made fresh here show the texts that Qt's own translation supplies,
    // outside any form of the program.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    QPrintPreviewDialog preview;
    QCOMPARE(preview.windowTitle(), QStringLiteral("打印预览"));
}

void TestLooks::captionsKeepTheirFourteenPixels_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    // Each row names a form and a caption label inside it, matched by the exact text of that
    // label.
    QTest::newRow("new income") << "new_shouru" << QStringLiteral("项目摘要:");
    QTest::newRow("new expense amounts") << "new_zhichu" << QStringLiteral("支出总额:");
    QTest::newRow("edit income") << "edit_shouru" << QStringLiteral("类    别:");
    QTest::newRow("edit expense") << "edit_zhichu" << QStringLiteral("单位名称:");
    QTest::newRow("pick lists header") << "list" << QStringLiteral("摘要");
    QTest::newRow("new book") << "new_zhangben" << QStringLiteral("账本名称:");
}

void TestLooks::captionsKeepTheirFourteenPixels()
{
    QFETCH(QString, form);
    QFETCH(QString, caption);
    QuilletSession s;
    QWidget* dialog = ::form(s, form);
    dialog->show();
    QLabel* label = labelReading(dialog, caption);
    QVERIFY(label->isVisible());
    // QFontInfo reports the font actually resolved for the label, not just the size that was asked
    // for.
    QCOMPARE(QFontInfo(label->font()).pixelSize(), 14);
    dialog->close();
}

void TestLooks::calendarsShowSixWeeksAndGreyOtherMonths_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("control");
    // The first four rows open a drop-down through a DatePicker; the last three use a month
    // calendar placed in the edit dialog.
    QTest::newRow("new book drop-down") << "new_zhangben"
                                        << "bsSkinDateEdit1";
    QTest::newRow("new income drop-down") << "new_shouru"
                                          << "bsSkinDateEdit1";
    QTest::newRow("new expense drop-down") << "new_zhichu"
                                           << "bsSkinDateEdit1";
    QTest::newRow("new detail drop-down") << "new_mingxi"
                                          << "bsSkinDateEdit1";
    QTest::newRow("edit income calendar") << "edit_shouru"
                                          << "bsSkinMonthCalendar1";
    QTest::newRow("edit expense calendar") << "edit_zhichu"
                                           << "bsSkinMonthCalendar1";
    QTest::newRow("edit detail calendar") << "edit_mingxi"
                                          << "bsSkinMonthCalendar1";
}

void TestLooks::calendarsShowSixWeeksAndGreyOtherMonths()
{
    QFETCH(QString, form);
    QFETCH(QString, control);
    QuilletSession s;
    QWidget* dialog = ::form(s, form);
    dialog->show();
    // Waiting for the window to be exposed makes the geometry used below final before it is
    // measured.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCalendarWidget* calendar = openCalendar(dialog, control);
    QTRY_VERIFY(calendar->isVisible());
    // An embedded calendar lies wholly inside its dialog.
    if (!calendar->isWindow() && calendar->window() == dialog)
        QVERIFY2(dialog->rect().contains(QRect(calendar->mapTo(dialog, QPoint(0, 0)), calendar->size())),
                 qPrintable(QStringLiteral("calendar %1 in %2").arg(calendar->height()).arg(dialog->height())));

    QAbstractItemView* view = daysView(calendar);
    QAbstractItemModel* days = view->model();
    // Row 0 holds the day names, so seven rows means six rows of weeks.
    QCOMPARE(days->rowCount(), 7); // the day names, then six weeks
    const QRect visible = view->viewport()->rect();
    for (int row = 1; row < 7; ++row) {
        // Column 3 is a middle day; if its cell is cut off by the viewport, that week cannot be
        // fully seen.
        const QRect cell = view->visualRect(days->index(row, 3));
        QVERIFY2(visible.contains(cell), qPrintable(QStringLiteral("week %1 at %2+%3 of %4")
                                                        .arg(row)
                                                        .arg(cell.top())
                                                        .arg(cell.height())
                                                        .arg(visible.height())));
    }

    // Working days only (weekends have colours of their own): the shown month's and the others'.
    QSet<QRgb> own;
    QSet<QRgb> others;
    for (int row = 1; row < 7; ++row) {
        for (int column = 0; column < 7; ++column) {
            const QModelIndex cell = days->index(row, column);
            // Weekend columns are found by their header text, so this works whichever day the
            // calendar starts on.
            const QString dayName = days->index(0, column).data().toString();
            if (dayName == QStringLiteral("周六") || dayName == QStringLiteral("周日"))
                continue;
            const int day = cell.data().toInt();
            // A day number above 7 in the first week, or below 15 in the last two weeks, cannot
            // belong to the shown month. For example, a first row reading 29, 30, 31, 1 marks 29
            // to 31 as the previous month's days.
            const bool otherMonth = (row == 1 && day > 7) || (row >= 5 && day < 15);
            const QRgb colour = cell.data(Qt::ForegroundRole).value<QColor>().rgb();
            (otherMonth ? others : own).insert(colour);
        }
    }
    QVERIFY(!own.isEmpty());
    QVERIFY(!others.isEmpty());
    // No single colour may be used by both groups.
    QVERIFY2(!own.intersects(others), "days of other months look like the shown month's");
    // Only a calendar shown outside the dialog has a window of its own to close.
    if (calendar->isWindow() || calendar->window() != dialog)
        calendar->window()->close();
    dialog->close();
}

void TestLooks::longBookNameIsShortenedNotTheWindowWidened()
{
    const QString name = QStringLiteral("北京市朝阳区建国门外大街一号国际贸易中心");
    // The length check guards the premise that the name is long enough to be shortened.
    QCOMPARE(name.size(), 20);
    QuilletSession s;
    // The name is written into the stored book record before the main window is shown, so the
    // ledger frame reads it when it opens.
    QuilletSession::sql(QStringLiteral("conn_qx_m"), QStringLiteral("update qx_aa set a1 = ? where aid = 1"), {name});
    s.showMain();
    MainWindow* main = s.f().main;
    main->onLedger();
    QTRY_VERIFY(main->ledgerFrame()->isVisible());
    // Pending layout events are handled before sizes and label text are read.
    QApplication::processEvents();

    // The window keeps its default size even with the long name.
    QCOMPARE(main->size(), QSize(972, 626));
    auto* label = child<QLabel>(main->ledgerFrame(), QStringLiteral("lblZhangben"));
    QVERIFY(label->isVisible());
    QVERIFY2(label->text().endsWith(QStringLiteral("…")), qPrintable(label->text()));
    QVERIFY(label->text().size() < name.size());
    QCOMPARE(label->toolTip(), name);
    // The accessible name must give the full name, not the shortened text.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(label);
    QVERIFY(spoken);
    QCOMPARE(spoken->text(QAccessible::Name), name);
    // The toolbar's last button is still inside the window.
    auto* newBook = child<QToolButton>(main->ledgerFrame(), QStringLiteral("bsSkinSpeedButton1"));
    // Checked in the main window's coordinates, so the button may be nested at any depth.
    QVERIFY(main->rect().contains(QRect(newBook->mapTo(main, QPoint(0, 0)), newBook->size())));
}

// Run also at a display scale of 1.5 on a 1280 by 800 screen, where the default size is larger
// than the screen: the window starts as large as fits, its title bar and left edge on it.
void TestLooks::mainWindowIsCentredOnTheScreen()
{
    QuilletSession s;
    s.showMain();
    MainWindow* main = s.f().main;
    QVERIFY(QTest::qWaitForWindowExposed(main));
    const QRect area = main->screen()->availableGeometry();
    // The screen's physical width is its logical width times the scale; at a scale of 1.5 that
    // means about 853 logical pixels.
    QCOMPARE(qRound(main->screen()->geometry().width() * main->devicePixelRatioF()), 1280);
    const QRect frame = main->frameGeometry();
    // The default size where it fits; on a smaller screen, as large as fits.
    if (area.width() >= 972 + 40 && area.height() >= 626 + 60)
        QCOMPARE(main->size(), QSize(972, 626));
    else
        QVERIFY2(area.contains(frame) || main->size() == main->minimumSizeHint(),
                 qPrintable(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height())));
    QVERIFY2(frame.top() >= area.top() && frame.left() >= area.left(),
             qPrintable(QStringLiteral("frame at %1,%2 in an area at %3,%4")
                            .arg(frame.left())
                            .arg(frame.top())
                            .arg(area.left())
                            .arg(area.top())));
    // The gap between frame and client widths is the tolerance for centring. For example, a frame
    // of 988 around a client of 972 gives 16, so side gaps of 100 and 110 pass.
    const int slack = frame.width() - main->width();
    if (frame.width() <= area.width()) {
        const int leftGap = frame.left() - area.left();
        const int rightGap = area.right() - frame.right();
        QVERIFY2(qAbs(leftGap - rightGap) <= slack, qPrintable(QStringLiteral("%1 | %2").arg(leftGap).arg(rightGap)));
    } else {
        // A frame wider than the area must start at the area's top left corner, so the title bar
        // and left edge stay on the screen.
        QCOMPARE(frame.topLeft(), area.topLeft());
    }
}

void TestLooks::welcomeFrameHasItsPictures()
{
    QuilletSession s;
    s.showMain();
    WelcomeFrame* wel = s.f().main->welcomeFrame();
    QVERIFY(QTest::qWaitForWindowExposed(s.f().main));

    for (const char* name : {"guideBackground", "bottomDecoration"}) {
        auto* picture = child<QLabel>(wel, QString::fromLatin1(name));
        QVERIFY2(picture->isVisible(), name);
        const QImage image = picture->pixmap().toImage();
        QVERIFY2(!image.isNull(), name);
        // Drawn, not an empty square: more than a handful of colours.
        QSet<QRgb> colours;
        // Sampling every fourth pixel in both directions is enough to tell a picture from a flat
        // fill.
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 8, name);
    }
    // The background lies inside the shortcut box, under its three buttons.
    auto* background = child<QLabel>(wel, QStringLiteral("guideBackground"));
    // geometry() is in the parent's coordinates, so this compares correctly only while the label
    // is a direct child of the group box.
    QVERIFY(child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox2"))->rect().contains(background->geometry()));
    // childAt at each button's centre must return the button itself, so the background label does
    // not cover it.
    for (QToolButton* b :
         {child<QToolButton>(wel, QStringLiteral("Image8")), child<QToolButton>(wel, QStringLiteral("Image9")),
          child<QToolButton>(wel, QStringLiteral("Image10"))})
        QCOMPARE(child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox2"))->childAt(b->geometry().center()),
                 static_cast<QWidget*>(b));
    // The decoration stands along the right side, clear of the news box.
    auto* decoration = child<QLabel>(wel, QStringLiteral("bottomDecoration"));
    const QRect at(decoration->mapTo(wel, QPoint(0, 0)), decoration->size());
    const QRect news(child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox3"))->mapTo(wel, QPoint(0, 0)),
                     child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox3"))->size());
    QVERIFY(wel->rect().contains(at));
    // The decoration must start to the right of the news box's right edge, so the two never
    // overlap.
    QVERIFY(at.left() > news.right());
}

void TestLooks::timeInputArrowsAreDrawn()
{
    QuilletSession s;
    QWidget* dialog = form(s, QStringLiteral("new_zhangben"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* time = child<QTimeEdit>(dialog, QStringLiteral("bsSkinTimeEdit1"));
    // The option is filled as the time box would fill it, so the style reports the same arrow
    // rectangles it uses when drawing.
    QStyleOptionSpinBox option;
    option.initFrom(time);
    option.subControls = QStyle::SC_All;
    option.frame = true;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect up = time->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, time);
    const QRect down = time->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, time);
    QVERIFY(time->rect().contains(up));
    QVERIFY(time->rect().contains(down));
    // The up button must lie wholly above the down button.
    QVERIFY(up.bottom() < down.top());
    QVERIFY(up.height() >= 8 && down.height() >= 8);

    // Each button shows its arrow: pixels of the arrow colour, the upper one pointing up.
    const QImage image = time->grab().toImage();
    // The arrow colour; a pixel counts as arrow when it is close to this colour.
    const QColor arrow(0x1c, 0x4f, 0x86);
    auto arrowRows = [&](const QRect& r) {
        QList<int> widths;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            int n = 0;
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel is counted when the sum of its red, green and blue differences from the
                // arrow colour is below 90.
                n += qAbs(c.red() - arrow.red()) + qAbs(c.green() - arrow.green()) + qAbs(c.blue() - arrow.blue()) < 90;
            }
            // Rows with no arrow pixels are skipped, so the list holds the arrow's width in each
            // row from top to bottom.
            if (n > 0)
                widths << n;
        }
        return widths;
    };
    const QList<int> upRows = arrowRows(up);
    const QList<int> downRows = arrowRows(down);
    QVERIFY2(upRows.size() >= 3, "no arrow on the up button");
    QVERIFY2(downRows.size() >= 3, "no arrow on the down button");
    // An upward arrow is narrow at the top and wide at the bottom; the downward one is the other
    // way round.
    QVERIFY(upRows.first() < upRows.last());
    QVERIFY(downRows.first() > downRows.last());
    dialog->close();
}

QUILLET_TEST_MAIN(TestLooks)
#include "tst_looks.moc"
