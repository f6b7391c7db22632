// The real quillet, killed with SIGKILL at random moments while it saves and while it starts
// for the first time: every next start works, nothing it said was saved is lost, and the files
// stay sound.

#include "processumask.h"
#include "tempprogramfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QStringList kFiles{QStringLiteral("zuq_qx_m.dll"), QStringLiteral("zuq_qx_f.dll"),
                         QStringLiteral("zuq_qx_u.dll")};

int fromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// A quillet run with its save driver: lines holds what it printed ("ready", then the summary of
// each record it showed as saved).
class Run {
public:
    explicit Run(const QString& prefix)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLET_SAVE_DRIVER"), prefix);
        p.setProcessEnvironment(env);
        p.setProgram(QDir(TempProgramFolder::buildDir()).filePath(QStringLiteral("quillet")));
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start();
    }
    ~Run()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(10000);
        }
    }
    void read()
    {
        buffer += p.readAllStandardOutput();
        qsizetype nl;
        while ((nl = buffer.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(buffer.left(nl));
            buffer.remove(0, nl + 1);
        }
    }
    bool ready()
    {
        read();
        return lines.contains(QStringLiteral("ready"));
    }
    void kill()
    {
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(10000);
        read(); // lines already in the pipe were shown as saved before the kill
    }
    QString why()
    {
        return QStringLiteral("quillet did not start: exit %1, %2")
            .arg(p.exitCode())
            .arg(QString::fromLocal8Bit(p.readAllStandardError()));
    }

    QProcess p;
    QByteArray buffer;
    QStringList lines;
};

// What another program finds in the files: each sound, every acknowledged record there, and
// records and pick-list items only together.
QString checkFiles(const QString& folder, const QSet<QString>& acknowledged)
{
    QMap<QString, QSet<QString>> column; // "b3", "b4", "a1", "a2" -> values
    for (const QString& file : kFiles) {
        sqlite3* db = nullptr;
        const QString path = QDir(folder).filePath(file);
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return file + QStringLiteral(": cannot open");
        }
        sqlite3_busy_timeout(db, 10000);
        auto rows = [db](const char* sql) {
            QStringList out;
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
                return QStringList{QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db))};
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (rc != SQLITE_DONE)
                out << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
            return out;
        };
        const QStringList integrity = rows("pragma integrity_check");
        if (integrity != QStringList{QStringLiteral("ok")}) {
            sqlite3_close(db);
            return file + QStringLiteral(": ") + integrity.join(QLatin1Char(' '));
        }
        if (file == kFiles[0]) {
            const QStringList b3 = rows("select b3 from qx_ab");
            column[QStringLiteral("b3")] = QSet<QString>(b3.begin(), b3.end());
            const QStringList b4 = rows("select b4 from qx_ab");
            column[QStringLiteral("b4")] = QSet<QString>(b4.begin(), b4.end());
        } else if (file == kFiles[1]) {
            const QStringList a1 = rows("select z1 from a1");
            column[QStringLiteral("a1")] = QSet<QString>(a1.begin(), a1.end());
            const QStringList a2 = rows("select z1 from a2");
            column[QStringLiteral("a2")] = QSet<QString>(a2.begin(), a2.end());
        }
        sqlite3_close(db);
    }
    for (const QString& summary : acknowledged) {
        if (!column[QStringLiteral("b3")].contains(summary))
            return QStringLiteral("acknowledged record %1 is lost").arg(summary);
    }
    // The driver files summary and counterparty alike, so each side must match the other exactly.
    for (const auto& [items, records] : {std::pair{"a1", "b3"}, std::pair{"a2", "b4"}}) {
        const QSet<QString>& list = column[QLatin1String(items)];
        const QSet<QString>& recs = column[QLatin1String(records)];
        if (list != recs) {
            QSet<QString> onlyList = list - recs;
            QSet<QString> onlyRecord = recs - list;
            return QStringLiteral("pick list %1 and records differ: items without record %2, records without item %3")
                .arg(QLatin1String(items), QStringList(onlyList.begin(), onlyList.end()).join(QLatin1Char(',')),
                     QStringList(onlyRecord.begin(), onlyRecord.end()).join(QLatin1Char(',')));
        }
    }
    return QString();
}

// Every file created in a folder while it lives, with its mode taken as soon as the creation is
// reported (-1: gone before it could be looked at).
class CreationWatch {
public:
    explicit CreationWatch(const QString& folder)
        : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)),
          dir_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_ < 0 || dir_ < 0 || ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE) < 0)
            qFatal("cannot watch %s", qPrintable(folder));
        thread_ = std::thread([this] { watch(); });
    }
    ~CreationWatch()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
        ::close(dir_);
    }
    QList<std::pair<QString, int>> created()
    {
        std::lock_guard lock(mutex_);
        return created_;
    }

private:
    void watch()
    {
        alignas(inotify_event) char buffer[16384];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                if (e->len == 0)
                    continue;
                struct stat st {};
                const int mode = ::fstatat(dir_, e->name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? int(st.st_mode & 07777) : -1;
                std::lock_guard lock(mutex_);
                created_.append({QFile::decodeName(e->name), mode});
            }
        }
    }

    int fd_;
    int dir_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QList<std::pair<QString, int>> created_;
    std::thread thread_;
};

} // namespace

class TestKillSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        const quint32 seed =
            quint32(fromEnvironment("QUILLET_KILL_SEED", int(QRandomGenerator::system()->bounded(1u << 30))));
        qInfo("random seed %u (QUILLET_KILL_SEED repeats a run)", seed);
        random_.seed(seed);
    }

    // Kills while the driver saves, a few at a random moment of start-up; after each, the
    // next start must come up and find everything acknowledged.
    void killsDuringSavesLoseNothingAcknowledged()
    {
        const int kills = fromEnvironment("QUILLET_KILLS", 300);
        TempProgramFolder folder;
        QSet<QString> acknowledged;
        int hotJournals = 0;
        qint64 cycleUs = 20000; // time between two saves, measured as the runs go
        for (int i = 0; i < kills; ++i) {
            Run run(QStringLiteral("r%1").arg(i));
            QVERIFY(run.p.waitForStarted());
            QTRY_VERIFY2_WITH_TIMEOUT(run.ready() || run.p.state() == QProcess::NotRunning, qPrintable(run.why()),
                                      60000);
            QVERIFY2(run.p.state() == QProcess::Running, qPrintable(run.why()));
            const QString problem = checkFiles(folder.path(), acknowledged);
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("after kill %1: %2").arg(i).arg(problem)));

            run.p.write("go\n");
            const int waitFor = int(random_.bounded(4));
            QElapsedTimer clock;
            clock.start();
            auto saved = [&run, waitFor] {
                run.read();
                return run.lines.size() > waitFor;
            };
            QTRY_VERIFY2_WITH_TIMEOUT(saved(), qPrintable(run.why()), 60000);
            if (waitFor > 0)
                cycleUs = std::max<qint64>(1000, clock.nsecsElapsed() / 1000 / waitFor);
            QThread::usleep(random_.bounded(quint32(cycleUs)));
            run.kill();
            for (const QString& line : run.lines.mid(1))
                acknowledged.insert(line);
            if (QFile::exists(folder.file(QStringLiteral("zuq_qx_m.dll-journal"))) ||
                QFile::exists(folder.file(QStringLiteral("zuq_qx_f.dll-journal"))))
                ++hotJournals;
        }
        Run last(QStringLiteral("last"));
        QTRY_VERIFY2_WITH_TIMEOUT(last.ready() || last.p.state() == QProcess::NotRunning, qPrintable(last.why()),
                                  60000);
        const QString problem = checkFiles(folder.path(), acknowledged);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        qInfo("%d kills, %lld acknowledged saves, %d kills left a journal behind", kills, qint64(acknowledged.size()),
              hotJournals);
        QVERIFY2(acknowledged.size() >= kills / 2, "the driver hardly saved anything");
    }

    // Started from a shell whose umask lets everybody read (0), quillet makes every file of its
    // data folder the user's alone from its creation: the first start's files, the journals and
    // the super-journal of each save (a record and its pick-list items commit across two files).
    void savesMakeOnlyOwnerOnlyFiles()
    {
        TempProgramFolder folder;
        CreationWatch watch(folder.path());
        struct OpenUmask {
            mode_t old = ::umask(0);
            ~OpenUmask() { ::umask(old); }
        } open;
        Run run(QStringLiteral("m"));
        QTRY_VERIFY2_WITH_TIMEOUT(run.ready() || run.p.state() == QProcess::NotRunning, qPrintable(run.why()), 60000);
        QCOMPARE(processUmask(run.p.processId()), QStringLiteral("0077"));
        run.p.write("go\n");
        // Until a super-journal was caught before its commit ended and deleted it.
        auto superJournalSeen = [&watch] {
            for (const auto& [name, mode] : watch.created()) {
                if (name.contains(QLatin1String("-mj")) && mode >= 0)
                    return true;
            }
            return false;
        };
        auto enough = [&] {
            run.read();
            return superJournalSeen() || run.lines.size() > 200;
        };
        QTRY_VERIFY_WITH_TIMEOUT(enough(), 120000);
        run.kill();
        const QList<std::pair<QString, int>> created = watch.created();
        QStringList listed;
        for (const auto& [name, mode] : created)
            listed << QStringLiteral("%1 %2").arg(name).arg(mode, 0, 8);
        QVERIFY2(superJournalSeen(), qPrintable(listed.join(QLatin1Char('\n'))));
        for (const auto& [name, mode] : created)
            QVERIFY2(mode == -1 || (mode & 077) == 0, qPrintable(listed.join(QLatin1Char('\n'))));
    }

    // Kills during the very first start, which creates the three files: the next start always
    // comes up with a complete, sound set.
    void killsDuringTheFirstStart()
    {
        const int kills = fromEnvironment("QUILLET_FIRST_START_KILLS", 40);
        qint64 startUs = 0;
        {
            TempProgramFolder folder;
            Run run(QStringLiteral("first"));
            QElapsedTimer clock;
            clock.start();
            QTRY_VERIFY2_WITH_TIMEOUT(run.ready() || run.p.state() == QProcess::NotRunning, qPrintable(run.why()),
                                      60000);
            startUs = clock.nsecsElapsed() / 1000;
        }
        int partial = 0;
        for (int i = 0; i < kills; ++i) {
            TempProgramFolder folder;
            {
                Run run(QStringLiteral("k"));
                QVERIFY(run.p.waitForStarted());
                QThread::usleep(random_.bounded(quint32(startUs)));
                run.kill();
            }
            int present = 0;
            for (const QString& file : kFiles)
                present += QFile::exists(folder.file(file)) ? 1 : 0;
            if (present == 1 || present == 2)
                ++partial;
            Run next(QStringLiteral("n"));
            QTRY_VERIFY2_WITH_TIMEOUT(next.ready() || next.p.state() == QProcess::NotRunning, qPrintable(next.why()),
                                      60000);
            QVERIFY2(next.p.state() == QProcess::Running, qPrintable(next.why()));
            const QString problem = checkFiles(folder.path(), {});
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.new")}, QDir::Files | QDir::Hidden),
                     QStringList());
        }
        qInfo("%d kills during the first start, %d left a partial set behind", kills, partial);
    }

private:
    QRandomGenerator random_;
};

QTEST_GUILESS_MAIN(TestKillSave)
#include "tst_killsave.moc"
