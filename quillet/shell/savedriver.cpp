// Test builds only: a hook for the kill-during-save test, inert unless the environment variable
// QUILLET_SAVE_DRIVER is set. Then the real program prints "ready" once its window is up, waits
// for a line on standard input, and saves income records one after another through the
// new-income dialog as a person would (fill in, press 保  存). Each record's summary (the
// variable's value, "-" and a running number) is printed once the dialog has closed and the
// ledger shows the record: what the user was told is saved.
#include "platform/testhooks.h"
#include "quillet/books/ledgerframe.h"
#include "quillet/common/handler.h"
#include "quillet/core/store.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/widgets/amountinput.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const char* const kVariable = "QUILLET_SAVE_DRIVER";
int g_saved = 0;

// The program's windows are top-level widgets: found as they are, by class and object name.
template <typename T> T* window(const QString& name = {})
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (T* t = qobject_cast<T*>(w); t && (name.isEmpty() || t->objectName() == name))
            return t;
    qFatal("save driver: no window %s", qPrintable(name));
}

void tell(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void saveOne()
{
    const QString summary = qEnvironmentVariable(kVariable) + QLatin1Char('-') + QString::number(++g_saved);
    LedgerFrame* ledgerFrame = window<MainWindow>()->ledgerFrame();
    // Runs inside the dialog's own loop, after its show handler has reset the inputs; the dialog
    // is made at its first opening.
    later(qApp, [summary] {
        NewIncomeDialog* dialog = window<NewIncomeDialog>(QStringLiteral("new_shouru"));
        dialog->findChild<QLineEdit*>(QStringLiteral("bsSkinEdit4"))->setText(summary);
        dialog->findChild<QLineEdit*>(QStringLiteral("bsSkinEdit5"))->setText(summary);
        dialog->findChild<AmountInput*>(QStringLiteral("bsSkinEdit1"))->setAmountText(QStringLiteral("100"));
        dialog->findChild<QPushButton*>(QStringLiteral("bsSkinButton1"))->click();
    });
    ledgerFrame->openNewIncome(); // 新收入; returns when the dialog closes
    const NewIncomeDialog* dialog = window<NewIncomeDialog>(QStringLiteral("new_shouru"));
    const RecordListModel* ledger = ledgerFrame->ledgerModel();
    if (!dialog->isVisible() && ledger->rowCount() > 0 && ledger->recordAt(0).summary == summary)
        tell(summary);
    later(qApp, saveOne);
}

void start(testhooks::Point point)
{
    if (point != testhooks::Point::QuilletListening || !qEnvironmentVariableIsSet(kVariable))
        return;
    later(qApp, [] {
        MainWindow* main = window<MainWindow>();
        main->showFrame(main->ledgerFrame());
        tell(QStringLiteral("ready"));
        std::string go;
        if (!std::getline(std::cin, go)) {
            QApplication::quit();
            return;
        }
        saveOne();
    });
}

[[maybe_unused]] const bool g_installed = (testhooks::install(start), true);

} // namespace
