// Fuzz target: loads arbitrary bytes as a PDF and touches every object, every
// stream's decoded data and its content tokens. Not part of the CI build; see
// README.md in this directory.

#include <cstddef>
#include <cstdint>

#include <zandor_parser/content.hpp>
#include <zandor_parser/document.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zandor_parser;
    // The raw bytes as a content stream, too.
    (void)content::parse_content(ByteView(data, size));

    auto doc = document::PdfDocument::from_bytes(Bytes(data, data + size));
    if (!doc) {
        (void)doc.error().message();
        return 0;
    }
    (void)doc->catalog();
    (void)doc->last_trailer();
    (void)doc->startxref_is_last();
    for (const auto& ref : doc->indirect_refs()) {
        auto obj = doc->get_object(ref.num, ref.generation);
        if (!obj) continue;
        (void)doc->resolve(object::CosValue(ref));
        if (auto stream = obj->value.as_stream()) {
            auto decoded = doc->decode_stream(*stream);
            if (decoded && decoded->size() < (1u << 20)) (void)content::parse_content(*decoded);
        }
        if (auto dict = obj->value.dict_or_stream_dict())
            for (const auto& e : dict->entries) (void)doc->resolve(e.value);
    }
    return 0;
}
