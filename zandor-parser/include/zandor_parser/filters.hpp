#pragma once

// Stream filters and predictors: the one way to the decoded bytes of a stream.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

#include <zandor_parser/error.hpp>
#include <zandor_parser/object.hpp>

namespace zandor_parser::filters {

// Looks up an indirect object (number, generation) for an indirect /Filter or
// /DecodeParms value; none counts as null.
using StreamResolver = std::function<std::optional<object::CosValue>(std::uint32_t, std::uint16_t)>;

// Largest decoded size of one stream (and of each step of its filter chain).
// Larger output is refused with a Filter error, so that a small compressed
// stream cannot exhaust memory.
inline constexpr std::size_t MAX_DECODED_STREAM = std::size_t{256} << 20;

// Decodes the stream's raw bytes through its /Filter chain with /DecodeParms.
// Image filters and Crypt pass the bytes on unchanged. When `produced` is
// given it receives the bytes the steps of the chain wrote, also when a step
// failed: a step refused for growing past max_output counts max_output.
std::expected<Bytes, ParseError> decode_stream(const object::CosStream& stream,
                                               const StreamResolver& resolver,
                                               std::size_t max_output = MAX_DECODED_STREAM,
                                               std::size_t* produced = nullptr);

// The first `count` bytes of the stream's decoded data (all of it when it is
// shorter), for a look at data before deciding to decode it whole: a
// FlateDecode step stops inflating once it has `count` bytes; the other steps
// that grow past `count` fail as in decode_stream.
std::expected<Bytes, ParseError> decode_prefix(const object::CosStream& stream,
                                               const StreamResolver& resolver, std::size_t count);

// The error of a decode that grew past `limit` bytes.
ParseError too_large(std::size_t limit);

// Undoes a TIFF or PNG predictor as the parameter dictionary says.
std::expected<Bytes, ParseError> apply_predictor(Bytes data, const object::CosDict* params);

// The single filters, for callers and tests that need one step.
std::expected<Bytes, ParseError> flate_decode(ByteView data,
                                              std::size_t max_output = MAX_DECODED_STREAM);
std::expected<Bytes, ParseError> lzw_decode(ByteView data, bool early_change,
                                            std::size_t max_output = MAX_DECODED_STREAM);
std::expected<Bytes, ParseError> ascii85_decode(ByteView data);
std::expected<Bytes, ParseError> ascii_hex_decode(ByteView data);
std::expected<Bytes, ParseError> run_length_decode(ByteView data,
                                                   std::size_t max_output = MAX_DECODED_STREAM);

}  // namespace zandor_parser::filters
