/*
 * Runs the built programs as real processes in a private folder tree and inspects what they leave
 * behind. The constructor creates the tree and an environment stripped of the host's XDG and
 * QUILLET settings, pointing the program at this tree, an offscreen platform and the probe plugin;
 * press adds scripted button presses to it before run. When running as root and asked to, runs
 * switch to the kNobody user through setpriv, with files handed to that user and programs copied
 * where it can reach them. Afterwards log, snapshot and running read the probe logs, the file tree
 * and the processes still alive, and the destructor kills whatever is left.
 */
#include "realrun.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace {
constexpr uid_t kNobody = 65534;

QByteArray probeMark(const QString& root)
{
    // Each process started by a run inherits this exact environment entry, which makes it
    // identifiable among all processes.
    return "QUILLET_PROBE_OUT=" + QFile::encodeName(root + QStringLiteral("/probe"));
}
} // namespace

RealRun::~RealRun()
{
    // A program still running would hold the folder the test is about to remove; wait until gone.
    for (int round = 0; round < 100; ++round) {
        const QList<qint64> left = running(root());
        if (left.isEmpty())
            return;
        for (qint64 pid : left)
            ::kill(pid_t(pid), SIGKILL);
        QTest::qWait(50);
    }
    qWarning("processes of the run in %s did not end", qPrintable(root()));
}

QList<qint64> RealRun::running(const QString& root)
{
    const QByteArray mark = probeMark(root);
    QList<qint64> out;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        // Skips entries of /proc that are not processes, and this test process, which carries no
        // mark anyway.
        if (!ok || pid == ::getpid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(name));
        // A process whose environment cannot be read is not counted.
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        // A zombie has an empty environment and is reaped by its parent, not counted here.
        const QList<QByteArray> vars = environ.readAll().split('\0');
        // The whole entry, value included, must match, so processes of runs in other folders are
        // not counted.
        if (vars.contains(mark))
            out << pid;
    }
    return out;
}

// Running as another user needs root, so without it the run stays with the current user even when
// asked.
RealRun::RealRun(bool unprivileged) : unprivileged_(unprivileged && ::geteuid() == 0)
{
    for (const char* sub : {"home", "run", "probe", "other"})
        QDir(root()).mkpath(QString::fromLatin1(sub));
    ::chmod(QFile::encodeName(root() + QStringLiteral("/run")).constData(), 0700);
    if (unprivileged_) {
        // The empty entry is the root of the tree itself.
        for (const char* sub : {"", "/home", "/run", "/probe", "/other"})
            giveToUser(root() + QString::fromLatin1(sub));
    }
    env = QProcessEnvironment::systemEnvironment();
    // Host settings under XDG_ or QUILLET_ would otherwise reach the program and point it outside
    // the tree.
    for (const QString& key : env.keys()) {
        if (key.startsWith(QLatin1String("XDG_")) || key.startsWith(QLatin1String("QUILLET_")))
            env.remove(key);
    }
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root() + QStringLiteral("/run"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/other/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root() + QStringLiteral("/other/cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(QUILLET_TEST_PLUGINS));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("quilletprobe"));
    env.insert(QStringLiteral("QUILLET_PROBE_OUT"), root() + QStringLiteral("/probe"));
    // Nothing leaves the machine: the maker's site is a local port where nobody answers.
    env.insert(QStringLiteral("QUILLET_SITE"), QStringLiteral("http://127.0.0.1:9/"));
}

void RealRun::press(const QString& program, const QStringList& buttons)
{
    // Stored in env, so it affects only runs started after this call, for example buttons
    // "OK","Cancel" give QUILLET_PROBE_<program>=OK,Cancel.
    env.insert(QStringLiteral("QUILLET_PROBE_") + program, buttons.join(QLatin1Char(',')));
}

void RealRun::giveToUser(const QString& path) const
{
    if (unprivileged_ && ::lchown(QFile::encodeName(path).constData(), kNobody, kNobody) != 0)
        qFatal("cannot give %s to the test user", qPrintable(path));
}

QString RealRun::userName() const
{
    const passwd* pw = ::getpwuid(unprivileged_ ? kNobody : ::geteuid());
    // Falls back to the numeric id when the system has no account entry for it.
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(unprivileged_ ? kNobody : ::geteuid());
}

// The build tree may lie where the unprivileged user cannot reach (a clone in /root): the program
// and the probe are copied into the run's own folder.
QString RealRun::copyForUser(const QString& program)
{
    const QString programs = root() + QStringLiteral("/programs");
    const QString plugins = programs + QStringLiteral("/plugins");
    const QString copy = programs + QLatin1Char('/') + QFileInfo(program).fileName();
    const QString probe = plugins + QStringLiteral("/generic/libquilletprobe.so");
    // The probe and the folder permissions are set up once per run; 0755 lets the other user enter
    // and read them.
    if (!QFileInfo::exists(probe)) {
        QDir().mkpath(plugins + QStringLiteral("/generic"));
        if (!QFile::copy(QStringLiteral(QUILLET_TEST_PLUGINS "/generic/libquilletprobe.so"), probe))
            qFatal("cannot copy the probe for the test user");
        for (const QString& dir : {programs, plugins, plugins + QStringLiteral("/generic")})
            ::chmod(QFile::encodeName(dir).constData(), 0755);
    }
    // An existing copy is reused, not refreshed.
    if (!QFileInfo::exists(copy) && !QFile::copy(program, copy))
        qFatal("cannot copy %s for the test user", qPrintable(program));
    // Replaces the plugin path of the constructor so the started program loads the copied probe.
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), plugins);
    return copy;
}

int RealRun::run(QString program)
{
    QProcess p;
    // The copy for another user changes where the probe is found: the environment is set after it.
    if (unprivileged_)
        program = copyForUser(program);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(root());
    // Only standard output is forwarded; standard error is read below so it can be scanned, then
    // written to this process's own stderr.
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    if (unprivileged_) {
        p.setProgram(QStringLiteral("setpriv"));
        p.setArguments({QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                        QStringLiteral("--clear-groups"), QStringLiteral("--"), program});
    } else {
        p.setProgram(program);
    }
    p.start();
    if (!p.waitForStarted())
        return -1;
    // The event loop runs meanwhile, so pages the test serves are answered.
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    // Without its probe the program would wait for presses that never come: end the run at once.
    bool noProbe = false;
    QObject::connect(&p, &QProcess::readyReadStandardError, &loop, [&] {
        const QByteArray text = p.readAllStandardError();
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        if (text.contains("No such plugin for spec \"quilletprobe\"")) {
            noProbe = true;
            loop.quit();
        }
    });
    // Two minutes at most; a program still running then is killed and the run returns -1.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // The program may already have ended before the loop starts; finished would not come again and
    // exec would wait the full two minutes.
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    if (p.state() != QProcess::NotRunning) {
        if (noProbe)
            qWarning("%s started without the test probe: its plugin folder is out of reach", qPrintable(program));
        p.kill();
        p.waitForFinished();
        return -1;
    }
    // A crash gives -1, like a failed start, a timeout or a missing probe.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QStringList RealRun::log(const QString& program) const
{
    // The probe writes one file per program, named after it, in the probe folder; a missing file
    // gives an empty list.
    QFile f(root() + QStringLiteral("/probe/") + program + QStringLiteral(".log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList RealRun::snapshot(const QString& path)
{
    QStringList out;
    // Hidden and system entries are included, so every file the program wrote appears.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(file).constData(), &st);
        // One line per entry: path, mode in octal, owner uid, size and modification time in
        // nanoseconds, so any change to one of them changes the line.
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(file)
                   .arg(st.st_mode, 0, 8)
                   .arg(st.st_uid)
                   .arg(st.st_size)
                   .arg(st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000LL);
    }
    // Sorted, so two snapshots compare equal regardless of the order the iterator visits entries.
    out.sort();
    return out;
}

void RealRun::addIncome(const QString& dataFolder)
{
    {
        // Kept in its own scope so the database object is destroyed before removeDatabase, which
        // needs the connection unused.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("realrun"));
        db.setDatabaseName(dataFolder + QStringLiteral("/zuq_qx_m.dll"));
        if (!db.open() ||
            !QSqlQuery(db).exec(QStringLiteral("insert into qx_ab (b1,b2,b3,b4,b5,b6,b7,b14) values "
                                               "('收入','2026-12-01','工资','东方公司','100','100','0.00','1')")))
            qFatal("cannot add a record in %s", qPrintable(dataFolder));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("realrun"));
}
