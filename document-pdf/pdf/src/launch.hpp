#pragma once

// Starting a helper program that cannot outlive this process, however this
// process ends (a crash, SIGKILL): the kernel kills the child when the thread
// that started it ends (PR_SET_PDEATHSIG), so every child is started from one
// thread that lives as long as the process.

#include <expected>
#include <span>
#include <string>
#include <vector>

#include <sys/types.h>

namespace morvelpdf_pdf::launch {

// Starts `program` with `args` (the first is the program's name) and the
// environment `env` ("NAME=value"). `fds` become the child's descriptors 0,
// 1, 2, ... in that order; no other descriptor of this process reaches it.
// Gives the child's pid, or the errno of the failed start (exec included).
std::expected<pid_t, int> spawn(const std::string& program, const std::vector<std::string>& args,
                                const std::vector<std::string>& env, std::span<const int> fds);

}  // namespace morvelpdf_pdf::launch
