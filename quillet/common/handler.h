#pragma once

#include "quillet/common/application.h"

#include <QObject>
#include <QTimer>

#include <tuple>
#include <type_traits>
#include <utility>

// The one way a handler is connected to a signal. Handlers do not catch: what one throws stops
// here, at the slot boundary, and is shown by the general error report; the signal's sender
// never sees it (an exception through Qt's signal delivery is undefined behaviour).
//
//   onSignal(button, &QPushButton::clicked, this, &MainWindow::bsSkinSpeedButton1Click);
//   onSignal(grid, &QHeaderView::sectionClicked, this, [this](int column) { sortBy(column); });
//
// The handler takes the leading arguments of the signal it wants, as with QObject::connect.
// receiver is the context: the connection ends when it is destroyed.

namespace handlerdetail {

// The parameter list of a member function or of a lambda's call operator.
template <typename T> struct Params : Params<decltype(&std::decay_t<T>::operator())> {
};
template <typename R, typename C, typename... A> struct Params<R (C::*)(A...)> {
    using type = std::tuple<A...>;
};
template <typename R, typename C, typename... A> struct Params<R (C::*)(A...) const> {
    using type = std::tuple<A...>;
};
template <typename R, typename C, typename... A> struct Params<R (C::*)(A...) noexcept> {
    using type = std::tuple<A...>;
};
template <typename R, typename C, typename... A> struct Params<R (C::*)(A...) const noexcept> {
    using type = std::tuple<A...>;
};

// A slot with exactly the handler's parameters, so Qt matches it against the signal as usual.
template <typename Call, typename... A> auto reporting(Call call, std::tuple<A...>*)
{
    return [call = std::move(call)](A... args) { reportErrors([&] { call(std::forward<A>(args)...); }); };
}

template <typename Receiver, typename Handler> auto slotFor(Receiver* receiver, Handler handler)
{
    using Args = typename Params<Handler>::type;
    if constexpr (std::is_member_function_pointer_v<Handler>) {
        auto call = [receiver, handler](auto&&... args) {
            (receiver->*handler)(std::forward<decltype(args)>(args)...);
        };
        return reporting(std::move(call), static_cast<Args*>(nullptr));
    } else {
        return reporting(std::move(handler), static_cast<Args*>(nullptr));
    }
}

} // namespace handlerdetail

template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection onSignal(Sender* sender, Signal signal, Receiver* receiver, Handler handler,
                                 Qt::ConnectionType type = Qt::AutoConnection)
{
    static_assert(std::is_base_of_v<QObject, Receiver>, "the receiver is the context of the connection");
    return QObject::connect(sender, signal, receiver, handlerdetail::slotFor(receiver, std::move(handler)), type);
}

// The same for the two other ways the event loop calls window code. A call queued for later:
//
//   later(this, [this] { recheck(); });         // once the current event is done
//   afterMs(500, this, [this] { refresh(); });  // half a second on
//
// (both dropped if the receiver is destroyed first)
// and the body of an event handler override, whole (what escapes an event handler through
// Qt's event delivery is undefined behaviour too):
//
//   void DetailLinesDialog::showEvent(QShowEvent* event)
//   {
//       guarded([&] { ... });
//   }
//   bool PickListDialog::eventFilter(QObject* watched, QEvent* event)
//   {
//       return guarded([&] { ...; return QDialog::eventFilter(watched, event); });
//   }
//
// A filter or event() whose body threw reports the event handled: the error report has dealt
// with it, and nothing else acts on a half-done event. .ci/handlers checks all three.

template <typename Body> auto guarded(Body&& body) -> decltype(body())
{
    using Result = decltype(body());
    static_assert(std::is_void_v<Result> || std::is_same_v<Result, bool>, "an event handler returns void or bool");
    if constexpr (std::is_void_v<Result>) {
        reportErrors(std::forward<Body>(body));
    } else {
        bool handled = true;
        reportErrors([&] { handled = body(); });
        return handled;
    }
}

template <typename Receiver, typename Call> void afterMs(int ms, Receiver* receiver, Call call)
{
    static_assert(std::is_base_of_v<QObject, Receiver>, "the receiver is the context of the call");
    QTimer::singleShot(ms, receiver, [call = std::move(call)]() mutable { reportErrors(call); });
}

template <typename Receiver, typename Call> void later(Receiver* receiver, Call call)
{
    static_assert(std::is_base_of_v<QObject, Receiver>, "the receiver is the context of the call");
    QMetaObject::invokeMethod(
        receiver, [call = std::move(call)]() mutable { reportErrors(call); }, Qt::QueuedConnection);
}
