#include "quillet/shell/startup.h"

#include "platform/closechannel.h"
#include "platform/datafolder.h"
#include "platform/desktop.h"
#include "platform/instanceguard.h"
#include "platform/names.h"
#include "platform/restorejournal.h"
#include "platform/testhooks.h"
#include "quillet/common/application.h"
#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/errors.h"
#include "quillet/core/exporttemps.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/windowowner.h"

#include <QDebug>

#include <memory>

int runQuillet(int& argc, char** argv)
{
    // A second copy under the same log-on shows nothing and ends, before it touches any
    // window, file or setting of the running one.
    // A guard that cannot be made at all (no private runtime folder) lets it start as the first.
    InstanceGuard guard(names::kInstanceGuard);
    if (!guard.tryAcquire() && !guard.unavailable())
        return 0;

    QuilletApplication app(argc, argv);
    desktop::identify(names::kQuilletProgram);
    if (const QString error = datafolder::enter(); !error.isEmpty()) {
        desktop::reportStartFailure(error);
        messages::error(error);
        return 1;
    }

    try {
        // A restore that a kill interrupted is finished (or undone) before any file is opened.
        restorejournal::recover(datafolder::path());
    } catch (const restorejournal::Error& e) {
        messages::error(QStringLiteral("上次被中断的数据恢复无法完成，为免数据混乱程序将退出: %1").arg(e.message()));
        return 1;
    }

    // What an export killed before it ended left beside its file goes now.
    exporttemps::setJournal(datafolder::file(QStringLiteral("export-temps.txt")));
    exporttemps::sweep();

    std::unique_ptr<WindowOwner> owner;
    try {
        owner = std::make_unique<WindowOwner>();
    } catch (const QuilletError& e) {
        messages::error(e.message());
        return 1;
    }
    const ProgramWindows& f = owner->windows();

    CloseChannelServer closeChannel(names::kApplicationTitle);
    onSignal(&closeChannel, &CloseChannelServer::closeRequested, f.main, &MainWindow::closeWithoutAsking);
    f.main->show();
    if (!closeChannel.listen()) {
        // Not fatal, but the backup tool cannot close this copy before a restore: say so.
        const QString text =
            QStringLiteral("%1。\n从备份恢复数据前，请先手动关闭 Quillmate。").arg(closeChannel.errorString());
        qWarning().noquote() << text;
        later(f.main, [text] { messages::information(text); });
    }
    // Test builds step in here (a copy made busy, the save driver).
    later(qApp, [] { testhooks::reach(testhooks::Point::QuilletListening); });
    return QApplication::exec();
}
