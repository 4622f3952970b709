#pragma once
// Limits of the running process that a server must stretch before it serves.

namespace lf::platform {

// Raises the soft limit on open descriptors to the hard limit, so that a few hundred idle
// clients cannot use up what the desktop's usual soft limit of 1,024 allows. Main thread, at
// start, before any other thread. Returns the soft limit now in force (0 when unknown).
unsigned long RaiseDescriptorLimit();

// The soft limit on open descriptors in force (it may change while running), as read at most a
// second ago; the largest number when unknown or unlimited. Any thread.
unsigned long DescriptorLimit();

// Says the limit may have changed (a setrlimit, an accept that ran out of descriptors): the
// next DescriptorLimit reads it again. Any thread.
void DescriptorLimitChanged();

}  // namespace lf::platform
