#pragma once

// Streaming patterns: the restricted XPath of XML Schema identity-constraint
// selectors and fields (XML Schema Part 1, 3.11.6), compiled once and matched
// while a document is read in document order.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tovik_xml/dict.hpp"
#include "tovik_xml/error.hpp"

namespace tovik_xml::pattern {

// Error codes (domain 12).
inline constexpr std::uint32_t ERR_PATTERN_COMPILE = 1207;
inline constexpr std::uint32_t ERR_PATTERN_NS = 1219;

// Flags of an alternative.
inline constexpr std::uint32_t PAT_SELECTOR = 2;
inline constexpr std::uint32_t PAT_FIELD = 4;
inline constexpr std::uint32_t PAT_FROM_CUR = 512;

// Step operations.
inline constexpr std::uint8_t OP_ELEM = 2;
inline constexpr std::uint8_t OP_ATTR = 4;
inline constexpr std::uint8_t OP_PARENT = 5;
inline constexpr std::uint8_t OP_ANCESTOR = 6;
inline constexpr std::uint8_t OP_NS = 7;
inline constexpr std::uint8_t OP_ALL = 8;

// Flags of a streaming form and of its steps.
inline constexpr std::uint32_t STREAM_FINAL_IS_ANY_NODE = 0x4000;
inline constexpr std::uint32_t STREAM_DESC = 0x10000;
inline constexpr std::uint32_t STEP_DESC = 1;
inline constexpr std::uint32_t STEP_FINAL = 2;
inline constexpr std::uint32_t STEP_ATTR = 8;
inline constexpr std::uint32_t STEP_ANY_NODE = 16;
inline constexpr std::uint32_t STEP_IN_SET = 32;

// Node kinds of pushes and steps.
inline constexpr std::uint32_t NODE_ANY = 0;
inline constexpr std::uint32_t NODE_ELEMENT = 1;
inline constexpr std::uint32_t NODE_ATTRIBUTE = 2;

using Text = std::optional<std::string>;

struct StepOp {
    Text name;
    Text ns;
    std::uint8_t op = OP_ELEM;
};

struct StreamStep {
    Text name;
    Text ns;
    std::uint32_t flags = 0;
    std::uint32_t node_kind = NODE_ELEMENT;
};

struct StreamComp {
    std::vector<StreamStep> steps;
    std::uint32_t flags = 0;
};

struct PatternComp {
    std::vector<StepOp> steps;
    std::shared_ptr<const StreamComp> stream;
    std::uint32_t flags = 0;
};

struct StreamState {
    std::uint64_t step = 0;
    std::int32_t level = 0;
};

struct StreamSub {
    std::vector<StreamState> states;
    std::optional<std::int32_t> block_level;
    std::shared_ptr<const StreamComp> comp;
    std::int32_t level = 0;
    std::uint32_t flags = 0;
};

// A push on a matcher whose states do not fit its level.
enum class StreamError { Inconsistent };

class StreamCtxt {
  public:
    std::vector<StreamSub> subs;

    // An element start; true when some alternative selects it.
    std::expected<bool, StreamError> push(std::optional<std::string_view> name,
                                          std::optional<std::string_view> ns);
    // An attribute of the element last pushed.
    std::expected<bool, StreamError> push_attr(std::optional<std::string_view> name,
                                               std::optional<std::string_view> ns);
    // The end of the node last pushed: every alternative goes up one level,
    // a block set at that level is lifted and deeper states are dropped.
    void pop();

  private:
    std::expected<bool, StreamError> push_internal(std::optional<std::string_view> name,
                                                   std::optional<std::string_view> ns,
                                                   std::uint32_t kind);
};

class Pattern {
  public:
    std::vector<PatternComp> alternatives;
    // A matcher, or none when some alternative has no streaming form.
    std::unique_ptr<StreamCtxt> stream_ctxt() const;
};

struct NsBinding {
    std::string ns;
    std::optional<std::string> prefix;
};

// Compiles a selector (is_field false) or field; none on failure, with the
// reasons appended to `errors` (some failures have none).
std::shared_ptr<Pattern> pattern_compile(std::string_view expression, dict::Dict* dict,
                                         bool is_field, std::span<const NsBinding> namespaces,
                                         error::ErrorCollector& errors);

}  // namespace tovik_xml::pattern
