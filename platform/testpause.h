#pragma once

// A pause point for tests that must catch a program in the middle of a step (to look at a
// file being written, or to kill the program there). The environment variable names a marker
// file, optionally after "N:" to pause only at the N-th call of that point. At the point the
// marker is created and the calling thread waits until the marker is gone. Unset: nothing.
namespace testpause {

void reach(const char* variable);

} // namespace testpause
