#pragma once
// Runs the headless server: loads the settings, applies the flags, serves until told to stop.

#include <functional>

#include "app/headless_options.h"

namespace lf {

// Returns the exit code: 0 after a clean stop, 1 when serving could not start.
// waitForStop blocks until the program should end (the signal wait in main, or a test's).
int RunHeadless(const HeadlessOptions& options, const std::function<void()>& waitForStop);

}  // namespace lf
