#pragma once

// The operator walk over one content stream's tokens and the resource-name
// walk beside it.

#include <zandor_parser/content.hpp>

#include "../content.hpp"

namespace zandor_validation::bridge::op {

using zandor_parser::ByteView;
using zandor_parser::content::ContentToken;

// One model object per operator (and three per inline image), in content
// order, made as they are asked for from the decoded content: the graphics
// state is followed and the resources read in a first pass when the cursor
// is made; the objects that depend on their operands alone are made later.
// Each walk over the tokens draws from the work budget and ends where it is
// used up.
std::unique_ptr<ChildCursor> operator_cursor(const Doc& document,
                                             std::shared_ptr<const TokenizedContent> content,
                                             const ResourcesHandler& handler);
// The objects of bytes of no stream at once.
Links all_operators(const Doc& document, Bytes data, const ResourcesHandler& handler);

// The names the content uses that only inherited resources define, or none.
ResourceNames resource_names(const TokenizedContent& content, const ResourcesHandler& handler);

// The raw bytes of a name, as dictionary keys compare them.
inline std::string key_of(const CosName& name) {
    return std::string(name.bytes.begin(), name.bytes.end());
}

}  // namespace zandor_validation::bridge::op
