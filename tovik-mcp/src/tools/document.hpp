#pragma once

// The document tools: opening, creating, listing, saving, closing, reloading
// and converting the server's own documents, and the helpers they share.

#include <filesystem>

#include <optional>
#include <string>
#include <string_view>
#include <tovik_common/file.hpp>
#include <utility>
#include <vector>

#include "kit.hpp"

namespace tovik_mcp::tools::document {

// The module's tool definitions, in list order.
std::vector<Tool> tools();
// The handler of one of the module's tools, or null.
Handler handler(std::string_view name);

Answer open(session::Session& session, const Json& arguments);
Answer create(session::Session& session, const Json& arguments);  // new_document
Answer open_example(session::Session& session, const Json& arguments);
Answer list(session::Session& session, const Json& arguments);
Answer convert(session::Session& session, const Json& arguments);
Answer close(session::Session& session, const Json& arguments);
Answer save(session::Session& session, const Json& arguments);
Answer reload(session::Session& session, const Json& arguments);
Answer list_files(session::Session& session, const Json& arguments);
Answer read_xml(session::Session& session, const Json& arguments);  // read_document_xml
Answer pdf_text(session::Session& session, const Json& arguments);

// The file entry of one directory entry of `list_files`, looked into at
// `resolved`, the path its roots accepted; never fails.
Json what_it_is(const std::filesystem::path& path, const std::filesystem::path& resolved);
// Whether the text holds the needle, both lower-cased in full.
bool contains_ignoring_case(std::string_view text, std::string_view needle);
// The spellings under which a value may stand on a printed page, itself first.
std::vector<std::string> spelt(std::string_view value);
// The whole file at a path the roots accepted, refused above the size cap
// before it is read, with the message of why it could not be read. No link is
// followed on the way: one swapped in after the check is refused.
std::expected<std::string, std::string> read_whole(const std::filesystem::path& path);

// A command log read back from its exported form.
struct Log {
    std::vector<std::pair<tovik_commands::history::CommandId, tovik_commands::meta::Meta>> commands;
    std::optional<std::string> origin;
    bool numbered = true;
};

// Files larger than this are refused before they are read.
inline constexpr std::size_t MAX_FILE = tovik_common::file::MAX_READ;

struct Read {
    std::string text;
    session::Origin origin;
};
// The invoice text of a file at a path the roots accepted, the XML taken out
// of a PDF.
std::expected<Read, std::string> from_file(const std::filesystem::path& path);
// Whether the bytes are read as a PDF.
bool is_pdf(std::string_view bytes);
std::expected<Log, std::string> log_of(const Json& history);
// Runs the log again on the named document of the server's own; the note
// that leads the answer.
std::string replay(std::vector<session::Open>& documents, std::string_view name, Log log);

// Writes the bytes through a temporary sibling renamed over the target, which
// `Roots::check_write` gave: no link on the way is followed.
std::expected<session::Stamp, std::string> write_file(const std::filesystem::path& target,
                                                      std::string_view bytes);

}  // namespace tovik_mcp::tools::document
