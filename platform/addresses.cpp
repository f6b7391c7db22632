/*
 * Builds the program's web page addresses by resolving fixed relative paths against one base. The
 * base comes from the QUILLET_SITE environment variable when it is set and from a built-in default
 * otherwise. site reads the variable on every call, so a change applies to the next address built.
 */
#include "platform/addresses.h"

#include <QString>

namespace addresses {
namespace {

const char* const kDefaultSite = "https://www.corvane.example/quillmate/";

QUrl page(const char* relative)
{
    return site().resolved(QUrl(QString::fromLatin1(relative)));
}

} // namespace

QUrl site()
{
    QString base = qEnvironmentVariable("QUILLET_SITE");
    if (base.isEmpty())
        base = QString::fromLatin1(kDefaultSite);
    // A base without a trailing slash would lose its last folder when pages are resolved.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base);
}

QUrl newsPage()
{
    return page("news.html");
}

QUrl versionPage()
{
    return page("version.html");
}

QUrl homePage()
{
    return page("index.html");
}

QUrl donationPage()
{
    return page("donate.html");
}

QUrl customerServicePage()
{
    return page("service.html");
}

QUrl forumPage()
{
    return page("forum/");
}

QUrl shopPage()
{
    return page("shop.html");
}

} // namespace addresses
