/*
 * Loads the HTML, then copies each side of the padding into the root frame's margins, keeping the
 * frame format's other settings as they are.
 */
#include "quillet/widgets/inlinepage.h"

#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>

void showInlinePage(QTextBrowser* browser, const QString& html, const QMargins& padding)
{
    browser->setHtml(html);
    QTextFrame* root = browser->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    format.setTopMargin(padding.top());
    format.setRightMargin(padding.right());
    format.setBottomMargin(padding.bottom());
    format.setLeftMargin(padding.left());
    root->setFrameFormat(format);
}
