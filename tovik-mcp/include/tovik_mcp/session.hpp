#pragma once

// The one record of documents the MCP server works on, shared by every client:
// the documents it opened itself, each with its command log, and the
// documents of the window's tabs as last listed. Names and look-ups.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tovik_common/file.hpp>

#include <tovik_commands/history.hpp>
#include <tovik_mcp/root.hpp>
#include <tovik_mcp/tabs.hpp>

namespace tovik_mcp::session {

using DocumentId = std::string;

// Who a file is and how it stood: a write by another program gives it a new
// inode, a new size or a new modification time.
using Stamp = tovik_common::file::Stamp;
using tovik_common::file::stamp;

struct Origin {
    std::filesystem::path path;
    // The PDF the invoice was read out of, shared by every copy of the
    // document that the calls work on.
    std::shared_ptr<const std::string> pdf;
    // The file as it stood when it was read or last written here.
    std::optional<Stamp> stamp = std::nullopt;
    // Whether `stamp` is that of a write made here, not of a read.
    bool written = false;
};

struct InTab {
    std::uint64_t id = 0;
    bool unsaved = false;
    std::vector<tabs::Logged> log = {};  // the tab's own log, kept by the window
};

// A number no document state had before: a copy of a document carries its
// state's number, and whatever changes the document gives it a new one.
std::uint64_t fresh_revision();

struct Open {
    DocumentId name;
    tovik_commands::history::History history;
    // The text as last saved or read; a document just opened shares it with
    // its history's base rather than holding a copy of a large invoice.
    std::shared_ptr<const std::string> saved;
    std::optional<Origin> origin;
    std::optional<InTab> tab;
    // Which state of the document this is: work done on a copy goes back
    // only onto the state it started from.
    std::uint64_t revision = fresh_revision();

    // The window's flag for a tab, else whether the text differs from the saved one.
    bool unsaved() const;
};

// Where a command on a named document runs.
struct InWindow {
    DocumentId name;
    std::uint64_t tab = 0;
};
using Where = std::variant<Open*, InWindow>;

// The name made of a text: alphanumerics and "_" kept, every other character
// one "-", "-" trimmed from both ends. Possibly empty.
std::string slug(std::string_view text);

// The most characters a document's name has: a wished name above it is
// refused, one made of the invoice number or the file is cut to it.
inline constexpr std::size_t LONGEST_NAME = 200;
// Why a wished name cannot be a document's name (too long, or holding a
// control character), with the name cited shortened; nothing when it can.
std::optional<std::string> name_refusal(std::string_view wished);

// The position of the first document whose origin path matches the text.
std::optional<std::size_t> by_path(const std::vector<Open>& documents, std::string_view text);
// The same among paths (null for a document without a file).
std::optional<std::size_t> path_among(std::span<const std::filesystem::path* const> paths,
                                      std::string_view text);

// "{} is not open. `list_documents` says what is open."
std::string not_open(std::string_view text);

struct Session {
    std::vector<Open> documents;
    std::vector<Open> window;
    root::Roots roots;
    std::shared_ptr<tabs::Tabs> tabs;

    const Open* find(std::string_view text) const;
    std::expected<const Open*, std::string> readable(std::string_view text) const;
    std::expected<Open*, std::string> ours(std::string_view text);
    std::expected<Where, std::string> writable(std::string_view text);
    Open& open(std::string text, std::optional<Origin> origin,
               std::optional<std::string_view> wished = std::nullopt);
    std::string name_for(std::string_view text, const std::optional<std::filesystem::path>& path,
                         std::optional<std::string_view> wished) const;

    // Rebuilds the list of window documents from the tabs.
    void ask_the_window();
    // Runs a built command in a window tab: the answer text, or a refusal.
    std::expected<std::string, std::string> in_the_window(const InWindow& where,
                                                          tovik_commands::meta::Meta command);
};

}  // namespace tovik_mcp::session
