#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QThread;

namespace backup {

// Runs one piece of file work on a thread of its own while the window goes on painting, and
// reports on the window's thread when it is over.
class Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(QObject* parent = nullptr);
    ~Worker() override;

    bool busy() const { return thread_ != nullptr; }
    // Starts work; done() follows with the error text, empty when the work succeeded.
    void run(std::function<void()> work);
    // Blocks until running work is over (used when the window goes away).
    void wait();

Q_SIGNALS:
    void done(const QString& error);

private:
    QThread* thread_ = nullptr;
    QString error_;
};

} // namespace backup
