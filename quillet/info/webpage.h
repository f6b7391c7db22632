#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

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

    // A load that receives nothing for this long fails.
    static constexpr int kTransferTimeoutMs = 20000;
    // A load that has not finished after this long fails, however steadily data arrives.
    static inline int loadLimitMs = 30000;
    // Bytes of a page that are read; a longer page is cut here and shown as far as it came.
    static constexpr qint64 kMaxPageBytes = 1 << 20;

Q_SIGNALS:
    void documentComplete(const QByteArray& html);
    void loadFailed(const QString& error);

private:
    void received();
    void finished(QNetworkReply* reply);
    void complete();
    void abandon();

    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QUrl url_;
    QByteArray document_;
    QByteArray partial_;
    QTimer limit_;
};

// A text browser for pages from the network. It loads nothing that a page names, from the
// network or the disk, and shows a page only reduced to plain elements.
class PageBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
};

namespace webview {

// Decodes an HTML document by its declared encoding; UTF-8 when it declares none.
QString decodeHtml(const QByteArray& html);

// Shows a downloaded page in a browser, reduced; its links resolve against url.
void showPage(QTextBrowser* browser, const QByteArray& html, const QUrl& url);

// Makes a text browser behave as an embedded news panel: no context menu, links go to the
// user's browser.
void prepareNewsBrowser(QTextBrowser* browser);

} // namespace webview
