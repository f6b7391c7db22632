#include "quillet/common/application.h"

#include "platform/chinese.h"
#include "platform/names.h"
#include "platform/returnkey.h"
#include "platform/version.h"
#include "quillet/common/messages.h"
#include "quillet/core/errors.h"

namespace errorreport {

void show(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const QuilletError& e) {
        messages::error(e.message());
    } catch (const std::exception& e) {
        messages::error(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        messages::error(QStringLiteral("未知错误"));
    }
}

} // namespace errorreport

QuilletApplication::QuilletApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(names::kQuilletProgram);
    setApplicationVersion(version::text());
    returnkey::pressFocusedButtons(this);
    chinese::install(*this);
}

bool QuilletApplication::notify(QObject* receiver, QEvent* event)
{
    // A last resort only: reaching it is a bug, a handler that does not go through
    // quillet/common/handler.h (and the error has already crossed Qt's event delivery).
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        qWarning("An error escaped to the event loop from a handler that is not guarded (event type %d).",
                 int(event->type()));
        errorreport::show(std::current_exception());
        return true;
    }
}
