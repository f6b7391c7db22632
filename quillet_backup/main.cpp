#include "quillet_backup/startup.h"

#include <sys/stat.h>

int main(int argc, char** argv)
{
    // Every file this program makes (archives, extracted data files, settings) is the user's
    // alone from its first byte.
    ::umask(S_IRWXG | S_IRWXO);
    return backup::runBackupTool(argc, argv);
}
