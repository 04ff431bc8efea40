#include "launch.hpp"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace morvelpdf_pdf::launch {

namespace {

// What the child does between fork and exec: async-signal-safe calls only,
// since the other threads of this process may hold any lock at the fork.
[[noreturn]] void become(const char* program, char* const* argv, char* const* envp,
                         std::span<const int> fds, pid_t parent, int report, int max_fd) {
    // SIGKILL once the starting thread (the launcher, which lives as long as
    // the process) ends. A parent gone before the call would never send it:
    // then getppid no longer names the parent, and the child leaves at once.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int n = static_cast<int>(fds.size());
    // First above every target, so that a source that is itself a target
    // (an fd 1 that should become 0) is not overwritten before it is copied.
    int moved[9];
    for (int i = 0; i < n; ++i)
        if ((moved[i] = ::fcntl(fds[static_cast<std::size_t>(i)], F_DUPFD, n + 1)) < 0)
            ::_exit(127);
    moved[n] = ::fcntl(report, F_DUPFD, n + 1);
    for (int i = 0; i <= n; ++i)
        if (::dup2(moved[i], i) != i) ::_exit(127);
    // The error report sits right after the child's descriptors, closed by
    // the exec; everything above it is closed now.
    ::fcntl(n, F_SETFD, FD_CLOEXEC);
    if (::close_range(static_cast<unsigned>(n) + 1, ~0u, 0) != 0)
        for (int fd = n + 1; fd < max_fd; ++fd) ::close(fd);
    const int report_at = n;
    ::execve(program, argv, envp);
    const int error = errno;
    [[maybe_unused]] const auto written = ::write(report_at, &error, sizeof error);
    ::_exit(127);
}

// The thread that starts every child: one job at a time, handed over under
// the lock. It is never joined and its state never destroyed, so it lives
// until the process ends and takes its children with it.
class Launcher {
  public:
    static Launcher& get() {
        static Launcher* launcher = new Launcher;
        return *launcher;
    }

    std::expected<pid_t, int> run(std::function<std::expected<pid_t, int>()> job) {
        std::unique_lock held(lock_);
        free_.wait(held, [&] { return !job_; });
        job_ = std::move(job);
        result_.reset();
        wake_.notify_all();
        done_.wait(held, [&] { return result_.has_value(); });
        auto result = *result_;
        job_ = nullptr;
        result_.reset();
        free_.notify_all();
        return result;
    }

  private:
    Launcher() {
        std::thread([this] {
            std::unique_lock held(lock_);
            while (true) {
                wake_.wait(held, [&] { return job_ && !result_; });
                result_ = job_();
                done_.notify_all();
            }
        }).detach();
    }

    std::mutex lock_;
    std::condition_variable wake_, done_, free_;
    std::function<std::expected<pid_t, int>()> job_;
    std::optional<std::expected<pid_t, int>> result_;
};

}  // namespace

std::expected<pid_t, int> spawn(const std::string& program, const std::vector<std::string>& args,
                                const std::vector<std::string>& env, std::span<const int> fds) {
    if (fds.size() > 8) return std::unexpected(EINVAL);
    // Everything the child needs is made here, before the fork.
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    rlimit files{};
    const int max_fd = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                           ? static_cast<int>(std::min<rlim_t>(files.rlim_cur, 1 << 20))
                           : 65536;
    const pid_t parent = ::getpid();

    return Launcher::get().run([&]() -> std::expected<pid_t, int> {
        // A close-on-exec pipe carries the errno of a failed exec; a
        // successful exec closes it without a word.
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(errno);
        const pid_t pid = ::fork();
        if (pid == 0)
            become(program.c_str(), argv.data(), envp.data(), fds, parent, report[1], max_fd);
        const int fork_error = errno;
        ::close(report[1]);
        if (pid < 0) {
            ::close(report[0]);
            return std::unexpected(fork_error);
        }
        int error = 0;
        ssize_t got;
        do got = ::read(report[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        ::close(report[0]);
        if (got == sizeof error) return std::unexpected(error);
        return pid;
    });
}

}  // namespace morvelpdf_pdf::launch
