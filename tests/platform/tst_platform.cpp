#include "tempprogramfolder.h"

#include "platform/closechannel.h"
#include "platform/inifile.h"
#include "platform/instanceguard.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

class TestPlatform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void programFolderFollowsQuilletHome()
    {
        TempProgramFolder folder;
        QCOMPARE(programfolder::path(), QDir(folder.path()).absolutePath());
        QDir::setCurrent(QDir::rootPath());
        QVERIFY(programfolder::enter());
        QCOMPARE(QDir::currentPath(), QDir(folder.path()).canonicalPath());
    }

    void iniReadsMissingAsEmpty()
    {
        TempProgramFolder folder;
        QCOMPARE(ini::read(QStringLiteral("none.ini"), QStringLiteral("a"), QStringLiteral("b")), QString());
        QVERIFY(!ini::read(QStringLiteral("none.ini"), QStringLiteral("a"), QStringLiteral("b")).isNull());
        folder.writeFile(QStringLiteral("x.ini"), "[set_dir]\nother=1\n");
        QCOMPARE(ini::read(QStringLiteral("x.ini"), QStringLiteral("set_dir"), QStringLiteral("mldir")), QString());
        QCOMPARE(ini::read(QStringLiteral("x.ini"), QStringLiteral("nosection"), QStringLiteral("other")), QString());
    }

    void iniHandWrittenValuesReadBackExactly_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces and chinese") << QByteArray("[set_dir]\nmldir=/home/u/备份 2024\n")
                                            << QStringLiteral("/home/u/备份 2024");
        QTest::newRow("backslashes") << QByteArray("[set_dir]\nmldir=C:\\Program Files\\zuq\\scribbet\n")
                                     << QStringLiteral("C:\\Program Files\\zuq\\scribbet");
        QTest::newRow("quotes and equals") << QByteArray("[set_dir]\r\nmldir = \"a\"=b;c \r\n")
                                           << QStringLiteral("\"a\"=b;c");
        QTest::newRow("other sections first") << QByteArray("[x]\nmldir=no\n[SET_DIR]\nMLDIR=yes\n")
                                              << QStringLiteral("yes");
    }

    void iniHandWrittenValuesReadBackExactly()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        TempProgramFolder folder;
        folder.writeFile(QStringLiteral("backupset.ini"), content);
        QCOMPARE(ini::read(QStringLiteral("backupset.ini"), QStringLiteral("set_dir"), QStringLiteral("mldir")), expected);
    }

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
        QVERIFY(folder.readFile(file).startsWith("; note\n[set_tishi]\nztc=1\nextra=v\n"));
    }

    void iniWriteFailureIsReported()
    {
        TempProgramFolder folder;
        const QString file = folder.file(QStringLiteral("no/such/dir/x.ini"));
        QVERIFY_THROWS_EXCEPTION(ini::WriteError, ini::write(file, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")));
    }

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
        QVERIFY(!closechannel::sendCloseRequest(title, 200));  // nobody listens

        InstanceGuard running(QStringLiteral("quilletscribbet_zuq"));
        QVERIFY(running.tryAcquire());
        CloseChannelServer server(title);
        QVERIFY(server.listen());
        CloseChannelServer otherTitle(QStringLiteral("another title"));
        QVERIFY(otherTitle.listen());
        QSignalSpy requested(&server, &CloseChannelServer::closeRequested);
        QSignalSpy wrong(&otherTitle, &CloseChannelServer::closeRequested);
        // The "program" releases its guard when asked, as quillet does by ending.
        connect(&server, &CloseChannelServer::closeRequested, this, [&running] { running.release(); });

        InstanceGuard restoreGuard(QStringLiteral("quilletscribbet_zuq"));
        QCOMPARE(closechannel::closeAndTakeGuard(title, restoreGuard, 3000), closechannel::Outcome::Closed);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(wrong.count(), 0);
        QVERIFY(restoreGuard.isHeld());
    }

    void closeChannelReportsAProgramThatStays()
    {
        TempProgramFolder folder;
        InstanceGuard stubborn(QStringLiteral("quilletscribbet_zuq"));
        QVERIFY(stubborn.tryAcquire());
        InstanceGuard guard(QStringLiteral("quilletscribbet_zuq"));
        QCOMPARE(closechannel::closeAndTakeGuard(QStringLiteral("t"), guard, 300), closechannel::Outcome::StillRunning);
        QVERIFY(!guard.isHeld());
        stubborn.release();
        QCOMPARE(closechannel::closeAndTakeGuard(QStringLiteral("t"), guard, 300), closechannel::Outcome::NotRunning);
        QVERIFY(guard.isHeld());
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
