#pragma once

// A PDF file loaded at the object level: header facts, the chain of
// cross-reference sections and an object cache filled on demand.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <zandor_parser/error.hpp>
#include <zandor_parser/filters.hpp>
#include <zandor_parser/object.hpp>
#include <zandor_parser/parse.hpp>
#include <zandor_parser/xref.hpp>

namespace zandor_parser::document {

// Total of decoded stream bytes one document may produce through its own
// decoding (cross-reference streams, object streams, PdfDocument::decode_stream).
inline constexpr std::size_t MAX_DECODED_DOCUMENT = std::size_t{1} << 30;
// Bytes the parser may examine for one document, as a multiple of its size
// plus a constant: each object is parsed once and then cached, so real files
// stay far below; files built to make every load rescan the rest of the file
// (unterminated strings, missing endstream keywords) get none for further
// objects instead of hanging the program.
inline constexpr std::size_t PARSE_WORK_PER_BYTE = 32;
inline constexpr std::size_t PARSE_WORK_BASE = std::size_t{16} << 20;
// Longest chain of cross-reference sections (incremental updates) accepted.
inline constexpr std::size_t MAX_XREF_SECTIONS = 4096;

struct TrailerInfo {
    object::CosDict dict;    // for a cross-reference stream, its stream dictionary
    std::size_t offset = 0;  // absolute position in data (stated offset + header_offset)
};

struct LoadedObject {
    object::CosValue value;
    // All four layout facts of the indirect object; absent for an object
    // taken from an object stream.
    std::optional<bool> spacing_complies;
};

class PdfDocument;

// Resolves a stream /Length by parsing the object from the file, without the cache.
class DocResolver final : public parse::Resolver {
  public:
    explicit DocResolver(const PdfDocument& doc) : doc_(doc) {}
    std::optional<object::CosValue> resolve(std::uint32_t num,
                                            std::uint16_t generation) const override;

  private:
    const PdfDocument& doc_;
};

class PdfDocument {
  public:
    static std::expected<PdfDocument, ParseError> from_bytes(Bytes data);

    // The cached object (number, generation), or none when it is free,
    // missing, damaged or needs itself to load.
    std::shared_ptr<const LoadedObject> get_object(std::uint32_t num,
                                                   std::uint16_t generation) const;
    // The value with references followed; never a Ref, Null for a missing
    // object or a reference cycle.
    object::CosValue resolve(const object::CosValue& value) const;
    std::shared_ptr<const LoadedObject> catalog() const;
    const TrailerInfo* last_trailer() const;
    const TrailerInfo* first_page_trailer() const;
    bool startxref_is_last() const;
    std::vector<object::ObjRef> indirect_refs() const;
    std::size_t indirect_object_count() const;

    // Parses object n from the file without the cache.
    std::optional<object::CosValue> parse_plain_object(std::uint32_t num) const;
    // The index-th object of object stream s.
    std::optional<object::CosValue> load_from_object_stream(std::uint32_t stream_num,
                                                            std::uint32_t index) const;
    // Reads the cross-reference section at an absolute offset; returns its trailer.
    std::expected<object::CosDict, ParseError> read_xref_section(std::size_t offset);

    // Decodes a stream of this document: indirect filter values are looked up
    // through the cache, and the output counts against the document's total.
    std::expected<Bytes, ParseError> decode_stream(
        const object::CosStream& stream,
        std::size_t max_output = filters::MAX_DECODED_STREAM) const;
    // A resolver over this document's cache, for filters::decode_stream.
    filters::StreamResolver stream_resolver() const;

    Bytes data;
    std::string header;
    std::size_t header_offset = 0;
    double version = 0;
    std::array<std::optional<std::uint8_t>, 4> header_bytes;
    std::optional<std::size_t> post_eof_size;
    xref::XrefTable xref;
    std::vector<TrailerInfo> trailers;
    std::vector<object::ObjRef> xref_stream_objects;
    bool linearized = false;

  private:
    struct ObjectStream;
    std::expected<Bytes, ParseError> decode_budgeted(
        const object::CosStream& stream, const filters::StreamResolver& resolver,
        std::size_t max_output = filters::MAX_DECODED_STREAM) const;
    std::shared_ptr<const ObjectStream> object_stream(std::uint32_t stream_num) const;
    bool header_matches(std::size_t at, std::uint32_t num, std::uint16_t generation) const;
    bool out_of_work() const;
    void prepare(parse::Parser& parser) const;

    // Mutable state of object access; see get_object.
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace zandor_parser::document
