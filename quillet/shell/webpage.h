#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;

// A web page loaded in the background: the stand-in for a browser control that nobody sees.
// One load at a time; a new load abandons the one before. Results arrive as signals on the
// user-interface thread.
class WebPage : public QObject {
    Q_OBJECT
public:
    explicit WebPage(const QString& name, QObject* parent = nullptr);

    void load(const QUrl& url);
    bool isLoading() const { return !reply_.isNull(); }
    QUrl url() const { return url_; }
    // The last document loaded completely, as received.
    QByteArray document() const { return document_; }

    // A load that has not finished after this long fails.
    static constexpr int kTransferTimeoutMs = 20000;

Q_SIGNALS:
    void documentComplete(const QByteArray& html);
    void loadFailed(const QString& error);

private:
    void finished(QNetworkReply* reply);

    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QUrl url_;
    QByteArray document_;
};

namespace webview {

// Decodes an HTML document by its declared encoding; UTF-8 when it declares none.
QString decodeHtml(const QByteArray& html);

// The inner text of the first element whose id is exactly id; a null QString when there is
// none. Tolerant of attribute quoting and letter case; nested tags are dropped from the text.
QString elementText(const QString& html, const QString& id);

// Makes a text browser behave as an embedded news panel: no context menu, links go to the
// user's browser.
void prepareNewsBrowser(QTextBrowser* browser);

} // namespace webview
