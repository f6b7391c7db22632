#pragma once

#include <QString>

namespace version {
// The version both programs show ("1.6"), the project version CMake is given.
QString text();
} // namespace version
