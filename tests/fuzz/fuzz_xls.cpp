// .xls workbooks brought in to import: a broken compound file or BIFF stream is refused with a
// message, never a crash; what is read follows the CSV parser's rules.
#include "fuzz_workbook.h"
#include "quillet/core/workbookread.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworkbook::readAndCheck(
        data, size, [](const QByteArray& bytes) { return workbook::readXls(bytes, QStringLiteral("fuzz")); });
    return 0;
}
