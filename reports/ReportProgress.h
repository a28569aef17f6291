#pragma once
// Hooks of the progress panel (" 資料處理中  ") that long report commands drive. Any hook may be
// left empty; logic never waits on them.

#include <functional>

struct ReportProgress {
    std::function<void(int maximum)> start; // panel shown, bar at step 1 of `maximum`
    std::function<void(int position)> step; // bar advanced to `position`
    std::function<void()> finish;           // panel hidden

    void begin(int maximum) const { if (start) start(maximum); }
    void advance(int position) const { if (step) step(position); }
    void end() const { if (finish) finish(); }
};
