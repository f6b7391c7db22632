// Restores the one archive of the backup folder through the backup tool's window, as a user
// would, and ends with 0 once the end page says it worked. Tests kill it half-way.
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
    main.Fr_huifu1->Timer1->setInterval(0);
    main.Fr_wel1->bsSkinButton2->click();
    main.Fr_huifu1->bsSkinListBox1->setCurrentRow(0);
    main.Fr_huifu1->bsSkinSpeedButton2->click();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (main.currentPage() == main.Fr_end1)
            QApplication::exit(main.Fr_end1->pl_ok_huifu->isVisible() ? 0 : 1);
    });
    poll.start(20);
    return QApplication::exec();
}
