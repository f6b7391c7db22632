// Excel workbooks read for the import: .xlsx written by libxlsxwriter and by hand, .xls written
// here as a compound file holding a BIFF8 stream, hostile ones of both.
#include "quillet/core/csvimport.h"
#include "quillet/core/errors.h"
#include "quillet/core/exporttable.h"
#include "quillet/core/statement.h"
#include "quillet/core/workbookread.h"
#include "quillet/core/xlsxexport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>
#include <zip.h>

#include <cstring>
#include <variant>

namespace {

using csvimport::File;
using csvimport::Format;
using csvimport::LineProblem;

// ---- Cells of a sheet, for either writer ----

struct Date {
    // The moment to write; only its date is used unless withTime is set.
    QDateTime at;
    // In either writer, this picks the date-and-time cell format over the date-only one.
    bool withTime = false;
};
using Cell = std::variant<std::monostate, QString, double, Date>;
using Sheet = QVector<QVector<Cell>>; // row index → cells; an empty row stays empty

// ---- .xlsx ----

bool writeXlsx(const QString& path, const Sheet& sheet, const Sheet& second = {})
{
    // Writes sheet to the first worksheet and, when given, second to another one, so a test can
    // check that only the first sheet is read.
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "明细");
    lxw_format* date = workbook_add_format(wb);
    // The date format has quoted Chinese text between its parts, and the reader must still see it
    // as a date.
    format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
    lxw_format* dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    // A monostate cell matches none of the branches and writes nothing, so that cell is absent
    // from the file.
    auto write = [&](lxw_worksheet* w, const Sheet& rows) {
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                const Cell& cell = rows[r][c];
                if (const auto* s = std::get_if<QString>(&cell))
                    worksheet_write_string(w, lxw_row_t(r), lxw_col_t(c), s->toUtf8().constData(), nullptr);
                else if (const auto* n = std::get_if<double>(&cell))
                    worksheet_write_number(w, lxw_row_t(r), lxw_col_t(c), *n, nullptr);
                else if (const auto* d = std::get_if<Date>(&cell)) {
                    // lxw_datetime takes the seconds as a double; the moment's milliseconds are
                    // dropped.
                    lxw_datetime dt{d->at.date().year(), d->at.date().month(),  d->at.date().day(),
                                    d->at.time().hour(), d->at.time().minute(), double(d->at.time().second())};
                    worksheet_write_datetime(w, lxw_row_t(r), lxw_col_t(c), &dt, d->withTime ? dateTime : date);
                }
            }
        }
    };
    write(ws, sheet);
    if (!second.isEmpty())
        write(workbook_add_worksheet(wb, "其他"), second);
    // workbook_close writes the file and frees the workbook, so its result is the only report of a
    // failed write.
    return workbook_close(wb) == LXW_NO_ERROR;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, not an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Succeeds only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A zip of the given parts, as they are.
QByteArray zipOf(const QString& dir, const QVector<QPair<QString, QByteArray>>& parts)
{
    // The zip is built on disk under a fixed name in dir, removed first, and read back into
    // memory, so one zipOf call replaces the previous result in the same directory.
    const QString path = dir + QStringLiteral("/parts.zip");
    QFile::remove(path);
    int error = 0;
    zip_t* z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return {};
    for (const auto& [name, bytes] : parts) {
        // With freep 0, the archive reads straight from the QByteArrays when zip_close writes it,
        // so parts must stay alive until then. If zip_file_add fails, the source is not taken over
        // and is freed here.
        zip_source_t* s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0)
            zip_source_free(s);
    }
    // A failed write gives an empty array instead of a partial zip.
    if (zip_close(z) != 0)
        return {};
    return readAll(path);
}

// The one sheet, S, is found through relationship rId1, which kRelsXml maps to
// worksheets/sheet1.xml. The broken-workbook tests drop these parts or replace them.
const QByteArray kWorkbookXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray kRelsXml =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/></Relationships>";

// Wraps the given rows in a worksheet's sheetData element and nothing else.
QByteArray sheetXml(const QByteArray& sheetData)
{
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" +
           sheetData + "</sheetData></worksheet>";
}

// A workbook by hand: the sheet's rows, and the shared strings' <si> elements when there are.
QByteArray handMadeXlsx(const QString& dir, const QByteArray& sheetData, const QByteArray& shared = {},
                        const QByteArray& styles = {})
{
    // Styles are added only when a test needs number formats.
    QVector<QPair<QString, QByteArray>> parts = {{QStringLiteral("xl/workbook.xml"), kWorkbookXml},
                                                 {QStringLiteral("xl/_rels/workbook.xml.rels"), kRelsXml},
                                                 {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(sheetData)}};
    // A null array leaves out the shared strings part, while an empty but non-null one writes an
    // empty table. So the default {} and an explicit "" differ.
    if (!shared.isNull())
        parts.append(
            {QStringLiteral("xl/sharedStrings.xml"),
             "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                 shared + "</sst>"});
    if (!styles.isNull())
        parts.append({QStringLiteral("xl/styles.xml"), styles});
    return zipOf(dir, parts);
}

// ---- .xls: a compound file holding a BIFF8 workbook stream ----

void le16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
void le32(QByteArray& b, quint32 v)
{
    // Low half first, matching the little-endian order of every field written here.
    le16(b, v & 0xffff);
    le16(b, v >> 16);
}
// Each record is its type, its body length in 16 bits, and then the body.
void record(QByteArray& stream, quint16 type, const QByteArray& body)
{
    le16(stream, type);
    le16(stream, quint32(body.size()));
    stream += body;
}
// The length counts UTF-16 units: in one byte for the sheet name, in two bytes elsewhere. "明细" in
// the short form is 02, 01 and four bytes of characters.
QByteArray utf16String(const QString& s, bool eightBitLength = false)
{
    QByteArray b;
    if (eightBitLength)
        b.append(char(s.size()));
    else
        le16(b, quint32(s.size()));
    b.append(char(1)); // the characters in UTF-16
    for (QChar c : s)
        le16(b, c.unicode());
    return b;
}
// The same kind of header record opens both the globals and the worksheet; only kind differs
// between the two calls.
QByteArray bof(quint16 kind)
{
    QByteArray b;
    le16(b, 0x0600);
    le16(b, kind);
    le16(b, 0x0DBB);
    le16(b, 0x07CC);
    le32(b, 0);
    le32(b, 0x06);
    return b;
}
// Row, column and style index, 16 bits each, begin every cell record written below.
QByteArray cellHead(int row, int col, int xf)
{
    QByteArray b;
    le16(b, quint32(row));
    le16(b, quint32(col));
    le16(b, quint32(xf));
    return b;
}

// Excel's date serial of a moment, as Excel counts it.
double serialOf(const QDateTime& at)
{
    // Day 0 is 1899-12-30, and the time of day is the fraction. 2024-03-05 06:00 gives 45356 +
    // 0.25 = 45356.25, the value the format tests read as that same moment.
    return double(QDate(1899, 12, 30).daysTo(at.date())) + at.time().msecsSinceStartOfDay() / 86400000.0;
}

// The workbook stream: texts the first of each row in the shared strings, the others as LABEL;
// numbers as NUMBER; dates as NUMBER with a date or date-time style.
QByteArray biffStream(const Sheet& sheet)
{
    QStringList shared;
    // Gathered in row order from column 0 only. This is the same order in which the cell loop
    // below hands out sstIndex, so each shared-string cell points at its own text.
    for (const auto& row : sheet)
        if (!row.isEmpty())
            if (const auto* s = std::get_if<QString>(&row[0]))
                shared << *s;
    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    record(globals, 0x0042, QByteArray("\xb0\x04", 2)); // code page: UTF-16
    // Cell styles: 0 General, 1 built-in date (14), 2 built-in date and time (22).
    for (int format : {0, 14, 22}) {
        QByteArray xf(20, '\0');
        // Only the format field at byte 2 is set; the other bytes of each style record stay zero.
        xf[2] = char(format);
        record(globals, 0x00E0, xf);
    }
    QByteArray boundSheet;
    // Zero for now; the four bytes are overwritten once the globals' final size is known.
    le32(boundSheet, 0); // where the sheet starts: set below
    boundSheet.append(char(0)).append(char(0));
    boundSheet += utf16String(QStringLiteral("明细"), true);
    // The record's four header bytes come before its body, so the offset to patch is 4 past the
    // current end of globals.
    const qsizetype boundSheetAt = globals.size() + 4;
    record(globals, 0x0085, boundSheet);
    QByteArray sst;
    // The total and unique counts are both shared.size(); a text that repeats is simply stored
    // twice.
    le32(sst, quint32(shared.size()));
    le32(sst, quint32(shared.size()));
    for (const QString& s : shared)
        sst += utf16String(s);
    record(globals, 0x00FC, sst);
    // A stream under 4096 bytes would go to the mini stream: a record nobody reads fills it.
    record(globals, 0x00EB, QByteArray(4200, '\0'));
    // An empty record of this type closes the globals, as the same type closes the worksheet at
    // the end.
    record(globals, 0x000A, {});

    QByteArray ws;
    record(ws, 0x0809, bof(0x0010));
    QByteArray dims;
    // The widest row sets the column bound in the dimensions record. The row bound is the number
    // of rows, empty ones included.
    int columns = 0;
    for (const auto& row : sheet)
        columns = std::max(columns, int(row.size()));
    le32(dims, 0);
    le32(dims, quint32(sheet.size()));
    le16(dims, 0);
    le16(dims, quint32(columns));
    le16(dims, 0);
    record(ws, 0x0200, dims);
    int sstIndex = 0;
    for (int r = 0; r < sheet.size(); ++r) {
        for (int c = 0; c < sheet[r].size(); ++c) {
            const Cell& cell = sheet[r][c];
            // Writes the double's eight bytes, as they lie in memory, after the cell head.
            auto number = [&](double v, int xf) {
                QByteArray b = cellHead(r, c, xf);
                b.append(reinterpret_cast<const char*>(&v), 8);
                record(ws, 0x0203, b);
            };
            if (const auto* s = std::get_if<QString>(&cell)) {
                QByteArray b = cellHead(r, c, 0);
                // Only a text in column 0 goes by index into the shared strings; other texts carry
                // their characters inline.
                if (c == 0) {
                    le32(b, quint32(sstIndex++));
                    record(ws, 0x00FD, b);
                } else {
                    record(ws, 0x0204, b + utf16String(*s));
                }
            } else if (const auto* n = std::get_if<double>(&cell)) {
                number(*n, 0);
            } else if (const auto* d = std::get_if<Date>(&cell)) {
                // Style 2 is for date and time and style 1 for date alone, the order in which the
                // style records were written.
                number(serialOf(d->at), d->withTime ? 2 : 1);
            }
        }
    }
    record(ws, 0x000A, {});
    // The globals end here, so their size is the worksheet's offset in globals + ws.
    const quint32 sheetAt = quint32(globals.size());
    // Overwrites the placeholder offset, low byte first.
    for (int k = 0; k < 4; ++k)
        globals[boundSheetAt + k] = char((sheetAt >> (8 * k)) & 0xff);
    return globals + ws;
}

QByteArray compoundFile(const QByteArray& stream, const QString& name = QStringLiteral("Workbook"))
{
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
    // Rounded up to whole 512-byte sectors, so a 4300-byte stream takes 9.
    const int streamSectors = int((stream.size() + 511) / 512);
    QByteArray header;
    // The compound file signature, followed by 16 zero bytes.
    header += QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0');
    le16(header, 0x003E);
    le16(header, 0x0003);
    le16(header, 0xFFFE);
    le16(header, 9);
    le16(header, 6);
    header += QByteArray(6, '\0');
    le32(header, 0);    // directory sectors (none counted in version 3)
    le32(header, 1);    // FAT sectors
    le32(header, 1);    // first directory sector
    le32(header, 0);    // transaction
    le32(header, 4096); // mini stream cutoff
    le32(header, kEnd); // mini FAT
    le32(header, 0);
    le32(header, kEnd); // DIFAT
    le32(header, 0);
    le32(header, 0); // the FAT is sector 0
    // Only the first of the header's 109 FAT slots is used; the rest are marked free.
    for (int k = 1; k < 109; ++k)
        le32(header, kFree);
    // Sector 0 is the FAT itself and sector 1 the directory. The stream runs from sector 2 as the
    // chain 2→3→…, and its last entry ends the chain.
    QByteArray fat;
    le32(fat, kFatSector);
    le32(fat, kEnd);
    for (int k = 0; k < streamSectors; ++k)
        le32(fat, k + 1 < streamSectors ? quint32(3 + k) : kEnd);
    // The FAT fills exactly one sector, and unused entries are free.
    while (fat.size() < 512)
        le32(fat, kFree);
    // Builds one 128-byte directory entry. It holds the name in UTF-16 padded to 64 bytes, the
    // name's byte length with its terminator, the type and colour, no siblings, and the given
    // child. Class and times are zeroed, followed by the start sector and the size.
    auto entry = [](const QString& name, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            le16(e, c.unicode());
        e += QByteArray(64 - e.size(), '\0');
        le16(e, quint32(name.size() + 1) * 2);
        e.append(char(type)).append(char(1));
        le32(e, 0xFFFFFFFF);
        le32(e, 0xFFFFFFFF);
        le32(e, child);
        e += QByteArray(16 + 4 + 16, '\0');
        le32(e, start);
        le32(e, size);
        le32(e, 0);
        return e;
    };
    // The root owns no data (start kEnd, size 0) and points to entry 1, the stream that starts at
    // sector 2. No mini stream exists, so the stream has to reach the 4096-byte cutoff, which is
    // why biffStream pads its globals.
    QByteArray dir =
        entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0) + entry(name, 2, 0xFFFFFFFF, 2, quint32(stream.size()));
    // Empty entries fill the rest of the directory sector, four entries to 512 bytes.
    while (dir.size() < 512)
        dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    QByteArray body = stream;
    // The last sector is zero-padded so the file ends on a sector boundary.
    body += QByteArray(streamSectors * 512 - stream.size(), '\0');
    return header + fat + dir + body;
}

QByteArray xlsOf(const Sheet& sheet)
{
    return compoundFile(biffStream(sheet));
}

// ---- Reading ----

// The lines as "number:field|field", a problem as "number!problem".
QStringList shown(const File& f)
{
    // Indexed by LineProblem's integer value, so these names rely on that enum's order. The empty
    // slot is for None, which is never shown.
    static const char* problems[] = {"", "Encoding", "TooLong", "TooManyFields", "Nul"};
    QStringList out;
    for (int i = 0; i < f.lines.size(); ++i) {
        const auto& l = f.lines[i];
        out << (l.problem == LineProblem::None ? QStringLiteral("%1:%2").arg(l.number).arg(f.fields(i).join(u'|'))
                                               : QStringLiteral("%1!%2").arg(l.number).arg(problems[int(l.problem)]));
    }
    return out;
}

// The file read as the import reads it, or the error it gave.
struct Read {
    // Empty when reading threw; error then holds its message.
    std::optional<File> file;
    QString error;
};
// Only QuilletError is caught; any other exception escapes and fails the test.
Read readAs(const QString& path)
{
    try {
        return {csvimport::readFile(path), {}};
    } catch (const QuilletError& e) {
        return {std::nullopt, e.message()};
    }
}

QDateTime at(const char* iso)
{
    // Parsed as local time, since the texts carry no offset.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// The rows of a WeChat-like statement: a preamble, a header on the seventeenth row, amounts as
// texts with a currency sign, times as dates.
Sheet wechatSheet()
{
    // Of these sixteen rows only five get text. The empty ones show that the reader drops empty
    // rows yet keeps the Excel row numbers.
    Sheet s(16);
    s[0] = {QStringLiteral("微信支付账单明细")};
    s[1] = {QStringLiteral("微信昵称：[小李]")};
    s[2] = {QStringLiteral("起始时间：[2024-01-01 00:00:00] 终止时间：[2024-01-31 23:59:59]")};
    s[4] = {QStringLiteral("共2笔记录")};
    s[15] = {QStringLiteral("----------------------微信支付账单明细列表--------------------")};
    QVector<Cell> header;
    for (const char* t : {"交易时间", "交易类型", "交易对方", "商品", "收/支", "金额(元)", "支付方式", "当前状态",
                          "交易单号", "商户单号", "备注"})
        header << QString::fromUtf8(t);
    s << header;
    // The time is a real date cell, while the amount stays text with its ¥ sign.
    s << QVector<Cell>{Date{at("2024-01-05T12:30:45"), true},
                       QStringLiteral("商户消费"),
                       QStringLiteral("便利店"),
                       QStringLiteral("饮料"),
                       QStringLiteral("支出"),
                       QStringLiteral("¥28.16"),
                       QStringLiteral("零钱"),
                       QStringLiteral("支付成功"),
                       QStringLiteral("4200001234202401051234"),
                       QStringLiteral("10001"),
                       QStringLiteral("/")};
    s << QVector<Cell>{Date{at("2024-01-07T09:00:00"), true},
                       QStringLiteral("转账"),
                       QStringLiteral("老王"),
                       QStringLiteral("转账"),
                       QStringLiteral("收入"),
                       QStringLiteral("¥1,200.00"),
                       QStringLiteral("/"),
                       QStringLiteral("已收钱"),
                       QStringLiteral("1000050001202401070000"),
                       QStringLiteral("/"),
                       QStringLiteral("/")};
    return s;
}

} // namespace

class TestWorkbook : public QObject {
    Q_OBJECT

private slots:
    // The same sheet written as .xlsx by libxlsxwriter and as .xls by hand reads the same:
    // numbers as they are shown, dates as yyyy-MM-dd, rows numbered as in Excel, empty rows gone.
    void eitherFormatReadsAsShown_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("xlsx") << QStringLiteral(".xlsx");
        QTest::newRow("xls") << QStringLiteral(".xls");
    }
    // The third row is wider than the header and exercises how numbers are shown: 9.2, 100 without
    // decimals, -0.5, and 0.1 + 0.2 as 0.3. Excel rows 4 and 5 are absent from the expected lines,
    // and the second sheet written for .xlsx is not read.
    void eitherFormatReadsAsShown()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        Sheet sheet(6);
        sheet[0] = {QStringLiteral("日期"), QStringLiteral("摘要"), QStringLiteral("金额")};
        sheet[1] = {Date{at("2024-03-05T00:00:00")}, QStringLiteral("饮料"), 28.16};
        sheet[2] = {Date{at("2024-03-05T14:07:09"), true}, QStringLiteral("工资"), 9.2, 100.0, -0.5, 0.1 + 0.2};
        // Row 4 is empty; row 5 only blanks.
        sheet[4] = {QStringLiteral("  "), std::monostate(), QStringLiteral("\t")};
        // A blank cell inside a row still gives an empty field between its neighbours, as in
        // "合计||1234567.891". Small and large numbers come without an exponent: 1e-3 as 0.001,
        // 12345678901.0 as 12345678901.
        sheet[5] = {QStringLiteral("合计"), std::monostate(), 1234567.891, 1e-3, 12345678901.0};
        const QString path = dir.filePath(QStringLiteral("账单") + suffix);
        if (suffix == u".xlsx")
            QVERIFY(writeXlsx(path, sheet, Sheet{{QStringLiteral("别的表")}}));
        else
            QVERIFY(writeFile(path, xlsOf(sheet)));
        const Read r = readAs(path);
        QVERIFY2(r.file, qPrintable(r.error));
        QCOMPARE(r.file->format, suffix == u".xlsx" ? Format::Xlsx : Format::Xls);
        QCOMPARE(shown(*r.file), (QStringList{
                                     QStringLiteral("1:日期|摘要|金额"),
                                     QStringLiteral("2:2024-03-05|饮料|28.16"),
                                     QStringLiteral("3:2024-03-05 14:07:09|工资|9.2|100|-0.5|0.3"),
                                     QStringLiteral("6:合计||1234567.891|0.001|12345678901"),
                                 }));
    }

    // A statement saved as a workbook: the preamble lines stay lines of their own, the header
    // keeps its row number, and its records check as importable with the mapping made for them.
    void wechatStatementImports_data() { eitherFormatReadsAsShown_data(); }
    void wechatStatementImports()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        // Named .csv: the bytes tell it is a workbook.
        const QString path = dir.filePath(QStringLiteral("微信支付账单.csv"));
        if (suffix == u".xlsx")
            QVERIFY(writeXlsx(path, wechatSheet()));
        else
            QVERIFY(writeFile(path, xlsOf(wechatSheet())));
        const Read r = readAs(path);
        QVERIFY2(r.file, qPrintable(r.error));
        const File& f = *r.file;
        QCOMPARE(f.format, suffix == u".xlsx" ? Format::Xlsx : Format::Xls);
        // Of the 19 rows, the 8 with content remain: rows 1, 2, 3 and 5, the separator at 16, the
        // header at 17, and the two trades at 18 and 19.
        QCOMPARE(f.lines.size(), 8);
        QCOMPARE(f.lines[0].number, 1);
        QCOMPARE(f.lines[3].number, 5);
        QCOMPARE(f.lines[5].number, 17);
        QCOMPARE(f.field(5, 5), QStringLiteral("金额(元)"));
        QCOMPARE(f.fields(6),
                 (QStringList{QStringLiteral("2024-01-05 12:30:45"), QStringLiteral("商户消费"),
                              QStringLiteral("便利店"), QStringLiteral("饮料"), QStringLiteral("支出"),
                              QStringLiteral("¥28.16"), QStringLiteral("零钱"), QStringLiteral("支付成功"),
                              QStringLiteral("4200001234202401051234"), QStringLiteral("10001"), QStringLiteral("/")}));
        // The statement is found in the workbook as in its CSV form.
        const csvimport::Statement statement = csvimport::recogniseStatement(f);
        QCOMPARE(statement.kind, csvimport::StatementKind::WeChatPay);
        // titleLine counts lines after empty rows are dropped, so 5 is the header's index in
        // f.lines, while its row number is 17.
        QCOMPARE(statement.titleLine, 5);
        QCOMPARE(statement.amount, 5);
        // The records from the header on, mapped as a person would map them.
        File records = f;
        // Dropping the five lines before the header makes it the first line; the records keep
        // their row numbers.
        records.lines.remove(0, 5);
        csvimport::Mapping mapping;
        using csvimport::Field;
        // Only the first eight of the eleven columns get a field: date, counterparty, summary,
        // direction and amount; the rest are ignored.
        mapping.columns = {Field::Date,     Field::Ignore, Field::Counterparty, Field::Summary,
                           Field::Category, Field::Total,  Field::Ignore,       Field::Ignore};
        const csvimport::Checked checked = csvimport::check(records, mapping, {});
        QCOMPARE(checked.errors, 0);
        QCOMPARE(checked.importable, 2);
        const csvimport::Record first = checked.record(checked.lines[0]);
        QCOMPARE(first.date, std::string("2024-01-05"));
        QCOMPARE(first.category, std::string("支出"));
        QCOMPARE(first.total, std::string("28.16"));
        // "¥1,200.00" comes out as "1200.00".
        QCOMPARE(checked.record(checked.lines[1]).total, std::string("1200.00"));
        QCOMPARE(checked.lines[1].line, 19);
    }

    // What the ledger's own export writes reads back as the records it holds.
    void exportedLedgerReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("收入.xlsx"));
        ExportTable t;
        t.title = QStringLiteral("收入汇总");
        using Kind = ExportColumn::Kind;
        t.columns = {{QStringLiteral("编号"), Kind::Number},     {QStringLiteral("类别"), Kind::Text},
                     {QStringLiteral("日期"), Kind::Date},       {QStringLiteral("摘要"), Kind::Text},
                     {QStringLiteral("单位名称"), Kind::Text},   {QStringLiteral("收入总额"), Kind::Amount},
                     {QStringLiteral("已收金额"), Kind::Amount}, {QStringLiteral("应收账款"), Kind::Amount}};
        // The summary starting with "=" must come back as the same text. 12345678901234567.89 has
        // more digits than a double keeps, so matching it shows the amount was not read back
        // through a double.
        t.setRows(
            {{"12", "收入", "2013-07-26", "=cmd|' /C calc'!A0", "单位", "9.20", "0.1", "9.1"},
             {"13", "收入", "2013-07-27", "房租", "单位乙", "12345678901234567.89", "0", "12345678901234567.89"}});
        // A totals row follows the records. With errors 0 and importable 2, it is neither an error
        // nor a record.
        t.totals = {{{QStringLiteral("收入总计"), QStringLiteral("12345678901234577.09")}}};
        QVERIFY(xlsx::writeTable(t, path));
        const Read r = readAs(path);
        QVERIFY2(r.file, qPrintable(r.error));
        csvimport::Mapping mapping;
        // The header row the export wrote is all guessMapping needs to map the columns checked
        // below.
        mapping.columns = csvimport::guessMapping(r.file->fields(0));
        const csvimport::Checked checked = csvimport::check(*r.file, mapping, {});
        QCOMPARE(checked.errors, 0);
        QCOMPARE(checked.importable, 2);
        const csvimport::Record a = checked.record(checked.lines[0]);
        QCOMPARE(a.date, std::string("2013-07-26"));
        QCOMPARE(a.summary, std::string("=cmd|' /C calc'!A0"));
        // 9.20 comes back as 9.2, while "9.1" and the 19-digit amount come back digit for digit.
        QCOMPARE(a.total, std::string("9.2"));
        QCOMPARE(a.outstanding, std::string("9.1"));
        QCOMPARE(checked.record(checked.lines[1]).total, std::string("12345678901234567.89"));
    }

    // Hand-made sheets for what libxlsxwriter never writes: inline and rich text, phonetic runs,
    // escapes, sparse and hostile cell references, the CSV parser's line problems, broken parts.
    void oddSheets_data()
    {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<QByteArray>("shared");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("error");
        const QByteArray none;
        // The phonetic run is dropped and the rich text's runs are joined. The row keeps number 3,
        // with no lines for rows 1 and 2.
        QTest::newRow("inline and rich text")
            << QByteArray("<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>现金</t></is></c>"
                          "<c r=\"B3\" t=\"inlineStr\"><is><r><t>微</t></r><r><rPr><b/></rPr><t>信</t></r>"
                          "<rPh sb=\"0\" eb=\"1\"><t>wei</t></rPh></is></c></row>")
            << none << QStringList{QStringLiteral("3:现金|微信")} << QString();
        // _x000D_ becomes a carriage return. _x005F_ becomes an underscore that keeps the
        // following _x0041_ from being decoded. &amp; becomes an ampersand, and the preserved
        // spaces at both ends stay.
        QTest::newRow("shared rich text, escapes")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>")
            << QByteArray("<si><r><t>支</t></r><r><t>出</t></r><rPh sb=\"0\" eb=\"1\"><t>zhichu</t></rPh></si>"
                          "<si><t xml:space=\"preserve\"> a_x000D_b_x005F_x0041_ &amp; </t></si>")
            << QStringList{QStringLiteral("1:支出| a\rb_x0041_ & ")} << QString();
        // A boolean 1 shows as TRUE and an error cell as its text. A formula shows its cached
        // value, and an ISO date has a space for the T. 28.160000000000000142 and 1.5E-2 show as
        // 28.16 and 0.015.
        QTest::newRow("booleans, errors, formulas, ISO dates")
            << QByteArray("<row r=\"2\"><c r=\"A2\" t=\"b\"><v>1</v></c><c r=\"B2\" t=\"e\"><v>#N/A</v></c>"
                          "<c r=\"C2\" t=\"str\"><f>A1&amp;\"x\"</f><v>ab</v></c>"
                          "<c r=\"D2\" t=\"d\"><v>2024-02-29T10:00:00</v></c><c r=\"E2\"><f>1+1</f><v>2</v></c>"
                          "<c r=\"F2\"><v>28.160000000000000142</v></c><c r=\"G2\"><v>1.5E-2</v></c></row>")
            << none << QStringList{QStringLiteral("2:TRUE|#N/A|ab|2024-02-29 10:00:00|2|28.16|0.015")} << QString();
        // A row without r takes the next number, 3 after 2. So does a row numbered below the
        // previous one or far beyond any limit: row 4 after 9 becomes 10, and the huge one 11. Row
        // 20 holds only a space and an empty cell, and it is dropped.
        QTest::newRow("sparse, counted and out of order rows")
            << QByteArray("<row r=\"2\"><c r=\"C2\"><v>5</v></c></row><row><c><v>1</v></c><c><v>2</v></c></row>"
                          "<row r=\"9\"><c r=\"B9\"><v>7</v></c></row><row r=\"4\"><c r=\"A4\"><v>8</v></c></row>"
                          "<row r=\"99999999999999\"><c><v>9</v></c></row>"
                          "<row r=\"20\"><c r=\"A20\" t=\"inlineStr\"><is><t> </t></is></c><c r=\"B20\"/></row>")
            << none
            << QStringList{QStringLiteral("2:||5"), QStringLiteral("3:1|2"), QStringLiteral("9:|7"),
                           QStringLiteral("10:8"), QStringLiteral("11:9")}
            << QString();
        // CV is column 3×26+22 = 100 and still fits, giving 99 separators before the 3. CW (column
        // 101), XFD and the overlong reference each make their row TooManyFields. The row r="2"
        // that follows 1048576 is numbered 1048577, and the next one 1048578.
        QTest::newRow("hostile references")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"CW1\"><v>2</v></c></row>"
                          "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"
                          "<row r=\"2\"><c r=\"ZZZZZZZZZZZZZZZZZZZZ2\"><v>1</v></c></row>"
                          "<row r=\"3\"><c r=\"CV3\"><v>3</v></c></row>")
            << none
            << QStringList{QStringLiteral("1!TooManyFields"), QStringLiteral("1048576!TooManyFields"),
                           QStringLiteral("1048577!TooManyFields"),
                           QStringLiteral("1048578:") + QStringLiteral("|").repeated(99) + QStringLiteral("3")}
            << QString();
        // _x0000_ decodes to NUL, and 70000 characters exceed the field limit; each line is
        // refused with its own problem.
        QTest::newRow("NUL and too long")
            << QByteArray("<row r=\"1\"><c t=\"inlineStr\"><is><t>a_x0000_b</t></is></c></row><row r=\"2\"><c "
                          "t=\"inlineStr\"><is><t>" +
                          QByteArray(70000, 'x') + "</t></is></c></row>")
            << none << QStringList{QStringLiteral("1!Nul"), QStringLiteral("2!TooLong")} << QString();
        // Index 1 is out of range in a table holding one string; with no table at all, even index
        // 0 is.
        QTest::newRow("shared string out of range")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>") << QByteArray("<si><t>a</t></si>")
            << QStringList() << QStringLiteral("共享文字“1”不存在");
        QTest::newRow("shared string without a table")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>") << none << QStringList()
            << QStringLiteral("共享文字“0”不存在");
        // B4 before A4 refuses the whole workbook instead of reordering its cells.
        QTest::newRow("cells out of order")
            << QByteArray("<row r=\"4\"><c r=\"B4\"><v>1</v></c><c r=\"A4\"><v>2</v></c></row>") << none
            << QStringList() << QStringLiteral("第4行的单元格顺序错乱");
        // A hundred nested elements inside a row refuse the workbook.
        QTest::newRow("deep") << QByteArray("<row>") + QByteArray("<x>").repeated(100) +
                                     QByteArray("</x>").repeated(100) + QByteArray("</row>")
                              << none << QStringList() << QStringLiteral("层次太深");
        // The error names the part and the XML line where it broke.
        QTest::newRow("broken XML") << QByteArray("<row><c><v>1</c></row>") << none << QStringList()
                                    << QStringLiteral("xl/worksheets/sheet1.xml 第1行的 XML 有误");
    }
    void oddSheets()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(QByteArray, shared);
        QFETCH(QStringList, lines);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("表.xlsx"));
        // For rows with no shared strings, shared is null, so no shared strings part is written.
        QVERIFY(writeFile(path, handMadeXlsx(dir.path(), sheetData, shared)));
        const Read r = readAs(path);
        if (error.isEmpty()) {
            QVERIFY2(r.file, qPrintable(r.error));
            QCOMPARE(shown(*r.file), lines);
            // The too-long field is kept, cut to exactly kMaxFieldChars characters.
            if (lines.contains(QStringLiteral("2!TooLong")))
                QCOMPARE(r.file->field(1, 0).size(), csvimport::kMaxFieldChars);
        } else {
            QVERIFY(!r.file);
            // Every refusal begins by naming the file's path, and the specific reason follows
            // inside the brackets.
            QVERIFY2(r.error.startsWith(QStringLiteral("无法导入文件“%1”：它不是有效的 Excel 工作簿（").arg(path)),
                     qPrintable(r.error));
            QVERIFY2(r.error.contains(error), qPrintable(r.error));
        }
    }

    // Workbooks whose structure is broken or hostile: each refused with the file named and what is
    // wrong, never read as text.
    void brokenWorkbooksAreRefused_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("error");
        QTest::newRow("truncated zip") << 0 << QStringLiteral("不是有效的 Excel 工作簿（");
        QTest::newRow("zip without workbook named .xlsx") << 1 << QStringLiteral("缺少 xl/workbook.xml");
        QTest::newRow("sheet missing") << 2 << QStringLiteral("缺少工作表 xl/worksheets/sheet1.xml");
        QTest::newRow("no sheets") << 3 << QStringLiteral("没有工作表");
        QTest::newRow("zip bomb") << 4 << QStringLiteral("解压后超过");
        QTest::newRow("truncated xls") << 5 << QStringLiteral("不是有效的 Excel 工作簿（");
        QTest::newRow("xls of noise") << 6 << QStringLiteral("不是有效的 Excel 工作簿（");
        QTest::newRow("xlsx with a password") << 7 << QStringLiteral("（工作簿设有打开密码，");
    }
    void brokenWorkbooksAreRefused()
    {
        QFETCH(int, which);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // A valid one-cell workbook; case 0 keeps only its first half.
        const QByteArray good = handMadeXlsx(dir.path(), "<row><c><v>1</v></c></row>");
        QByteArray bytes;
        switch (which) {
        case 0:
            bytes = good.left(good.size() / 2);
            break;
        case 1:
            // Named .xlsx, this zip is read as a workbook and refused for having no
            // xl/workbook.xml.
            bytes = zipOf(dir.path(), {{QStringLiteral("data.csv"), "a,b\n"}});
            break;
        case 2:
            bytes = zipOf(dir.path(), {{QStringLiteral("xl/workbook.xml"), kWorkbookXml},
                                       {QStringLiteral("xl/_rels/workbook.xml.rels"), kRelsXml}});
            break;
        case 3:
            // The workbook part has an empty sheets list.
            bytes = zipOf(dir.path(), {{QStringLiteral("xl/workbook.xml"), "<workbook><sheets/></workbook>"}});
            break;
        case 4: {
            // A sheet that unpacks far past what its zip holds: the reader stops at its limit
            // whatever sizes the zip declares.
            bytes = handMadeXlsx(dir.path(), "<row><c><v>1</v></c></row>" + QByteArray(4 << 20, ' '));
            // Four MiB of spaces compress to under 64 KiB.
            QVERIFY(bytes.size() < 64 * 1024);
            try {
                // The reader is called directly, with a 1 MiB limit far below the 4 MiB the sheet
                // unpacks to. This case returns before the file-based check below.
                workbook::readXlsx(bytes, QStringLiteral("炸弹.xlsx"), {}, 1 << 20);
                QFAIL("a bomb was read");
            } catch (const QuilletError& e) {
                QCOMPARE(e.message(),
                         QStringLiteral("无法导入文件“炸弹.xlsx”：工作簿的内容太大（解压后超过 1 MB），无法导入。"));
            }
            return;
        }
        case 5: {
            const QByteArray xls = xlsOf({{QStringLiteral("a"), 1.0}});
            // The first 1024 bytes keep the header and the FAT sector; the directory and the
            // stream are cut off.
            bytes = xls.left(1024);
            break;
        }
        case 6:
            // The signature, followed by bytes that form no valid header.
            bytes = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(3000, '\x7f');
            break;
        case 7:
            // A compound file whose only stream is EncryptedPackage, saved as .xlsx, is refused
            // with the password message and not read as data.
            bytes = compoundFile(QByteArray(5000, '\x42'), QStringLiteral("EncryptedPackage"));
            break;
        }
        const QString path = dir.filePath(QStringLiteral("坏.xlsx"));
        QVERIFY(writeFile(path, bytes));
        const Read r = readAs(path);
        QVERIFY(!r.file);
        // The path in the message is the file's own.
        QVERIFY2(r.error.startsWith(QStringLiteral("无法导入文件“%1”：").arg(path)), qPrintable(r.error));
        QVERIFY2(r.error.contains(error), qPrintable(r.error));
    }

    // A zip that is no workbook and not named as one is text to the CSV reader (its lines refused
    // one by one); the workbook magic is what counts, not the name.
    void recognisedByTheBytes()
    {
        QTemporaryDir dir;
        const QByteArray plainZip = zipOf(dir.path(), {{QStringLiteral("a.txt"), "a"}});
        // A plain zip counts as a workbook only by its name: named .zip it is CSV, named .XLSX
        // (upper case too) it is .xlsx.
        QCOMPARE(workbook::recognise(plainZip, QStringLiteral("a.zip")), Format::Csv);
        QCOMPARE(workbook::recognise(plainZip, QStringLiteral("a.XLSX")), Format::Xlsx);
        // A real workbook is .xlsx whatever its name, and a compound file is .xls even when named
        // .csv. A text that merely starts with "PK" is not a zip.
        QCOMPARE(workbook::recognise(handMadeXlsx(dir.path(), ""), QStringLiteral("a.txt")), Format::Xlsx);
        QCOMPARE(workbook::recognise(xlsOf({}), QStringLiteral("a.csv")), Format::Xls);
        QCOMPARE(workbook::recognise("PK,a,b\n", QStringLiteral("a.xlsx")), Format::Csv);
        const QString path = dir.filePath(QStringLiteral("a.zip"));
        QVERIFY(writeFile(path, plainZip));
        const Read r = readAs(path);
        QVERIFY2(r.file, qPrintable(r.error));
        // Read as CSV, the plain zip gives a file rather than an error.
        QCOMPARE(r.file->format, Format::Csv);
    }

    // Cancelling between rows returns nothing, for either format.
    void cancelStopsBetweenRows()
    {
        QTemporaryDir dir;
        Sheet sheet;
        for (int i = 0; i < 2000; ++i)
            sheet << QVector<Cell>{QStringLiteral("行"), double(i)};
        const QString path = dir.filePath(QStringLiteral("大.xlsx"));
        QVERIFY(writeXlsx(path, sheet));
        // The .xlsx holds all 2000 rows as libxlsxwriter wrote them; the .xls is written by hand
        // with the first 600.
        for (const QByteArray& bytes : {readAll(path), xlsOf(sheet.mid(0, 600))}) {
            int asked = 0;
            const bool xlsx = bytes.startsWith("PK");
            // Returns true on the first call and false on the second, so reading goes past the
            // first ask and stops at the second.
            auto stopAtSecond = [&] { return ++asked < 2; };
            const auto cancelled =
                xlsx ? workbook::readXlsx(bytes, path, stopAtSecond) : workbook::readXls(bytes, path, stopAtSecond);
            // A cancelled read returns an empty result, not the rows read so far.
            QVERIFY(!cancelled);
            // Two asks show reading stopped at the first false and asked no more.
            QCOMPARE(asked, 2);
            const auto whole = xlsx ? workbook::readXlsx(bytes, path) : workbook::readXls(bytes, path);
            QVERIFY(whole);
            QCOMPARE(whole->lines.size(), xlsx ? 2000 : 600);
            // The last row holds its index as a whole number shown without decimals, such as "599"
            // for the .xls.
            QCOMPARE(whole->fields(whole->lines.size() - 1),
                     (QStringList{QStringLiteral("行"), QString::number(whole->lines.size() - 1)}));
        }
    }

    // Whether a number is a date is the cell's format's say: built-in ones by number, others by
    // their y, m, d, h and s outside quoted text and colour or locale brackets.
    void formatsTellDates_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        const QString date = QStringLiteral("2024-03-05"), dateTime = QStringLiteral("2024-03-05 06:00:00"),
                      number = QStringLiteral("45356.25");
        QTest::newRow("built-in date") << 14 << QString() << date;
        QTest::newRow("built-in date and time") << 22 << QString() << dateTime;
        QTest::newRow("built-in time") << 20 << QString() << QStringLiteral("06:00:00");
        QTest::newRow("built-in Chinese date") << 31 << QString() << date;
        QTest::newRow("built-in amount") << 4 << QString() << number;
        QTest::newRow("General") << 164 << QStringLiteral("General") << number;
        QTest::newRow("scientific") << 164 << QStringLiteral("0.00E+00") << number;
        QTest::newRow("Chinese date") << 164 << QStringLiteral("yyyy\"年\"m\"月\"d\"日\"") << date;
        // The locale bracket is passed over, and the h after the date makes it date and time.
        QTest::newRow("locale, date and time") << 164 << QStringLiteral("[$-804]yyyy/m/d h:mm") << dateTime;
        // mmm yyyy has no d, yet its m and y make it a date.
        QTest::newRow("month and year") << 164 << QStringLiteral("mmm yyyy") << date;
        // The d in the quoted "days" does not count.
        QTest::newRow("letters in quotes") << 164 << QStringLiteral("\"days\" 0.00") << number;
        // The d inside [Red] does not count either.
        QTest::newRow("red negatives") << 164 << QStringLiteral("#,##0.00_);[Red](#,##0.00)") << number;
        QTest::newRow("currency") << 164 << QStringLiteral("[$¥-804]#,##0.00") << number;
        // A format code given for a built-in id takes precedence, so id 14 with 0.00 is a plain
        // number.
        QTest::newRow("overriding a built-in") << 14 << QStringLiteral("0.00") << number;
    }
    void formatsTellDates()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        QString fmts;
        // A formatCode is written only when the row gives one; the built-in ids are judged by
        // their number alone.
        if (!code.isEmpty())
            fmts = QStringLiteral("<numFmts><numFmt numFmtId=\"%1\" formatCode=\"%2\"/></numFmts>")
                       .arg(id)
                       .arg(code.toHtmlEscaped());
        // Cells refer to cellXfs, so style 1 is the tested format. The cellStyleXfs entry with
        // format 14 must not turn the other cells into dates.
        const QString styles =
            QStringLiteral("<styleSheet>%1<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
                           "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"%2\"/></cellXfs></styleSheet>")
                .arg(fmts)
                .arg(id);
        const QString path = dir.filePath(QStringLiteral("格式.xlsx"));
        // A1 uses style 1, B1 has no style, and C1 uses style 7, beyond the two styles defined.
        QVERIFY(writeFile(path, handMadeXlsx(dir.path(),
                                             "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45356.25</v></c><c r=\"B1\">"
                                             "<v>45356.25</v></c><c r=\"C1\" s=\"7\"><v>45356.25</v></c></row>",
                                             QByteArray(), styles.toUtf8())));
        const Read r = readAs(path);
        QVERIFY2(r.file, qPrintable(r.error));
        // The cell without a style and one whose style is not there are plain numbers.
        QCOMPARE(r.file->fields(0), (QStringList{shown, QStringLiteral("45356.25"), QStringLiteral("45356.25")}));
    }

    // A workbook made on an old Mac counts its days from 1904.
    void datesOf1904Workbooks()
    {
        QTemporaryDir dir;
        QByteArray workbook = kWorkbookXml;
        // The date1904 flag moves day 0 of every serial in this workbook.
        workbook.replace("<sheets>", "<workbookPr date1904=\"1\"/><sheets>");
        const QByteArray styles =
            "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>";
        const QString path = dir.filePath(QStringLiteral("mac.xlsx"));
        QVERIFY(writeFile(path, zipOf(dir.path(), {{QStringLiteral("xl/workbook.xml"), workbook},
                                                   {QStringLiteral("xl/_rels/workbook.xml.rels"), kRelsXml},
                                                   {QStringLiteral("xl/styles.xml"), styles},
                                                   {QStringLiteral("xl/worksheets/sheet1.xml"),
                                                    sheetXml("<row><c s=\"1\"><v>43894.25</v></c></row>")}})));
        const Read r = readAs(path);
        QVERIFY2(r.file, qPrintable(r.error));
        // 43894.25 counted from 1904 is 45356.25 counted from 1900; the two systems differ by 1462
        // days, and both show 2024-03-05 06:00:00.
        QCOMPARE(r.file->fields(0), QStringList{QStringLiteral("2024-03-05 06:00:00")});
    }

    void numbersAndDatesAsShown_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("date");
        // As a date, 28.16 is day 28 of 1900 plus 0.16 of a day, which is 3.84 hours, shown as
        // 03:50:24.
        QTest::newRow("money") << 28.16 << QStringLiteral("28.16") << QStringLiteral("1900-01-28 03:50:24");
        // 0.3 of a day is 7.2 hours, 07:12:00, on day 0, which shows as 1899-12-31.
        QTest::newRow("binary noise") << 0.1 + 0.2 << QStringLiteral("0.3") << QStringLiteral("1899-12-31 07:12:00");
        QTest::newRow("sixteen digits") << 9.199999999999999 << QStringLiteral("9.2")
                                        << QStringLiteral("1900-01-09 04:48:00");
        QTest::newRow("integer") << 45356.0 << QStringLiteral("45356") << QStringLiteral("2024-03-05 00:00:00");
        // Serial 59 is 1900-02-28. Excel's non-existent 29 February 1900 is serial 60, so the
        // count below it needs no correction.
        QTest::newRow("before Excel's 29 February 1900")
            << 59.5 << QStringLiteral("59.5") << QStringLiteral("1900-02-28 12:00:00");
        // 0.00000001 of a day short of midnight, under a millisecond, rounds up to the next day.
        QTest::newRow("a second short of midnight")
            << 45356.99999999 << QStringLiteral("45356.99999999") << QStringLiteral("2024-03-06 00:00:00");
        // A negative or very large serial gives no date text at all.
        QTest::newRow("negative") << -1234.5 << QStringLiteral("-1234.5") << QString();
        QTest::newRow("large") << 1e20 << QStringLiteral("100000000000000000000") << QString();
        // 1e-20 prints all twenty decimals rather than an exponent.
        QTest::newRow("tiny") << 1e-20 << QStringLiteral("0.00000000000000000001")
                              << QStringLiteral("1899-12-31 00:00:00");
    }
    void numbersAndDatesAsShown()
    {
        QFETCH(double, value);
        QFETCH(QString, number);
        QFETCH(QString, date);
        QCOMPARE(workbook::numberText(value), number);
        QCOMPARE(workbook::serialText(value, false, true, true), date);
    }
};

// The fuzzers' seeds, written by the writers above into the folder given:
// TST_WORKBOOK_WRITE_SEEDS=tests/fuzz/corpus build/tst_workbook
int writeSeeds(const QString& corpus)
{
    // The temporary directory holds zipOf's scratch file. The seeds go into the xlsx and xls
    // folders under corpus, which are made if absent.
    QTemporaryDir dir;
    const QString xlsx = corpus + QStringLiteral("/xlsx/"), xls = corpus + QStringLiteral("/xls/");
    QDir().mkpath(xlsx);
    QDir().mkpath(xls);
    // ok turns false at the first failed write, and the writes after it are then skipped by &&.
    bool ok = writeXlsx(xlsx + QStringLiteral("wechat.xlsx"), wechatSheet()) &&
              writeFile(xls + QStringLiteral("wechat.xls"), xlsOf(wechatSheet()));
    const Sheet numbers = {{QStringLiteral("日期"), QStringLiteral("金额")},
                           {Date{at("2024-03-05T00:00:00")}, 28.16},
                           {Date{at("2024-03-05T14:07:09"), true}, -0.5}};
    ok = ok && writeFile(xls + QStringLiteral("numbers.xls"), xlsOf(numbers));
    // This seed mixes a shared string, rich inline text with a phonetic run, a boolean, a styled
    // number and a reference at the last column, XFD.
    ok = ok && writeFile(xlsx + QStringLiteral("odd.xlsx"),
                         handMadeXlsx(dir.path(),
                                      "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><r><t>微"
                                      "</t></r><rPh><t>w</t></rPh></is></c><c t=\"b\"><v>1</v></c><c s=\"0\">"
                                      "<v>45356.5</v></c></row><row><c r=\"XFD3\"><v>1</v></c></row>",
                                      "<si><r><t>a_x000D_</t></r></si>"));
    // The parts alone, for the fuzzer to zip: sheet, shared strings, styles.
    const QByteArray sheet = sheetXml(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><r><t>金</t></r><r><t>额</t>"
        "</r><rPh><t>jin</t></rPh></is></c></row><row r=\"3\"><c r=\"A3\" s=\"1\"><v>45356.5</v></c><c r=\"B3\">"
        "<v>28.160000000000000142</v></c><c r=\"C3\" t=\"b\"><v>1</v></c><c r=\"D3\" t=\"d\"><v>2024-02-29T10:00:00"
        "</v></c><c r=\"E3\" s=\"2\"><v>0.25</v></c></row><row><c r=\"XFD5\"><v>1</v></c></row>");
    // Unlike handMadeXlsx's shared argument, this holds the whole sst element, because the seed
    // carries complete parts.
    const QByteArray shared = "<sst><si><t xml:space=\"preserve\">日期_x000D_</t></si><si><r><t>a</t></r></si></sst>";
    const QByteArray styles =
        "<styleSheet><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;"
        "d&quot;日&quot;\"/></numFmts><cellStyleXfs><xf numFmtId=\"0\"/></cellStyleXfs><cellXfs><xf numFmtId=\"0\"/>"
        "<xf numFmtId=\"164\"/><xf numFmtId=\"20\"/></cellXfs></styleSheet>";
    // Each parts seed is "X" followed by the sheet, shared strings and styles, separated by byte
    // 0x1e; parts-sheet carries the sheet alone.
    ok = ok && writeFile(xlsx + QStringLiteral("parts-all"), "X" + sheet + '\x1e' + shared + '\x1e' + styles);
    ok = ok && writeFile(xlsx + QStringLiteral("parts-sheet"), "X" + sheet);
    // The exit code is 0 only when every seed was written.
    return ok ? 0 : 1;
}

int main(int argc, char** argv)
{
    // With the variable set, seeds are written and the process exits before any test runs.
    if (qEnvironmentVariableIsSet("TST_WORKBOOK_WRITE_SEEDS"))
        return writeSeeds(qEnvironmentVariable("TST_WORKBOOK_WRITE_SEEDS"));
    QCoreApplication app(argc, argv);
    TestWorkbook tc;
    // Sets the source path that QFINDTESTDATA relies on, which the QTEST_MAIN macros would
    // otherwise set.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_workbook.moc"
