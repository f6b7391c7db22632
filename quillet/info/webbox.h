#pragma once

#include "platform/connectivity.h"

#include <QDialog>
#include <QUrl>

class QTextBrowser;
class WebPage;

// A window that is one web page: loaded once when the window is made, shown for the program's
// life. Without a connection, or when the load fails, it shows the offline page instead. The
// page has no context menu and ignores the right mouse button; its web links open in the
// user's browser.
class WebBox : public QDialog {
    Q_OBJECT
public:
    // overhang: how far the browser reaches past the client area, so its border lies outside.
    // internet: the connection as the program saw it when the window was made; offline shows
    // the offline page without a load.
    WebBox(const QString& name, const QString& title, const QSize& client, int overhang, const QUrl& page,
           connectivity::State internet, QWidget* parent = nullptr);

    QUrl page() const { return page_; }
    static QString offlineHtml();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadPage(connectivity::State internet);
    void showDocument(const QByteArray& html);
    void showOffline();

    QTextBrowser* browser_ = nullptr;
    QUrl page_;
    WebPage* loader_ = nullptr;
};
