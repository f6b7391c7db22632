// The usage guide with its start-up switch, the about box and the two web boxes.
#include "quilletsession.h"
#include "screenreader.h"

#include "platform/addresses.h"
#include "platform/inifile.h"
#include "platform/launcher.h"
#include "quillet/info/aboutdialog.h"
#include "quillet/info/customerservicewindow.h"
#include "quillet/info/shopwindow.h"
#include "quillet/info/usageguide.h"
#include "quillet/shell/mainwindow.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

namespace {

// The exact text, after trimming, that either web box must show when its page cannot be loaded.
// webBoxOffline compares it both with the browser's whole plain text and with its first block.
const QString kOffline = QStringLiteral("读取盒子内容失败，网络已断开");

// Reads the run key of the pro_set section from iset.ini in the session's temporary program
// folder. This is the key the guide's start-up switch writes, and the cases here expect it to be
// "0" or "1".
QString run(const TempProgramFolder& folder)
{
    return ini::read(folder.file(QStringLiteral("iset.ini")), QStringLiteral("pro_set"), QStringLiteral("run"));
}

// Answers every request with one HTML page, as the maker's site would.
class PageServer {
public:
    // A reply goes out only once a chunk that has been read holds the blank line ending the
    // headers. The request line is never looked at, so every path gets the same page. Both lambdas
    // use the socket as their context object, so they go away with it.
    explicit PageServer(const QByteArray& html)
    {
        QObject::connect(&server_, &QTcpServer::newConnection, [this, html] {
            // Loops until no connection is pending, because one newConnection signal can stand for
            // several waiting clients.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, html] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    // Content-Length is the byte size of the UTF-8 body. With Connection: close
                    // and the disconnect that follows, the client sees the body end exactly there.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                             "Content-Length: " +
                             QByteArray::number(html.size()) + "\r\n\r\n" + html);
                    s->disconnectFromHost();
                });
                // The socket is deleted through the event loop once the peer has gone, not inside
                // its own signal.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // No port is given, so the system picks a free one on the loopback address. base() reads
        // that port back.
        server_.listen(QHostAddress::LocalHost);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }

private:
    QTcpServer server_;
};

// QUILLET_SITE for the lifetime of one case; the web boxes load their page when they are made.
struct Site {
    // Must be constructed before the QuilletSession, because the boxes read the address when they
    // are made. The destructor removes the variable so a later case starts without it.
    explicit Site(const QString& base) { qputenv("QUILLET_SITE", base.toUtf8()); }
    ~Site() { qunsetenv("QUILLET_SITE"); }
};

// "hezi" picks the customer-service box and any other value picks the shop. The static_cast gives
// both branches of the conditional the common WebBox type.
WebBox* webBox(const QuilletSession& s, const QString& which)
{
    return which == QLatin1String("hezi") ? static_cast<WebBox*>(s.f().customerService) : s.f().shop;
}

} // namespace

// QtTest runs init before and cleanup after every slot below. Each case builds its own
// QuilletSession, so windows and the program folder never carry over between cases.
class TestInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void guidePages();
    void guideAlwaysOpensOnPageOne();
    void startupSwitch_data();
    void startupSwitch();
    void startupSwitchOpensGuideAtStart();
    void failedSwitchWriteIsReported();
    void screenReaderToggleWritesTheSwitch();
    void about();
    void webBoxOffline_data();
    void webBoxOffline();
    void webBoxPage_data();
    void webBoxPage();

private:
    // URLs the desktop hook received in order, in place of a browser being launched. It is cleared
    // before every case.
    QList<QUrl> opened_;
};

void TestInfo::init()
{
    opened_.clear();
    // From here on, every link the program would hand to the desktop is appended to opened_.
    launcher::setDesktopHook([this](const QUrl& u) { opened_ << u; });
    // Connectivity is forced to Offline by default so no case depends on the test machine's
    // network. webBoxOffline and webBoxPage replace it for their own needs.
    MainWindow::internetState = [] { return connectivity::State::Offline; };
}

void TestInfo::cleanup()
{
    // Restores the empty hook and the real connectivity probe after every case, including cases
    // that changed internetState again.
    launcher::setDesktopHook({});
    MainWindow::internetState = [] { return connectivity::internetState(); };
}

void TestInfo::guidePages()
{
    QuilletSession s;
    UsageGuide* h = s.f().usageGuide;
    QCOMPARE(h->windowTitle(), QStringLiteral("使用指南"));
    QCOMPARE(h->size(), QSize(641, 403));
    h->open();
    h->activateWindow();
    // Waiting for activation matters: QApplication::focusWidget only reports a widget of the
    // active window, so the focus checks in the loop depend on it.
    QVERIFY(QTest::qWaitForWindowActive(h));
    QCOMPARE(h->currentPage(), 0);
    // The guide's buttons for pages 0 to 3 with their expected captions, in the order they are
    // met. The last page's button, bsSkinLinkImage6, is checked after the loop.
    const QList<QPair<QPushButton*, QString>> steps = {
        {child<QPushButton>(h, QStringLiteral("bsSkinLinkImage7")), QStringLiteral("开 始")},
        {child<QPushButton>(h, QStringLiteral("bsSkinLinkImage8")), QStringLiteral("下一步")},
        {child<QPushButton>(h, QStringLiteral("bsSkinLinkImage9")), QStringLiteral("下一步")},
        {child<QPushButton>(h, QStringLiteral("bsSkinLinkImage10")), QStringLiteral("下一步")}};
    for (int i = 0; i < steps.size(); ++i) {
        QPushButton* b = steps[i].first;
        QCOMPARE(b->text(), steps[i].second);
        QVERIFY(b->isVisible());
        // The page's button has the focus, so Enter or Space walks on without a mouse.
        QCOMPARE(QApplication::focusWidget(), b);
        // Space on the focused push button clicks it, so each step advances one page: after step i
        // the current page is i + 1.
        QTest::keyClick(b, Qt::Key_Space);
        QCOMPARE(h->currentPage(), i + 1);
        // Counts the visible widgets among page1 to page5. Exactly one of them may show at any
        // time.
        int visible = 0;
        for (int n = 1; n <= 5; ++n)
            visible += child(h, QStringLiteral("page%1").arg(n))->isVisible() ? 1 : 0;
        QCOMPARE(visible, 1);
    }
    QCOMPARE(child<QPushButton>(h, QStringLiteral("bsSkinLinkImage6"))->text(), QStringLiteral("开始使用！"));
    QVERIFY(child(h, QStringLiteral("page5"))->findChild<QLabel*>()->text().contains(QStringLiteral("开始使用！")));
    // The last page's button closes the guide rather than advancing.
    QTest::mouseClick(child<QPushButton>(h, QStringLiteral("bsSkinLinkImage6")), Qt::LeftButton);
    QVERIFY(!h->isVisible());
}

void TestInfo::guideAlwaysOpensOnPageOne()
{
    QuilletSession s;
    UsageGuide* h = s.f().usageGuide;
    h->open();
    // Two clicks move from page 0 to page 2.
    QTest::mouseClick(child<QPushButton>(h, QStringLiteral("bsSkinLinkImage7")), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(h, QStringLiteral("bsSkinLinkImage8")), Qt::LeftButton);
    QCOMPARE(h->currentPage(), 2);
    h->close();
    // Reopening must start again at page 0, whatever page the guide was closed on.
    h->open();
    QCOMPARE(h->currentPage(), 0);
    QVERIFY(child<QCheckBox>(h, QStringLiteral("bsSkinCheckRadioBox1"))->isVisible());
    h->close();
}

void TestInfo::startupSwitch_data()
{
    // file is written as iset.ini before the session starts, and an empty value means no file at
    // all. tickedAtShow is the box's state when the guide opens. Only run=0 clears the box: a
    // missing file and an unknown value such as run=yes both leave it ticked.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("tickedAtShow");
    QTest::newRow("no file") << QByteArray() << true;
    QTest::newRow("run=1") << QByteArray("[pro_set]\nrun=1\n") << true;
    QTest::newRow("run=0") << QByteArray("[pro_set]\nrun=0\n") << false;
    QTest::newRow("other value leaves the box") << QByteArray("[pro_set]\nrun=yes\n") << true;
}

void TestInfo::startupSwitch()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, tickedAtShow);
    QuilletSession s([&](const TempProgramFolder& folder) {
        if (!file.isEmpty())
            folder.writeFile(QStringLiteral("iset.ini"), file);
    });
    UsageGuide* h = s.f().usageGuide;
    h->open();
    QCheckBox* box = child<QCheckBox>(h, QStringLiteral("bsSkinCheckRadioBox1"));
    QCOMPARE(box->text(), QStringLiteral("启动时弹出使用指南"));
    QCOMPARE(box->isChecked(), tickedAtShow);
    // Each click writes at once.
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(run(s.folder), tickedAtShow ? QStringLiteral("0") : QStringLiteral("1"));
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(run(s.folder), tickedAtShow ? QStringLiteral("1") : QStringLiteral("0"));
    // Neither write may log a message of any kind.
    QVERIFY(s.log.texts().isEmpty());
    h->close();
    // The main window reads the same key at start.
    QCOMPARE(ini::read(QStringLiteral("iset.ini"), QStringLiteral("pro_set"), QStringLiteral("run")), run(s.folder));
}

void TestInfo::startupSwitchOpensGuideAtStart()
{
    // run=1 in the file makes showMain open the guide modally. The whenModal callback then runs
    // while the guide is shown.
    QuilletSession s(
        [](const TempProgramFolder& folder) { folder.writeFile(QStringLiteral("iset.ini"), "[pro_set]\nrun=1\n"); });
    bool guideShown = false;
    int page = -1;
    whenModal([&](QWidget* w) {
        // guideShown stays false if some other modal window came up first.
        guideShown = w == s.f().usageGuide;
        page = s.f().usageGuide->currentPage();
        // Untick: the next start does not open it.
        QTest::keyClick(child<QCheckBox>(s.f().usageGuide, QStringLiteral("bsSkinCheckRadioBox1")), Qt::Key_Space);
        s.f().usageGuide->close();
    });
    s.showMain();
    // The guide appears only after the main window is shown, so the flag is polled for up to five
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(guideShown, 5000);
    QCOMPARE(page, 0);
    QCOMPARE(run(s.folder), QStringLiteral("0"));
}

void TestInfo::failedSwitchWriteIsReported()
{
    // A folder where the file should be: the file cannot be replaced.
    QuilletSession s([](const TempProgramFolder& folder) { QDir(folder.path()).mkdir(QStringLiteral("iset.ini")); });
    UsageGuide* h = s.f().usageGuide;
    h->open();
    // The folder in the way means no value can be read, so the box starts ticked as in the "no
    // file" row.
    QVERIFY(child<QCheckBox>(h, QStringLiteral("bsSkinCheckRadioBox1"))->isChecked());
    QTest::keyClick(child<QCheckBox>(h, QStringLiteral("bsSkinCheckRadioBox1")), Qt::Key_Space);
    // The failed write is reported as exactly one error message.
    QCOMPARE(s.log.texts(messages::Kind::Error).size(), 1);
    // The box shows what is in force, not what failed to be written.
    QVERIFY(child<QCheckBox>(h, QStringLiteral("bsSkinCheckRadioBox1"))->isChecked());
    h->close();
}

// A screen reader toggles the box without a click; the file follows the box all the same,
// and showing the guide writes nothing.
void TestInfo::screenReaderToggleWritesTheSwitch()
{
    QuilletSession s;
    UsageGuide* h = s.f().usageGuide;
    h->open();
    QVERIFY(child<QCheckBox>(h, QStringLiteral("bsSkinCheckRadioBox1"))->isChecked());
    // Only opening the guide does not create iset.ini, so the box's initial state is never written
    // back on its own.
    QVERIFY(!QFile::exists(s.folder.file(QStringLiteral("iset.ini"))));
    // toggleByScreenReader changes the box without a mouse or key event. The file must still
    // follow: first run=0, then run=1.
    toggleByScreenReader(child<QCheckBox>(h, QStringLiteral("bsSkinCheckRadioBox1")));
    QCOMPARE(run(s.folder), QStringLiteral("0"));
    toggleByScreenReader(child<QCheckBox>(h, QStringLiteral("bsSkinCheckRadioBox1")));
    QCOMPARE(run(s.folder), QStringLiteral("1"));
    // log.shown must stay empty: neither toggle puts up a message.
    QVERIFY(s.log.shown.isEmpty());
    h->close();
}

void TestInfo::about()
{
    QuilletSession s;
    AboutDialog* a = s.f().about;
    QCOMPARE(a->windowTitle(), QStringLiteral("关于Corvane软件"));
    QCOMPARE(a->size(), QSize(495, 257));
    a->open();
    a->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(a));
    QCOMPARE(child<QLabel>(a, QStringLiteral("bsSkinStdLabel1"))->text(), QStringLiteral("Corvane永久免费Quillmate"));
    QVERIFY(child<QLabel>(a, QStringLiteral("bsSkinStdLabel1"))->font().bold());
    QCOMPARE(child<QGroupBox>(a, QStringLiteral("bsSkinGroupBox1"))->title(), QStringLiteral("版本及相关信息"));
    QCOMPARE(child<QLabel>(a, QStringLiteral("bsSkinStdLabel3"))->text(), QStringLiteral("V1.6"));
    QCOMPARE(child<QPushButton>(a, QStringLiteral("bsSkinButton1"))->text(), QStringLiteral("捐助,为了更好发展"));
    // Each of the three buttons needs an accessible name and must take focus by Tab.
    for (QPushButton* b : {child<QPushButton>(a, QStringLiteral("bsSkinLinkLabel1")),
                           child<QPushButton>(a, QStringLiteral("bsSkinLinkLabel2")),
                           child<QPushButton>(a, QStringLiteral("bsSkinButton1"))}) {
        QVERIFY(!b->accessibleName().isEmpty());
        QVERIFY(b->focusPolicy() & Qt::TabFocus);
    }
    // Keyboard: Tab reaches each link, Space opens it in the user's browser.
    child<QPushButton>(a, QStringLiteral("bsSkinLinkLabel1"))->setFocus();
    // Space on the first link records the home page. Tab then has to land on the second link,
    // which records the forum page.
    QTest::keyClick(child<QPushButton>(a, QStringLiteral("bsSkinLinkLabel1")), Qt::Key_Space);
    QTest::keyClick(a->focusWidget(), Qt::Key_Tab);
    QCOMPARE(a->focusWidget(), child<QPushButton>(a, QStringLiteral("bsSkinLinkLabel2")));
    QTest::keyClick(child<QPushButton>(a, QStringLiteral("bsSkinLinkLabel2")), Qt::Key_Space);
    QTest::mouseClick(child<QPushButton>(a, QStringLiteral("bsSkinButton1")), Qt::LeftButton);
    // The three URLs in click order: two opened by keyboard and the donation page by mouse.
    QCOMPARE(opened_, (QList<QUrl>{addresses::homePage(), addresses::forumPage(), addresses::donationPage()}));

    // The components and their licences: reached by Tab, opened by Space, readable and closable.
    child<QPushButton>(a, QStringLiteral("bsSkinButton1"))->setFocus();
    QTest::keyClick(child<QPushButton>(a, QStringLiteral("bsSkinButton1")), Qt::Key_Tab);
    QCOMPARE(a->focusWidget(), child<QPushButton>(a, QStringLiteral("noticesButton")));
    QString shown;
    QSize noticesSize;
    // The zero timer is queued before the key press. It fires once events are processed while the
    // notices dialog is shown, copies its text and size, then rejects it so the key press returns.
    // If no dialog named notices exists, shown stays empty and the first text check fails with its
    // name.
    QTimer::singleShot(0, a, [&] {
        auto* d = a->findChild<QDialog*>(QStringLiteral("notices"));
        if (!d)
            return;
        if (auto* text = d->findChild<QPlainTextEdit*>(QStringLiteral("noticesText")))
            shown = text->toPlainText();
        noticesSize = d->size();
        d->reject();
    });
    QTest::keyClick(child<QPushButton>(a, QStringLiteral("noticesButton")), Qt::Key_Space);
    // QVERIFY2 reports which of these texts is missing from the notices.
    for (const char* named : {"Qt 6", "LGPL-3.0", "SQLite", "libzip", "libsodium", "ICU", "libxlsxwriter",
                              "WenQuanYi Micro Hei", "/usr/share/common-licenses/"})
        QVERIFY2(shown.contains(QLatin1String(named)), named);
    // It fits the smallest screen the program is made for (1280x900 at 150 %).
    QVERIFY(noticesSize.width() <= 800 && noticesSize.height() <= 560);
    a->close();
}

void TestInfo::webBoxOffline_data()
{
    // which selects the box through webBox. When systemSaysOffline is false, connectivity reads
    // Unknown, so the box tries to load and the load itself fails. Both paths must end in the same
    // text.
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("systemSaysOffline");
    QTest::newRow("customer service, no connection") << "hezi" << true;
    QTest::newRow("customer service, load fails") << "hezi" << false;
    QTest::newRow("shop, no connection") << "tobrisk" << true;
    QTest::newRow("shop, load fails") << "tobrisk" << false;
}

void TestInfo::webBoxOffline()
{
    QFETCH(QString, which);
    QFETCH(bool, systemSaysOffline);
    // Unknown is set before the session exists, because the boxes load their page when they are
    // made.
    if (!systemSaysOffline)
        MainWindow::internetState = [] { return connectivity::State::Unknown; };
    Site site(QStringLiteral("http://127.0.0.1:9/")); // nothing listens there
    QuilletSession s;
    WebBox* box = webBox(s, which);
    // Either failure path may take a while, so the text is polled for up to ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(child<QTextBrowser>(box, QStringLiteral("WebBrowser1"))->toPlainText().trimmed(),
                              kOffline, 10000);
    // Being offline is shown only inside the box, never as a logged message.
    QVERIFY(s.log.texts().isEmpty());
    // No empty paragraph before the text; it stands 20 pixels from the top, centred.
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QTextDocument* page = child<QTextBrowser>(box, QStringLiteral("WebBrowser1"))->document();
    QCOMPARE(page->firstBlock().text(), kOffline);
    // The first block's top edge in document layout coordinates must be exactly 20.0.
    QCOMPARE(page->documentLayout()->blockBoundingRect(page->firstBlock()).top(), 20.0);
    QVERIFY(page->firstBlock().blockFormat().alignment() & Qt::AlignHCenter);
    box->close();
}

void TestInfo::webBoxPage_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("title");
    // client is the box's size. overhang is how much wider and taller the browser is than the box.
    // It sits at (-2, -2): for the customer-service box 736 + 3 gives 739, reaching x = 737 in a
    // 736-wide box.
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("overhang");
    QTest::addColumn<QString>("pageName");
    QTest::newRow("customer service") << "hezi"
                                      << "Corvane客服" << QSize(736, 426) << 3 << "service.html";
    QTest::newRow("shop") << "tobrisk"
                          << "Velmora办公超市 - 办公用品优之选，只展示给您最好的！" << QSize(735, 425) << 4
                          << "shop.html";
}

void TestInfo::webBoxPage()
{
    QFETCH(QString, which);
    QFETCH(QString, title);
    QFETCH(QSize, client);
    QFETCH(int, overhang);
    QFETCH(QString, pageName);
    // Online lets the box fetch its page from the local PageServer.
    MainWindow::internetState = [] { return connectivity::State::Online; };
    // One paragraph, a link to a local file and a relative web link. PageServer returns this same
    // body for service.html, shop.html and more.html.
    PageServer server("<html><body><p>客服页面</p><a href=\"file:///etc/passwd\">local</a> "
                      "<a href=\"more.html\">更多</a></body></html>");
    Site site(server.base());
    QuilletSession s;
    WebBox* box = webBox(s, which);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->size(), client);
    // page() is the base plus the box's own page name, even though the server ignores the path.
    QCOMPARE(box->page(), QUrl(server.base() + pageName));
    QTextBrowser* b = child<QTextBrowser>(box, QStringLiteral("WebBrowser1"));
    QCOMPARE(b->geometry(), QRect(QPoint(-2, -2), client + QSize(overhang, overhang)));
    QTRY_VERIFY_WITH_TIMEOUT(b->toPlainText().contains(QStringLiteral("客服页面")), 10000);

    box->open();
    box->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box));
    // No context menu, and the right button does nothing.
    QCOMPARE(b->contextMenuPolicy(), Qt::NoContextMenu);
    // Right-clicks a point inside the text area. No popup may come up afterwards.
    QTest::mouseClick(b->viewport(), Qt::RightButton, {}, QPoint(20, 10));
    QVERIFY(!QApplication::activePopupWidget());

    // Links by keyboard: a link to a local file is shown as plain text, a web link goes to the
    // user's browser.
    b->setFocus();
    // Tab inside the browser moves the keyboard to a link, and Return opens it. The file link
    // counts only as text, so this reaches more.html.
    QTest::keyClick(b, Qt::Key_Tab);
    QTest::keyClick(b, Qt::Key_Return);
    QCOMPARE(opened_, QList<QUrl>{QUrl(server.base() + QStringLiteral("more.html"))});
    // The page stays as loaded.
    QVERIFY(b->toPlainText().contains(QStringLiteral("客服页面")));
    box->close();
}

QUILLET_TEST_MAIN(TestInfo)
#include "tst_info.moc"
