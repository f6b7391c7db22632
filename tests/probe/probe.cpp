// Loaded into a real, unchanged quillet or quillet_backup (QT_QPA_GENERIC_PLUGINS=quilletprobe):
// presses the buttons a test names, answers every message box and writes what a person would
// have seen to QUILLET_PROBE_OUT/<program>.log, one line each:
//   started cwd=<working folder> icon=<1 when the window has an icon>
//   label <name> <text> a label named in QUILLET_PROBE_LABELS, shown in the window at start
//   box <text>          a message box (line breaks as \n), answered with its OK button
//   preview pages=<n>   a print preview with its page count, then closed
//   done                every button pressed; the program is asked to quit
// Buttons: QUILLET_PROBE_<program>=objectName,objectName,... pressed in order once enabled.
// QUILLET_PROBE_QUIT_WHEN=<file>: the program is asked to quit only once that file exists.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QSet>
#include <QSpinBox>
#include <QTimer>

namespace {

class Probe : public QObject {
public:
    Probe()
    {
        connect(&timer_, &QTimer::timeout, this, &Probe::look);
        timer_.start(20);
    }

private:
    void write(const QString& line)
    {
        QFile f(QDir(qEnvironmentVariable("QUILLET_PROBE_OUT"))
                    .filePath(QCoreApplication::applicationName() + QStringLiteral(".log")));
        if (f.open(QIODevice::Append))
            f.write(line.toUtf8() + '\n');
    }

    static QString oneLine(QString text) { return text.replace(QLatin1Char('\n'), QLatin1String("\\n")); }

    QMainWindow* mainWindow() const
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible())
                return m;
        }
        return nullptr;
    }

    QAbstractButton* button(const QString& name) const
    {
        QAbstractButton* hidden = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>(name)) {
                if (b->isVisible())
                    return b;
                hidden = hidden ? hidden : b;
            }
        }
        return hidden;
    }

    void look()
    {
        if (busy_)
            return;
        busy_ = true;
        step();
        busy_ = false;
    }

    void step()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                write(QStringLiteral("box ") + oneLine(box->text()));
                // Answered as a person would: the OK button.
                if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->done(QMessageBox::Ok);
                return;
            }
            // The print preview, known by its name; its page number box goes up to the page count.
            if (auto* preview = qobject_cast<QDialog*>(w);
                preview && w->objectName() == QLatin1String("previewDialog")) {
                auto* pages = preview->findChild<QSpinBox*>(QStringLiteral("pageNumber"));
                if (!pages)
                    return;
                write(QStringLiteral("preview pages=%1").arg(pages->maximum()));
                preview->reject();
                return;
            }
        }
        QMainWindow* main = mainWindow();
        if (!main)
            return;
        if (!started_) {
            started_ = true;
            write(QStringLiteral("started cwd=%1 icon=%2")
                      .arg(QDir::currentPath())
                      .arg(QApplication::windowIcon().isNull() ? 0 : 1));
            for (const QString& name :
                 qEnvironmentVariable("QUILLET_PROBE_LABELS").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                auto* label = main->findChild<QLabel*>(name);
                if (label && label->isVisible())
                    write(QStringLiteral("label %1 %2").arg(name, oneLine(label->text())));
            }
            clicks_ =
                qEnvironmentVariable(qPrintable(QStringLiteral("QUILLET_PROBE_") + QCoreApplication::applicationName()))
                    .split(QLatin1Char(','), Qt::SkipEmptyParts);
            return;
        }
        if (QApplication::activeModalWidget())
            return;
        if (!clicks_.isEmpty()) {
            QAbstractButton* b = button(clicks_.first());
            if (!b || !b->isEnabled())
                return;
            clicks_.removeFirst();
            // Queued, so a dialog the button opens runs its loop outside this step.
            QTimer::singleShot(0, b, &QAbstractButton::click);
            return;
        }
        // A case may wait for something the program does by itself, such as starting the updater.
        const QString until = qEnvironmentVariable("QUILLET_PROBE_QUIT_WHEN");
        if (!until.isEmpty() && !QFile::exists(until))
            return;
        if (!done_) {
            done_ = true;
            write(QStringLiteral("done"));
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

    QTimer timer_;
    QStringList clicks_;
    bool started_ = false;
    bool done_ = false;
    bool busy_ = false;
};

} // namespace

class ProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "probe.json")
public:
    QObject* create(const QString&, const QString&) override { return new Probe; }
};

#include "probe.moc"
