#pragma once

// A hook for the kill-during-save test, inert unless the environment variable
// QUILLET_SAVE_DRIVER is set. Then the real program prints "ready" once its window is up, waits
// for a line on standard input, and saves income records one after another through the
// new-income dialog as a person would (fill in, press 保  存). Each record's summary (the
// variable's value, "-" and a running number) is printed once the dialog has closed and the
// ledger shows the record: what the user was told is saved.
namespace savedriver {

bool wanted();
void start();

} // namespace savedriver
