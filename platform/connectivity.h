#pragma once

namespace connectivity {

enum class State { Online, Offline, Unknown };

// The system's view of the Internet connection, where a backend can tell; Unknown otherwise,
// and callers then just try and treat a failed load as offline.
State internetState();

} // namespace connectivity
