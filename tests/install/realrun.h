#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real program started as a person starts it, in a world of its own: a temporary home with
// the XDG folders inside, a private runtime folder, offscreen, and the probe plugin loaded (it
// presses the buttons the case names, answers boxes and logs what was shown).
// As root, the program can run as an unprivileged user, so that permissions hold for it.
class RealRun {
public:
    explicit RealRun(bool unprivileged = false);
    // Ends whatever the run's programs left running (a backup tool quillet started on its own).
    ~RealRun();
    RealRun(const RealRun&) = delete;
    RealRun& operator=(const RealRun&) = delete;

    QString root() const { return dir_.path(); }
    QString home() const { return root() + QStringLiteral("/home"); }
    // The data folder a first start creates without QUILLET_HOME.
    QString defaultDataFolder() const { return home() + QStringLiteral("/.local/share/quillmate"); }
    QProcessEnvironment env;

    // Buttons the probe presses in program (object names, in order).
    void press(const QString& program, const QStringList& buttons);
    // Makes path (made by the test) belong to the user the program runs as.
    void giveToUser(const QString& path) const;
    // The name of the user the program runs as.
    QString userName() const;
    bool switchesUser() const { return unprivileged_; }

    // Runs the program to its end; returns its exit code (-1 when it did not end in time).
    int run(QString program);
    // Lines the probe logged in a program of this run.
    QStringList log(const QString& program) const;
    // Adds an income record to the default book of a data folder a first start made.
    static void addIncome(const QString& dataFolder);
    // Every file and folder below path with its mode, size and time, to see that nothing changed.
    static QStringList snapshot(const QString& path);
    // The processes still running that a run in the folder root started, by their environment.
    static QList<qint64> running(const QString& root);

private:
    QString copyForUser(const QString& program);
    QTemporaryDir dir_;
    bool unprivileged_;
};
