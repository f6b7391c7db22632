#pragma once

#include <QString>
#include <QUrl>

// Pages from the network are never shown as they come: they are reduced to a small set of
// elements first, in time and memory proportional to the page and never beyond fixed limits.
namespace safepage {

// Characters of a page that are looked at; the rest is ignored.
constexpr qsizetype kMaxInput = 1 << 20;
// Characters of markup the reduction produces at most (plus the tags that close it).
constexpr qsizetype kMaxOutput = 256 * 1024;
// Lists nested deeper than this are shown at this depth.
constexpr int kMaxListDepth = 8;

// The page as text, paragraphs, line breaks, headings, bold and italic, lists and links to web
// addresses (relative ones resolved against base). Scripts, styles, pictures, forms and
// everything else that names a resource are dropped; tables become one paragraph per row.
QString reduce(const QString& html, const QUrl& base);

// The text of the first element whose id is exactly id, tags out, entities decoded, blanks
// collapsed and trimmed; a null QString when there is none.
QString elementText(const QString& html, const QString& id);

} // namespace safepage
