#pragma once

class QCoreApplication;

// Return on a focused button presses that button, in every window of the program. Qt lets only
// auto-default push buttons take the key; any other button passed it on to its dialog, which
// pressed its default button, so Return on 取  消 saved. Check boxes and radio buttons keep
// Qt's meaning (Space toggles them). Installing twice changes nothing.
namespace returnkey {

void pressFocusedButtons(QCoreApplication* app);

} // namespace returnkey
