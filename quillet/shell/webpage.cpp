/*
 * Fetches one URL at a time through a QNetworkAccessManager. finished reports the result as raw
 * bytes through documentComplete, or as an error string through loadFailed. load drops any earlier
 * reply, and only the reply held in reply_ is ever reported. The webview helpers work on HTML
 * text: decodeHtml picks the declared character set, elementText pulls the visible text of an
 * element by id using regular expressions and QTextDocument, and prepareNewsBrowser sends clicked
 * web links to the system browser.
 */
#include "quillet/shell/webpage.h"

#include "platform/launcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>

WebPage::WebPage(const QString& name, QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this))
{
    setObjectName(name);
    connect(network_, &QNetworkAccessManager::finished, this, &WebPage::finished);
}

void WebPage::load(const QUrl& url)
{
    if (reply_) {
        QNetworkReply* old = reply_;
        // reply_ is cleared before abort. If aborting delivers finished for the old reply, it no
        // longer matches reply_, so it is treated as abandoned and raises no loadFailed.
        reply_ = nullptr;
        old->abort();
        old->deleteLater();
    }
    url_ = url;
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    // Redirects are followed unless they go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = network_->get(request);
}

void WebPage::finished(QNetworkReply* reply)
{
    // Every reply is scheduled for deletion, including abandoned ones, because the manager never
    // deletes them itself.
    reply->deleteLater();
    if (reply != reply_)
        return; // abandoned by a newer load
    reply_ = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        Q_EMIT loadFailed(reply->errorString());
        return;
    }
    // document_ changes only on success, so after a failed load document() still returns the
    // previous page.
    document_ = reply->readAll();
    Q_EMIT documentComplete(document_);
}

namespace webview {

QString decodeHtml(const QByteArray& html)
{
    // encodingForHtml reads a byte-order mark or a meta charset declaration. If it finds neither,
    // the text is read as UTF-8.
    QStringDecoder decoder(QStringDecoder::encodingForHtml(html).value_or(QStringConverter::Utf8));
    return decoder.decode(html);
}

QString elementText(const QString& html, const QString& id)
{
    // An opening tag carrying id="<id>", id='<id>' or id=<id> among its attributes.
    const QRegularExpression opening(
        QStringLiteral(R"(<([a-z][a-z0-9]*)\b[^>]*?\sid\s*=\s*(?:"%1"|'%1'|%1(?=[\s/>]))[^>]*>)")
            .arg(QRegularExpression::escape(id)),
        QRegularExpression::CaseInsensitiveOption);
    // Example for id "total": <td class="x" id="total">, <span id='total'> and <div id=total> all
    // match. id="totals" does not, because a quoted value must match exactly and an unquoted one
    // must be followed by whitespace, / or >. The required whitespace before id keeps data-id=
    // from matching.
    const QRegularExpressionMatch open = opening.match(html);
    if (!open.hasMatch())
        return {};
    const QString tag = open.captured(1);
    // A self-closing element has no content. It yields an empty but non-null string, which callers
    // can tell apart from the null returned when no element is found.
    if (open.captured(0).endsWith(QLatin1String("/>")))
        return QString(QLatin1String(""));

    // Find the matching end tag, counting nested elements of the same name.
    const QRegularExpression sameTag(QStringLiteral(R"(<(/?)%1\b[^>]*>)").arg(QRegularExpression::escape(tag)),
                                     QRegularExpression::CaseInsensitiveOption);
    const qsizetype start = open.capturedEnd(0);
    qsizetype end = html.size();
    // Example: in <div id="a"><div>x</div>y</div>, depth goes 1 → 2 at the inner <div>, 1 at its
    // </div>, and 0 at the final </div>. There end is set, and the content is <div>x</div>y. With
    // no closing tag, end stays at the document's end.
    int depth = 1;
    for (auto it = sameTag.globalMatch(html, start); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).isEmpty()) {
            // A nested self-closing element of the same name opens nothing, so depth stays as it
            // is.
            if (!m.captured(0).endsWith(QLatin1String("/>")))
                ++depth;
        } else if (--depth == 0) {
            end = m.capturedStart(0);
            break;
        }
    }
    // Tags out, entities decoded: the text a reader would see.
    QTextDocument text;
    text.setHtml(html.mid(start, end - start));
    const QString inner = text.toPlainText().trimmed();
    // Converts a null result to an empty string, so an element that exists never gives the null
    // meaning "not found".
    return inner.isNull() ? QString(QLatin1String("")) : inner;
}

void prepareNewsBrowser(QTextBrowser* browser)
{
    browser->setContextMenuPolicy(Qt::NoContextMenu);
    browser->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    browser->setOpenLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [browser](const QUrl& link) {
        // Relative links resolve against the pageUrl property set by whoever fills the browser.
        // Without a valid one, the link is used as it is.
        const QUrl base = browser->property("pageUrl").toUrl();
        const QUrl target = base.isValid() ? base.resolved(link) : link;
        // A page from the network may point anywhere; only web addresses go to the browser.
        const QString scheme = target.scheme().toLower();
        // Any other scheme, such as about or file, is ignored.
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            launcher::openUrl(target);
    });
}

} // namespace webview
