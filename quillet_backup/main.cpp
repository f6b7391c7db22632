#include "quillet_backup/startup.h"

int main(int argc, char** argv)
{
    return backup::runBackupTool(argc, argv);
}
