#pragma once

// The operator walk over one content stream's tokens and the resource-name
// walk beside it.

#include <zandor_parser/content.hpp>

#include "../content.hpp"

namespace zandor_validation::bridge::op {

using zandor_parser::content::ContentToken;

// One model object per operator (and three per inline image), in content order.
Links ops_from_tokens(const Doc& document, const std::vector<ContentToken>& tokens,
                      const ResourcesHandler& handler);

// The names the content uses that only inherited resources define, or none.
ResourceNames resource_names(const std::vector<ContentToken>& tokens,
                             const ResourcesHandler& handler);

// The raw bytes of a name, as dictionary keys compare them.
inline std::string key_of(const CosName& name) {
    return std::string(name.bytes.begin(), name.bytes.end());
}

}  // namespace zandor_validation::bridge::op
