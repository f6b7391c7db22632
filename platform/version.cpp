/*
 * Returns the QUILLMATE_VERSION macro, given at build time, as a QString.
 */
#include "platform/version.h"

namespace version {

QString text()
{
    return QStringLiteral(QUILLMATE_VERSION);
}

} // namespace version
