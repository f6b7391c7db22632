// Hostile pages from the network in the news panel and the two web boxes: nothing local is
// read, every page is shown within bounds, and a download that never ends is cut.
#include "quilletsession.h"

#include "quillet/info/customerservicewindow.h"
#include "quillet/info/shopwindow.h"
#include "quillet/info/webpage.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/welcomeframe.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Refuses this process every open of the watched files and records it; other processes pass.
// (The kernel reports opens of regular files only, not of devices or pipes.)
class OpenGuard {
public:
    explicit OpenGuard(const QStringList& paths)
    {
        fan_ = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fan_ < 0)
            qFatal("fanotify: %s", strerror(errno));
        for (const QString& p : paths)
            if (fanotify_mark(fan_, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, QFile::encodeName(p).constData()) != 0)
                qFatal("fanotify mark %s: %s", qPrintable(p), strerror(errno));
        if (pipe2(wake_, O_CLOEXEC) != 0)
            qFatal("pipe: %s", strerror(errno));
        thread_ = std::thread([this] { answer(); });
    }
    ~OpenGuard()
    {
        (void)!write(wake_[1], "x", 1);
        thread_.join();
        close(fan_);
        close(wake_[0]);
        close(wake_[1]);
    }
    QStringList refused() const
    {
        std::lock_guard lock(mutex_);
        return refused_;
    }

private:
    void answer()
    {
        alignas(fanotify_event_metadata) char buffer[4096];
        for (;;) {
            pollfd fds[2] = {{fan_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
            const ssize_t n = read(fan_, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            auto* e = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = n; FAN_EVENT_OK(e, left); e = FAN_EVENT_NEXT(e, left)) {
                const bool ours = e->pid == getpid();
                if (ours) {
                    char path[4096] = {};
                    const QByteArray link = "/proc/self/fd/" + QByteArray::number(e->fd);
                    const ssize_t len = readlink(link.constData(), path, sizeof path - 1);
                    std::lock_guard lock(mutex_);
                    refused_ << QFile::decodeName(QByteArray(path, len > 0 ? int(len) : 0));
                }
                fanotify_response r{e->fd, ours ? __u32(FAN_DENY) : __u32(FAN_ALLOW)};
                (void)!write(fan_, &r, sizeof r);
                close(e->fd);
            }
        }
    }

    int fan_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    QStringList refused_;
};

// A named pipe with a writer waiting for any reader: a reader that opens it is recorded and
// reads an empty pipe, so it cannot hang the test.
class PipeWatch {
public:
    explicit PipeWatch(const QString& path) : path_(QFile::encodeName(path))
    {
        if (mkfifo(path_.constData(), 0600) != 0)
            qFatal("mkfifo: %s", strerror(errno));
        thread_ = std::thread([this] {
            while (!stopping_) {
                const int fd = open(path_.constData(), O_WRONLY | O_CLOEXEC);
                if (!stopping_)
                    opened_ = true;
                if (fd >= 0)
                    close(fd);
            }
        });
    }
    ~PipeWatch()
    {
        stopping_ = true;
        const int fd = open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // releases the writer
        thread_.join();
        if (fd >= 0)
            close(fd);
    }
    bool opened() const { return opened_; }

private:
    QByteArray path_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> opened_{false};
};

// Caps this process's address space while a case runs, so a page that made quillet read a device
// without end would fail the case instead of filling the machine's memory. Under
// AddressSanitizer, whose own reservations are huge, its hard memory limit does this instead.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(qint64 headroom)
    {
        getrlimit(RLIMIT_AS, &old_);
#ifndef __SANITIZE_ADDRESS__
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        qint64 used = 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                used = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
        const rlimit cap{rlim_t(used + headroom), old_.rlim_max};
        setrlimit(RLIMIT_AS, &cap);
#else
        Q_UNUSED(headroom);
#endif
    }
    ~AddressSpaceCap()
    {
        setrlimit(RLIMIT_AS, &old_);
    }

private:
    rlimit old_{};
};

// Pictures and backgrounds the shown document names; each would be loaded when it is drawn.
QStringList namedResources(QTextDocument* doc)
{
    QStringList names;
    auto note = [&](const QTextFormat& f) {
        if (f.isImageFormat())
            names << f.toImageFormat().name();
        if (f.hasProperty(QTextFormat::BackgroundImageUrl))
            names << f.stringProperty(QTextFormat::BackgroundImageUrl);
    };
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        note(b.blockFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it)
            note(it.fragment().charFormat());
    }
    QList<QTextFrame*> frames{doc->rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame* f = frames.takeLast();
        note(f->frameFormat());
        frames << f->childFrames();
        if (auto* table = qobject_cast<QTextTable*>(f))
            for (int r = 0; r < table->rows(); ++r)
                for (int c = 0; c < table->columns(); ++c)
                    note(table->cellAt(r, c).format());
    }
    return names;
}

enum class Answer { Page, Endless, Trickle };

// The maker's site taken over: every address answers with the same page, or with one that
// never ends, fast or a byte at a time.
class HostileSite : public QObject {
public:
    HostileSite()
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                serve(s);
        });
    }
    QByteArray page;
    Answer answer = Answer::Page;
    qint64 endlessSent = 0;
    int endlessClosed = 0; // endless answers the client broke off
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }

private:
    void serve(QTcpSocket* s)
    {
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
            if (!s->peek(1 << 16).contains("\r\n\r\n"))
                return;
            s->readAll();
            if (answer == Answer::Page) {
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                         "Content-Length: " +
                         QByteArray::number(page.size()) + "\r\n\r\n" + page);
                s->disconnectFromHost();
                return;
            }
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n"
                     "<p>开头</p>");
            connect(s, &QTcpSocket::disconnected, this, [this] { ++endlessClosed; });
            if (answer == Answer::Endless) {
                const QByteArray chunk = QByteArray("<p>又一条</p>").repeated(4096);
                // Bounded all the same, so a client that reads everything cannot fill the machine.
                auto more = [this, s, chunk] {
                    if (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < chunk.size() &&
                        endlessSent < (qint64(256) << 20)) {
                        s->write(chunk);
                        endlessSent += chunk.size();
                    }
                };
                connect(s, &QTcpSocket::bytesWritten, s, more);
                more();
            } else {
                auto* drip = new QTimer(s);
                connect(drip, &QTimer::timeout, s, [s] { s->write("."); });
                drip->start(50);
            }
        });
    }

    QTcpServer server_;
};

struct SiteAt {
    explicit SiteAt(const QString& base) { qputenv("QUILLET_SITE", base.toUtf8()); }
    ~SiteAt() { qunsetenv("QUILLET_SITE"); }
};

QTextBrowser* news(const ProgramWindows& f)
{
    return child<QTextBrowser>(f.main->welcomeFrame(), QStringLiteral("WebBrowser1"));
}

// The three browsers that show pages from the network, each laid out and drawn as on screen.
QList<QTextBrowser*> browsers(const ProgramWindows& f)
{
    return {news(f), child<QTextBrowser>(f.customerService, QStringLiteral("WebBrowser1")),
            child<QTextBrowser>(f.shop, QStringLiteral("WebBrowser1"))};
}

QString nested(int depth, const QString& inner)
{
    return QStringLiteral("<table><tr><td>").repeated(depth) + inner +
           QStringLiteral("</td></tr></table>").repeated(depth);
}

} // namespace

class TestWebPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void hostilePage_data();
    void hostilePage();
    void endlessPageIsCut();
    void tricklingPageTimesOut();
};

void TestWebPages::init()
{
    MainWindow::internetState = [] { return connectivity::State::Online; };
}

void TestWebPages::cleanup()
{
    MainWindow::internetState = [] { return connectivity::internetState(); };
    WebPage::loadLimitMs = 30000;
}

void TestWebPages::hostilePage_data()
{
    // @ stands for the case's program folder; picture.png and the named pipe "pipe" exist there.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("shown");
    const QString top = QStringLiteral("<p>新版上线</p>");
    QTest::newRow("file picture") << top + "<img src=\"file://@/picture.png\"><p>完</p>"
                                  << "新版上线\n完";
    QTest::newRow("absolute path") << top + "<img src=\"@/picture.png\" alt=\"图\">"
                                   << "新版上线";
    QTest::newRow("relative path") << top + "<img src=\"picture.png\"><img src=\"zuq_qx_m.dll\">"
                                   << "新版上线";
    QTest::newRow("table background") << "<table background=\"@/picture.png\"><tr><td>名称</td><td>数量</td></tr>"
                                         "<tr><td style=\"background-image:url(@/picture.png)\">笔</td><td>2</td>"
                                         "</tr></table>"
                                      << "名称 数量\n笔 2";
    QTest::newRow("device") << top + "<img src=\"/dev/zero\"><img src=\"file:///dev/zero\">"
                            << "新版上线";
    QTest::newRow("named pipe") << top + "<img src=\"@/pipe\">"
                                << "新版上线";
    QTest::newRow("control characters") << top + QStringLiteral("<p>完") + QChar(0) + QChar(1) + QStringLiteral("成") +
                                               QChar(0x0b) + QChar(0x7f) + QChar(0x85) + QChar(0x9f) +
                                               QStringLiteral("了</p>")
                                        << "新版上线\n完成了";
    QTest::newRow("bidirectional controls")
        << top + QStringLiteral("<p>付款") + QChar(0x202E) + QStringLiteral("成功") + QChar(0x2066) +
               QStringLiteral("了") + QChar(0x2069) + QChar(0x202C) + QStringLiteral("</p>")
        << "新版上线\n付款成功了";
    // Numeric references out of range and unterminated names by the hundred thousand: read once,
    // shown as what they stand for.
    QTest::newRow("reference flood") << top + QStringLiteral("<p>") +
                                            QStringLiteral("&#99999999999;&#x110000;&#0;&#xD800;").repeated(10000) +
                                            QStringLiteral("&amp").repeated(100000) + QStringLiteral("</p>")
                                     << "";
    QTest::newRow("30 nested tables") << nested(30, QStringLiteral("最里面")) << "最里面";
    QTest::newRow("3000 nested tables") << nested(3000, QStringLiteral("最里面")) << "最里面";
    QTest::newRow("scripts and markup")
        << "<h1>标题</h1><script>document.write('<p>脚本</p>')</script><p>一<b>粗</b><i>斜</i>"
           "<br>二 &amp; &lt;三&gt; &#x4E09;</p><ul><li>甲<li>乙</ul><svg><text>图形</text></svg>"
           "<iframe src=\"@/picture.png\">框</iframe><form><input value=\"输入\"><textarea>文本</textarea></form>"
        << "标题\n一粗斜\n二 & <三> 三\n甲\n乙";
}

void TestWebPages::hostilePage()
{
    QFETCH(QString, page);
    QFETCH(QString, shown);
    HostileSite site;
    SiteAt at(site.base());
    QuilletSession s([&](const TempProgramFolder& f) {
        f.writeFile(QStringLiteral("picture.png"), "not read");
        site.page = QString(page).replace(QLatin1Char('@'), f.path()).toUtf8();
    });
    PipeWatch pipe(s.folder.file(QStringLiteral("pipe")));
    AddressSpaceCap cap(qint64(2) << 30);
    OpenGuard guard({s.folder.file(QStringLiteral("picture.png")), s.folder.file(QStringLiteral("zuq_qx_m.dll"))});
    s.showMain();
    for (QTextBrowser* b : browsers(s.f())) {
        QTRY_VERIFY_WITH_TIMEOUT(!b->toPlainText().isEmpty(), 20000);
        // Checked before drawing: a device named here would be read without end.
        QCOMPARE(namedResources(b->document()), QStringList());
        b->grab(); // lays the page out and draws it
    }
    QCOMPARE(guard.refused(), QStringList());
    QVERIFY(!pipe.opened());
    for (QTextBrowser* b : browsers(s.f())) {
        if (QTest::currentDataTag() == QByteArrayLiteral("reference flood")) {
            // Long words get places to break (zero-width spaces), not shown as anything.
            const QString text = b->toPlainText().remove(QChar(0x200B));
            const QString one = QStringLiteral("&#99999999999;") + QString(QChar(0xFFFD)).repeated(3);
            QVERIFY(text.startsWith(QStringLiteral("新版上线\n") + one + one));
            QVERIFY(text.contains(QStringLiteral("&amp&amp")));
            continue;
        }
        QCOMPARE(b->toPlainText(), shown);
    }
}

void TestWebPages::endlessPageIsCut()
{
    HostileSite site;
    site.answer = Answer::Endless;
    SiteAt at(site.base());
    QuilletSession s;
    s.showMain();
    // The two boxes load their pages once made, at their first opening.
    const QList<QTextBrowser*> shown = browsers(s.f());
    // Each of the three pages and the version page: cut at the cap, the connection closed.
    QTRY_COMPARE_WITH_TIMEOUT(site.endlessClosed, 4, 20000);
    for (QTextBrowser* b : shown) {
        QTRY_VERIFY_WITH_TIMEOUT(b->toPlainText().startsWith(QStringLiteral("开头\n又一条\n又一条")), 20000);
        b->grab();
    }
    QVERIFY(news(s.f())->toPlainText().size() < WebPage::kMaxPageBytes);
}

void TestWebPages::tricklingPageTimesOut()
{
    HostileSite site;
    site.answer = Answer::Trickle;
    SiteAt at(site.base());
    WebPage::loadLimitMs = 1500;
    QuilletSession s;
    s.showMain();
    QTRY_COMPARE_WITH_TIMEOUT(news(s.f())->toPlainText().trimmed(), QStringLiteral("读取资讯失败，网络已断开"), 20000);
    for (WebBox* box : {static_cast<WebBox*>(s.f().customerService), static_cast<WebBox*>(s.f().shop)})
        QTRY_COMPARE_WITH_TIMEOUT(child<QTextBrowser>(box, QStringLiteral("WebBrowser1"))->toPlainText().trimmed(),
                                  QStringLiteral("读取盒子内容失败，网络已断开"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(site.endlessClosed, 4, 20000);
}

QUILLET_TEST_MAIN(TestWebPages)
#include "tst_webpages.moc"
