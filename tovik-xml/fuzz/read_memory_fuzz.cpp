// Fuzz target: one whole document through read_memory, with entity substitution, with a loader
// that refuses every request.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tovik_xml/parser/ctxt.hpp>

namespace {
class RefuseAll : public tovik_xml::parser::sax::ResourceLoader {
  public:
    std::expected<tovik_xml::parser_internals::ParserInput, std::uint32_t> load(
        tovik_xml::parser::ctxt::ParserCtxt&, std::string_view, std::optional<std::string_view>,
        std::uint8_t) override {
        return std::unexpected(1501u);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovik_xml::parser::ctxt;
    if (size == 0) return 0;
    // The first byte picks the options, the rest is the document.
    const std::uint32_t choices[] = {SUBSTITUTE_ENTITIES,
                                     SUBSTITUTE_ENTITIES | RECOVER,
                                     SUBSTITUTE_ENTITIES | LOAD_EXTERNAL_DTD | DEFAULT_ATTRIBUTES,
                                     RECOVER | DROP_BLANK_TEXT | PEDANTIC,
                                     SUBSTITUTE_ENTITIES | OLD_NAME_RULES | CDATA_AS_TEXT,
                                     SUBSTITUTE_ENTITIES | LARGE_LIMITS | RECOVER};
    std::uint32_t options = choices[data[0] % 6];
    auto ctxt = ParserCtxt::with_default_sax();
    ctxt->set_resource_loader(std::make_shared<RefuseAll>());
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    auto doc = ctxt->read_memory(std::move(bytes), std::string("fuzz.xml"), std::nullopt, options);
    (void)doc;
    return 0;
}
