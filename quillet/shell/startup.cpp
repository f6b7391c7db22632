#include "quillet/shell/startup.h"

#include "platform/closechannel.h"
#include "platform/instanceguard.h"
#include "platform/names.h"
#include "platform/programfolder.h"
#include "quillet/data/errors.h"
#include "quillet/shell/application.h"
#include "quillet/shell/forms.h"
#include "quillet/shell/messages.h"
#include "quillet/shell/tmain.h"

int runQuillet(int& argc, char** argv)
{
    // A second copy under the same log-on shows nothing and ends, before it touches any
    // window, file or setting of the running one.
    InstanceGuard guard(names::kInstanceGuard);
    if (!guard.tryAcquire())
        return 0;

    QuilletApplication app(argc, argv);
    if (!programfolder::enter()) {
        messages::error(QStringLiteral("无法进入程序文件夹 %1").arg(programfolder::path()));
        return 1;
    }

    try {
        createForms();
    } catch (const QuilletError& e) {
        messages::error(e.message());
        return 1;
    }

    CloseChannelServer closeChannel(names::kApplicationTitle);
    QObject::connect(&closeChannel, &CloseChannelServer::closeRequested, forms().main, &Tmain::closeWithoutAsking);
    closeChannel.listen();

    forms().main->show();
    const int rc = QApplication::exec();
    destroyForms();
    return rc;
}
