#include "quillet/info/webpage.h"

#include "platform/launcher.h"
#include "quillet/common/handler.h"
#include "quillet/info/safepage.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QThread>

#include <memory>
#include <utility>

WebPage::WebPage(const QString& name, QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this))
{
    setObjectName(name);
    onSignal(network_, &QNetworkAccessManager::finished, this, &WebPage::finished);
    limit_.setSingleShot(true);
    onSignal(&limit_, &QTimer::timeout, this, [this] {
        if (reply_)
            reply_->abort(); // finishes as a failed load
    });
}

void WebPage::load(const QUrl& url)
{
    abandon();
    url_ = url;
    partial_.clear();
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    reply_ = network_->get(request);
    onSignal(reply_.get(), &QNetworkReply::readyRead, this, &WebPage::received);
    limit_.start(loadLimitMs);
}

void WebPage::abandon()
{
    limit_.stop();
    if (reply_) {
        QNetworkReply* old = reply_;
        reply_ = nullptr;
        old->abort();
        old->deleteLater();
    }
}

void WebPage::received()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply != reply_)
        return;
    // Read as it arrives, so a page never takes more memory than the cap.
    partial_ += reply->read(kMaxPageBytes - partial_.size());
    if (partial_.size() >= kMaxPageBytes) {
        abandon();
        complete();
    }
}

void WebPage::finished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != reply_)
        return; // abandoned by a newer load or cut at the cap
    reply_ = nullptr;
    limit_.stop();
    if (reply->error() != QNetworkReply::NoError) {
        partial_.clear();
        Q_EMIT loadFailed(reply->errorString());
        return;
    }
    partial_ += reply->read(kMaxPageBytes - partial_.size());
    complete();
}

void WebPage::complete()
{
    document_ = std::exchange(partial_, {});
    Q_EMIT documentComplete(document_);
}

QVariant PageBrowser::loadResource(int, const QUrl&)
{
    // Not null: a null answer would make the document read the name as a local file itself.
    return QVariant(QByteArray(""));
}

namespace webview {

QString decodeHtml(const QByteArray& html)
{
    QStringDecoder decoder(QStringDecoder::encodingForHtml(html).value_or(QStringConverter::Utf8));
    return decoder.decode(html);
}

void showPage(QTextBrowser* browser, const QByteArray& html, const QUrl& url)
{
    browser->setProperty("pageUrl", url);
    // A page may be built to be slow to read: it is decoded and reduced on a thread of its own,
    // so the window answers meanwhile. Only the latest page given to a browser is shown.
    const qint64 generation = browser->property("pageGeneration").toLongLong() + 1;
    browser->setProperty("pageGeneration", generation);
    auto reduced = std::make_shared<QString>();
    QThread* work = QThread::create([html, url, reduced] { *reduced = safepage::reduce(decodeHtml(html), url); });
    QPointer<QTextBrowser> target(browser);
    // The thread object lives here and is deleted here once its work is done; the work itself
    // holds only its own copies, so it may outlive the browser.
    onSignal(work, &QThread::finished, work, [work, target, generation, reduced] {
        work->deleteLater();
        if (target && target->property("pageGeneration").toLongLong() == generation)
            target->setHtml(*reduced);
    });
    work->start();
}

void prepareNewsBrowser(QTextBrowser* browser)
{
    browser->setContextMenuPolicy(Qt::NoContextMenu);
    browser->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    browser->setOpenLinks(false);
    onSignal(browser, &QTextBrowser::anchorClicked, browser, [browser](const QUrl& link) {
        const QUrl base = browser->property("pageUrl").toUrl();
        const QUrl target = base.isValid() ? base.resolved(link) : link;
        // A page from the network may point anywhere; only web addresses go to the browser.
        const QString scheme = target.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            launcher::openUrl(target);
    });
}

} // namespace webview
