#pragma once

// How the server reaches the documents open in the window's tabs.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tovik_commands/meta.hpp>

namespace tovik_mcp::tabs {

// One command of a tab's own log, as the window words it.
struct Logged {
    std::uint64_t id = 0;
    std::string headline;
    std::optional<std::string> failure;  // why its last run failed, if it did
};

// One document of the window as the server sees it.
struct Tab {
    std::string text;
    std::optional<std::filesystem::path> path;
    std::uint64_t id = 0;  // the id of the tab's document entity
    bool unsaved = false;
    std::vector<Logged> log = {};  // the commands the window ran in the tab, in order
    // The tab's text as the window holds it, handed over instead of `text`
    // when set: the same handle is the same version, and no text is copied.
    std::shared_ptr<const std::string> shared = nullptr;
};

// The window's answer to a run.
struct Ran {
    enum class Kind : std::uint8_t { Done, Refused };
    Kind kind = Kind::Done;
    std::string reason;         // Refused
    std::uint64_t command = 0;  // the number it joined the tab's log under, when known

    static Ran done(std::uint64_t command = 0) { return {Kind::Done, {}, command}; }
    static Ran refused(std::string reason) { return {Kind::Refused, std::move(reason)}; }
};

class Tabs {
  public:
    virtual ~Tabs() = default;
    // The window's documents (empty when the window does not answer in time).
    virtual std::vector<Tab> open() = 0;
    // Runs the command in the tab's own log; nothing when no answer came.
    virtual std::optional<Ran> run(std::uint64_t tab, tovik_commands::meta::Meta command) = 0;
};

}  // namespace tovik_mcp::tabs
