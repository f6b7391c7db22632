#include "quillet/shell/startup.h"

#include <sys/stat.h>

int main(int argc, char** argv)
{
    // Every file this program makes is the user's alone from its first byte, also those that
    // libraries create (SQLite's super-journal of a commit across two files).
    ::umask(S_IRWXG | S_IRWXO);
    return runQuillet(argc, argv);
}
