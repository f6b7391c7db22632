// The Debian package as a user gets it: built by cpack, unpacked into a temporary root, and the
// installed quillet started from there with a fresh home.
#include "localsite.h"
#include "realrun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Runs a tool to its end and returns its standard output; fails the test on an error.
QByteArray tool(const QString& program, const QStringList& args, const QString& workdir = {})
{
    QProcess p;
    p.setWorkingDirectory(workdir);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("%s %s failed", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))));
    return p.readAllStandardOutput();
}

int mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        tool(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out_.path()},
             QStringLiteral(QUILLET_BUILD_TREE));
        const QStringList debs = QDir(out_.path()).entryList({QStringLiteral("quillmate_*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        deb_ = out_.filePath(debs.first());
    }

    void dependsOnRuntimeLibrariesOnly()
    {
        const QString depends = QString::fromUtf8(
            tool(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_, QStringLiteral("Depends")}));
        // Computed from the executables' libraries, plus the plugins and fonts loaded at run time.
        for (const char* needed :
             {"libqt6widgets6", "libqt6sql6 ", "libzip4", "libfreexl1", "libsodium23", "libsqlite3-0",
              "libqt6sql6-sqlite", "qt6-qpa-plugins", "fonts-wqy-microhei", "qt6-translations-l10n"})
            QVERIFY2(depends.contains(QLatin1String(needed)), qPrintable(depends));
        QVERIFY2(!depends.contains(QLatin1String("-dev")), qPrintable(depends));
    }

    // Only files below /usr and no maintainer scripts: installing, upgrading and removing never
    // reach a user's data folder.
    void installsOnlyProgramFiles()
    {
        const QStringList contents = QString::fromUtf8(tool(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb_}))
                                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : contents)
            QVERIFY2(line.section(QLatin1Char(' '), -1).startsWith(QLatin1String("./usr")), qPrintable(line));
        const QString control = QString::fromUtf8(tool(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), deb_}));
        for (const char* script : {"preinst", "postinst", "prerm", "postrm"})
            QVERIFY2(!control.contains(QLatin1String(script)), qPrintable(control));
    }

    // The hooks tests step into programs with are not in what users get, whatever the build.
    void installedProgramsCarryNoTestHooks()
    {
        QTemporaryDir root;
        tool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb_, root.path()});
        const QList<QByteArray> hooks{"QUILLET_SAVE_DRIVER", "QUILLET_TEST_BUSY", "QUILLET_TEST_RESTORE_PAUSE",
                                      "QUILLET_TEST_BACKUP_PAUSE"};
        auto bytes = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        for (const char* program : {"quillet", "quillet_backup"}) {
            const QByteArray installed = bytes(root.path() + QStringLiteral("/usr/bin/") + QLatin1String(program));
            QVERIFY2(installed.startsWith("\x7f"
                                          "ELF"),
                     program);
            for (const QByteArray& hook : hooks)
                QVERIFY2(!installed.contains(hook), qPrintable(QLatin1String(program) + QLatin1Char(' ') + hook));
        }
#ifdef QUILLET_TEST_HOOKS
        // The build tree's programs carry them in this build, so the look above finds them where they are.
        const QString tree = QStringLiteral(QUILLET_BUILD_TREE) + QLatin1Char('/');
        QVERIFY(bytes(tree + QStringLiteral("quillet")).contains(hooks[0]));
        QVERIFY(bytes(tree + QStringLiteral("quillet")).contains(hooks[1]));
        QVERIFY(bytes(tree + QStringLiteral("quillet_backup")).contains(hooks[3]));
#endif
    }

    void installedQuilletKeepsDataInTheUsersFolder()
    {
        QTemporaryDir root;
        tool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb_, root.path()});
        const QString usr = root.path() + QStringLiteral("/usr");
        const QString share = usr + QStringLiteral("/share");
        // What the menu and the software centre read.
        tool(QStringLiteral("desktop-file-validate"),
             {share + QStringLiteral("/applications/example.corvane.Quillet.desktop"),
              share + QStringLiteral("/applications/example.corvane.QuilletBackup.desktop")});
        tool(QStringLiteral("appstreamcli"),
             {QStringLiteral("validate"), QStringLiteral("--no-net"),
              share + QStringLiteral("/metainfo/example.corvane.Quillet.metainfo.xml")});
        for (const char* icon : {"scalable/apps/example.corvane.Quillet.svg", "16x16/apps/example.corvane.Quillet.png",
                                 "256x256/apps/example.corvane.QuilletBackup.png"})
            QVERIFY2(QFileInfo::exists(share + QStringLiteral("/icons/hicolor/") + QLatin1String(icon)), icon);
        // The notices of what the programs use, where Debian keeps a package's licences.
        QFile notices(share + QStringLiteral("/doc/quillmate/copyright"));
        QVERIFY(notices.open(QIODevice::ReadOnly));
        const QByteArray noticesText = notices.readAll();
        for (const char* named :
             {"Qt 6", "LGPL-3.0", "SQLite", "libzip", "FreeXL", "libsodium", "ICU", "WenQuanYi Micro Hei"})
            QVERIFY2(noticesText.contains(named), named);

        // The version page says 17: the delivered verinfo.ini holds 16, so the updater starts
        // without any error box.
        LocalSite site;
        site.pages[QStringLiteral("version.html")] = "<html><body><p id=\"now\">17</p></body></html>";
        site.pages[QStringLiteral("news.html")] = "<p>新版上线</p>";
        RealRun r;
        const QString updated = r.root() + QStringLiteral("/probe/quillet_update.started");
        QFile updater(usr + QStringLiteral("/bin/quillet_update"));
        QVERIFY(updater.open(QIODevice::WriteOnly));
        updater.write(QStringLiteral("#!/bin/sh\npwd > '%1'\n").arg(updated).toUtf8());
        updater.close();
        updater.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QStringList installed = RealRun::snapshot(root.path());

        const QString quillet = usr + QStringLiteral("/bin/quillet");
        QCOMPARE(r.run(quillet), 0);
        const QString data = r.defaultDataFolder();
        QCOMPARE(mode(data), 0700);
        for (const char* file : {"zuq_qx_m.dll", "zuq_qx_f.dll", "zuq_qx_u.dll"})
            QCOMPARE(mode(data + QLatin1Char('/') + QLatin1String(file)), 0600);
        QCOMPARE(r.log(QStringLiteral("quillet")).value(0), QStringLiteral("started cwd=%1 icon=1").arg(data));

        // A print finds its layout among the installed program files.
        RealRun::addIncome(data);
        r.env.insert(QStringLiteral("QUILLET_SITE"), site.base());
        r.press(QStringLiteral("quillet"),
                {QStringLiteral("bsSkinButtonsBar1Sections0Items2"), QStringLiteral("bsSkinSpeedButton9")});
        r.env.insert(QStringLiteral("QUILLET_PROBE_QUIT_WHEN"), updated);
        QFile::remove(r.root() + QStringLiteral("/probe/quillet.log"));
        QCOMPARE(r.run(quillet), 0);
        const QStringList log = r.log(QStringLiteral("quillet"));
        QVERIFY2(log.contains(QStringLiteral("preview pages=1")), qPrintable(log.join(QLatin1Char('\n'))));
        QVERIFY2(!log.join(QLatin1Char('\n')).contains(QLatin1String("box ")), qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(QFile(updated).exists(), true);
        QVERIFY(site.requested.contains(QStringLiteral("version.html")));
        // The installation itself is left as it was unpacked.
        QCOMPARE(RealRun::snapshot(root.path()), installed);
    }

private:
    QTemporaryDir out_;
    QString deb_;
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
