/*
 * Gives each test case its own program: a private folder, a log that answers every message box,
 * and the program's windows. The session's members are built in order, folder then log, then
 * prepare runs, and only then the window owner, so windows see the prepared folder and a responder
 * already in place. The free functions drive widgets as a user would: typing, toggling through
 * accessibility, and acting on modal dialogs from a polling timer. sql reads the database files
 * directly through a named connection.
 */
#include "quilletsession.h"
#include "screenreader.h"

#include "quillet/books/bookremarkdialog.h"
#include "quillet/books/bookswitcher.h"
#include "quillet/books/newbookdialog.h"
#include "quillet/books/renamebookdialog.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/details/detaillinesdialog.h"
#include "quillet/details/editdetaildialog.h"
#include "quillet/details/newdetaildialog.h"
#include "quillet/entries/editexpensedialog.h"
#include "quillet/entries/editincomedialog.h"
#include "quillet/entries/newexpensedialog.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/entries/picklistdialog.h"
#include "quillet/info/aboutdialog.h"
#include "quillet/info/customerservicewindow.h"
#include "quillet/info/shopwindow.h"
#include "quillet/info/usageguide.h"
#include "quillet/reports/statisticsdialog.h"
#include "quillet/security/passworddialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/widgets/amountinput.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>

MessageLog::MessageLog(bool answerQuestions) : answer_(answerQuestions)
{
    // Every box is recorded; only questions take the configurable answer, every other kind is
    // acknowledged with true.
    messages::setResponder([this](const messages::Shown& s) {
        shown.append(s);
        return s.kind == messages::Kind::Question ? answer_ : true;
    });
}

MessageLog::~MessageLog()
{
    // Removes the responder so no box after this log is gone calls into it.
    messages::setResponder({});
}

QStringList MessageLog::texts() const
{
    QStringList out;
    for (const auto& s : shown)
        out << s.text;
    return out;
}

QStringList MessageLog::texts(messages::Kind kind) const
{
    QStringList out;
    for (const auto& s : shown) {
        if (s.kind == kind)
            out << s.text;
    }
    return out;
}

QuilletSession::QuilletSession(const std::function<void(const TempProgramFolder&)>& prepare)
{
    if (prepare)
        prepare(folder);
    owner_ = std::make_unique<WindowOwner>();
}

// Members are destroyed in reverse order: the window owner first, then the log, and the folder
// last, so the windows go while the program folder and environment are still in place.
QuilletSession::~QuilletSession() = default;

SqliteStore* QuilletSession::data() const
{
    return f().store;
}

void QuilletSession::makeEveryForm() const
{
    // The check fails the test if any of the 18 form pointers is still null.
    const ProgramWindows& f = owner_->windows();
    const std::initializer_list<QWidget*> made{
        f.usageGuide,  f.about,        f.customerService, f.newIncome,  f.newExpense, f.editIncome,
        f.newBook,     f.bookSwitcher, f.editExpense,     f.bookRemark, f.renameBook, f.pickLists,
        f.detailLines, f.editDetail,   f.newDetail,       f.password,   f.shop,       f.statistics};
    for (QWidget* w : made) {
        if (!w)
            qFatal("a form was not made");
    }
}

void QuilletSession::showMain()
{
    // show() alone does not run the window's show handling; the zero wait and processEvents let
    // the queued events run before the test goes on.
    f().main->show();
    // The show handler runs from the event loop right after the window appears.
    QTest::qWait(0);
    QCoreApplication::processEvents();
}

QString QuilletSession::sql(const QString& connection, const QString& statement, const QVariantList& params)
{
    // false asks for the connection without opening it, so only a connection the program has
    // already opened is used.
    sqlite3* db = sqlite::handleOf(QSqlDatabase::database(connection, false));
    sqlite::Statement st(db, statement);
    // Parameters bind from 1: params[0] fills the first placeholder.
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    QString first;
    if (st.step()) {
        if (st.columnCount() > 0)
            first = st.text(0);
        // The remaining rows are stepped through so the statement runs to completion; an empty
        // result or a statement without columns returns an empty string.
        while (st.step()) {
        }
    }
    return first;
}

QTimer* whenModal(const std::function<void(QWidget*)>& fn, int timeoutMs)
{
    auto* timer = new QTimer;
    // Shared with the lambda so the deadline counts from this call, not from each timeout.
    auto deadline = std::make_shared<QDeadlineTimer>(timeoutMs);
    // Polling every 10 ms, since a dialog run by exec() shows no signal this code can wait on.
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            // The timer is stopped and released before fn runs, so fn is called only once even if
            // it opens another modal loop.
            timer->stop();
            timer->deleteLater();
            fn(modal);
        } else if (deadline->hasExpired()) {
            // After the deadline the wait ends with a warning only; fn is never called.
            timer->stop();
            timer->deleteLater();
            qWarning("whenModal: no modal widget appeared");
        }
    });
    timer->start();
    return timer;
}

void toggleByScreenReader(QWidget* box)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
    // Fails the test at once if the widget has no accessibility interface or no toggle action.
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::toggleAction()))
        qFatal("%s offers no toggle action", qPrintable(box->objectName()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
}

void typeText(QWidget* input, const QString& text)
{
    for (const QChar c : text) {
        // ASCII characters go through keyClick as ordinary keys; any other character is sent as a
        // key event carrying only its text, which the input takes as typed.
        if (c.unicode() < 128)
            QTest::keyClick(input, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void typeOver(QWidget* input, const QString& text)
{
    // The selection makes the first typed character replace the whole text; with nothing to type,
    // Backspace erases the selected text.
    if (auto* a = qobject_cast<AmountInput*>(input))
        a->selectAll();
    else if (auto* e = qobject_cast<QLineEdit*>(input))
        e->selectAll();
    if (text.isEmpty())
        QTest::keyClick(input, Qt::Key_Backspace);
    else
        typeText(input, text);
}

Record shownRecord(const QString& id, const QString& summary, const QString& counterparty, const QString& date,
                   const QString& total, const QString& settled, const QString& outstanding)
{
    Record r;
    r.id = id;
    r.summary = summary;
    r.counterparty = counterparty;
    r.date = date;
    // The same values go into both the income and the expense fields, so the record fits either
    // edit dialog.
    r.incomeTotal = r.expenseTotal = total;
    r.received = r.paid = settled;
    r.receivable = r.payable = outstanding;
    return r;
}
