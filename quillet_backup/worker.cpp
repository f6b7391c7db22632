/*
 * Runs one callable on a fresh QThread and turns any exception into error text. When the thread
 * finishes, the handler runs on this object's thread, frees the thread and emits done(). wait()
 * instead blocks, deletes the thread and emits nothing.
 */
#include "quillet_backup/worker.h"

#include "quillet_backup/archive.h"

#include <QThread>

#include <new>

namespace backup {

Worker::Worker(QObject* parent) : QObject(parent) {}

Worker::~Worker()
{
    wait();
}

void Worker::run(std::function<void()> work)
{
    Q_ASSERT(!thread_);
    error_.clear();
    thread_ = QThread::create([this, work = std::move(work)] {
        try {
            work();
        } catch (const BackupError& e) {
            error_ = e.message();
        } catch (const std::bad_alloc& e) {
            error_ = QStringLiteral("内存不足（%1）").arg(QString::fromLocal8Bit(e.what()));
        } catch (const std::exception& e) {
            error_ = QStringLiteral("操作意外中止（%1）").arg(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            error_ = QStringLiteral("未知错误");
        }
    });
    // The check skips the case where wait() has already taken and deleted the thread, so done() is
    // not emitted then.
    connect(thread_, &QThread::finished, this, [this] {
        if (!thread_)
            return;
        thread_->deleteLater();
        thread_ = nullptr;
        Q_EMIT done(error_);
    });
    thread_->start();
}

void Worker::wait()
{
    if (!thread_)
        return;
    QThread* thread = thread_;
    thread_ = nullptr;
    thread->wait();
    delete thread;
}

} // namespace backup
