/*
 * Turns an HTML page into a small, well-formed subset and reads the text of one element by its id.
 * Tokenizer splits the input into text and tag tokens in a single forward pass. In reduce, Reducer
 * turns those tokens into paragraphs, headings, lists, line breaks, bold, italic and http(s) links
 * only; all other markup is dropped and all text is escaped. Bounds on the input, the output,
 * names, attributes, references and list depth keep the work in proportion to the page's size.
 * elementText reads the same tokens and gathers only the text inside the matched element, with its
 * spaces collapsed.
 */
#include "quillet/info/safepage.h"

#include <QList>
#include <QStringView>

#include <vector>

namespace safepage {
namespace {

// Bounds on the attributes kept per tag, the length of a tag or attribute name, an attribute
// value's length and the characters scanned for a reference name.
constexpr int kMaxAttributes = 32;
constexpr qsizetype kMaxNameLength = 32;
constexpr qsizetype kMaxAttributeValue = 2048;
constexpr qsizetype kMaxReference = 32;

struct Attribute {
    QString name;
    QString value;
};

// Tokenizer::next returns one of these. Done means the input is used up. Text carries decoded text
// in name. Start or End carries a tag's lower-case name, and End tags never carry attributes.
struct Token {
    enum Kind { Done, Text, Start, End };
    Kind kind = Done;
    QString name; // a tag's lower-case name, or the decoded text
    QList<Attribute> attributes;
    bool selfClosing = false;

    // Returns the first attribute with that name, or a null string. Names are stored in lower
    // case, so wanted must be lower case too.
    QString attribute(QLatin1StringView wanted) const
    {
        for (const Attribute& a : attributes)
            if (a.name == wanted)
                return a.value;
        return {};
    }
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isBlank(QChar c)
{
    // Only the HTML blanks count here; other Unicode spaces count as text.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Control characters other than blanks (a NUL, a vertical tab, the C1 range) mean nothing on a
// page and are dropped from what is shown.
// So are the bidirectional controls (U+202E and its kin), which turn the shown text around.
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    const bool bidi =
        u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    // Other_Control covers the C0 and C1 ranges; tab, newline, CR and form feed are kept out of it
    // because they are blanks.
    return bidi || (c.category() == QChar::Other_Control && !isBlank(c));
}

QChar asciiLower(QChar c)
{
    // Only A to Z are lowered, so any other letters in a tag name stay as written. Adding 32 maps
    // 'A' (0x41) to 'a' (0x61).
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

bool isOneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == QLatin1StringView(n))
            return true;
    return false;
}

// Elements whose content is not markup: skipped up to their end tag.
bool isRawText(const QString& name)
{
    return isOneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript",
                          "plaintext"});
}

// Elements whose content is not text for a reader.
bool isHiddenContainer(const QString& name)
{
    return isOneOf(name, {"svg", "math", "select", "object", "template", "video", "audio", "canvas", "map"});
}

bool isVoid(const QString& name)
{
    // Elements with no content or end tag; elementText returns empty text for them at once.
    return isOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                          "track", "wbr"});
}

// Elements that end the paragraph before them.
bool isBlock(const QString& name)
{
    return isOneOf(name, {"p",        "div",    "section",    "article", "header",  "footer",  "nav",        "main",
                          "aside",    "center", "blockquote", "pre",     "address", "figure",  "figcaption", "form",
                          "fieldset", "dl",     "dt",         "dd",      "hr",      "table",   "caption",    "tr",
                          "thead",    "tbody",  "tfoot",      "body",    "html",    "details", "summary",    "li",
                          "ul",       "ol",     "h1",         "h2",      "h3",      "h4",      "h5",         "h6"});
}

int headingLevel(const QString& name)
{
    // h1 to h6 give 1 to 6. "hr", "h7" and "header" give 0, which startTag reads as "not a
    // heading".
    if (name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6')
        return name[1].unicode() - u'0';
    return 0;
}

// The named references that are decoded; appendDecoded leaves any other name as written.
const struct {
    const char* name;
    char16_t code;
} kEntities[] = {
    {"amp", u'&'},     {"lt", u'<'},       {"gt", u'>'},      {"quot", u'"'},     {"apos", u'\''},   {"nbsp", 0xA0},
    {"copy", 0xA9},    {"reg", 0xAE},      {"trade", 0x2122}, {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013},
    {"middot", 0xB7},  {"bull", 0x2022},   {"laquo", 0xAB},   {"raquo", 0xBB},    {"ldquo", 0x201C}, {"rdquo", 0x201D},
    {"lsquo", 0x2018}, {"rsquo", 0x2019},  {"yen", 0xA5},     {"times", 0xD7},    {"deg", 0xB0},     {"ensp", 0x2002},
    {"emsp", 0x2003},  {"thinsp", 0x2009},
};

// The code point a character reference stands for; 0 when it is none we know.
char32_t referenceValue(QStringView ref)
{
    // The numeric form is decimal or hex: "#65" and "#x41" both give 'A'.
    if (ref.startsWith(u'#')) {
        const bool hex = ref.size() > 1 && (ref[1] == u'x' || ref[1] == u'X');
        const QStringView digits = ref.mid(hex ? 2 : 1);
        // Empty digits or more than eight of them make it no reference, so the '&' stays as
        // written.
        if (digits.isEmpty() || digits.size() > 8)
            return 0;
        bool ok = false;
        const uint v = digits.toUInt(&ok, hex ? 16 : 10);
        if (!ok)
            return 0;
        // A number that names no character (0, a value past U+10FFFF, or a surrogate) becomes
        // U+FFFD rather than staying as written. So "&#0;" shows as the replacement character.
        if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            return 0xFFFD;
        return v;
    }
    for (const auto& e : kEntities)
        if (ref == QLatin1StringView(e.name))
            return e.code;
    return 0;
}

// Appends s with its character references decoded; unknown ones stay as written.
void appendDecoded(QString& out, QStringView s)
{
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype amp = s.indexOf(u'&', i);
        if (amp < 0) {
            out += s.mid(i);
            return;
        }
        out += s.mid(i, amp - i);
        i = amp + 1;
        qsizetype end = i;
        // The reference name is read while its characters are '#', letters or digits, for at most
        // kMaxReference of them.
        while (end < s.size() && end - i < kMaxReference &&
               (s[end] == u'#' || isAsciiLetter(s[end]) || (s[end] >= u'0' && s[end] <= u'9')))
            ++end;
        // A reference counts only when a ';' follows it at once. "AT&T" has no ';' after the 'T',
        // so code is 0: the '&' is copied and the scan resumes at that 'T'. "&amp;" decodes to
        // '&', and i moves past the ';'.
        const char32_t code = (end < s.size() && s[end] == u';' && end > i) ? referenceValue(s.mid(i, end - i)) : 0;
        if (code == 0) {
            out += u'&';
            continue;
        }
        // A code point above U+FFFF takes a surrogate pair in a QString.
        if (QChar::requiresSurrogates(code)) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
        i = end + 1;
    }
}

// Splits a page into text and tags in one pass; every step moves forward, so the work is
// proportional to the page whatever it holds.
class Tokenizer {
public:
    // Input past kMaxInput characters is ignored. s_ only views html, so the string must live as
    // long as the tokenizer.
    explicit Tokenizer(QStringView html) : s_(html.left(kMaxInput)) {}
    Token next();

private:
    // Returns the index just past the next what, or the end when there is none, so an unclosed
    // comment or tag swallows the rest of the page.
    qsizetype skipPast(QStringView what, qsizetype from) const
    {
        const qsizetype at = s_.indexOf(what, from);
        return at < 0 ? s_.size() : at + what.size();
    }

    QStringView s_;
    qsizetype pos_ = 0;
    QString rawEnd_; // set after the start tag of a raw-text element
};

Token Tokenizer::next()
{
    const qsizetype size = s_.size();
    while (pos_ < size) {
        // The content of a raw-text element is skipped up to its "</name", matched
        // case-insensitively, and the end tag itself is then read as an ordinary token. Without an
        // end tag, the rest of the page is dropped.
        if (!rawEnd_.isEmpty()) {
            const qsizetype at = s_.indexOf(QString(QStringLiteral("</") + rawEnd_), pos_, Qt::CaseInsensitive);
            pos_ = at < 0 ? size : at;
            rawEnd_.clear();
            continue;
        }
        Token t;
        // Text runs up to the next '<' and comes back decoded as one token.
        if (s_[pos_] != u'<') {
            qsizetype lt = s_.indexOf(u'<', pos_);
            if (lt < 0)
                lt = size;
            t.kind = Token::Text;
            appendDecoded(t.name, s_.mid(pos_, lt - pos_));
            pos_ = lt;
            return t;
        }
        const QStringView rest = s_.mid(pos_);
        // The search for "-->" starts after the four opening characters.
        if (rest.startsWith(u"<!--")) {
            pos_ = skipPast(u"-->", pos_ + 4);
            continue;
        }
        // Doctypes, processing instructions and the other "<!" forms end at the first '>'.
        if (rest.size() > 1 && (rest[1] == u'!' || rest[1] == u'?')) {
            pos_ = skipPast(u">", pos_ + 2);
            continue;
        }
        const bool end = rest.size() > 1 && rest[1] == u'/';
        qsizetype i = pos_ + (end ? 2 : 1);
        // A '<' not followed by a letter, as in "a < b", is text and comes back as a one-character
        // "<" token.
        if (i >= size || !isAsciiLetter(s_[i])) {
            if (end) { // "</" and no name: a bogus comment
                pos_ = skipPast(u">", i);
                continue;
            }
            t.kind = Token::Text;
            t.name = QStringLiteral("<");
            ++pos_;
            return t;
        }
        t.kind = end ? Token::End : Token::Start;
        // The tag name runs up to a blank, '/' or '>'. Characters past kMaxNameLength are still
        // read but not kept.
        for (; i < size && !isBlank(s_[i]) && s_[i] != u'/' && s_[i] != u'>'; ++i)
            if (t.name.size() < kMaxNameLength)
                t.name += asciiLower(s_[i]);
        // Each pass reads one attribute name with an optional value, or stops at '>' or at the end
        // of the input.
        for (;;) {
            // A '/' between attributes is skipped; only a '/' directly before '>' marks the tag
            // self-closing.
            for (; i < size && (isBlank(s_[i]) || s_[i] == u'/'); ++i)
                if (s_[i] == u'/' && i + 1 < size && s_[i + 1] == u'>')
                    t.selfClosing = true;
            if (i >= size)
                break;
            if (s_[i] == u'>') {
                ++i;
                break;
            }
            const qsizetype nameStart = i;
            while (i < size && !isBlank(s_[i]) && s_[i] != u'/' && s_[i] != u'>' && s_[i] != u'=')
                ++i;
            if (i == nameStart) // a stray '=' is part of the name
                ++i;
            const QStringView name = s_.mid(nameStart, i - nameStart);
            while (i < size && isBlank(s_[i]))
                ++i;
            QStringView value;
            if (i < size && s_[i] == u'=') {
                ++i;
                while (i < size && isBlank(s_[i]))
                    ++i;
                // A quoted value runs to the matching quote, so a '>' inside quotes does not end
                // the tag. An unclosed quote takes the rest of the page.
                if (i < size && (s_[i] == u'"' || s_[i] == u'\'')) {
                    qsizetype close = s_.indexOf(s_[i], i + 1);
                    if (close < 0)
                        close = size;
                    value = s_.mid(i + 1, close - i - 1);
                    i = close < size ? close + 1 : size;
                } else {
                    // An unquoted value stops at a blank or '>'; a '/' becomes part of it.
                    const qsizetype valueStart = i;
                    while (i < size && !isBlank(s_[i]) && s_[i] != u'>')
                        ++i;
                    value = s_.mid(valueStart, i - valueStart);
                }
            }
            // Attributes of end tags, attributes past the 32nd and attributes with overlong names
            // are parsed only to move past them and are not kept. Values are cut to
            // kMaxAttributeValue characters before they are decoded.
            if (!end && t.attributes.size() < kMaxAttributes && name.size() <= kMaxNameLength) {
                Attribute a;
                a.name = name.toString().toLower();
                appendDecoded(a.value, value.left(kMaxAttributeValue));
                t.attributes.append(a);
            }
        }
        pos_ = i;
        // A self-closing raw-text start tag sets no skip, so "<script/>" does not hide what
        // follows it.
        if (t.kind == Token::Start && !t.selfClosing && isRawText(t.name))
            rawEnd_ = t.name;
        return t;
    }
    return {};
}

// Characters in a row without a place to break the line, after which one is made: the text
// layout takes time growing with the square of an unbreakable word's length.
constexpr int kMaxUnbroken = 32;

// Appends s escaped for HTML while out stays within limit; never splits a surrogate pair.
void appendEscaped(QString& out, QStringView s, qsizetype limit)
{
    int unbroken = 0;
    // The limit is checked before each character, so out may exceed it by one escape or one
    // surrogate pair, but a pair is never split.
    for (qsizetype i = 0; i < s.size() && out.size() < limit; ++i) {
        const QChar c = s[i];
        // A blank or an ideograph is a place to break; a long word gets a zero-width space.
        const char16_t u = c.unicode();
        // A run without a break gets a zero-width space once it passes kMaxUnbroken. A 40-letter
        // word gets one U+200B before its 33rd letter, and the count restarts at 1 for that
        // letter.
        if (c.isSpace() || (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF))
            unbroken = 0;
        else if (++unbroken > kMaxUnbroken) {
            out += QChar(0x200B);
            unbroken = 1;
        }
        switch (c.unicode()) {
        // The four markup characters are escaped, so page text can never open a tag in the output.
        case u'&':
            out += QLatin1StringView("&amp;");
            break;
        case u'<':
            out += QLatin1StringView("&lt;");
            break;
        case u'>':
            out += QLatin1StringView("&gt;");
            break;
        case u'"':
            out += QLatin1StringView("&quot;");
            break;
        default:
            // A high surrogate is kept only together with the low one after it. Lone surrogates
            // and controls are dropped.
            if (c.isHighSurrogate()) {
                if (i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                    out += c;
                    out += s[++i];
                }
            } else if (!c.isLowSurrogate() && !isControl(c)) {
                out += c;
            }
        }
    }
}

// Writes the reduced page: blocks never nest except lists, whose depth is bounded, and each
// run of text carries its own bold, italic and link tags, so the output is always well formed.
class Reducer {
public:
    explicit Reducer(const QUrl& base) : base_(base) {}

    // reduce stops feeding tokens once this holds.
    bool full() const { return out_.size() >= kMaxOutput; }
    void feed(const Token& t)
    {
        if (t.kind == Token::Text)
            text(t.name);
        else if (t.kind == Token::Start)
            startTag(t);
        else
            endTag(t.name);
    }
    // Closes the open block and every open list, so the result is well formed even when the page
    // ends in the middle of a list.
    QString finish()
    {
        closeBlock();
        while (!lists_.empty())
            closeList();
        return out_;
    }

private:
    enum class Block { None, Paragraph, Heading, Item };

    void text(const QString& s);
    void startTag(const Token& t);
    void endTag(const QString& name);
    void openBlock(Block kind, int level = 0);
    // Text outside any block opens a paragraph, or a list item when a list is open.
    void ensureBlock()
    {
        if (block_ == Block::None)
            openBlock(lists_.empty() ? Block::Paragraph : Block::Item);
    }
    void closeBlock();
    void closeList();
    QString webLink(const QString& href) const;

    QString out_;
    QUrl base_;
    std::vector<bool> lists_; // true: numbered
    int listsBeyond_ = 0;     // lists not opened because they were nested too deep
    // The depth of open hidden containers; while it is above 0, text and tags are ignored.
    int hidden_ = 0;
    Block block_ = Block::None;
    // The level of the open heading, kept for its end tag.
    int heading_ = 0;
    // Whether the current line already has text; a collapsed space is never written at the start
    // of a line.
    bool lineHasText_ = false;
    // Set when a blank was seen since the last character written; it becomes one space before the
    // next character.
    bool space_ = false;
    // Nesting counts of b/strong and i/em, capped at 1000 and floored at 0.
    int bold_ = 0;
    int italic_ = 0;
    // The escaped http(s) target of the open link; empty outside a link.
    QString link_;
};

void Reducer::text(const QString& s)
{
    if (hidden_ > 0)
        return;
    qsizetype first = 0;
    while (first < s.size() && isBlank(s[first]))
        ++first;
    // Text that is all blanks writes nothing but leaves a space pending.
    if (first == s.size()) {
        space_ = space_ || !s.isEmpty();
        return;
    }
    ensureBlock();
    if (first > 0)
        space_ = true;
    QString run;
    run.reserve(s.size() - first + 1);
    // Example: "  hi  there " after text on the same line writes " hi there" and leaves space_ set
    // for the next run.
    for (qsizetype i = first; i < s.size(); ++i) {
        if (isBlank(s[i])) {
            space_ = true;
            continue;
        }
        if (space_ && (lineHasText_ || !run.isEmpty()))
            run += u' ';
        space_ = false;
        run += s[i];
    }
    lineHasText_ = true;
    // Each run wraps itself in the open link, bold and italic tags and closes them again, so no
    // output tag crosses a block boundary.
    if (!link_.isEmpty())
        out_ += QStringLiteral("<a href=\"%1\">").arg(link_);
    if (bold_ > 0)
        out_ += QLatin1StringView("<b>");
    if (italic_ > 0)
        out_ += QLatin1StringView("<i>");
    appendEscaped(out_, run, kMaxOutput);
    if (italic_ > 0)
        out_ += QLatin1StringView("</i>");
    if (bold_ > 0)
        out_ += QLatin1StringView("</b>");
    if (!link_.isEmpty())
        out_ += QLatin1StringView("</a>");
}

void Reducer::startTag(const Token& t)
{
    const QString& name = t.name;
    // Hidden containers are counted even inside other ones; a self-closing one opens nothing.
    if (isHiddenContainer(name)) {
        if (!t.selfClosing)
            ++hidden_;
        return;
    }
    if (hidden_ > 0)
        return;
    // A line break starts a new line in the current block and drops any pending space, so no space
    // is carried across it.
    if (name == QLatin1StringView("br")) {
        ensureBlock();
        out_ += QLatin1StringView("<br>");
        lineHasText_ = false;
        space_ = false;
    } else if (const int level = headingLevel(name)) {
        openBlock(Block::Heading, level);
    } else if (name == QLatin1StringView("ul") || name == QLatin1StringView("ol")) {
        // A list closes the paragraph before it. Lists beyond kMaxListDepth are counted in
        // listsBeyond_ instead of being written, and their items go into the deepest list that is
        // open.
        closeBlock();
        if (lists_.size() < kMaxListDepth) {
            lists_.push_back(name == QLatin1StringView("ol"));
            out_ += lists_.back() ? QLatin1StringView("<ol>") : QLatin1StringView("<ul>");
        } else {
            ++listsBeyond_;
        }
    } else if (name == QLatin1StringView("li")) {
        // An li outside any list only ends the current paragraph; the text that follows opens a
        // new one.
        if (lists_.empty())
            closeBlock();
        else
            openBlock(Block::Item);
    } else if (name == QLatin1StringView("td") || name == QLatin1StringView("th")) {
        // Cells of a row stand side by side in one paragraph.
        if (block_ != Block::None && lineHasText_)
            space_ = true;
    } else if (isBlock(name)) {
        closeBlock();
    } else if (name == QLatin1StringView("b") || name == QLatin1StringView("strong")) {
        bold_ = qMin(bold_ + 1, 1000);
    } else if (name == QLatin1StringView("i") || name == QLatin1StringView("em")) {
        italic_ = qMin(italic_ + 1, 1000);
    } else if (name == QLatin1StringView("a")) {
        // The link target is empty when href does not resolve to an http(s) address with a host;
        // the text is then written without a link.
        link_ = webLink(t.attribute(QLatin1StringView("href")));
    }
}

void Reducer::endTag(const QString& name)
{
    if (isHiddenContainer(name)) {
        // Floored at 0, so a stray end tag cannot keep a later hidden container from hiding.
        hidden_ = qMax(hidden_ - 1, 0);
        return;
    }
    if (hidden_ > 0)
        return;
    if (name == QLatin1StringView("ul") || name == QLatin1StringView("ol")) {
        closeBlock();
        // The end tag of a list that was not written is matched against listsBeyond_ first, so it
        // does not close a list that was written.
        if (listsBeyond_ > 0)
            --listsBeyond_;
        else if (!lists_.empty())
            closeList();
    } else if (isBlock(name)) {
        closeBlock();
    } else if (name == QLatin1StringView("b") || name == QLatin1StringView("strong")) {
        bold_ = qMax(bold_ - 1, 0);
    } else if (name == QLatin1StringView("i") || name == QLatin1StringView("em")) {
        italic_ = qMax(italic_ - 1, 0);
    } else if (name == QLatin1StringView("a")) {
        // Links do not nest: any </a> ends the open link.
        link_.clear();
    }
}

void Reducer::openBlock(Block kind, int level)
{
    // Each new block ends the one before it, so blocks never nest; only lists do.
    closeBlock();
    block_ = kind;
    heading_ = level;
    lineHasText_ = false;
    space_ = false;
    if (kind == Block::Heading)
        out_ += QStringLiteral("<h%1>").arg(level);
    else
        out_ += kind == Block::Item ? QLatin1StringView("<li>") : QLatin1StringView("<p>");
}

void Reducer::closeBlock()
{
    if (block_ == Block::Heading)
        out_ += QStringLiteral("</h%1>").arg(heading_);
    else if (block_ == Block::Item)
        out_ += QLatin1StringView("</li>");
    else if (block_ == Block::Paragraph)
        out_ += QLatin1StringView("</p>");
    block_ = Block::None;
    space_ = false;
}

// Precondition: lists_ is not empty.
void Reducer::closeList()
{
    out_ += lists_.back() ? QLatin1StringView("</ol>") : QLatin1StringView("</ul>");
    lists_.pop_back();
}

// A relative href is resolved against the page's base. Only http and https addresses with a host
// are kept, so javascript:, mailto: and data: links give no link. The result is HTML-escaped for
// the quoted href it goes into.
QString Reducer::webLink(const QString& href) const
{
    const QString written = href.trimmed();
    if (written.isEmpty())
        return {};
    const QUrl target = base_.resolved(QUrl(written));
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || target.host().isEmpty() ||
        (scheme != QLatin1StringView("http") && scheme != QLatin1StringView("https")))
        return {};
    return target.toString(QUrl::FullyEncoded).toHtmlEscaped();
}

} // namespace

QString reduce(const QString& html, const QUrl& base)
{
    Tokenizer tokens(html);
    Reducer reducer(base);
    // Tokens are fed until the input ends or the output reaches kMaxOutput; finish then closes
    // whatever is still open.
    for (Token t = tokens.next(); t.kind != Token::Done && !reducer.full(); t = tokens.next())
        reducer.feed(t);
    return reducer.finish();
}

QString elementText(const QString& html, const QString& id)
{
    Tokenizer tokens(html);
    Token t = tokens.next();
    // Finds the first start tag whose id attribute equals id exactly, case included.
    while (t.kind != Token::Done && !(t.kind == Token::Start && t.attribute(QLatin1StringView("id")) == id))
        t = tokens.next();
    if (t.kind == Token::Done)
        return {};
    // Built from a literal, not default-constructed, so a found element with no text can be told
    // from a missing id by isNull().
    QString text(QLatin1StringView(""));
    if (t.selfClosing || isVoid(t.name))
        return text;
    const QString tag = t.name;
    // Same-named tags inside the element are counted so that its own end tag is found. Text of
    // nested elements counts too, and reading stops once kMaxOutput characters are gathered.
    int depth = 1;
    bool space = false;
    for (t = tokens.next(); t.kind != Token::Done && text.size() < kMaxOutput; t = tokens.next()) {
        if (t.kind == Token::Text) {
            for (const QChar c : std::as_const(t.name)) {
                // Any kind of space counts here, so the text is trimmed as a caller trims it.
                if (c.isSpace()) {
                    space = true;
                    continue;
                }
                if (isControl(c))
                    continue;
                // A space is written only before a character that follows text, so the result has
                // no space at either end.
                if (space && !text.isEmpty())
                    text += u' ';
                space = false;
                text += c;
            }
        } else if (t.name == tag) {
            if (t.kind == Token::Start && !t.selfClosing)
                ++depth;
            else if (t.kind == Token::End && --depth == 0)
                break;
        } else if (isBlock(t.name) || t.name == QLatin1StringView("br")) {
            space = true;
        }
    }
    return text;
}

} // namespace safepage
