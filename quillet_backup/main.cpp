#include "quillet_backup/startup.h"

#include <csignal>

#include <sys/stat.h>

int main(int argc, char** argv)
{
    // Every file this program makes (archives, extracted data files, settings) is the user's
    // alone from its first byte.
    ::umask(S_IRWXG | S_IRWXO);
    // Output to a pipe nobody reads any more (quillet started from `… | tee`, or the backup tool
    // that quillet started after quillet ended) must not kill the program mid-way: the write just
    // fails.
    std::signal(SIGPIPE, SIG_IGN);
    return backup::runBackupTool(argc, argv);
}
