#pragma once

class QWidget;

// Toggles a check box the way a screen reader does: through its accessibility interface.
void toggleByScreenReader(QWidget* box);
