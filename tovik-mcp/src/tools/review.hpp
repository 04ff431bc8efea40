#pragma once

// The review tools: describing and validating an open document, the fixes
// its findings lead to, and its command log shown, exported, taken back and
// rewritten.

#include <string_view>
#include <vector>

#include "kit.hpp"

namespace tovik_mcp::tools::review {

std::vector<Tool> tools();
Handler handler(std::string_view name);

Answer describe(session::Session& session, const Json& arguments);
Answer validate(session::Session& session, const Json& arguments);
Answer suggest_next(session::Session& session, const Json& arguments);
Answer list_fixes(session::Session& session, const Json& arguments);
Answer history(session::Session& session, const Json& arguments);
Answer export_log(session::Session& session, const Json& arguments);  // export_history
Answer undo(session::Session& session, const Json& arguments);
Answer replace(session::Session& session, const Json& arguments);

// The exported form of a document's log.
Json exported(const session::Open& document);

}  // namespace tovik_mcp::tools::review
