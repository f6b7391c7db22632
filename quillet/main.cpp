#include "quillet/shell/startup.h"

int main(int argc, char** argv)
{
    return runQuillet(argc, argv);
}
