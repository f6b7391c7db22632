#pragma once

#include "builders.h"
#include "findchild.h"
#include "tempprogramfolder.h"

#include "quillet/common/application.h"
#include "quillet/common/messages.h"
#include "quillet/core/records.h"
#include "quillet/shell/windowowner.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;
class SqliteStore;

// Records every box quillet would show and answers it: questions with the given answer.
class MessageLog {
public:
    explicit MessageLog(bool answerQuestions = true);
    ~MessageLog();
    void answerQuestions(bool ok) { answer_ = ok; }
    QList<messages::Shown> shown;
    QStringList texts() const;
    QStringList texts(messages::Kind kind) const;
    void clear() { shown.clear(); }

private:
    bool answer_;
};

// One test case's quillet: its own program folder with fresh data files, the main window and the
// data module created (the other forms on first use), every box recorded by log. The main window is not shown unless
// asked.
class QuilletSession {
public:
    // Runs prepare (write settings files, copy fixtures) in the program folder before the forms exist.
    explicit QuilletSession(const std::function<void(const TempProgramFolder&)>& prepare = {});
    ~QuilletSession();

    TempProgramFolder folder;
    MessageLog log;
    const ProgramWindows& f() const { return owner_->windows(); }
    SqliteStore* data() const;

    // Shows the main window and waits until its show handler has run.
    void showMain();
    // Makes every form not made yet, as opening each once would (they are made on first use).
    void makeEveryForm() const;

    // Runs one statement on a connection ("conn_qx_m" ...); returns the first column of the
    // first row, if any.
    static QString sql(const QString& connection, const QString& statement, const QVariantList& params = {});

private:
    std::unique_ptr<WindowOwner> owner_;
};

// A record as an edit dialog shows it, with the same amounts for income and expense, so either
// dialog shows them.
Record shownRecord(const QString& id, const QString& summary, const QString& counterparty, const QString& date,
                   const QString& total, const QString& settled, const QString& outstanding);

// Types any text, Chinese too, one key press per character, as a person would.
void typeText(QWidget* input, const QString& text);
// Replaces the whole text of a line edit or amount input by typing (empty: erases it).
void typeOver(QWidget* input, const QString& text);

// Calls fn with the next modal widget once one is shown (for driving exec()-ed dialogs). Returns
// the watch; deleting it ends the wait (where nothing modal can come any more).
QTimer* whenModal(const std::function<void(QWidget*)>& fn, int timeoutMs = 5000);

// Like QTEST_MAIN, but with quillet's application object, so errors thrown by handlers reach
// the general error report as they do in the program.
#define QUILLET_TEST_MAIN(TestObject)                                                                                  \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        QuilletApplication app(argc, argv);                                                                            \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
