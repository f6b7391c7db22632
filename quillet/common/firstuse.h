#pragma once

#include <functional>
#include <memory>
#include <utility>

// A window made the first time it is used rather than at start: most runs open few of them, and
// each costs time and memory to build. Copies share the one window; reading it through -> or as a
// pointer makes it. Its owner deletes it (made() tells whether there is one).
template <typename T> class FirstUse {
public:
    FirstUse() = default;
    explicit FirstUse(std::function<T*()> make) : slot_(std::make_shared<Slot>(Slot{std::move(make), nullptr})) {}

    T* get() const
    {
        if (slot_ && !slot_->window)
            slot_->window = slot_->make();
        return slot_ ? slot_->window : nullptr;
    }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }

    // The window if it was made, without making it.
    T* made() const { return slot_ ? slot_->window : nullptr; }

private:
    struct Slot {
        std::function<T*()> make;
        T* window;
    };
    std::shared_ptr<Slot> slot_;
};
