#pragma once

// Words for an open document: the one-line summary of the document list, the
// full description group by group and term by term, and a log's length.

#include <cstddef>
#include <expected>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>
#include <tovik_mcp/session.hpp>

namespace tovik_mcp::describe {

using Json = nlohmann::ordered_json;

// The description text and data, or "{}: not readable".
std::expected<std::pair<std::string, Json>, std::string> document(const session::Open& open);
std::string document_text(const session::Open& open);
std::string summary(const session::Open& open);
Json summary_data(const session::Open& open);
// "1 command", "{} commands".
std::string commands(std::size_t count);

}  // namespace tovik_mcp::describe
