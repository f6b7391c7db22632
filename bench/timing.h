#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

// The median of reps timed runs of fn, in milliseconds; before runs untimed ahead of each.
inline double medianMs(const std::function<void()>& fn, int reps, const std::function<void()>& before = {})
{
    std::vector<double> times;
    for (int i = 0; i < reps; ++i) {
        if (before)
            before();
        QElapsedTimer t;
        t.start();
        fn();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
