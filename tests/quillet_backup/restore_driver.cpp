// Restores the one archive of the backup folder through the backup tool's window, as a user
// would, and ends with 0 once the end page says it worked. Tests kill it half-way.
#include "fixture.h"

#include "quillet_backup/mainwindow.h"
#include "quillet_backup/restoreframe.h"
#include "quillet_backup/resultframe.h"
#include "quillet_backup/welcomeframe.h"

#include "platform/datafolder.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    datafolder::enter();
    backup::MainWindow main;
    main.show();
    child<QTimer>(fixture::restorePage(&main), "Timer1")->setInterval(0);
    child<QPushButton>(fixture::welcomePage(&main), "bsSkinButton2")->click();
    child<QListWidget>(fixture::restorePage(&main), "bsSkinListBox1")->setCurrentRow(0);
    child<QToolButton>(fixture::restorePage(&main), "bsSkinSpeedButton2")->click();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (main.currentPage() == fixture::resultPage(&main))
            QApplication::exit(child(fixture::resultPage(&main), "pl_ok_huifu")->isVisible() ? 0 : 1);
    });
    poll.start(20);
    return QApplication::exec();
}
