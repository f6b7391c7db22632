#pragma once

// Points where a test build can step into a program: to catch it in the middle of a step (to
// look at a file being written, or to kill it there) or to drive it. Programs built for users
// install no handler, so reaching a point does nothing, and they carry none of the tests' code.
namespace testhooks {

enum class Point {
    QuilletListening, // quillet's window is up and its close channel listens
    RestoreStep,      // before each rename and before the journal of a restore is closed
    ArchiveWritten,   // the first bytes of an archive are in its file
};

void reach(Point point);

using Handler = void (*)(Point);
// Called by the test hooks' own code, once per handler, before main().
void install(Handler handler);

} // namespace testhooks
