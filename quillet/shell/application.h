#pragma once

#include <QApplication>

// Handlers do not catch errors: whatever a handler throws ends here, is shown in one box,
// and the program goes on.
class QuilletApplication : public QApplication {
    Q_OBJECT
public:
    QuilletApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs f and reports what it throws the same way; for code that runs outside event delivery.
template <typename F> void reportErrors(F&& f);

namespace errorreport {
void show(const std::exception_ptr& error);
}

template <typename F> void reportErrors(F&& f)
{
    try {
        f();
    } catch (...) {
        errorreport::show(std::current_exception());
    }
}
