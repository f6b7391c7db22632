#pragma once

#include <QString>

#include <functional>

namespace completionbench {

// Pick-list completion over this many distinct items: the first answer after the list changed
// (items read, keys made) and each keystroke's answer, typed as a person types them.
void run(int items, const std::function<void(int, const QString&, double, double, const QString&)>& report);

} // namespace completionbench
