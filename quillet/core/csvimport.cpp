#include "quillet/core/csvimport.h"

#include "quillet/core/csvguard.h"
#include "quillet/core/errors.h"
#include "quillet/core/importtext.h"
#include "quillet/core/money.h"
#include "quillet/core/recordrules.h"

#include <QDate>
#include <QRegularExpression>

#include <unicode/ucnv.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace csvimport {

namespace {

// Byte offsets just past each invalid sequence; empty when the text is valid UTF-8.
// Only the first `keep` offsets are kept; *count gets how many there are.
QVector<qsizetype> invalidUtf8(const QByteArray& bytes, qsizetype from, qsizetype* validMultibyte, qsizetype* count,
                               qsizetype keep)
{
    *validMultibyte = 0;
    *count = 0;
    QVector<qsizetype> bad;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = from;
    while (i < n) {
        // Plain ASCII eight bytes at a time: most of a ledger is digits and punctuation.
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
            min = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
            min = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
            min = 0x10000;
        }
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            ok = (s[i + k] & 0xc0) == 0x80;
            cp = (cp << 6) | (s[i + k] & 0x3f);
        }
        ok = ok && cp >= min && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
        if (!ok) {
            if ((*count)++ < keep)
                bad << i + 1;
            ++i;
        } else {
            i += len;
            ++*validMultibyte;
        }
    }
    return bad;
}

void appendUtf8(QByteArray& out, char32_t cp);

// The UTF-8 of every two-byte GB18030 character, as the converter gives it one by one: most of a
// Chinese statement is these and ASCII, which a table turns into UTF-8 many times faster.
class GbPairs {
public:
    GbPairs()
    {
        UErrorCode err = U_ZERO_ERROR;
        std::unique_ptr<UConverter, void (*)(UConverter*)> cv(ucnv_open("GB18030", &err), ucnv_close);
        if (U_FAILURE(err))
            return; // no pair is known: every line goes through the converter
        ucnv_setToUCallBack(cv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        for (int lead = kFirstLead; lead <= kLast; ++lead) {
            for (int trail = kFirstTrail; trail <= kLast; ++trail) {
                const char in[2] = {char(lead), char(trail)};
                const char* src = in;
                UChar wide[4];
                UChar* target = wide;
                err = U_ZERO_ERROR;
                ucnv_reset(cv.get());
                ucnv_toUnicode(cv.get(), &target, wide + 4, &src, in + 2, nullptr, true, &err);
                if (U_FAILURE(err) || src != in + 2 || target == wide)
                    continue;
                char32_t cp = wide[0];
                if (target - wide == 2 && cp >= 0xd800 && cp <= 0xdbff && wide[1] >= 0xdc00 && wide[1] <= 0xdfff)
                    cp = 0x10000 + ((cp - 0xd800) << 10) + (char32_t(wide[1]) - 0xdc00);
                else if (target - wide != 1 || (cp >= 0xd800 && cp <= 0xdfff))
                    continue;
                QByteArray utf8;
                appendUtf8(utf8, cp);
                Utf8& u = utf8Of_[size_t((lead - kFirstLead) * kTrails + trail - kFirstTrail)];
                std::memcpy(u.bytes, utf8.constData(), size_t(utf8.size()));
                u.size = quint8(utf8.size());
            }
        }
    }

    // The UTF-8 of [from, to) into *out when it holds only ASCII and known pairs; false else.
    bool decode(const char* from, const char* to, std::string* out) const
    {
        // A byte gives at most two: ASCII one, a pair at most four.
        out->resize(size_t(to - from) * 2);
        char* w = out->data();
        const auto* p = reinterpret_cast<const unsigned char*>(from);
        const auto* const end = reinterpret_cast<const unsigned char*>(to);
        while (p < end) {
            if (*p < 0x80) {
                *w++ = char(*p++);
                continue;
            }
            if (end - p < 2 || p[0] < kFirstLead || p[0] > kLast || p[1] < kFirstTrail || p[1] > kLast)
                return false;
            const Utf8& u = utf8Of_[size_t((p[0] - kFirstLead) * kTrails + p[1] - kFirstTrail)];
            if (u.size == 0)
                return false;
            std::memcpy(w, u.bytes, sizeof u.bytes);
            w += u.size;
            p += 2;
        }
        out->resize(size_t(w - out->data()));
        return true;
    }

private:
    static constexpr int kFirstLead = 0x81, kFirstTrail = 0x40, kLast = 0xfe;
    static constexpr int kTrails = kLast - kFirstTrail + 1;
    struct Utf8 {
        char bytes[4] = {};
        quint8 size = 0; // 0: no character of its own (0x7f, a four-byte sequence's start)
    };
    std::vector<Utf8> utf8Of_ = std::vector<Utf8>(size_t((kLast - kFirstLead + 1) * kTrails));
};

// GB18030 as UTF-8, a piece at a time through a small buffer: a large file is neither held as
// UTF-16 nor converted twice. Runs of ASCII, most of a statement's bytes, are copied as they are;
// *bad gets the offsets just past each sequence that is no character (U+FFFD in the text).
QByteArray decodeGb18030(const QByteArray& bytes, QVector<qsizetype>* bad)
{
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> cv(ucnv_open("GB18030", &err), ucnv_close);
    if (U_FAILURE(err))
        throw QuilletError(QStringLiteral("无法读取 GB18030 编码的文字"));
    ucnv_setToUCallBack(cv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 2 + 16);
    constexpr int kPiece = 1 << 14;
    UChar wide[kPiece];
    static const GbPairs pairs;
    std::string line;
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    const char* src = begin;
    while (src < end) {
        // ASCII up to a byte that starts a sequence; no ASCII byte is a sequence's first.
        const char* run = src;
        while (run < end && static_cast<unsigned char>(*run) < 0x80)
            ++run;
        out.append(src, run - src);
        src = run;
        if (src >= end)
            break;
        // The sequences from there to the next line break, which no sequence holds.
        const char* stop = static_cast<const char*>(std::memchr(src, '\n', size_t(end - src)));
        stop = stop ? stop : end;
        if (pairs.decode(src, stop, &line)) {
            out.append(line.data(), qsizetype(line.size()));
            src = stop;
            continue;
        }
        while (src < stop) {
            UChar* target = wide;
            err = U_ZERO_ERROR;
            ucnv_toUnicode(cv.get(), &target, wide + kPiece, &src, stop, nullptr, true, &err);
            for (const UChar* w = wide; w < target; ++w) {
                char32_t cp = *w;
                if (cp >= 0xd800 && cp <= 0xdbff && w + 1 < target && w[1] >= 0xdc00 && w[1] <= 0xdfff)
                    cp = 0x10000 + ((cp - 0xd800) << 10) + (char32_t(*++w) - 0xdc00);
                appendUtf8(out, cp);
            }
            if (err == U_BUFFER_OVERFLOW_ERROR)
                continue;
            if (U_FAILURE(err)) {
                if (err != U_ILLEGAL_CHAR_FOUND && err != U_INVALID_CHAR_FOUND && err != U_TRUNCATED_CHAR_FOUND)
                    throw QuilletError(QStringLiteral("无法读取 GB18030 编码的文字"));
                bad->append(src - begin);
                out.append("\xEF\xBF\xBD");
            }
            ucnv_reset(cv.get());
        }
    }
    return out;
}

// Physical line (1-based) of each offset, for offsets in increasing order.
QVector<int> linesOf(const QByteArray& bytes, const QVector<qsizetype>& offsets)
{
    QVector<int> lines;
    int line = 1;
    qsizetype at = 0;
    for (qsizetype off : offsets) {
        const qsizetype stop = std::min(off, bytes.size());
        for (; at < stop; ++at)
            if (bytes[at] == '\n')
                ++line;
        // The byte that ended an invalid sequence may itself be the line break.
        lines << (off > 0 && bytes[off - 1] == '\n' ? line - 1 : line);
    }
    return lines;
}

// The encoding a byte-order mark at the start says, and the mark's length; Automatic without one.
Encoding markedEncoding(const QByteArray& b, qsizetype* length)
{
    struct Mark {
        const char* bytes;
        qsizetype size;
        Encoding encoding;
    };
    // UTF-32LE's mark starts as UTF-16LE's: the longer ones first.
    static const Mark marks[] = {{"\xFF\xFE\x00\x00", 4, Encoding::Utf32Le},
                                 {"\x00\x00\xFE\xFF", 4, Encoding::Utf32Be},
                                 {"\xEF\xBB\xBF", 3, Encoding::Utf8},
                                 {"\xFF\xFE", 2, Encoding::Utf16Le},
                                 {"\xFE\xFF", 2, Encoding::Utf16Be}};
    for (const Mark& m : marks) {
        if (b.size() >= m.size && std::memcmp(b.constData(), m.bytes, size_t(m.size)) == 0) {
            *length = m.size;
            return m.encoding;
        }
    }
    *length = 0;
    return Encoding::Automatic;
}

// UTF-16 without a mark: the digits, commas and line breaks of a CSV file are ASCII, each with a
// zero byte beside it, on the same side all through; text in UTF-8 or GB18030 has no zero bytes.
Encoding utf16ByZeros(const QByteArray& b)
{
    const qsizetype n = std::min<qsizetype>(b.size(), 8192) & ~qsizetype(1);
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        even += b[i] == 0;
        odd += b[i + 1] == 0;
    }
    const qsizetype pairs = n / 2;
    if (pairs < 2)
        return Encoding::Automatic;
    if (odd * 4 >= pairs && odd > 8 * even)
        return Encoding::Utf16Le;
    if (even * 4 >= pairs && even > 8 * odd)
        return Encoding::Utf16Be;
    return Encoding::Automatic;
}

bool isWide(Encoding e)
{
    return e == Encoding::Utf16Le || e == Encoding::Utf16Be || e == Encoding::Utf32Le || e == Encoding::Utf32Be;
}

void appendUtf8(QByteArray& out, char32_t cp)
{
    char b[4];
    int n = 0;
    if (cp < 0x80) {
        b[n++] = char(cp);
    } else if (cp < 0x800) {
        b[n++] = char(0xc0 | (cp >> 6));
        b[n++] = char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        b[n++] = char(0xe0 | (cp >> 12));
        b[n++] = char(0x80 | ((cp >> 6) & 0x3f));
        b[n++] = char(0x80 | (cp & 0x3f));
    } else {
        b[n++] = char(0xf0 | (cp >> 18));
        b[n++] = char(0x80 | ((cp >> 12) & 0x3f));
        b[n++] = char(0x80 | ((cp >> 6) & 0x3f));
        b[n++] = char(0x80 | (cp & 0x3f));
    }
    out.append(b, n);
}

// UTF-16 or UTF-32 text from `from` as UTF-8. A unit that is no character (a lone surrogate, a
// value past U+10FFFF, an odd byte at the end) becomes U+FFFD; *bad gets the offsets in the
// result just past each, so that their lines are counted in the result.
QByteArray decodeWide(const QByteArray& bytes, qsizetype from, Encoding e, QVector<qsizetype>* bad)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    const bool wide32 = e == Encoding::Utf32Le || e == Encoding::Utf32Be;
    const bool little = e == Encoding::Utf16Le || e == Encoding::Utf32Le;
    const qsizetype unit = wide32 ? 4 : 2;
    QByteArray out;
    out.reserve(wide32 ? n - from : (n - from) / 2 * 3);
    auto read = [&](qsizetype i) -> char32_t {
        if (unit == 2)
            return little ? char32_t(s[i] | s[i + 1] << 8) : char32_t(s[i] << 8 | s[i + 1]);
        return little ? char32_t(s[i]) | char32_t(s[i + 1]) << 8 | char32_t(s[i + 2]) << 16 | char32_t(s[i + 3]) << 24
                      : char32_t(s[i]) << 24 | char32_t(s[i + 1]) << 16 | char32_t(s[i + 2]) << 8 | char32_t(s[i + 3]);
    };
    auto replacement = [&] {
        appendUtf8(out, 0xfffd);
        bad->append(out.size());
    };
    qsizetype i = from;
    while (i + unit <= n) {
        char32_t cp = read(i);
        i += unit;
        if (!wide32 && cp >= 0xd800 && cp <= 0xdbff && i + 2 <= n) {
            const char32_t low = read(i);
            if (low >= 0xdc00 && low <= 0xdfff) {
                cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                i += 2;
            }
        }
        if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            replacement();
        else
            appendUtf8(out, cp);
    }
    if (i < n)
        replacement();
    return out;
}

char detectDelimiter(std::string_view text)
{
    int commas = 0, tabs = 0, semicolons = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == '\t')
            ++tabs;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    if (tabs > commas && tabs >= semicolons)
        return '\t';
    if (semicolons > commas)
        return ';';
    return ',';
}

// The code point at the start of s and how many bytes it takes; U+FFFD for a broken sequence.
char32_t decodeFirst(std::string_view s, int* length)
{
    const auto c = static_cast<unsigned char>(s[0]);
    int len = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
    if (len == 0 || size_t(len) > s.size()) {
        *length = 1;
        return 0xfffd;
    }
    char32_t cp = len == 1 ? c : c & (0xff >> (len + 1));
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[size_t(k)]);
        if ((b & 0xc0) != 0x80) {
            *length = 1;
            return 0xfffd;
        }
        cp = (cp << 6) | (b & 0x3f);
    }
    *length = len;
    return cp;
}

bool isAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Whether the code point is a blank the way QString::trimmed sees it.
bool isSpace(char32_t cp)
{
    return cp < 0x80 ? isAsciiSpace(static_cast<unsigned char>(cp)) : cp <= 0xffff && QChar(char16_t(cp)).isSpace();
}

// The text without the blanks around it (every kind of Unicode space, as QString::trimmed).
std::string_view trimmed(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e) {
        const auto c = static_cast<unsigned char>(s[b]);
        if (c < 0x80) {
            if (!isAsciiSpace(c))
                break;
            ++b;
            continue;
        }
        int len = 1;
        if (!isSpace(decodeFirst(s.substr(b, e - b), &len)))
            break;
        b += size_t(len);
    }
    while (e > b) {
        const auto c = static_cast<unsigned char>(s[e - 1]);
        if (c < 0x80) {
            if (!isAsciiSpace(c))
                break;
            --e;
            continue;
        }
        size_t start = e - 1;
        while (start > b && (static_cast<unsigned char>(s[start]) & 0xc0) == 0x80)
            --start;
        int len = 1;
        if (!isSpace(decodeFirst(s.substr(start, e - start), &len)) || start + size_t(len) != e)
            break;
        e = start;
    }
    return s.substr(b, e - b);
}

// Length in UTF-16 units, as QString counts characters.
qsizetype utf16Length(std::string_view s)
{
    qsizetype n = 0;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        n += (c & 0xc0) != 0x80;
        n += c >= 0xf0;
    }
    return n;
}

// The longest start of s that has at most limit UTF-16 units, cut between characters.
size_t utf16Prefix(std::string_view s, qsizetype limit)
{
    qsizetype n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c & 0xc0) == 0x80)
            continue;
        n += c >= 0xf0 ? 2 : 1;
        if (n > limit)
            return i;
    }
    return s.size();
}

bool isBlank(std::string_view s)
{
    for (char ch : s)
        if (!isAsciiSpace(static_cast<unsigned char>(ch)))
            return static_cast<unsigned char>(ch) >= 0x80 && trimmed(s).empty();
    return true;
}

QString qs(std::string_view v)
{
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// An apostrophe an export put before a text that would be a formula comes off again.
std::string_view unguarded(std::string_view t)
{
    return csv::looksGuarded(t) ? t.substr(1) : t;
}

} // namespace

std::string_view File::view(const Line& line, int column) const
{
    if (column < 0 || column >= line.count)
        return {};
    const Span& s = spans[size_t(line.first + column)];
    return {text.constData() + s.offset, s.size};
}

QString File::field(int line, int column) const
{
    if (line < 0 || line >= lines.size())
        return {};
    const std::string_view v = view(lines[line], column);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

QStringList File::fields(int line) const
{
    QStringList out;
    if (line < 0 || line >= lines.size())
        return out;
    for (int c = 0; c < lines[line].count; ++c)
        out << field(line, c);
    return out;
}

File parse(QByteArray bytes, Encoding encoding)
{
    File file;
    // A byte-order mark says what the file is, whatever was chosen.
    qsizetype start = 0;
    const Encoding marked = markedEncoding(bytes, &start);
    if (marked != Encoding::Automatic)
        encoding = marked;
    else if (encoding == Encoding::Automatic)
        encoding = utf16ByZeros(bytes);
    QVector<qsizetype> bad;
    QVector<int> badLines;
    if (isWide(encoding)) {
        file.text = decodeWide(bytes, start, encoding, &bad);
        bytes = QByteArray();
        start = 0;
        badLines = linesOf(file.text, bad);
    } else {
        QByteArray gb;
        if (encoding != Encoding::Gb18030) {
            qsizetype valid = 0, badCount = 0;
            // A GB18030 file is a bad sequence in UTF-8 at every Chinese character: they are
            // counted, and their offsets kept only while few.
            constexpr qsizetype kKept = 4096;
            bad = invalidUtf8(bytes, start, &valid, &badCount, kKept);
            // Chinese text in GB18030 is hardly ever valid UTF-8, while UTF-8 Chinese text often
            // decodes as some GB18030: a few bad sequences in much UTF-8 is a damaged UTF-8 file.
            if (encoding == Encoding::Automatic && badCount * 10 > valid) {
                QVector<qsizetype> gbBad;
                QByteArray decoded = decodeGb18030(bytes, &gbBad);
                if (gbBad.size() < badCount) {
                    encoding = Encoding::Gb18030;
                    bad = gbBad;
                    gb = std::move(decoded);
                }
            }
            if (encoding != Encoding::Gb18030 && badCount > kKept)
                bad = invalidUtf8(bytes, start, &valid, &badCount, badCount);
            if (encoding != Encoding::Gb18030)
                encoding = Encoding::Utf8;
        } else {
            gb = decodeGb18030(bytes, &bad);
        }
        // Lines of the bad sequences are counted in the bytes as read, before they are unescaped.
        badLines = linesOf(bytes, bad);
        if (encoding == Encoding::Gb18030) {
            file.text = std::move(gb);
            start = 0;
        } else {
            file.text = std::move(bytes);
        }
        bytes = QByteArray();
    }
    file.encoding = encoding;
    int nextBad = 0;
    // A zero byte is no text: the lines holding one are refused, not stored.
    QVector<int> nulLines;
    {
        QVector<qsizetype> nuls;
        const char* t = file.text.constData();
        const char* end = t + file.text.size();
        for (const char* z = t + start; z < end && (z = static_cast<const char*>(std::memchr(z, 0, size_t(end - z))));
             ++z)
            nuls << (z - t) + 1;
        nulLines = linesOf(file.text, nuls);
    }
    int nextNul = 0;

    char* p = file.text.data();
    const qsizetype n = file.text.size();
    const std::string_view all(p + start, size_t(n - start));
    const char delimiter = detectDelimiter(all);
    // Room for every field and line at once: a large file is not copied as its tables grow.
    {
        size_t fields = 1, newlines = 1;
        for (char c : all) {
            fields += c == delimiter || c == '\n';
            newlines += c == '\n';
        }
        file.spans.reserve(std::min(fields, size_t(kMaxFields) * newlines));
        file.lines.reserve(qsizetype(newlines));
    }
    qsizetype i = start;
    int line = 1;
    while (i < n) {
        Line record;
        record.number = line;
        record.first = int(file.spans.size());
        bool truncated = false, tooMany = false;
        // The field being read is p[fieldStart, w): a quoted field is written over itself as its
        // doubled quotes become single ones, so w never passes i.
        qsizetype fieldStart = i, w = i;
        auto endField = [&] {
            if (record.count >= kMaxFields) {
                tooMany = true;
                return;
            }
            std::string_view f(p + fieldStart, size_t(w - fieldStart));
            if (qsizetype(f.size()) > kMaxFieldChars && utf16Length(f) > kMaxFieldChars) {
                truncated = true;
                f = f.substr(0, utf16Prefix(f, kMaxFieldChars));
            }
            file.spans.push_back(Span{quint32(fieldStart), quint32(f.size())});
            ++record.count;
        };
        bool endOfRecord = false;
        while (i < n && !endOfRecord) {
            if (p[i] == '"' && w == fieldStart) {
                // A quoted field: up to the quote that is not doubled.
                const int opened = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const char c = p[i];
                    if (c == '"') {
                        if (i + 1 < n && p[i + 1] == '"') {
                            p[w++] = '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (c == '\n' || (c == '\r' && !(i + 1 < n && p[i + 1] == '\n')))
                        ++line;
                    p[w++] = c;
                    ++i;
                }
                if (!closed) {
                    file.spans.resize(size_t(record.first));
                    file.problem = QStringLiteral("第%1行：引号没有闭合，从这一行到文件末尾都无法读取").arg(opened);
                    return file;
                }
                continue; // what follows the closing quote is taken as it stands
            }
            // A run of plain characters up to the next delimiter or line end, taken at once.
            const qsizetype run = i;
            while (i < n && p[i] != delimiter && p[i] != '\r' && p[i] != '\n')
                ++i;
            if (i > run) {
                if (w != run)
                    std::memmove(p + w, p + run, size_t(i - run));
                w += i - run;
            }
            if (i >= n)
                break;
            endField();
            if (p[i] == delimiter) {
                ++i;
                fieldStart = w = i;
            } else {
                i += (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') ? 2 : 1;
                ++line;
                endOfRecord = true;
            }
        }
        if (!endOfRecord)
            endField();
        const int lastLine = endOfRecord ? line - 1 : line;
        while (nextBad < badLines.size() && badLines[nextBad] < record.number)
            ++nextBad;
        while (nextNul < nulLines.size() && nulLines[nextNul] < record.number)
            ++nextNul;
        if (nextBad < badLines.size() && badLines[nextBad] <= lastLine)
            record.problem = LineProblem::Encoding;
        else if (nextNul < nulLines.size() && nulLines[nextNul] <= lastLine)
            record.problem = LineProblem::Nul;
        else if (tooMany)
            record.problem = LineProblem::TooManyFields;
        else if (truncated)
            record.problem = LineProblem::TooLong;
        // Lines with nothing in them are no records (spreadsheets end files with ",,,,,").
        bool blank = true;
        for (int c = 0; c < record.count && blank; ++c)
            blank = isBlank(file.view(record, c));
        if (!blank || record.problem != LineProblem::None)
            file.lines << record;
        else
            file.spans.resize(size_t(record.first));
    }
    return file;
}

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Automatic:
    case Encoding::Utf8:
        break;
    case Encoding::Gb18030:
        return QStringLiteral("GB18030");
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        return QStringLiteral("UTF-16");
    case Encoding::Utf32Le:
    case Encoding::Utf32Be:
        return QStringLiteral("UTF-32");
    }
    return QStringLiteral("UTF-8");
}

QString fieldTitle(Field field)
{
    switch (field) {
    case Field::Ignore:
        return QStringLiteral("（不导入）");
    case Field::Date:
        return QStringLiteral("日期");
    case Field::Category:
        return QStringLiteral("类别");
    case Field::Summary:
        return QStringLiteral("摘要");
    case Field::Counterparty:
        return QStringLiteral("单位名称");
    case Field::Total:
        return QStringLiteral("总额");
    case Field::Settled:
        return QStringLiteral("已收/已付金额");
    case Field::Outstanding:
        return QStringLiteral("应收/应付账款");
    case Field::IncomeTotal:
        return QStringLiteral("收入总额");
    case Field::Received:
        return QStringLiteral("已收金额");
    case Field::Receivable:
        return QStringLiteral("应收账款");
    case Field::ExpenseTotal:
        return QStringLiteral("支出总额");
    case Field::Paid:
        return QStringLiteral("已付金额");
    case Field::Payable:
        return QStringLiteral("应付账款");
    case Field::Number:
        return QStringLiteral("编号（定先后）");
    }
    return {};
}

QVector<Field> allFields()
{
    QVector<Field> all;
    for (int f = int(Field::Ignore); f <= int(Field::Number); ++f)
        all << Field(f);
    return all;
}

QVector<Field> guessMapping(const QStringList& header)
{
    static const QHash<QString, Field> words = {
        {QStringLiteral("编号"), Field::Number},
        {QStringLiteral("日期"), Field::Date},
        {QStringLiteral("登记日期"), Field::Date},
        {QStringLiteral("类别"), Field::Category},
        {QStringLiteral("类型"), Field::Category},
        {QStringLiteral("收支"), Field::Category},
        {QStringLiteral("摘要"), Field::Summary},
        {QStringLiteral("项目摘要"), Field::Summary},
        {QStringLiteral("单位名称"), Field::Counterparty},
        {QStringLiteral("单位"), Field::Counterparty},
        {QStringLiteral("对方"), Field::Counterparty},
        {QStringLiteral("总额"), Field::Total},
        {QStringLiteral("金额"), Field::Total},
        {QStringLiteral("收入总额"), Field::IncomeTotal},
        {QStringLiteral("已收金额"), Field::Received},
        {QStringLiteral("应收账款"), Field::Receivable},
        {QStringLiteral("支出总额"), Field::ExpenseTotal},
        {QStringLiteral("已付金额"), Field::Paid},
        {QStringLiteral("应付账款"), Field::Payable},
    };
    QVector<Field> mapping;
    QSet<Field> taken;
    for (const QString& title : header) {
        Field f = words.value(text::plainTitle(title), Field::Ignore);
        if (taken.contains(f))
            f = Field::Ignore;
        if (f != Field::Ignore)
            taken.insert(f);
        mapping << f;
    }
    return mapping;
}

namespace {

QString problemText(LineProblem problem, Encoding encoding)
{
    switch (problem) {
    case LineProblem::None:
        break;
    case LineProblem::Encoding:
        if (isWide(encoding))
            return QStringLiteral("文字编码无效（不是有效的 %1）").arg(encodingName(encoding));
        return QStringLiteral("文字编码无效（不是 UTF-8，也不是 GB18030）");
    case LineProblem::TooLong:
        return QStringLiteral("一个字段超过%1个字符").arg(kMaxFieldChars);
    case LineProblem::TooManyFields:
        return QStringLiteral("字段超过%1个").arg(kMaxFields);
    case LineProblem::Nul:
        return QStringLiteral("含有空字符（NUL），不是文字");
    }
    return {};
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the text is yyyy-mm-dd, alone or with hh:mm or hh:mm:ss after a blank, and if so
// whether that is a real day; nothing when it is written some other way.
std::optional<bool> isRealStoredDay(std::string_view t)
{
    auto digits = [&t](size_t at, size_t n) {
        return std::all_of(t.begin() + qsizetype(at), t.begin() + qsizetype(at + n), isDigit);
    };
    if (t.size() < 10 || t[4] != '-' || t[7] != '-' || !digits(0, 4) || !digits(5, 2) || !digits(8, 2))
        return std::nullopt;
    const std::string_view time = t.substr(10);
    if (!time.empty() &&
        !(time[0] == ' ' && (time.size() == 6 || (time.size() == 9 && time[6] == ':' && digits(17, 2))) &&
          digits(11, 2) && time[3] == ':' && digits(14, 2)))
        return std::nullopt;
    auto number = [&t](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i)
            v = v * 10 + (t[i] - '0');
        return v;
    };
    const int year = number(0, 4);
    return year >= 1900 && QDate::isValid(year, number(5, 2), number(8, 2));
}

// A real date in one of the ways spreadsheets write one: 2013-07-26, 2013/7/26, 2013.7.26,
// 2013年7月26日, 20130726, with or without a time after it.
std::optional<std::string_view> normalDate(std::string_view text, std::string* changed)
{
    // The stored form itself, as every export and app writes it: no pattern to match.
    if (const std::optional<bool> real = isRealStoredDay(text))
        return *real ? std::optional(text.substr(0, 10)) : std::nullopt;
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})(?:[-/.年](\\d{1,2})[-/.月](\\d{1,2})日?|(\\d{2})(\\d{2}))(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2})?)?$"));
    const auto m = re.match(qs(text));
    if (!m.hasMatch())
        return std::nullopt;
    const int y = m.captured(1).toInt();
    const int mo = (m.capturedLength(2) ? m.captured(2) : m.captured(4)).toInt();
    const int d = (m.capturedLength(3) ? m.captured(3) : m.captured(5)).toInt();
    const QDate date(y, mo, d);
    if (!date.isValid() || y < 1900)
        return std::nullopt;
    *changed = date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    return std::string_view(*changed);
}

// -?(\d+(\.\d*)?|\.\d+)
bool isPlainDecimal(std::string_view t)
{
    size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
    int digits = 0, dots = 0;
    for (; i < t.size(); ++i) {
        if (t[i] == '.') {
            if (++dots > 1)
                return false;
        } else if (isDigit(t[i])) {
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0;
}

// Whether the text is an exact decimal amount. It is stored as written, without blanks,
// currency sign or thousands separators: *changed gets that form unless it is the text already.
bool normalAmount(std::string_view raw, std::string* changed)
{
    // As an export writes it: nothing to take off.
    if (raw.size() <= 25 && isPlainDecimal(raw))
        return Money::parse(raw).has_value();
    QString text = qs(raw);
    text.remove(u' ');
    if (text.startsWith(u'¥') || text.startsWith(u'￥'))
        text.remove(0, 1);
    if (text.startsWith(u'+'))
        text.remove(0, 1);
    static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(,\\d{3})+(\\.\\d+)?$"));
    if (text.contains(u',') && grouped.match(text).hasMatch())
        text.remove(u',');
    *changed = text.toStdString();
    return changed->size() <= 25 && isPlainDecimal(*changed) && Money::parse(std::string_view(*changed));
}

std::string keyAmount(std::string_view text)
{
    const std::optional<Money> m = Money::parse(text);
    return m ? m->toString().toStdString() : std::string(text);
}

// The six captions of an export's total lines, with or without a colon.
bool isTotalsCaption(std::string_view first)
{
    first = trimmed(first);
    if (first.size() < 12 || first.size() > 64)
        return false;
    std::string s;
    for (size_t i = 0; i < first.size();) {
        if (first[i] == ':') {
            ++i;
        } else if (first.substr(i, 3) == "：") {
            i += 3;
        } else {
            s += first[i++];
        }
    }
    static const std::string_view captions[] = {"收入总计", "已收总计", "应收总计", "支出总计", "已付总计", "应付总计"};
    return std::find(std::begin(captions), std::end(captions), s) != std::end(captions);
}

using text::kExpense;
using text::kIncome;
using text::kOwnText;

} // namespace

std::string recordKey(const std::string_view (&t)[7])
{
    std::string key;
    for (int k = 0; k < 7; ++k) {
        key += k < 4 ? std::string(t[k]) : keyAmount(t[k]);
        key += '\x1f';
    }
    return key;
}

std::string_view Checked::text(const CheckedLine& line, int which) const
{
    const Span s = line.texts[which];
    if (s.size == 0)
        return {};
    if (s.offset & kOwnText)
        return std::string_view(ownText).substr(s.offset & ~kOwnText, s.size);
    return {fileText.constData() + s.offset, s.size};
}

Record Checked::record(const CheckedLine& line) const
{
    std::string t[8];
    for (int k = 0; k < 8; ++k)
        t[k] = text(line, k);
    return Record{t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]};
}

QString skipText(Skip skip)
{
    switch (skip) {
    case Skip::None:
        break;
    case Skip::NotATrade:
        return QStringLiteral("不是交易，跳过");
    case Skip::Neutral:
        return QStringLiteral("不计收支，跳过");
    case Skip::NotCompleted:
        return QStringLiteral("交易未成功，跳过");
    case Skip::Refunded:
        return QStringLiteral("已全额退款，跳过");
    case Skip::OtherCurrency:
        return QStringLiteral("外币，不导入");
    case Skip::AlreadyImported:
        return QStringLiteral("已导入过，跳过");
    }
    return {};
}

Checked check(const File& file, const Mapping& mapping, const RecordKeys& existing, const RecordKeys& trades)
{
    if (mapping.statement.isStatement())
        return checkStatement(file, mapping, trades);
    Checked out;
    text::Spans spans(file, out);
    const Span income = spans.income, expense = spans.expense;

    QSet<QString> unknownWords;
    const QVector<Field>& cols = mapping.columns;
    auto columnOf = [&](Field f) { return int(cols.indexOf(f)); };
    const int cDate = columnOf(Field::Date), cCat = columnOf(Field::Category), cSum = columnOf(Field::Summary),
              cCp = columnOf(Field::Counterparty), cNum = columnOf(Field::Number);
    const int generic[3] = {columnOf(Field::Total), columnOf(Field::Settled), columnOf(Field::Outstanding)};
    const int incomeCols[3] = {columnOf(Field::IncomeTotal), columnOf(Field::Received), columnOf(Field::Receivable)};
    const int expenseCols[3] = {columnOf(Field::ExpenseTotal), columnOf(Field::Paid), columnOf(Field::Payable)};
    std::string changed;

    out.lines.reserve(file.lines.size());
    for (int li = mapping.firstLineIsHeader ? 1 : 0; li < file.lines.size(); ++li) {
        const Line& line = file.lines[li];
        CheckedLine& c = out.lines.emplace_back();
        c.line = line.number;
        auto at = [&](int column) { return trimmed(file.view(line, column)); };
        if (isTotalsCaption(file.view(line, 0))) {
            c.totals = true;
            continue;
        }
        if (line.problem != LineProblem::None) {
            c.errors << problemText(line.problem, file.encoding);
            ++out.errors;
            continue;
        }
        Span* const t = c.texts;
        auto amountsFilled = [&](const int(&cols3)[3]) {
            for (int col : cols3)
                if (!at(col).empty())
                    return true;
            return false;
        };
        // Category.
        auto categoryOf = [&](std::string_view word) -> std::optional<Span> {
            if (word == kIncome)
                return income;
            if (word == kExpense)
                return expense;
            return std::nullopt;
        };
        auto wrongCategory = [&](const QString& w) {
            c.errors << (w.isEmpty() ? QStringLiteral("缺少类别") : QStringLiteral("类别“%1”不是收入或支出").arg(w));
        };
        if (cCat >= 0) {
            const std::string_view word = at(cCat);
            if (const auto known = categoryOf(word)) {
                t[0] = *known;
            } else if (const QString w = qs(word); mapping.categoryWords.contains(w)) {
                if (const auto mapped = categoryOf(mapping.categoryWords.value(w).toStdString()))
                    t[0] = *mapped;
                else
                    wrongCategory(mapping.categoryWords.value(w));
            } else {
                unknownWords.insert(w);
                wrongCategory(w);
            }
        } else if (!mapping.fixedCategory.isEmpty()) {
            if (const auto fixed = categoryOf(mapping.fixedCategory.toStdString()))
                t[0] = *fixed;
            else
                wrongCategory(mapping.fixedCategory);
        } else {
            const bool in = amountsFilled(incomeCols), ex = amountsFilled(expenseCols);
            if (in != ex)
                t[0] = in ? income : expense;
            else
                c.errors << QStringLiteral("无法判断是收入还是支出");
        }
        // Date.
        const std::string_view dateText = at(cDate);
        changed.clear();
        if (cDate < 0 || dateText.empty())
            c.errors << QStringLiteral("缺少日期");
        else if (const std::optional<std::string_view> day = normalDate(dateText, &changed))
            t[1] = spans.day(*day, changed);
        else
            c.errors << QStringLiteral("日期“%1”不是有效的日期").arg(qs(dateText));
        // Texts, exactly as written (an export's formula guard taken off again).
        auto text = [&](int column, const QString& name, Span* into) {
            const std::string_view v = unguarded(file.view(line, column));
            *into = spans.inFile(v);
            const bool blank = trimmed(v).empty();
            // Only a text of more bytes than the limit can have more characters.
            const qsizetype length = qsizetype(v.size()) > recordrules::kTextMax ? utf16Length(v) : 0;
            switch (recordrules::textFault(blank, length)) {
            case recordrules::Fault::Missing:
                c.errors << QStringLiteral("缺少%1").arg(name);
                break;
            case recordrules::Fault::TooLong:
                c.errors << QStringLiteral("%1超过%2个字").arg(name).arg(recordrules::kTextMax);
                break;
            default:
                break;
            }
        };
        text(cSum, QStringLiteral("摘要"), &t[2]);
        text(cCp, QStringLiteral("单位名称"), &t[3]);
        // Amounts: the generic columns, else those of the record's category.
        if (t[0].size != 0) {
            const bool isIncome = t[0].offset == income.offset;
            const int(&ownCols)[3] = isIncome ? incomeCols : expenseCols;
            const int(&otherCols)[3] = isIncome ? expenseCols : incomeCols;
            if (generic[0] < 0 && amountsFilled(otherCols))
                c.errors << (isIncome ? QStringLiteral("收入记录不能有支出金额")
                                      : QStringLiteral("支出记录不能有收入金额"));
            auto name = [isIncome](int k) {
                static constexpr recordrules::Part parts[3] = {recordrules::Part::Total, recordrules::Part::Settled,
                                                               recordrules::Part::Outstanding};
                return recordrules::amountName(parts[k], isIncome);
            };
            bool amountsOk = true;
            std::optional<Money> value[3];
            for (int k = 0; k < 3; ++k) {
                const std::string_view raw = at(generic[k] >= 0 ? generic[k] : ownCols[k]);
                if (raw.empty())
                    continue;
                changed.clear();
                if (!normalAmount(raw, &changed)) {
                    c.errors << QStringLiteral("%1“%2”不是金额").arg(name(k), qs(raw));
                    amountsOk = false;
                    continue;
                }
                t[4 + k] = changed.empty() ? spans.inFile(raw) : spans.own(changed);
                value[k] = Money::parse(changed.empty() ? raw : std::string_view(changed));
            }
            if (t[4].size == 0 && amountsOk) {
                c.errors << QStringLiteral("缺少%1").arg(name(0));
                amountsOk = false;
            }
            // What the entry dialogs do: an unsaid settled part is the whole total, the
            // outstanding part is what is left.
            if (amountsOk) {
                if (t[5].size == 0) {
                    t[5] = t[4];
                    value[1] = value[0];
                }
                if (t[6].size == 0)
                    t[6] = spans.own((*value[0] - *value[1]).toFixed(2).toStdString());
            }
        }
        if (cNum >= 0) {
            std::string_view num = at(cNum);
            if (!num.empty() && num[0] == '+')
                num.remove_prefix(1);
            const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), c.order);
            if (ec != std::errc() || end != num.data() + num.size())
                c.order = 0;
        }
        if (c.errors.isEmpty()) {
            ++out.importable;
            if (!existing.empty()) {
                std::string_view texts[7];
                for (int k = 0; k < 7; ++k)
                    texts[k] = out.text(c, k);
                if (existing.contains(recordKey(texts))) {
                    c.duplicate = true;
                    ++out.duplicates;
                }
            }
        } else {
            ++out.errors;
        }
    }
    out.categoryWordsUnknown = QStringList(unknownWords.begin(), unknownWords.end());
    out.categoryWordsUnknown.removeAll(QString());
    std::sort(out.categoryWordsUnknown.begin(), out.categoryWordsUnknown.end());
    return out;
}

QVector<const CheckedLine*> toImport(const Checked& checked, bool skipDuplicates)
{
    QVector<const CheckedLine*> lines;
    lines.reserve(checked.lines.size());
    for (const CheckedLine& l : checked.lines)
        if (l.errors.isEmpty() && !l.totals && l.skip == Skip::None && !(skipDuplicates && l.duplicate))
            lines << &l;
    // Record numbers of an export give the order in which the records were made.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const CheckedLine* a, const CheckedLine* b) { return a->order < b->order; });
    return lines;
}

QString describe(const CheckedLine& line)
{
    return QStringLiteral("第%1行：%2").arg(line.line).arg(line.errors.join(QStringLiteral("；")));
}

} // namespace csvimport

namespace csvimport::text {

std::string_view trimmed(std::string_view s)
{
    return csvimport::trimmed(s);
}

size_t utf16Prefix(std::string_view s, qsizetype limit)
{
    return csvimport::utf16Prefix(s, limit);
}

qsizetype utf16Length(std::string_view s)
{
    return csvimport::utf16Length(s);
}

std::optional<std::string_view> normalDate(std::string_view text, std::string* changed)
{
    return csvimport::normalDate(text, changed);
}

bool normalAmount(std::string_view raw, std::string* changed)
{
    return csvimport::normalAmount(raw, changed);
}

std::string_view unguarded(std::string_view t)
{
    return csvimport::unguarded(t);
}

QString lineProblemText(LineProblem problem, Encoding encoding)
{
    return problemText(problem, encoding);
}

QString plainTitle(const QString& title)
{
    const QByteArray utf8 = title.toUtf8();
    QString t = qs(unguarded(trimmed(std::string_view(utf8.constData(), size_t(utf8.size()))))).trimmed();
    for (const char16_t c : {u' ', u'\t', u'\u3000', u'"', u':', u'：', u'∧', u'∨'})
        t.remove(c);
    t.replace(u'（', u'(').replace(u'）', u')');
    return t;
}

} // namespace csvimport::text
