/*
 * Tests the platform layer that the programs build on: where the data folder and the private
 * runtime folder are, how ini values are read and written, and how the named InstanceGuard lock
 * and the close channel let one program ask a running one to end and then take over its lock. Each
 * test first makes a TempProgramFolder, which datafolder::path() then reports, so files named
 * without a folder land inside it. The runtime tests change HOME, XDG_CACHE_HOME and
 * XDG_RUNTIME_DIR inside this process to steer which folder is chosen, and restore HOME when they
 * end. In the channel tests the "running program" holds the guard before its server listens, and a
 * slot releases the guard when a close is requested, which is the state closeAndTakeGuard waits
 * for.
 */
#include "tempprogramfolder.h"

#include "platform/closechannel.h"
#include "platform/datafolder.h"
#include "platform/inifile.h"
#include "platform/instanceguard.h"

#include <QDir>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestPlatform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // datafolder::path() must be absolute, and enter() returns an empty string when it succeeds
    // and makes the data folder the current one.
    void dataFolderFollowsQuilletHome()
    {
        TempProgramFolder folder;
        QCOMPARE(datafolder::path(), QDir(folder.path()).absolutePath());
        // Moving to the root first makes the change of working folder visible; the result is
        // compared with the canonical path because the current path is reported with links
        // resolved.
        QDir::setCurrent(QDir::rootPath());
        QCOMPARE(datafolder::enter(), QString());
        QCOMPARE(QDir::currentPath(), QDir(folder.path()).canonicalPath());
    }

    // A missing file, a missing key and a missing section all read as an empty string.
    void iniReadsMissingAsEmpty()
    {
        TempProgramFolder folder;
        QCOMPARE(ini::read(QStringLiteral("none.ini"), QStringLiteral("a"), QStringLiteral("b")), QString());
        // The result is empty but not a null QString.
        QVERIFY(!ini::read(QStringLiteral("none.ini"), QStringLiteral("a"), QStringLiteral("b")).isNull());
        folder.writeFile(QStringLiteral("x.ini"), "[set_dir]\nother=1\n");
        QCOMPARE(ini::read(QStringLiteral("x.ini"), QStringLiteral("set_dir"), QStringLiteral("mldir")), QString());
        QCOMPARE(ini::read(QStringLiteral("x.ini"), QStringLiteral("nosection"), QStringLiteral("other")), QString());
    }

    // Hand-written files: blanks around the key and value and a CR before the line end are
    // dropped, and section and key match whatever their case. A value wholly in quotes loses them
    // and keeps its blanks (" /a b " reads as  /a b ), while "a"=b;c keeps its quotes, its = and
    // its ; because the quotes do not enclose it all.
    void iniHandWrittenValuesReadBackExactly_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces and chinese")
            << QByteArray("[set_dir]\nmldir=/home/u/备份 2024\n") << QStringLiteral("/home/u/备份 2024");
        QTest::newRow("backslashes") << QByteArray("[set_dir]\nmldir=C:\\Program Files\\zuq\\scribbet\n")
                                     << QStringLiteral("C:\\Program Files\\zuq\\scribbet");
        QTest::newRow("quotes and equals")
            << QByteArray("[set_dir]\r\nmldir = \"a\"=b;c \r\n") << QStringLiteral("\"a\"=b;c");
        QTest::newRow("other sections first")
            << QByteArray("[x]\nmldir=no\n[SET_DIR]\nMLDIR=yes\n") << QStringLiteral("yes");
        QTest::newRow("quoted to keep its blanks")
            << QByteArray("[set_dir]\nmldir = \" /a b \" \n") << QStringLiteral(" /a b ");
    }

    // Values that a plain writer would lose or misread on reading back: blanks at either end,
    // quotes, comment and section look-alikes, an = sign and the empty string. Row names wrap each
    // value in angle brackets so its blanks show; the empty value gives the row <>.
    void iniWrittenValuesReadBackExactly_data()
    {
        QTest::addColumn<QString>("value");
        const QStringList values{QStringLiteral("/home/u/备份 "),
                                 QStringLiteral("  /home/u/备份"),
                                 QStringLiteral(" both "),
                                 QStringLiteral("\t tab\t"),
                                 QStringLiteral("\"quoted\""),
                                 QStringLiteral("\""),
                                 QStringLiteral("\"\""),
                                 QStringLiteral("\"open"),
                                 QStringLiteral("close\""),
                                 QStringLiteral("C:\\dir\\"),
                                 QStringLiteral(";not a comment"),
                                 QStringLiteral("#not a comment"),
                                 QStringLiteral("[not a section]"),
                                 QStringLiteral("a=b"),
                                 QStringLiteral("中文 值"),
                                 QString()};
        for (const QString& v : values)
            QTest::newRow(qPrintable(QLatin1Char('<') + v + QLatin1Char('>'))) << v;
    }

    // A second key is written after the value under test, so a value that spilled into the next
    // line would break the second read.
    void iniWrittenValuesReadBackExactly()
    {
        QFETCH(QString, value);
        TempProgramFolder folder;
        const QString file = QStringLiteral("v.ini");
        ini::write(file, QStringLiteral("set_dir"), QStringLiteral("mldir"), value);
        ini::write(file, QStringLiteral("set_dir"), QStringLiteral("next"), QStringLiteral("1"));
        QCOMPARE(ini::read(file, QStringLiteral("set_dir"), QStringLiteral("mldir")), value);
        QCOMPARE(ini::read(file, QStringLiteral("set_dir"), QStringLiteral("next")), QStringLiteral("1"));
        // Written again over itself, it stays the same.
        ini::write(file, QStringLiteral("set_dir"), QStringLiteral("mldir"), value);
        QCOMPARE(ini::read(file, QStringLiteral("set_dir"), QStringLiteral("mldir")), value);
    }

    // A line break would let a value start a new section, so write throws WriteError and leaves
    // the file byte for byte as it was.
    void iniRefusesALineBreak()
    {
        TempProgramFolder folder;
        folder.writeFile(QStringLiteral("v.ini"), "[set_dir]\nmldir=/old\n");
        QVERIFY_THROWS_EXCEPTION(ini::WriteError, ini::write(QStringLiteral("v.ini"), QStringLiteral("set_dir"),
                                                             QStringLiteral("mldir"), QStringLiteral("/a\n[x]")));
        QCOMPARE(folder.readFile(QStringLiteral("v.ini")), QByteArray("[set_dir]\nmldir=/old\n"));
    }

    void iniHandWrittenValuesReadBackExactly()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        TempProgramFolder folder;
        folder.writeFile(QStringLiteral("backupset.ini"), content);
        QCOMPARE(ini::read(QStringLiteral("backupset.ini"), QStringLiteral("set_dir"), QStringLiteral("mldir")),
                 expected);
    }

    // Writes change the existing whatday, add a new section and add a key to an existing section.
    void iniWriteKeepsOtherLinesAndRoundTrips()
    {
        TempProgramFolder folder;
        folder.writeFile(QStringLiteral("b.ini"), "; note\n[set_tishi]\nztc=1\n\n[set_day]\nwhatday=05\n");
        const QString file = QStringLiteral("b.ini");
        ini::write(file, QStringLiteral("set_day"), QStringLiteral("whatday"), QStringLiteral("12"));
        ini::write(file, QStringLiteral("set_dir"), QStringLiteral("mldir"), QStringLiteral("/tmp/备份 x\\y"));
        ini::write(file, QStringLiteral("set_tishi"), QStringLiteral("extra"), QStringLiteral("v"));
        QCOMPARE(ini::read(file, QStringLiteral("set_day"), QStringLiteral("whatday")), QStringLiteral("12"));
        QCOMPARE(ini::read(file, QStringLiteral("set_tishi"), QStringLiteral("ztc")), QStringLiteral("1"));
        QCOMPARE(ini::read(file, QStringLiteral("set_tishi"), QStringLiteral("extra")), QStringLiteral("v"));
        QCOMPARE(ini::read(file, QStringLiteral("set_dir"), QStringLiteral("mldir")), QStringLiteral("/tmp/备份 x\\y"));
        // The new key extra lands right after ztc=1, the last key of its section, before the blank
        // line; the leading comment line is kept.
        QVERIFY(folder.readFile(file).startsWith("; note\n[set_tishi]\nztc=1\nextra=v\n"));
    }

    // The file's folder does not exist, so the write cannot succeed and must throw rather than
    // fail silently.
    void iniWriteFailureIsReported()
    {
        TempProgramFolder folder;
        const QString file = folder.file(QStringLiteral("no/such/dir/x.ini"));
        QVERIFY_THROWS_EXCEPTION(ini::WriteError,
                                 ini::write(file, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")));
    }

    // Two guards of the same name exclude each other, a guard of another name is independent, and
    // acquire(100) waits and still fails while the first holds the lock; after release the waiting
    // one gets it.
    void guardIsExclusiveAndReleased()
    {
        TempProgramFolder folder;
        InstanceGuard first(QStringLiteral("quilletscribbet_zuq"));
        InstanceGuard second(QStringLiteral("quilletscribbet_zuq"));
        InstanceGuard other(QStringLiteral("something_else"));
        QVERIFY(first.tryAcquire());
        QVERIFY(!second.tryAcquire());
        QVERIFY(other.tryAcquire());
        QVERIFY(!second.acquire(100));
        first.release();
        QVERIFY(second.tryAcquire());
    }

    void closeChannelDeliversRequest()
    {
        TempProgramFolder folder;
        const QString title = QStringLiteral("Corvane永久免费Quillmate");
        // With no server listening, the request cannot be delivered and the call returns false.
        QVERIFY(!closechannel::sendCloseRequest(title, 200)); // nobody listens

        InstanceGuard running(QStringLiteral("quilletscribbet_zuq"));
        QVERIFY(running.tryAcquire());
        CloseChannelServer server(title);
        QVERIFY(server.listen());
        // A server under another title must not receive the request meant for this one.
        CloseChannelServer otherTitle(QStringLiteral("another title"));
        QVERIFY(otherTitle.listen());
        QSignalSpy requested(&server, &CloseChannelServer::closeRequested);
        QSignalSpy wrong(&otherTitle, &CloseChannelServer::closeRequested);
        // The "program" releases its guard when asked, as quillet does by ending.
        connect(&server, &CloseChannelServer::closeRequested, this, [&running] { running.release(); });

        InstanceGuard restoreGuard(QStringLiteral("quilletscribbet_zuq"));
        // The server lives in this thread, so closeAndTakeGuard has to let events run while it
        // waits; Closed means the request was delivered and restoreGuard then got the lock the
        // slot released.
        QCOMPARE(closechannel::closeAndTakeGuard(title, restoreGuard, 3000), closechannel::Outcome::Closed);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(wrong.count(), 0);
        QVERIFY(restoreGuard.isHeld());
    }

    // The lock and the close channel only ever go into a folder that is the user's alone.
    void runtimeFolderIsPrivate_data()
    {
        // sessionUsed tells whether XDG_RUNTIME_DIR itself is expected, or the fallback below the
        // home's .cache.
        QTest::addColumn<QString>("session");
        QTest::addColumn<bool>("sessionUsed");
        QTest::newRow("private session folder") << QStringLiteral("0700") << true;
        QTest::newRow("no session folder") << QString() << false;
        QTest::newRow("session folder open to everyone") << QStringLiteral("0777") << false;
        // The folder is handed to a different user id, so it is not owned by the effective user.
        QTest::newRow("session folder of another user") << QStringLiteral("other") << false;
        QTest::newRow("session folder is a link") << QStringLiteral("link") << false;
    }

    void runtimeFolderIsPrivate()
    {
        QFETCH(QString, session);
        QFETCH(bool, sessionUsed);
        TempProgramFolder folder;
        const QByteArray oldHome = qgetenv("HOME");
        // The scope guard puts HOME back even when a QVERIFY returns early.
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
        qputenv("HOME", QFile::encodeName(folder.file(QStringLiteral("home"))));
        // With XDG_CACHE_HOME unset the fallback is found below HOME/.cache.
        qunsetenv("XDG_CACHE_HOME");
        const QString dir = folder.file(QStringLiteral("session"));
        QVERIFY(QDir().mkpath(dir));
        // mkpath follows the umask, so the mode is set to 0700 explicitly; rows that need another
        // state change it below.
        QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0700) == 0);
        if (session.isEmpty()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else if (session == QLatin1String("link")) {
            // The link points at a private folder, yet the link itself must be refused.
            QVERIFY(QFile::link(dir, folder.file(QStringLiteral("link"))));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.file(QStringLiteral("link"))));
        } else {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
            if (session == QLatin1String("0777"))
                QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0777) == 0);
            else if (session == QLatin1String("other"))
                QVERIFY(::chown(QFile::encodeName(dir).constData(), 65534, 65534) == 0);
        }
        const QString own = folder.file(QStringLiteral("home/.cache/quillmate-run"));
        const QString expected = sessionUsed ? dir : own;
        QCOMPARE(datafolder::runtimeFolder(), expected);
        struct stat st;
        // lstat rather than stat, so the chosen path itself is checked and a link would not pass
        // as its target.
        QVERIFY(::lstat(QFile::encodeName(expected).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        QCOMPARE(st.st_uid, ::geteuid());

        // Lock and channel work there.
        InstanceGuard running(QStringLiteral("quilletscribbet_zuq"));
        QVERIFY(running.tryAcquire());
        CloseChannelServer server(QStringLiteral("t"));
        QVERIFY(server.listen());
        connect(&server, &CloseChannelServer::closeRequested, this, [&running] { running.release(); });
        InstanceGuard other(QStringLiteral("quilletscribbet_zuq"));
        // Lock and channel work in the chosen folder: the request reaches the server and other
        // takes the lock that running released.
        QCOMPARE(closechannel::closeAndTakeGuard(QStringLiteral("t"), other, 5000), closechannel::Outcome::Closed);
        // When the session folder was refused, nothing of the lock or the channel may have been
        // left in it.
        if (!sessionUsed)
            QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                     QStringList());
    }

    // Our own fallback folder opened up by a chmod is closed again; when no private folder can
    // be had there is no lock (the program starts as the first copy) and the channel says why.
    void withoutAPrivateFolderThereIsNoGuard()
    {
        TempProgramFolder folder;
        const QByteArray oldHome = qgetenv("HOME");
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
        qputenv("HOME", QFile::encodeName(folder.file(QStringLiteral("home"))));
        qunsetenv("XDG_CACHE_HOME");
        qunsetenv("XDG_RUNTIME_DIR");
        const QString own = folder.file(QStringLiteral("home/.cache/quillmate-run"));
        // An existing fallback folder opened to 0755 must come back owner-only; 0x0077 masks the
        // group and other bits of QFileDevice::Permissions.
        QVERIFY(QDir().mkpath(own));
        QVERIFY(::chmod(QFile::encodeName(own).constData(), 0755) == 0);
        QCOMPARE(datafolder::runtimeFolder(), own);
        QCOMPARE(QFileInfo(own).permissions() & 0x0077, QFileDevice::Permissions());

        // A process decides once where its lock lives: another home, whose folder is taken by a file.
        qputenv("HOME", QFile::encodeName(folder.file(QStringLiteral("home2"))));
        QVERIFY(QDir().mkpath(folder.file(QStringLiteral("home2/.cache"))));
        // A file takes the fallback folder's place in the new home, and XDG_RUNTIME_DIR is still
        // unset, so no private folder can be had.
        folder.writeFile(QStringLiteral("home2/.cache/quillmate-run"), "a file where the folder should be");
        InstanceGuard guard(QStringLiteral("quilletscribbet_zuq"));
        QVERIFY(!guard.tryAcquire());
        // unavailable() tells "no place for a lock" apart from "lock held by another copy".
        QVERIFY(guard.unavailable());
        CloseChannelServer server(QStringLiteral("t"));
        QVERIFY(!server.listen());
        QCOMPARE(server.errorString(),
                 QStringLiteral("没有只属于当前用户的运行文件夹（$XDG_RUNTIME_DIR 或 ~/.cache/quillmate-run）"));
        InstanceGuard asker(QStringLiteral("quilletscribbet_zuq"));
        // With no lock to take, the asker gets NoGuard instead of waiting for a close.
        QCOMPARE(closechannel::closeAndTakeGuard(QStringLiteral("t"), asker, 300), closechannel::Outcome::NoGuard);
    }

    // One decision per environment: what is made or changed on the disk afterwards (a folder
    // made by Qt, a chmod) moves neither the lock nor the channel of a running program.
    void runtimeFolderIsDecidedOnce()
    {
        TempProgramFolder folder;
        const QByteArray oldHome = qgetenv("HOME");
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
        qputenv("HOME", QFile::encodeName(folder.file(QStringLiteral("home"))));
        qunsetenv("XDG_CACHE_HOME");
        // Named but not there yet: made private on the spot, as Qt would make it later.
        const QString session = folder.file(QStringLiteral("session"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(session));
        QCOMPARE(datafolder::runtimeFolder(), session);
        // The named folder did not exist; runtimeFolder made it with no group or other bits.
        QCOMPARE(QFileInfo(session).permissions() & 0x0077, QFileDevice::Permissions());
        InstanceGuard running(QStringLiteral("quilletscribbet_zuq"));
        QVERIFY(running.tryAcquire());
        // Opening the folder to everybody afterwards changes neither the answer nor the lock:
        // second still finds the lock held and does not report it unavailable.
        QVERIFY(QFile::setPermissions(session, QFileDevice::Permissions(0x7777)));
        QCOMPARE(datafolder::runtimeFolder(), session);
        InstanceGuard second(QStringLiteral("quilletscribbet_zuq"));
        QVERIFY(!second.tryAcquire());
        QVERIFY(!second.unavailable());
        // A parent that is missing as well is not made: the fallback, for every process alike.
        const QString deep = folder.file(QStringLiteral("missing/session"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
        // Only a missing last folder is made; with its parent missing too, the fallback is used
        // and nothing is created at the named path.
        QCOMPARE(datafolder::runtimeFolder(), folder.file(QStringLiteral("home/.cache/quillmate-run")));
        QVERIFY(!QFileInfo::exists(deep));
    }

    // A request the asker did not confirm (it gave up and hung up) closes nothing.
    void onlyAConfirmedRequestCloses()
    {
        TempProgramFolder folder;
        InstanceGuard running(QStringLiteral("quilletscribbet_zuq"));
        QVERIFY(running.tryAcquire());
        CloseChannelServer server(QStringLiteral("t"));
        QVERIFY(server.listen());
        QSignalSpy requested(&server, &CloseChannelServer::closeRequested);
        connect(&server, &CloseChannelServer::closeRequested, this, [&running] { running.release(); });
        // A raw socket plays an asker that sends close, gets ready back and hangs up without
        // confirming.
        QLocalSocket asker;
        asker.connectToServer(closechannel::socketPath(QStringLiteral("t")));
        QVERIFY(asker.waitForConnected(5000));
        asker.write("close\n");
        QTRY_VERIFY(asker.canReadLine());
        QCOMPARE(asker.readLine(), QByteArray("ready\n"));
        asker.abort();
        InstanceGuard restoreGuard(QStringLiteral("quilletscribbet_zuq"));
        QCOMPARE(closechannel::closeAndTakeGuard(QStringLiteral("t"), restoreGuard, 5000),
                 closechannel::Outcome::Closed);
        // Only the later, full request emitted closeRequested, so the unconfirmed one closed
        // nothing.
        QCOMPARE(requested.count(), 1);
    }

    void closeChannelReportsAProgramThatStays()
    {
        TempProgramFolder folder;
        // The lock is held but no server listens, like a copy that cannot be asked.
        InstanceGuard stubborn(QStringLiteral("quilletscribbet_zuq"));
        QVERIFY(stubborn.tryAcquire());
        InstanceGuard guard(QStringLiteral("quilletscribbet_zuq"));
        // After the 300 wait the lock is still held, so the outcome is StillRunning and guard
        // stays without it.
        QCOMPARE(closechannel::closeAndTakeGuard(QStringLiteral("t"), guard, 300), closechannel::Outcome::StillRunning);
        QVERIFY(!guard.isHeld());
        stubborn.release();
        // With the lock free the outcome is NotRunning, and guard takes the lock.
        QCOMPARE(closechannel::closeAndTakeGuard(QStringLiteral("t"), guard, 300), closechannel::Outcome::NotRunning);
        QVERIFY(guard.isHeld());
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
