/*
 * The main window stacks four frames in one grid cell and shows one at a time, starting with the
 * welcome frame. bindData passes the data module on to each frame. showEvent defers FormShow until
 * the first show has been processed. closeWithoutAsking rejects visible dialogs before it closes
 * the window and quits.
 */
#include "quillet/shell/tmain.h"

#include "quillet/books/tfr_zhangben.h"
#include "quillet/reports/tfr_shouru.h"
#include "quillet/reports/tfr_zhichu.h"
#include "quillet/shell/application.h"
#include "quillet/shell/tfr_wel.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QShowEvent>
#include <QTimer>

Tmain::Tmain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Corvane永久免费Quillmate  V1.6"));
    resize(972, 626);

    auto* client = new QWidget(this);
    auto* layout = new QGridLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    Fr_wel1 = new TFr_wel(client);
    Fr_zhangben1 = new TFr_zhangben(client);
    Fr_shouru1 = new TFr_shouru(client);
    Fr_zhichu1 = new TFr_zhichu(client);
    // All four frames share cell (0, 0) and overlap, so showFrame's visibility switch alone
    // decides which one is seen.
    for (QWidget* frame : {static_cast<QWidget*>(Fr_wel1), static_cast<QWidget*>(Fr_zhangben1),
                           static_cast<QWidget*>(Fr_shouru1), static_cast<QWidget*>(Fr_zhichu1)})
        layout->addWidget(frame, 0, 0);
    setCentralWidget(client);
    FormCreate();
}

void Tmain::bindData(TDataModule2* data)
{
    Fr_wel1->bindData(data);
    Fr_zhangben1->bindData(data);
    Fr_shouru1->bindData(data);
    Fr_zhichu1->bindData(data);
}

void Tmain::showFrame(QWidget* frame)
{
    // A pointer that is not one of the four frames hides all of them.
    for (QWidget* f : {static_cast<QWidget*>(Fr_wel1), static_cast<QWidget*>(Fr_zhangben1),
                       static_cast<QWidget*>(Fr_shouru1), static_cast<QWidget*>(Fr_zhichu1)})
        f->setVisible(f == frame);
}

void Tmain::FormCreate()
{
    showFrame(Fr_wel1);
}

void Tmain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // shown_ limits FormShow to the first show; later shows, such as after a restore, skip it.
    if (shown_)
        return;
    shown_ = true;
    // Runs once the window is on screen and the event loop runs, like a show handler.
    QTimer::singleShot(0, this, [this] { reportErrors([this] { FormShow(); }); });
}

void Tmain::FormShow() {}

void Tmain::closeWithoutAsking()
{
    // Modal dialogs run their own loops; end them first so nothing keeps the program alive.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
    }
    close();
    // Besides closing the window, this ends the application's event loop directly.
    QCoreApplication::quit();
}
