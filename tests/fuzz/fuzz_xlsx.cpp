// .xlsx workbooks brought in to import: a broken or hostile zip or XML is refused with a message,
// never a crash, a hang or the memory taken; what is read follows the CSV parser's rules.
//
// An input starting with 'X' is the parts themselves (sheet, shared strings, styles, split by the
// byte 0x1E) put into a zip here: mutated XML inside a zip would mostly fail its checksum.
// Anything else is the zip as it is.
#include "fuzz_workbook.h"
#include "quillet/core/workbookread.h"

#include <zip.h>

#include <cstdint>

namespace {

QByteArray zipOf(const QList<QByteArray>& parts)
{
    static const char* names[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"};
    static const QByteArray workbook =
        "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>";
    static const QByteArray rels = "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                                   "</Relationships>";
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* z = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    fuzzworkbook::check(z != nullptr);
    zip_source_keep(target);
    auto add = [&](const char* name, const QByteArray& bytes) {
        zip_source_t* s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t i = zip_file_add(z, name, s, 0);
        fuzzworkbook::check(i >= 0);
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
    };
    add("xl/workbook.xml", workbook);
    add("xl/_rels/workbook.xml.rels", rels);
    for (int k = 0; k < parts.size() && k < 3; ++k)
        add(names[k], parts[k]);
    fuzzworkbook::check(zip_close(z) == 0);
    QByteArray out;
    zip_stat_t st;
    fuzzworkbook::check(zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0);
    out.resize(qsizetype(st.size));
    fuzzworkbook::check(zip_source_read(target, out.data(), st.size) == zip_int64_t(st.size));
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (input.startsWith('X'))
        input = zipOf(input.mid(1).split('\x1e'));
    // A small unpack limit: a bomb is found by its ratio, not by the fuzzer's memory.
    fuzzworkbook::readAndCheck(
        reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()),
        [](const QByteArray& bytes) { return workbook::readXlsx(bytes, QStringLiteral("fuzz"), {}, 16 << 20); });
    return 0;
}
