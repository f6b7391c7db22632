/*
 * Makes a fixed-size window of one text browser that fills it. Right clicks and context menus are
 * filtered out. A WebPage loader fetches the page once, at construction. A completed load goes
 * through webview::showPage, which reduces the page before showing it. Being offline or a failed
 * load shows offlineHtml instead. The browser's pageUrl property is the base that webview's link
 * handler resolves clicked links against.
 */
#include "quillet/info/webbox.h"

#include "quillet/common/handler.h"
#include "quillet/info/webpage.h"
#include "quillet/widgets/inlinepage.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTextBrowser>

WebBox::WebBox(const QString& name, const QString& title, const QSize& client, int overhang, const QUrl& page,
               connectivity::State internet, QWidget* parent)
    : QDialog(parent), page_(page)
{
    setObjectName(name);
    setWindowTitle(title);
    // Only a title bar and a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(client);

    browser_ = new PageBrowser(this);
    browser_->setObjectName(QStringLiteral("WebBrowser1"));
    browser_->setAccessibleName(title);
    // Turns off the context menu and internal link following, and sends http and https links to
    // the user's browser.
    webview::prepareNewsBrowser(browser_);
    // The filter is on both the viewport, where mouse events arrive, and the browser itself.
    browser_->viewport()->installEventFilter(this);
    browser_->installEventFilter(this);
    // The browser's own border lies outside the visible area.
    browser_->setGeometry(-2, -2, client.width() + overhang, client.height() + overhang);

    // The loader's name is the window's name plus Page, for example tobriskPage.
    loader_ = new WebPage(name + QStringLiteral("Page"), this);
    // Both outcomes are connected before loadPage starts the request.
    onSignal(loader_, &WebPage::documentComplete, this, &WebBox::showDocument);
    onSignal(loader_, &WebPage::loadFailed, this, &WebBox::showOffline);
    loadPage(internet);
}

QString WebBox::offlineHtml()
{
    return QStringLiteral(
        "<html><body scroll=\"no\" style=\"font-size:12px; color:#999; padding:20px 0 0 0; "
        "text-align:center; background-color:#E3EEFD;\"><p align=\"center\">读取盒子内容失败，网络已断开</p>"
        "</body></html>");
}

// When offline, no request is made and the offline page is shown at once.
void WebBox::loadPage(connectivity::State internet)
{
    // The page is not loaded again for the program's life.
    if (internet == connectivity::State::Offline) {
        showOffline();
        return;
    }
    // Set before the load, so links resolve against page_ while it arrives.
    browser_->setProperty("pageUrl", page_);
    loader_->load(page_);
}

void WebBox::showDocument(const QByteArray& html)
{
    // showPage sets pageUrl again and shows only the latest page given to this browser.
    webview::showPage(browser_, html, page_);
}

void WebBox::showOffline()
{
    // Links in the offline page resolve against about:blank, not page_.
    browser_->setProperty("pageUrl", QUrl(QStringLiteral("about:blank")));
    showInlinePage(browser_, offlineHtml(), QMargins(0, 20, 0, 0));
}

bool WebBox::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the event. Context menus and every right-button press, release or
    // double-click on the browser or its viewport are dropped. Everything else goes to QDialog's
    // filter.
    if (watched == browser_ || watched == browser_->viewport()) {
        switch (event->type()) {
        case QEvent::ContextMenu:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                return true;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
