#pragma once

// What every model object of the bridge shares: the document handle, ids,
// value shorthands, dictionary readers and stream decoding within the
// running validation's budget.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <zandor_expr/value.hpp>
#include <zandor_parser/content.hpp>
#include <zandor_parser/document.hpp>
#include <zandor_validation/bridge/state.hpp>
#include <zandor_validation/model_object.hpp>

namespace zandor_validation::bridge {

using zandor_expr::Value;
using zandor_parser::Bytes;
using zandor_parser::document::PdfDocument;
using zandor_parser::object::CosArray;
using zandor_parser::object::CosDict;
using zandor_parser::object::CosName;
using zandor_parser::object::CosStream;
using zandor_parser::object::CosString;
using zandor_parser::object::CosValue;
using zandor_parser::object::ObjRef;

using Doc = std::shared_ptr<const PdfDocument>;
using DictPtr = std::shared_ptr<const CosDict>;
using ArrayPtr = std::shared_ptr<const CosArray>;
using StreamPtr = std::shared_ptr<const CosStream>;
using Links = std::vector<ModelHandle>;
using Prop = std::optional<Value>;

// An identity id: the address of the shared record plus a constant of the class.
inline std::uint64_t identity(const void* record, std::uint64_t offset) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(record)) + offset;
}

// Identity offsets, one per class family.
inline constexpr std::uint64_t ID_WRAP = 0;
inline constexpr std::uint64_t ID_METADATA = 2;
inline constexpr std::uint64_t ID_XREF = 4;
inline constexpr std::uint64_t ID_PD = 6;
inline constexpr std::uint64_t ID_PD_DOCUMENT = 8;
inline constexpr std::uint64_t ID_FIELD = 10;
inline constexpr std::uint64_t ID_ICC = 10;
inline constexpr std::uint64_t ID_EMBEDDED_FILE = 11;
inline constexpr std::uint64_t ID_CONTENT_STREAM = 20;
inline constexpr std::uint64_t ID_PS_XOBJECT = 24;
inline constexpr std::uint64_t ID_EXT_GSTATE = 28;
inline constexpr std::uint64_t ID_PATTERN_CONTENT = 30;
inline constexpr std::uint64_t ID_IMAGE = 32;
inline constexpr std::uint64_t ID_JPEG2000 = 34;
inline constexpr std::uint64_t ID_FONT = 40;  // plus the text rendering mode
inline constexpr std::uint64_t ID_FONT_PROGRAM = 42;
inline constexpr std::uint64_t ID_CMAP = 44;
inline constexpr std::uint64_t ID_CMAP_FILE = 46;

inline Value str(std::string text) { return Value::string(std::move(text)); }
inline Value opt_str(const std::optional<std::string>& text) {
    return text ? Value::string(*text) : Value::null();
}
inline Value boolean(bool b) { return Value::boolean(b); }

// Bytes as text, one character per byte.
inline std::string latin1(std::span<const std::uint8_t> bytes) {
    return zandor_parser::latin1_to_utf8(bytes);
}

// UTF-8 bytes with every invalid sequence replaced by U+FFFD; `valid` tells
// whether there was none.
std::string utf8_repaired(std::span<const std::uint8_t> bytes, bool* valid = nullptr);
// Appends a code point as UTF-8.
void append_utf8(std::string& out, char32_t c);

// The entry of the key resolved through the document; none when missing.
std::optional<CosValue> entry(const PdfDocument& doc, const CosDict& dict, std::string_view key);
// The dictionary of a resolved value: a dictionary, or the dictionary of a stream.
DictPtr dict_of(const CosValue& resolved);
// The dictionary entry resolved, when it is a dictionary (not a stream).
DictPtr dict_entry(const PdfDocument& doc, const CosDict& dict, std::string_view key);
// The dictionary entry resolved, when it is a dictionary or a stream's dictionary.
DictPtr dict_or_stream_entry(const PdfDocument& doc, const CosDict& dict, std::string_view key);
ArrayPtr array_entry(const PdfDocument& doc, const CosDict& dict, std::string_view key);
StreamPtr stream_entry(const PdfDocument& doc, const CosDict& dict, std::string_view key);
// The catalog's dictionary (its stream's dictionary for a stream catalog).
DictPtr catalog_dict(const PdfDocument& doc);

// The text of a name entry (resolved); none when missing or not a name.
std::optional<std::string> name_entry(const PdfDocument& doc, const CosDict& dict,
                                      std::string_view key);
// /Name resolved as text, when a string or a name.
std::optional<std::string> string_key(const PdfDocument& doc, const CosDict& dict);
// Value helpers over a name entry.
inline Value name_value(const PdfDocument& doc, const CosDict& dict, std::string_view key) {
    return opt_str(name_entry(doc, dict, key));
}

// Decodes a stream of the document within this thread's decoding budget.
std::optional<Bytes> decode(const PdfDocument& doc, const CosStream& stream);
// The same for content (pages, forms, patterns, glyph procedures), which
// several model objects read: decoded once per validation and shared; empty
// when it does not decode.
std::shared_ptr<const Bytes> decode_content(const PdfDocument& doc, const StreamPtr& stream);

// Content (one stream, or several read as one with a CR between two) with its
// tokens, which every reader of it walks.
struct TokenizedContent {
    std::shared_ptr<const Bytes> data;
    zandor_parser::content::ContentTape tape;
    // The counter ids taken for the tape's strings, one each from this on:
    // a string operand is made afresh on each reading and keeps its id, so
    // that a walk meets it once however often its content is read.
    std::uint64_t first_string_id = 0;
    std::uint64_t string_id(std::size_t index) const { return first_string_id + 2 * index; }
    // Likewise one for each of the tape's array places: an array operand
    // and its elements keep theirs over readings.
    std::uint64_t first_array_id = 0;
    std::uint64_t array_id(std::size_t place) const { return first_array_id + 2 * place; }
};
// The content of the streams, decoded and tokenized once per validation for
// all its readers. Tokenizing is charged to the work budget; content with
// more operators than is left of it holds no tokens.
std::shared_ptr<const TokenizedContent> tokenized_content(const PdfDocument& doc,
                                                          const std::vector<StreamPtr>& streams);
// The same for bytes of no stream, not kept.
std::shared_ptr<const TokenizedContent> tokenize(std::shared_ptr<const Bytes> data);

// The graphics states saved by q in one walk over content, within the depth
// budget: past it a level is counted (the budget is recorded as passed) and
// its Q restores nothing.
template <class State>
class SavedStates {
  public:
    // Saves the state; the nesting depth after.
    std::size_t push(const State& state) {
        if (saved_.size() < GSTATE_DEPTH_BUDGET) {
            saved_.push_back(state);
        } else {
            ++unsaved_;
            GSTATE_DEPTH_PASSED = true;
        }
        return depth();
    }
    // Restores the last saved state, if any.
    void pop(State& state) {
        if (unsaved_ > 0) {
            --unsaved_;
        } else if (!saved_.empty()) {
            state = std::move(saved_.back());
            saved_.pop_back();
        }
    }
    std::size_t depth() const { return saved_.size() + unsaved_; }

  private:
    std::vector<State> saved_;
    std::size_t unsaved_ = 0;
};

// The constant link names of a class.
template <std::size_t N>
using LinkNames = std::array<std::string_view, N>;

}  // namespace zandor_validation::bridge
