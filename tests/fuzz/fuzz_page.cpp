// Pages from the network: the reduction must end, stay within its limits and give well-formed
// markup of the few elements it allows, whatever the page holds.
#include "quillet/info/safepage.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

namespace {

// Aborts on a false check, so libFuzzer reports the input as a crash.
void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Every tag is an allowed one, tags balance, only links carry an attribute and only a web address.
void checkMarkup(const QString& html)
{
    // The tags that must close again; br, the one tag without a close, is passed over before this
    // list is consulted.
    static const QStringList paired = {
        QStringLiteral("p"),  QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
        QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("li"),
        QStringLiteral("b"),  QStringLiteral("i"),  QStringLiteral("a")};
    QStringList open;
    int lists = 0;
    qsizetype i = 0;
    // Walks each '<' to the next '>'; indexOf gives -1 when no '>' follows, so the check below
    // fails on an unclosed tag.
    while ((i = html.indexOf(QLatin1Char('<'), i)) >= 0) {
        const qsizetype end = html.indexOf(QLatin1Char('>'), i);
        check(end > i);
        QString tag = html.mid(i + 1, end - i - 1);
        i = end + 1;
        if (tag == QLatin1String("br"))
            continue;
        if (tag.startsWith(QLatin1Char('/'))) {
            tag.remove(0, 1);
            // A close must match the latest open tag, so "<b><i></b>" fails.
            check(!open.isEmpty() && open.takeLast() == tag);
            if (tag == QLatin1String("ul") || tag == QLatin1String("ol"))
                --lists;
            continue;
        }
        if (tag.startsWith(QLatin1String("a "))) {
            check(tag.startsWith(QLatin1String("a href=\"http://")) ||
                  tag.startsWith(QLatin1String("a href=\"https://")));
            // Exactly two quotes, the last closing the tag, leaves room for the href alone: a
            // second attribute such as title="y" brings four quotes and fails.
            check(tag.endsWith(QLatin1Char('"')) && tag.count(QLatin1Char('"')) == 2);
            tag = QStringLiteral("a");
        }
        check(paired.contains(tag));
        if (tag == QLatin1String("ul") || tag == QLatin1String("ol"))
            check(++lists <= safepage::kMaxListDepth);
        open << tag;
        // Bounds nesting at two levels per allowed list depth (a list and its item) plus four
        // more.
        check(open.size() <= safepage::kMaxListDepth * 2 + 4);
    }
    check(open.isEmpty());
    // Equal counts catch a stray '>' outside any tag, which the scan from each '<' never reaches.
    check(html.count(QLatin1Char('>')) == html.count(QLatin1Char('<')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString html = safepage::reduce(page, QUrl(QStringLiteral("http://news.example/a/b.html")));
    // The reduced page may pass kMaxOutput by at most 4096 characters.
    check(html.size() <= safepage::kMaxOutput + 4096);
    checkMarkup(html);
    const QString text = safepage::elementText(page, QStringLiteral("now"));
    // The text of the element "now" stays within kMaxOutput plus one and carries no blanks at
    // either end.
    check(text.size() <= safepage::kMaxOutput + 1 && text.trimmed() == text);
    return 0;
}
