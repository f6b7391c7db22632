#include "benchops.h"

namespace benchops {

void run(int, const QString&, int, sqlite3*, sqlite3*, Report) {}

}  // namespace benchops
