#pragma once

// The scheduling priority of work that a person is not waiting on.

namespace tovik_common::priority {

// Lowers the calling thread's priority so that it gives way to the threads
// that answer the user (the window's thread above all). Threads and processes
// it starts afterwards inherit the lower priority. Where the system offers no
// per-thread priority, nothing changes.
void lower_this_thread();

}  // namespace tovik_common::priority
