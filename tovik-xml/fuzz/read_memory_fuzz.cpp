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
    const std::uint32_t choices[] = {XML_PARSE_NOENT,
                                     XML_PARSE_NOENT | XML_PARSE_RECOVER,
                                     XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR,
                                     XML_PARSE_RECOVER | XML_PARSE_NOBLANKS | XML_PARSE_PEDANTIC,
                                     XML_PARSE_NOENT | XML_PARSE_OLD10 | XML_PARSE_NOCDATA,
                                     XML_PARSE_NOENT | XML_PARSE_HUGE | XML_PARSE_RECOVER};
    std::uint32_t options = choices[data[0] % 6];
    auto ctxt = ParserCtxt::with_default_sax();
    ctxt->set_resource_loader(std::make_shared<RefuseAll>());
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    auto doc = ctxt->read_memory(std::move(bytes), std::string("fuzz.xml"), std::nullopt, options);
    (void)doc;
    return 0;
}
