#pragma once

#include <QApplication>

// Handlers do not catch errors: what one throws is stopped by the helper it runs through
// (quillet/common/handler.h), shown in one box, and the program goes on.
class QuilletApplication : public QApplication {
    Q_OBJECT
public:
    QuilletApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs f and reports what it throws in that box.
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
