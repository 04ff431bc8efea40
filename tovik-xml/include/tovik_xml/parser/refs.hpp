// Bounded text buffer for attribute and entity values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovik_xml::parser::ctxt {
class ParserCtxt;
}

namespace tovik_xml::parser::refs {

class SBuf {
  public:
    explicit SBuf(std::size_t max) : max_(max) {}
    void add_char(std::uint32_t c);
    void add_bytes(std::string_view bytes);
    void drop_last();
    // The text, or none after an overflow (reported as fatal error 114 with the detail).
    std::optional<std::string> finish(ctxt::ParserCtxt& ctxt, std::string_view detail);
    void cleanup(ctxt::ParserCtxt& ctxt, std::string_view detail);
    bool overflow() const { return overflow_; }
    const std::string& text() const { return text_; }
    std::size_t size() const { return text_.size(); }

  private:
    std::string text_;
    std::size_t max_;
    bool overflow_ = false;
};

}  // namespace tovik_xml::parser::refs
