// The window's side of the MCP server: the server runs on its own thread and
// reaches the tabs through a request queue that the UI thread empties.

#include <tovik_app/serve.hpp>
#include <tovik_app/start.hpp>

#include <tovik_commands/history.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_mcp/bridge.hpp>
#include <tovik_mcp/http.hpp>
#include <tovik_mcp/root.hpp>

#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace tovik_app::start {

namespace {

namespace bridge = tovik_mcp::bridge;

// How often a window whose port another window holds tries to take it over.
constexpr std::chrono::milliseconds PORT_RETRY{3000};

struct Status {
    std::mutex mutex;
    std::vector<tovik_mcp::http::Status> reports;
};

}  // namespace

std::vector<std::string> mcp_roots() {
    // The card names the directories as the server resolved them, not the
    // text of $HOME it started from.
    std::vector<std::string> out;
    const auto server = tovik_mcp::root::Roots::for_the_server();
    if (const auto& dirs = server.directories())
        for (const auto& d : *dirs) out.push_back(d.string());
    return out;
}

void answer(const Entity<TovikApp>& object, bridge::Ask ask, App& app) {
    if (auto* open = std::get_if<bridge::Open>(&ask)) {
        // The agent reads the tabs with what was typed a moment ago in them.
        auto reply = std::make_shared<bridge::Reply<std::vector<tovik_mcp::tabs::Tab>>>(
            std::move(open->reply));
        app.update(object, [&](TovikApp& o, App& app) {
            o.settle_tabs(app, [weak = object.downgrade(), reply](App&) {
                auto object = weak.upgrade();
                std::vector<tovik_mcp::tabs::Tab> list;
                if (object)
                    for (const Tab& tab : (*object)->tabs) {
                        // A tab without text (still being read, or a file
                        // that holds no invoice) gives the agent nothing to
                        // work on.
                        if (tab.document->text().empty()) continue;
                        tovik_mcp::tabs::Tab t;
                        t.shared = tab.document->shared_text();
                        if (!tab.document->source.path.empty()) t.path = tab.document->source.path;
                        t.id = tab.document.id();
                        t.unsaved = tab.document->dirty();
                        // The tab's log is the window's: the server lists it,
                        // it does not keep one of its own.
                        for (const auto& stage : tab.commands->history().stages())
                            t.log.push_back({stage.id.value, stage.action.headline(),
                                             stage.result
                                                 ? std::nullopt
                                                 : std::optional(stage.result.error().message())});
                        list.push_back(std::move(t));
                    }
                reply->send(std::move(list));
            });
        });
        return;
    }
    auto& run = std::get<bridge::Run>(ask);
    auto reply = std::make_shared<bridge::Reply<tovik_mcp::tabs::Ran>>(std::move(run.reply));
    app.update(object, [&run, reply](TovikApp& o, App& app) {
        o.run_in_a_tab(
            run.tab, std::move(run.command),
            [reply](mcp::RunOutcome outcome) {
                reply->send(outcome.refusal
                                ? tovik_mcp::tabs::Ran::refused(std::move(*outcome.refusal))
                                : tovik_mcp::tabs::Ran::done(outcome.command));
            },
            app);
    });
}

namespace {

// Takes the server's reports and empties the queue; posted by the server's
// thread whenever it has something, so nothing runs while it is quiet.
void drain(tovik_ui::WeakEntity<TovikApp> weak, const std::shared_ptr<bridge::Queue>& queue,
           const std::shared_ptr<Status>& status, App& app) {
    auto object = weak.upgrade();
    if (!object) {
        queue->close();
        return;
    }
    std::vector<tovik_mcp::http::Status> reports;
    {
        std::lock_guard lock(status->mutex);
        reports.swap(status->reports);
    }
    for (const auto& r : reports)
        app.update(*object, [&r](TovikApp& o, App&) {
            if (r) {
                o.mcp.phase = mcp::Mcp::Phase::Running;
                o.mcp.roots = mcp_roots();
                o.mcp.retrying = false;
            } else {
                // Until it serves, the server keeps trying for the port; once
                // it has served, a failure is its end.
                o.mcp.retrying = o.mcp.phase != mcp::Mcp::Phase::Running;
                o.mcp.phase = mcp::Mcp::Phase::Failed;
                o.mcp.error = r.error();
            }
        });
    while (auto ask = queue->try_receive()) answer(*object, std::move(*ask), app);
}

}  // namespace

void serve_mcp(const Entity<TovikApp>& object, App& app, std::uint16_t port) {
    auto queue = std::make_shared<bridge::Queue>();
    auto status = std::make_shared<Status>();
    auto tabs = std::make_shared<bridge::Bridge>(queue);
    // The server's thread wakes the window's loop when it has something for
    // it. Closing the queue lets go of this waker.
    const tovik_ui::Poster poster = app.poster();
    auto wake = [poster, weak = object.downgrade(), queue, status] {
        poster.post([weak, queue, status](App& app) { drain(weak, queue, status, app); });
    };
    queue->when_sent(wake);
    std::thread([port, status, tabs, wake] {
        pthread_setname_np(pthread_self(), "tovik-mcp");
        tovik_mcp::http::serving(
            port,
            [status, wake](tovik_mcp::http::Status s) {
                {
                    std::lock_guard lock(status->mutex);
                    status->reports.push_back(std::move(s));
                }
                wake();
            },
            tabs, {}, PORT_RETRY);
    }).detach();
    drain(object.downgrade(), queue, status, app);
}

}  // namespace tovik_app::start
