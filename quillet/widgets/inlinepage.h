#pragma once

#include <QMargins>
#include <QString>

class QTextBrowser;

// Shows a short page of our own (the offline notices) in a browser. Qt's rich text ignores a
// body's padding, so the page's padding is given here and set on the document's root frame.
void showInlinePage(QTextBrowser* browser, const QString& html, const QMargins& padding);
