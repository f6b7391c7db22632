/*
 * Maps the system's reachability to State, loading a backend able to report reachability on first
 * use; no backend, or any reachability besides Online and Disconnected, gives Unknown.
 */
#include "platform/connectivity.h"

#include <QNetworkInformation>

namespace connectivity {

State internetState()
{
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return State::Unknown;
    switch (QNetworkInformation::instance()->reachability()) {
    case QNetworkInformation::Reachability::Online:
        return State::Online;
    case QNetworkInformation::Reachability::Disconnected:
        return State::Offline;
    default:
        return State::Unknown;
    }
}

} // namespace connectivity
