/*
 * Reads the first worksheet of an .xlsx or .xls workbook into the same csvimport File a CSV parse
 * yields, with each cell's text as a spreadsheet shows it. For .xlsx, a Zip over the bytes feeds
 * XmlEntry streams. findSheets locates the sheet, styles and shared strings; the styles and shared
 * strings are read in full, then readSheet turns each cell into text for a FileBuilder. For .xls,
 * the bytes become a memory file that a forked process parses with freexl, sending cells back over
 * a pipe in a small binary format that CellStream reads into a FileBuilder. Internal Broken and
 * TooLarge throws become QuilletError messages naming the file, and a keepGoing that says no makes
 * the readers return nothing.
 */
#include "quillet/core/workbookread.h"

#include "quillet/core/errors.h"
#include "quillet/core/systemreason.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace workbook {

using csvimport::File;
using csvimport::Format;
using csvimport::kMaxFieldChars;
using csvimport::kMaxFields;
using csvimport::kMaxFileBytes;
using csvimport::Line;
using csvimport::LineProblem;
using csvimport::Span;

namespace {

// What makes a workbook unreadable, in words for the message that names the file.
struct Broken {
    // The reason in words, set inside the brackets of brokenError's message.
    QString why;
};
// It unpacks to, or its cells hold, more than an import takes.
struct TooLarge {
    // Reported in MB by tooLargeError; the .xlsx reader passes its own unpack limit here.
    qint64 limit = kMaxFileBytes;
};

// More distinct texts than a sheet of records has; a workbook with more is refused before they
// take the memory.
constexpr int kMaxSharedStrings = 1 << 22;
// Caps both the custom number formats and the cell styles readStyles keeps.
constexpr int kMaxStyles = 1 << 16;
// XmlEntry refuses an element nested deeper than this, so depth stays bounded however the file
// nests.
constexpr int kMaxXmlDepth = 64;
// Excel's last row.
constexpr qint64 kMaxRow = 1048576;

// True when the text is only whitespace. ASCII spaces and \t to \r are checked byte by byte, and
// any other ASCII byte makes it not blank at once. Only at the first byte from 0x80 up is the
// whole text decoded, so Unicode spaces such as U+3000 count as blank too.
bool blankText(std::string_view s)
{
    for (char c : s)
        if (!(c == ' ' || (c >= '\t' && c <= '\r')))
            return static_cast<unsigned char>(c) >= 0x80 &&
                   QString::fromUtf8(s.data(), qsizetype(s.size())).trimmed().isEmpty();
    return true;
}

// Builds the lines of a File row by row, under the CSV parser's rules: a field past
// kMaxFieldChars is cut (TooLong), a cell past kMaxFields columns marks the line TooManyFields
// and is not stored, a text with a NUL marks it Nul, a row with nothing in it is no line.
class FileBuilder {
public:
    // The stored text is UTF-8 whatever the workbook held.
    explicit FileBuilder(Format format)
    {
        file_.format = format;
        file_.encoding = csvimport::Encoding::Utf8;
    }

    // number: the sheet's row number; a row out of order or past the sheet's end follows the one
    // before.
    void startRow(qint64 number)
    {
        line_ = Line();
        line_.number = number > lastNumber_ && number <= kMaxRow ? int(number) : lastNumber_ + 1;
        lastNumber_ = line_.number;
        // first and textStart_ mark where this row's spans and bytes begin, so endRow can take a
        // blank row back out.
        line_.first = int(file_.spans.size());
        textStart_ = file_.text.size();
        tooMany_ = truncated_ = nul_ = false;
        blank_ = true;
        inRow_ = true;
    }

    // column: 0-based, in increasing order within the row; a hostile one costs nothing.
    void cell(qint64 column, std::string_view text)
    {
        if (!inRow_)
            return;
        // An equal column counts too: a second cell in the same column throws, since count is
        // already past it.
        if (column < line_.count)
            throw Broken{QStringLiteral("第%1行的单元格顺序错乱").arg(line_.number)};
        // An empty cell stores nothing; a later cell in the row fills the gap with empty spans.
        if (text.empty())
            return;
        // Cells past kMaxFields are never stored, and only one holding more than whitespace marks
        // the line.
        if (column >= kMaxFields) {
            tooMany_ = tooMany_ || !blankText(text);
            return;
        }
        if (std::memchr(text.data(), 0, text.size()))
            nul_ = true;
        QByteArray cut;
        // The byte size is tested first. UTF-8 never has fewer bytes than a text has UTF-16 units,
        // so a text within kMaxFieldChars bytes needs no decoding.
        if (qsizetype(text.size()) > kMaxFieldChars) {
            QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
            if (s.size() > kMaxFieldChars) {
                truncated_ = true;
                // Cutting one unit short before a high surrogate keeps a character outside the BMP
                // from being split; that field then holds kMaxFieldChars - 1 units.
                s.truncate(s.at(kMaxFieldChars - 1).isHighSurrogate() ? kMaxFieldChars - 1 : kMaxFieldChars);
                cut = s.toUtf8();
                // text now views cut, which lives until the end of this call, past its use below.
                text = std::string_view(cut.constData(), size_t(cut.size()));
            }
        }
        // The limit counts the text of the whole file, every cell stored so far, not this cell
        // alone.
        if (file_.text.size() + qsizetype(text.size()) > kMaxFileBytes)
            throw TooLarge{};
        // Skipped columns become empty fields, so span k of a line is always column k: a first
        // cell at column 3 adds three empty spans before its own.
        while (line_.count < column) {
            file_.spans.push_back(Span{quint32(file_.text.size()), 0});
            ++line_.count;
        }
        file_.spans.push_back(Span{quint32(file_.text.size()), quint32(text.size())});
        ++line_.count;
        file_.text.append(text.data(), qsizetype(text.size()));
        // A row is blank only when every cell it stored is blank.
        blank_ = blank_ && blankText(text);
    }

    void endRow()
    {
        if (!inRow_)
            return;
        inRow_ = false;
        // One problem per line, chosen in this order: NUL first, then too many fields, then a cut
        // field.
        if (nul_)
            line_.problem = LineProblem::Nul;
        else if (tooMany_)
            line_.problem = LineProblem::TooManyFields;
        else if (truncated_)
            line_.problem = LineProblem::TooLong;
        // A line with a problem is kept even when blank, so it can be reported.
        if (!blank_ || line_.problem != LineProblem::None) {
            file_.lines << line_;
            return;
        }
        // A blank row leaves nothing behind: its spans and bytes, whitespace cells included, are
        // dropped again.
        file_.spans.resize(size_t(line_.first));
        file_.text.truncate(textStart_);
    }

    File take()
    {
        // Closes a row still open; the .xls reader leaves its last row to be closed here.
        endRow();
        return std::move(file_);
    }

private:
    File file_;
    Line line_;
    qsizetype textStart_ = 0;
    int lastNumber_ = 0;
    bool inRow_ = false, tooMany_ = false, truncated_ = false, nul_ = false, blank_ = true;
};

// ---- Numbers and dates ----

enum class CellKind : quint8 { Number, Date, DateTime, Time };

// Used for a style whose format id no numFmt of the workbook defines; any id not listed is a plain
// number.
CellKind kindOfBuiltIn(int id)
{
    // Excel's built-in formats, with those the Chinese and other East Asian versions add.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57 || id == 58)
        return CellKind::Date;
    if (id == 22)
        return CellKind::DateTime;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return CellKind::Time;
    return CellKind::Number;
}

// A format code's kind: the letters y, m, d, h, s outside quoted text, escapes and colour or
// locale brackets ([h] and [mm] are elapsed time).
CellKind kindOfCode(const QString& code)
{
    // Examples: yyyy-mm-dd is a date; h:mm is a time, because m beside h means minutes; mmm yyyy
    // is a date; [h]:mm:ss is a time; 0.00 is a number.
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        // Quoted text is skipped up to its closing quote, or to the end when no quote closes it.
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            // Brackets starting with h, m or s are elapsed time. Others, such as a colour or a
            // locale, are skipped whole.
            if (!inside.isEmpty() && (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's'))
                time = true;
            i = close < 0 ? code.size() : close;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        } else if (c == u';') {
            break; // the positive section tells
        }
    }
    // m alone is the month (mmm yyyy); beside h or s it is minutes.
    date = date || (month && !time);
    return date && time ? CellKind::DateTime : date ? CellKind::Date : time ? CellKind::Time : CellKind::Number;
}

} // namespace

// Examples: 0.1 + 0.2 as a double gives exponent -1, so 15 decimals, "0.300000000000000", which
// trims to 0.3. 123456 gives 9 decimals and trims to 123456. NaN and the infinities take
// QString::number's text.
QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    // 400 bytes hold the widest %f of a double, about 309 integer digits, plus at most 30
    // decimals.
    char buf[400];
    const double magnitude = std::fabs(value);
    // Fifteen significant digits, as a spreadsheet shows them: the binary noise past them goes.
    const int exponent = int(std::floor(std::log10(magnitude)));
    // Large values get no decimals: for 1e20 the clamp gives 0, the text has no point, and nothing
    // is trimmed.
    const int decimals = std::clamp(14 - exponent, 0, 30);
    const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string_view s(buf, size_t(std::max(0, std::min<int>(n, int(sizeof buf) - 1))));
    if (s.find('.') != std::string_view::npos) {
        // Trailing zeros go only after a point, never from an integer's digits.
        while (s.back() == '0')
            s.remove_suffix(1);
        if (s.back() == '.')
            s.remove_suffix(1);
    }
    // A tiny negative such as -1e-20 prints as -0 at 30 decimals once trimmed, and is shown as 0.
    if (s == "-0")
        s = "0";
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Turns a day serial into a date, a time or both, as the flags ask. Out-of-range serials give an
// empty text, which makes shownNumber fall back to the plain number.
QString serialText(double serial, bool date1904, bool date, bool time)
{
    // Past 9999-12-31 or before the epoch it is no date a spreadsheet shows.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
    // Rounding to whole seconds first lets a serial a hair short of midnight roll into the next
    // day instead of showing 23:59:59.
    qint64 seconds = qint64(std::llround(serial * 86400.0));
    qint64 days = seconds / 86400;
    seconds %= 86400;
    QDate d;
    // 1904 workbooks count serial 0 as 1904-01-01.
    if (date1904)
        d = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        d = QDate(1899, 12, 30).addDays(days); // Excel counts a 29 February 1900 that never was
    else if (days == 60)
        d = QDate(1900, 2, 28);
    else
        d = QDate(1899, 12, 31).addDays(days);
    // seconds is below 86400 here, so the int cast is exact.
    const QTime t = QTime(0, 0).addSecs(int(seconds));
    if (date && time)
        return d.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + t.toString(QStringLiteral("hh:mm:ss"));
    if (date)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    return t.toString(QStringLiteral("hh:mm:ss"));
}

namespace {

// Accepts exactly one number and nothing around it. A leading + is skipped by hand, since
// from_chars refuses one; spaces, a lone + or trailing text give nothing.
std::optional<double> toDouble(std::string_view s)
{
    double v = 0;
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+')
        ++b;
    const auto [end, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || end != e || b == e)
        return std::nullopt;
    return v;
}

// The text of a number cell as it is shown.
QString shownNumber(std::string_view value, CellKind kind, bool date1904)
{
    // A value that is no number stays as the sheet wrote it.
    const std::optional<double> v = toDouble(value);
    if (!v)
        return QString::fromUtf8(value.data(), qsizetype(value.size()));
    if (kind != CellKind::Number) {
        // A DateTime kind asks for both parts, Date for the day only, Time for the clock only.
        const QString shown = serialText(*v, date1904, kind != CellKind::Time, kind != CellKind::Date);
        if (!shown.isEmpty())
            return shown;
    }
    return numberText(*v);
}

// ---- .xlsx ----

// Texts in an Office document escape characters XML cannot hold as _xHHHH_ (a carriage return
// is _x000D_); _x005F_ escapes an underscore.
QString unescapeOffice(const QString& s)
{
    // Example: a_x000D_b becomes a, a carriage return and b; _x005F_ becomes an underscore.
    if (!s.contains(u"_x"))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Needs _x, then four characters, then _. When the four are not hex, the underscore is
        // kept and the scan moves on by one.
        if (s.at(i) == u'_' && i + 6 < s.size() && s.at(i + 1) == u'x' && s.at(i + 6) == u'_') {
            bool ok = false;
            const uint code = QStringView(s).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += s.at(i);
    }
    return out;
}

class Zip {
public:
    // The buffer is not copied (freep is 0), so bytes must outlive the Zip. limit caps the
    // unpacked bytes of all entries read through this Zip.
    explicit Zip(const QByteArray& bytes, qint64 limit = kMaxFileBytes) : limit_(limit)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source)
            zip_ = zip_open_from_source(source, ZIP_RDONLY, &error);
        // When opening fails the source still belongs to the caller and is freed here; once
        // opened, the archive owns it.
        if (source && !zip_)
            zip_source_free(source);
        zip_error_fini(&error);
    }
    ~Zip()
    {
        // zip_discard closes the read-only archive without writing anything back.
        if (zip_)
            zip_discard(zip_);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    bool isOpen() const { return zip_ != nullptr; }
    // False, not an error, when the archive did not open.
    bool has(const QString& name) const { return zip_ && index(name) >= 0; }

    // An entry read a piece at a time; its declared size is not trusted: every entry and all of
    // them together stop at kMaxFileBytes.
    class Entry {
    public:
        Entry(Zip& zip, const QString& name) : zip_(zip), name_(name)
        {
            // Names are matched exactly, as UTF-8.
            const zip_int64_t i = zip.index(name);
            if (i < 0)
                throw Broken{QStringLiteral("缺少 %1").arg(name)};
            file_ = zip_fopen_index(zip.zip_, zip_uint64_t(i), 0);
            if (!file_)
                throw Broken{QStringLiteral("无法解压 %1：%2").arg(name, QString::fromUtf8(zip_strerror(zip.zip_)))};
        }
        ~Entry() { zip_fclose(file_); }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        // The next piece; empty at the end.
        QByteArray next()
        {
            // Reads at most 64 KiB at a time, and the unfilled tail is cut off before returning.
            QByteArray piece(64 * 1024, Qt::Uninitialized);
            const zip_int64_t n = zip_fread(file_, piece.data(), zip_uint64_t(piece.size()));
            if (n < 0)
                throw Broken{QStringLiteral("无法解压 %1：%2").arg(name_, QString::fromUtf8(zip_file_strerror(file_)))};
            // unpacked_ is shared by every Entry of this Zip, so many entries together also stop
            // at the limit.
            zip_.unpacked_ += n;
            if (zip_.unpacked_ > zip_.limit_)
                throw TooLarge{zip_.limit_};
            piece.truncate(qsizetype(n));
            return piece;
        }

    private:
        Zip& zip_;
        QString name_;
        zip_file_t* file_ = nullptr;
    };

private:
    zip_int64_t index(const QString& name) const { return zip_name_locate(zip_, name.toUtf8().constData(), 0); }

    zip_t* zip_ = nullptr;
    qint64 limit_;
    qint64 unpacked_ = 0;
};

// An entry's XML read as it is unpacked: a large sheet is never held whole. Its elements and
// their depth are checked as they come.
class XmlEntry {
public:
    // Throws Broken when the entry is missing or cannot be unpacked.
    XmlEntry(Zip& zip, const QString& name) : entry_(zip, name), name_(name) {}

    // The next token; EndDocument at the end.
    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType t = xml_.readNext();
            // When the data runs out, the next piece is fed in and reading resumes. An empty piece
            // marks the end; from then on the same error is no longer retried and falls through as
            // a broken document, which is how truncated XML is refused.
            if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError && !ended_) {
                const QByteArray piece = entry_.next();
                if (piece.isEmpty())
                    ended_ = true;
                // The reader goes on from where the data ran out; at the end the error stays.
                xml_.addData(piece);
                continue;
            }
            if (xml_.hasError())
                throw Broken{QStringLiteral("%1 第%2行的 XML 有误：%3")
                                 .arg(name_)
                                 .arg(xml_.lineNumber())
                                 .arg(xml_.errorString())};
            // Depth counts open elements: 1 inside the root element, 0 again after it. An end
            // element lowers it before the token is returned.
            if (t == QXmlStreamReader::StartElement && ++depth_ > kMaxXmlDepth)
                throw Broken{QStringLiteral("%1 的层次太深").arg(name_)};
            if (t == QXmlStreamReader::EndElement)
                --depth_;
            return t;
        }
    }
    QXmlStreamReader& xml() { return xml_; }
    int depth() const { return depth_; }
    QString name() const { return name_; }

private:
    Zip::Entry entry_;
    QString name_;
    QXmlStreamReader xml_;
    int depth_ = 0;
    bool ended_ = false;
};

// The first attribute with that local name wins, whatever its prefix; an absent one gives an empty
// text.
QString attribute(const QXmlStreamReader& xml, QLatin1StringView name)
{
    // Namespaced or not (r:id), by its local name.
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == name)
            return a.value().toString();
    return {};
}

// A target of a relationship of xl/workbook.xml as the name of a zip entry.
QString entryName(QString target)
{
    // Examples: worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml, and /xl/sheet.xml becomes
    // xl/sheet.xml. A .. above the root is dropped, so ../../a.xml becomes a.xml.
    target.replace(u'\\', u'/');
    QStringList parts = target.startsWith(u'/') ? QStringList() : QStringList{QStringLiteral("xl")};
    for (const QString& p : target.split(u'/', Qt::SkipEmptyParts)) {
        if (p == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != u".") {
            parts << p;
        }
    }
    return parts.join(u'/');
}

// Text of an element with characters only (<t>, <v>), kept to what a field can hold and a bit:
// a longer one is cut anyway.
class TextCollector {
public:
    void clear() { text_.clear(); }
    void add(QStringView s)
    {
        // Keeps up to eight times kMaxFieldChars UTF-16 units. An overlong field therefore still
        // arrives longer than the limit, so FileBuilder cuts it and marks the line TooLong, while
        // no single cell grows without bound.
        const qsizetype room = qsizetype(kMaxFieldChars) * 8 - text_.size();
        if (room > 0)
            text_ += s.left(room);
    }
    const QString& text() const { return text_; }

private:
    QString text_;
};

struct Sheets {
    QString sheet;         // the first worksheet's entry
    QString sharedStrings; // empty without one
    QString styles;
    // Set when workbookPr has date1904 "1" or "true"; serialText then counts from 1904.
    bool date1904 = false;
};

// workbook.xml gives the first sheet's relationship id, and the relationships resolve that id to
// an entry. Shared strings and styles are found by relationship type, or by Excel's usual names
// when no relationship names them.
Sheets findSheets(Zip& zip)
{
    Sheets out;
    QString firstId;
    {
        XmlEntry xml(zip, QStringLiteral("xl/workbook.xml"));
        for (auto t = xml.next(); t != QXmlStreamReader::EndDocument; t = xml.next()) {
            if (t != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = xml.xml().name();
            if (name == u"workbookPr") {
                const QString v = attribute(xml.xml(), QLatin1StringView("date1904"));
                out.date1904 = v == u"1" || v == u"true";
            } else if (name == u"sheet" && firstId.isEmpty()) {
                firstId = attribute(xml.xml(), QLatin1StringView("id"));
                if (firstId.isEmpty())
                    throw Broken{QStringLiteral("第一个工作表没有指向内容")};
            }
        }
    }
    if (firstId.isEmpty())
        throw Broken{QStringLiteral("没有工作表")};
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (zip.has(rels)) {
        XmlEntry xml(zip, rels);
        for (auto t = xml.next(); t != QXmlStreamReader::EndDocument; t = xml.next()) {
            if (t != QXmlStreamReader::StartElement || xml.xml().name() != u"Relationship")
                continue;
            // External targets lie outside the package and are never followed.
            if (attribute(xml.xml(), QLatin1StringView("TargetMode")) == u"External")
                continue;
            const QString target = entryName(attribute(xml.xml(), QLatin1StringView("Target")));
            const QString type = attribute(xml.xml(), QLatin1StringView("Type"));
            // The first sheet's Id is taken whatever its type.
            if (attribute(xml.xml(), QLatin1StringView("Id")) == firstId)
                out.sheet = target;
            else if (type.endsWith(u"/sharedStrings"))
                out.sharedStrings = target;
            else if (type.endsWith(u"/styles"))
                out.styles = target;
        }
    }
    if (out.sheet.isEmpty())
        throw Broken{QStringLiteral("找不到第一个工作表")};
    // Each entry found must exist before any of it is read.
    if (!zip.has(out.sheet))
        throw Broken{QStringLiteral("缺少工作表 %1").arg(out.sheet)};
    // Files written without relationships for these still name them as Excel does.
    if (out.sharedStrings.isEmpty() && zip.has(QStringLiteral("xl/sharedStrings.xml")))
        out.sharedStrings = QStringLiteral("xl/sharedStrings.xml");
    if (out.styles.isEmpty() && zip.has(QStringLiteral("xl/styles.xml")))
        out.styles = QStringLiteral("xl/styles.xml");
    // A named shared-strings table that is missing makes the workbook broken, since string cells
    // index it.
    if (!out.sharedStrings.isEmpty() && !zip.has(out.sharedStrings))
        throw Broken{QStringLiteral("缺少 %1").arg(out.sharedStrings)};
    if (!out.styles.isEmpty() && !zip.has(out.styles))
        out.styles.clear(); // without styles every number is a plain number
    return out;
}

// The kind of each cell style (the s of a cell).
std::vector<CellKind> readStyles(Zip& zip, const QString& name)
{
    // kinds[i] is the kind of cell style i: the s attribute of a cell is a position among the xf
    // elements inside cellXfs.
    std::vector<CellKind> kinds;
    if (name.isEmpty())
        return kinds;
    QHash<int, CellKind> custom;
    bool inCellXfs = false;
    XmlEntry xml(zip, name);
    for (auto t = xml.next(); t != QXmlStreamReader::EndDocument; t = xml.next()) {
        const QStringView n = xml.xml().name();
        if (t == QXmlStreamReader::EndElement && n == u"cellXfs")
            inCellXfs = false;
        if (t != QXmlStreamReader::StartElement)
            continue;
        // A custom format counts only when it comes before cellXfs: each xf looks up its id as it
        // is read, so a numFmt later in the file is not seen.
        if (n == u"numFmt") {
            if (custom.size() >= kMaxStyles)
                throw Broken{QStringLiteral("数字格式太多")};
            custom.insert(attribute(xml.xml(), QLatin1StringView("numFmtId")).toInt(),
                          kindOfCode(attribute(xml.xml(), QLatin1StringView("formatCode"))));
        } else if (n == u"cellXfs") {
            inCellXfs = true;
        } else if (n == u"xf" && inCellXfs) {
            if (kinds.size() >= size_t(kMaxStyles))
                throw Broken{QStringLiteral("单元格样式太多")};
            const int id = attribute(xml.xml(), QLatin1StringView("numFmtId")).toInt();
            // A custom format overrides a built-in one with the same id.
            kinds.push_back(custom.value(id, kindOfBuiltIn(id)));
        }
    }
    return kinds;
}

// All shared strings in one buffer.
struct SharedStrings {
    QByteArray text;
    std::vector<Span> spans;
};

// Nothing when keepGoing said no: a large table takes a while.
std::optional<SharedStrings> readSharedStrings(Zip& zip, const QString& name, const KeepGoing& keepGoing)
{
    // spans[i] locates shared string i in text, as UTF-8; a workbook without a table gets none,
    // and any string cell is then refused.
    SharedStrings out;
    if (name.isEmpty())
        return out;
    XmlEntry xml(zip, name);
    TextCollector text;
    int siDepth = 0; // the depth of the <si> being read, 0 outside
    bool inT = false, phonetic = false;
    for (auto t = xml.next(); t != QXmlStreamReader::EndDocument; t = xml.next()) {
        const QStringView n = xml.xml().name();
        if (t == QXmlStreamReader::StartElement) {
            if (n == u"si" && siDepth == 0) {
                siDepth = xml.depth();
                text.clear();
            } else if (n == u"rPh") {
                phonetic = true; // a reading aid over the text, not part of it
            } else if (n == u"t") {
                // <si><t>, or the runs of rich text: <si><r><t>.
                inT = siDepth > 0 && !phonetic;
            }
        } else if (t == QXmlStreamReader::Characters && inT) {
            // All runs of rich text add to one collector, so an si made of several runs becomes
            // one text.
            text.add(xml.xml().text());
        } else if (t == QXmlStreamReader::EndElement) {
            if (n == u"t")
                inT = false;
            else if (n == u"rPh")
                phonetic = false;
            else if (n == u"si" && xml.depth() + 1 == siDepth) {
                if (out.spans.size() >= size_t(kMaxSharedStrings))
                    throw Broken{QStringLiteral("共享文字超过%1条").arg(kMaxSharedStrings)};
                const QByteArray utf8 = unescapeOffice(text.text()).toUtf8();
                // The byte limit applies to all shared strings together, not to each.
                if (out.text.size() + utf8.size() > kMaxFileBytes)
                    throw TooLarge{};
                out.spans.push_back(Span{quint32(out.text.size()), quint32(utf8.size())});
                out.text += utf8;
                siDepth = 0;
                // keepGoing is asked once every 4096 strings.
                if (out.spans.size() % 4096 == 0 && keepGoing && !keepGoing())
                    return std::nullopt;
            }
        }
    }
    return out;
}

// A cell reference's column (0-based) and a row attribute's number; -1 when there is none. A
// hostile one stops growing past what any sheet has.
qint64 columnOf(QStringView ref)
{
    // Example: AB12 gives A = 1, then 1·26 + 2 = 28, so column 27. A text of digits alone has no
    // letters and gives -1. Only ASCII letters count, in either case, and the value is capped at
    // 2^24.
    qint64 column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 0x80; ++i)
        column = std::min<qint64>(column * 26 + (ref[i].toUpper().unicode() - 'A' + 1), qint64(1) << 24);
    return i == 0 ? -1 : column - 1;
}

qint64 rowOf(QStringView r)
{
    // Digits only: an empty, signed or spaced text gives -1, which startRow treats as the next
    // row. The cap at 2^40 keeps a long digit string from overflowing.
    qint64 row = 0;
    if (r.isEmpty())
        return -1;
    for (QChar c : r) {
        if (c < u'0' || c > u'9')
            return -1;
        row = std::min<qint64>(row * 10 + (c.unicode() - '0'), qint64(1) << 40);
    }
    return row;
}

// A value with a T keeps its time as hh:mm:ss, a bare date does not, and a value that neither form
// reads stays as it is.
QString isoDateText(const QString& value)
{
    const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
    if (dt.isValid())
        return dt.toString(value.contains(u'T') ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : QStringLiteral("yyyy-MM-dd"));
    const QDate d = QDate::fromString(value, Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : value;
}

std::optional<File> readSheet(Zip& zip, const Sheets& sheets, const KeepGoing& keepGoing)
{
    // Styles and shared strings are read in full before the sheet, since its cells index both.
    const std::vector<CellKind> styles = readStyles(zip, sheets.styles);
    const std::optional<SharedStrings> sharedRead = readSharedStrings(zip, sheets.sharedStrings, keepGoing);
    if (!sharedRead)
        return std::nullopt;
    const SharedStrings& shared = *sharedRead;
    FileBuilder builder(Format::Xlsx);
    XmlEntry xml(zip, sheets.sheet);
    TextCollector value, inlineText;
    QString type;
    // nextColumn is the column after the last cell, used for a cell without a usable reference.
    qint64 column = 0, nextColumn = 0;
    int style = 0, rows = 0;
    bool inCell = false, inV = false, inIs = false, inT = false, phonetic = false;
    for (auto t = xml.next(); t != QXmlStreamReader::EndDocument; t = xml.next()) {
        const QStringView n = xml.xml().name();
        if (t == QXmlStreamReader::StartElement) {
            if (n == u"row") {
                // rowOf's -1 for a missing or odd r makes startRow follow the row before.
                builder.startRow(rowOf(xml.xml().attributes().value(QLatin1StringView("r"))));
                nextColumn = 0;
            } else if (n == u"c") {
                const QXmlStreamAttributes a = xml.xml().attributes();
                column = columnOf(a.value(QLatin1StringView("r")));
                if (column < 0)
                    column = nextColumn;
                // A cell without s uses style 0.
                style = a.hasAttribute(QLatin1StringView("s")) ? a.value(QLatin1StringView("s")).toInt() : 0;
                type = a.value(QLatin1StringView("t")).toString();
                value.clear();
                inlineText.clear();
                inCell = true;
            } else if (inCell && n == u"v") {
                inV = true;
            } else if (inCell && n == u"is") {
                inIs = true;
            } else if (n == u"rPh") {
                phonetic = true;
            } else if (inIs && n == u"t") {
                // Phonetic runs inside an inline string are left out, as in shared strings.
                inT = !phonetic;
            }
        } else if (t == QXmlStreamReader::Characters) {
            if (inV)
                value.add(xml.xml().text());
            else if (inT)
                inlineText.add(xml.xml().text());
        } else if (t == QXmlStreamReader::EndElement) {
            if (n == u"v") {
                inV = false;
            } else if (n == u"t") {
                inT = false;
            } else if (n == u"rPh") {
                phonetic = false;
            } else if (n == u"is") {
                inIs = false;
            } else if (n == u"c" && inCell) {
                // Only the end of a cell whose start was seen is handled.
                inCell = false;
                nextColumn = column + 1;
                QByteArray text;
                std::string_view cellText;
                // The value is an index into the shared strings. An index outside the table makes
                // the workbook broken, and the message quotes the value's first 20 characters.
                if (type == u"s") {
                    bool ok = false;
                    const qint64 i = value.text().trimmed().toLongLong(&ok);
                    if (!ok || i < 0 || i >= qint64(shared.spans.size()))
                        throw Broken{QStringLiteral("单元格引用的共享文字“%1”不存在").arg(value.text().left(20))};
                    const Span& s = shared.spans[size_t(i)];
                    // cellText views the shared buffer, which lives through the builder call;
                    // other types build their text in the local array.
                    cellText = std::string_view(shared.text.constData() + s.offset, s.size);
                } else {
                    const QString& v = value.text();
                    if (type == u"inlineStr")
                        text = unescapeOffice(inlineText.text()).toUtf8();
                    else if (type == u"b")
                        text = v.trimmed() == u"1" ? "TRUE" : v.trimmed() == u"0" ? "FALSE" : v.toUtf8();
                    else if (type == u"str")
                        text = unescapeOffice(v).toUtf8();
                    else if (type == u"e")
                        text = v.toUtf8();
                    else if (type == u"d")
                        text = isoDateText(v.trimmed()).toUtf8();
                    else {
                        // A style index outside those read, or any style when the workbook had no
                        // styles, counts as a plain number.
                        const CellKind kind =
                            style >= 0 && size_t(style) < styles.size() ? styles[size_t(style)] : CellKind::Number;
                        const QByteArray raw = v.trimmed().toUtf8();
                        // An empty value stays empty, and the builder stores nothing for it.
                        text = raw.isEmpty() ? raw
                                             : shownNumber(std::string_view(raw.constData(), size_t(raw.size())), kind,
                                                           sheets.date1904)
                                                   .toUtf8();
                    }
                    cellText = std::string_view(text.constData(), size_t(text.size()));
                }
                builder.cell(column, cellText);
            } else if (n == u"row") {
                builder.endRow();
                // keepGoing is asked once every 256 rows.
                if (++rows % 256 == 0 && keepGoing && !keepGoing())
                    return std::nullopt;
            } else if (n == u"sheetData") {
                // Nothing after sheetData holds cells, so the rest of the entry is not read.
                break;
            }
        }
    }
    return builder.take();
}

QuilletError brokenError(const QString& shown, const QString& why)
{
    return QuilletError(QStringLiteral("无法导入文件“%1”：它不是有效的 Excel 工作簿（%2）。").arg(shown, why));
}

QuilletError tooLargeError(const QString& shown, qint64 limit)
{
    // limit >> 20 gives whole MiB, rounded down.
    return QuilletError(QStringLiteral("无法导入文件“%1”：工作簿的内容太大（解压后超过 %2 MB），无法导入。")
                            .arg(shown)
                            .arg(limit >> 20));
}

bool isXlsName(const QString& name)
{
    return name.endsWith(QLatin1StringView(".xlsx"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1StringView(".xlsm"), Qt::CaseInsensitive);
}

const char kZipMagic[] = "PK\x03\x04";
const char kCompoundMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

} // namespace

// Judged by the first bytes, not by the name. A compound file is taken for .xls, and anything that
// does not start as a zip for CSV. The name matters only for a zip without xl/workbook.xml.
Format recognise(const QByteArray& bytes, const QString& name)
{
    if (bytes.startsWith(QByteArrayView(kCompoundMagic, 8)))
        return Format::Xls;
    if (!bytes.startsWith(QByteArrayView(kZipMagic, 4)))
        return Format::Csv;
    // Only entry names are looked up here; nothing is unpacked.
    const Zip zip(bytes);
    // A zip that is no workbook is read as text (and refused line by line), unless it is named as
    // one: then it is a broken workbook.
    if (zip.has(QStringLiteral("xl/workbook.xml")) || isXlsName(name))
        return Format::Xlsx;
    return Format::Csv;
}

// unpackLimit takes the place of kMaxFileBytes for the unpacked bytes, and TooLarge reports
// whichever limit was in force.
std::optional<File> readXlsx(const QByteArray& bytes, const QString& shown, const KeepGoing& keepGoing,
                             qint64 unpackLimit)
{
    try {
        Zip zip(bytes, unpackLimit);
        if (!zip.isOpen())
            throw Broken{QStringLiteral("ZIP 结构损坏")};
        if (!zip.has(QStringLiteral("xl/workbook.xml")))
            throw Broken{QStringLiteral("缺少 xl/workbook.xml")};
        // Nothing when keepGoing stopped it; a broken or oversized workbook throws a QuilletError
        // naming shown.
        return readSheet(zip, findSheets(zip), keepGoing);
    } catch (const Broken& b) {
        throw brokenError(shown, b.why);
    } catch (const TooLarge& t) {
        throw tooLargeError(shown, t.limit);
    }
}

// ---- .xls ----

namespace {

// freexl opens a path: the bytes read and checked are handed over as a file in memory, so it
// parses exactly them (the file on disk may have changed since).
struct Fd {
    // Closed when the object goes out of scope, unless fd was set to -1 first.
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

class MemoryFile {
public:
    // Copies bytes into an anonymous memory file; path names it through /proc/self/fd, so a
    // library that only opens paths can read it.
    MemoryFile(const QByteArray& bytes, const QString& shown)
    {
        auto failed = [&](int error) {
            return QuilletError(
                QStringLiteral("无法导入文件“%1”：无法在内存中准备它的内容，%2。").arg(shown, systemReason(error)));
        };
        // MFD_CLOEXEC closes it only across exec, so a forked process still has it open under the
        // same number.
        fd_ = ::memfd_create("quillet-import", MFD_CLOEXEC);
        if (fd_ < 0)
            throw failed(errno);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            // A write of zero bytes would make no progress, so it is taken as a full disk
            // (ENOSPC).
            if (n <= 0) {
                const int error = n < 0 ? errno : ENOSPC;
                ::close(fd_);
                throw failed(error);
            }
            done += n;
        }
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    // The path works only while this object lives, and only in this process or a fork of it.
    QByteArray path() const { return "/proc/self/fd/" + QByteArray::number(fd_); }

private:
    int fd_ = -1;
};

// A code not listed is named by its number.
QString freexlReason(int code)
{
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
        return QStringLiteral("共享文字表损坏");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("找不到工作簿内容");
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
        return QStringLiteral("没有工作表");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("文字编码无效");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("结构被蓄意破坏");
    default:
        break;
    }
    return QStringLiteral("文件结构损坏，错误 %1").arg(code);
}

struct FreexlHandle {
    const void* handle = nullptr;
    ~FreexlHandle() { freexl_close(handle); }
};

// What the reading process sends: each cell with text as kCell, row (4 bytes), column (2), length
// (4), the text; at the end kDone, or kFailed with the reason's length and the reason.
constexpr char kCell = 'C', kDone = 'D', kFailed = 'F';
// The reading process cuts each cell's text to this many bytes, and the reader refuses a longer
// length as corrupt.
constexpr quint32 kMaxCellBytes = 4u << 20;

// Little-endian: 0x01020304 in 4 bytes is sent as 04 03 02 01, and CellStream::take reads it back
// the same way.
void put(QByteArray& out, quint32 v, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out.append(char((v >> (8 * k)) & 0xff));
}

// Retries after a signal; any other failure, or a write of nothing, gives false.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Runs in the reading process: freexl over the file, the first sheet's cells written to out.
void sendCells(const QByteArray& path, int out)
{
    // Cells are sent in batches of over 64 KiB. Every path ends in _exit (0 after kDone or
    // kFailed, 2 when the pipe write fails), so no destructor or exit handler of the copied
    // process runs.
    QByteArray buffer;
    auto flush = [&] {
        if (!writeAll(out, buffer))
            ::_exit(2);
        buffer.clear();
    };
    // A failure goes to the reader as a message with exit code 0, so it shows the reason instead
    // of a crash.
    auto fail = [&](const QString& why) {
        const QByteArray text = why.toUtf8();
        buffer.append(kFailed);
        put(buffer, quint32(text.size()), 4);
        buffer += text;
        flush();
        ::_exit(0);
    };
    FreexlHandle h;
    if (const int rc = freexl_open(path.constData(), &h.handle); rc != FREEXL_OK)
        fail(freexlReason(rc));
    unsigned int info = 0;
    if (freexl_get_info(h.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        fail(QStringLiteral("有密码保护"));
    if (freexl_get_info(h.handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        fail(QStringLiteral("没有工作表"));
    if (const int rc = freexl_select_active_worksheet(h.handle, 0); rc != FREEXL_OK)
        fail(freexlReason(rc));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (const int rc = freexl_worksheet_dimensions(h.handle, &rows, &columns); rc != FREEXL_OK)
        fail(freexlReason(rc));
    // A BIFF8 sheet has at most 65536 rows of 256 columns; a file saying more is lying.
    if (rows > 65536 || columns > 256)
        fail(QStringLiteral("工作表的大小无效"));
    // Row-major order, so rows reach the reader in ascending order, as it requires.
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell{};
            if (const int rc = freexl_get_cell_value(h.handle, r, c, &cell); rc != FREEXL_OK)
                fail(freexlReason(rc));
            QByteArray text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                // Integers are sent in decimal, and doubles as a spreadsheet shows them; freexl
                // already gives dates and times as text.
                text = QByteArray::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(cell.value.double_value).toUtf8();
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (cell.value.text_value)
                    text = QByteArray(cell.value.text_value).left(kMaxCellBytes);
                break;
            default:
                break;
            }
            // Empty cells are not sent, so the reader sees only cells with text.
            if (text.isEmpty())
                continue;
            buffer.append(kCell);
            put(buffer, r, 4);
            put(buffer, c, 2);
            put(buffer, quint32(text.size()), 4);
            buffer += text;
            if (buffer.size() > 64 * 1024)
                flush();
        }
    }
    buffer.append(kDone);
    flush();
    ::_exit(0);
}

// The pipe from the reading process, read as it comes; asks keepGoing between pieces.
class CellStream {
public:
    // keepGoing is held by reference, so the callback must outlive the stream.
    CellStream(int fd, const KeepGoing& keepGoing) : fd_(fd), keepGoing_(keepGoing) {}

    // False when cancelled.
    bool need(qsizetype n)
    {
        // Consumed bytes are dropped only when more must be read, so a view from takeText stays
        // valid until the next need.
        while (buffer_.size() - at_ < n) {
            if (at_ > 0) {
                buffer_.remove(0, at_);
                at_ = 0;
            }
            pollfd p{fd_, POLLIN, 0};
            // Waits up to 100 ms at a time, so keepGoing is asked about ten times a second while
            // the reading process is silent.
            const int ready = ::poll(&p, 1, 100);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                // A reading process silent for a minute hangs: a file can take it no longer.
                if (keepGoing_ && !keepGoing_())
                    return false;
                // 600 silent waits of 100 ms make the minute.
                if (++silentTicks_ > 600)
                    throw Broken{QStringLiteral("读取超时")};
                continue;
            }
            silentTicks_ = 0;
            char piece[64 * 1024];
            const ssize_t got = ::read(fd_, piece, sizeof piece);
            if (got < 0 && errno == EINTR)
                continue;
            // End of file before kDone or kFailed means the reading process ended without
            // finishing.
            if (got <= 0)
                throw Broken{QStringLiteral("文件结构损坏，无法读取")}; // the reading process died on it
            buffer_.append(piece, got);
        }
        return true;
    }
    // Precondition: need(bytes) returned true. Reads little-endian, as put wrote.
    quint32 take(int bytes)
    {
        quint32 v = 0;
        for (int k = 0; k < bytes; ++k)
            v |= quint32(static_cast<unsigned char>(buffer_[at_ + k])) << (8 * k);
        at_ += bytes;
        return v;
    }
    // The view points into the buffer and holds only until the next need.
    std::string_view takeText(quint32 n)
    {
        const std::string_view v(buffer_.constData() + at_, n);
        at_ += n;
        return v;
    }

private:
    int fd_;
    const KeepGoing& keepGoing_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    int silentTicks_ = 0;
};

struct Child {
    pid_t pid = -1;
    ~Child()
    {
        // Kills and reaps the reading process on every way out of readXls, return or throw, so no
        // process or zombie is left behind; a process that has already exited is only reaped. In
        // the child itself pid is 0, so nothing happens.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
};

} // namespace

std::optional<File> readXls(const QByteArray& bytes, const QString& shown, const KeepGoing& keepGoing)
{
    try {
        // Excel saves a workbook with a password to open as a compound file holding it encrypted.
        static const QByteArray encrypted =
            QByteArray::fromRawData(reinterpret_cast<const char*>(u"EncryptedPackage"),
                                    qsizetype(std::char_traits<char16_t>::length(u"EncryptedPackage") * 2));
        // Looks for the UTF-16 stream name anywhere in the bytes, before anything is parsed.
        if (bytes.contains(encrypted))
            throw Broken{QStringLiteral("工作簿设有打开密码，请在 Excel 中取消密码后另存再导入")};
        const MemoryFile memory(bytes, shown);
        int fds[2];
        // O_CLOEXEC keeps the pipe out of any program exec'd later; fork still shares it with the
        // child.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw QuilletError(QStringLiteral("无法导入文件“%1”：%2。").arg(shown, systemReason(errno)));
        Fd readEnd{fds[0]}, writeEnd{fds[1]};
        // freexl is not safe against a crafted file: it reads it in a process of its own, whose
        // crash or overrun leaves this one untouched and reads as a broken file.
        const QByteArray path = memory.path();
        Child child;
        // The child is a copy of this process, so it opens the memory file by the same path.
        child.pid = ::fork();
        if (child.pid < 0)
            throw QuilletError(QStringLiteral("无法导入文件“%1”：%2。").arg(shown, systemReason(errno)));
        if (child.pid == 0) {
            ::close(fds[0]);
            // Whatever the child writes to standard error is discarded.
            if (const int null = ::open("/dev/null", O_WRONLY); null >= 0)
                ::dup2(null, STDERR_FILENO);
            // sendCells ends the process itself; only an exception gets past it, and exit code 3
            // then ends the child without unwinding further.
            try {
                sendCells(path, fds[1]);
            } catch (...) {
            }
            ::_exit(3);
        }
        ::close(writeEnd.fd);
        // The parent closes its own write end, so the pipe reads end of file once the child is
        // gone instead of waiting forever. Setting -1 keeps Fd from closing it a second time.
        writeEnd.fd = -1;
        CellStream in(readEnd.fd, keepGoing);
        FileBuilder builder(Format::Xls);
        // row is the 0-based sheet row being built, and -1 before the first cell.
        qint64 row = -1;
        for (;;) {
            if (!in.need(1))
                return std::nullopt;
            const char kind = char(in.take(1));
            if (kind == kDone)
                break;
            if (kind == kFailed) {
                if (!in.need(4))
                    return std::nullopt;
                // A failure reason is cut to 4096 bytes.
                const quint32 n = std::min<quint32>(in.take(4), 4096);
                if (!in.need(n))
                    return std::nullopt;
                const std::string_view why = in.takeText(n);
                throw Broken{QString::fromUtf8(why.data(), qsizetype(why.size()))};
            }
            // Any kind byte other than the three marks the stream as corrupt.
            if (kind != kCell || !in.need(10))
                throw Broken{QStringLiteral("文件结构损坏，无法读取")};
            const quint32 r = in.take(4), c = in.take(2), n = in.take(4);
            // Rows must not go back: sendCells sends them ascending, so a lower row than the
            // current one means a corrupt stream.
            if (n > kMaxCellBytes || qint64(r) < row)
                throw Broken{QStringLiteral("文件结构损坏，无法读取")};
            if (!in.need(n))
                return std::nullopt;
            // A new row closes the one before and opens the next; endRow before the first row does
            // nothing. freexl counts rows from 0 and the sheet from 1, hence r + 1.
            if (qint64(r) != row) {
                builder.endRow();
                // keepGoing is asked whenever r moves into a new block of 256 rows.
                if (row >= 0 && r / 256 != quint32(row) / 256 && keepGoing && !keepGoing())
                    return std::nullopt;
                row = r;
                builder.startRow(qint64(r) + 1);
            }
            const std::string_view text = in.takeText(n);
            // Texts as UTF-8 for certain: a broken sequence becomes U+FFFD.
            const QByteArray valid = QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8();
            builder.cell(c, std::string_view(valid.constData(), size_t(valid.size())));
        }
        // take also closes the last row.
        return builder.take();
    } catch (const Broken& b) {
        // Broken and TooLarge become messages naming the file; a QuilletError from the memory
        // file, the pipe or the fork passes through unchanged.
        throw brokenError(shown, b.why);
    } catch (const TooLarge& t) {
        throw tooLargeError(shown, t.limit);
    }
}

} // namespace workbook
