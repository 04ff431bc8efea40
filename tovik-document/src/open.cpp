#include <tovik_document/file.hpp>
#include <tovik_document/open.hpp>

#include <tovik_pdf_attach/read.hpp>

#include <cstdint>

namespace tovik_document::open {

namespace {

// Length of the well-formed prefix of the sequence starting at i (Unicode
// 3.9, table 3-7): 0 when the lead byte is ill-formed, the full length when
// the sequence is complete, else the length of its maximal subpart.
struct Step {
    std::size_t length;
    bool complete;
};

Step step(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return {1, true};
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return {1, false};
    }
    std::size_t n = 1;
    while (n < need && i + n < s.size()) {
        const auto c = static_cast<unsigned char>(s[i + n]);
        const unsigned char l = n == 1 ? lo : 0x80, h = n == 1 ? hi : 0xBF;
        if (c < l || c > h) break;
        ++n;
    }
    return {n, n == need};
}

}  // namespace

bool valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const Step st = step(bytes, i);
        if (!st.complete) return false;
        i += st.length;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Step st = step(bytes, i);
        if (st.complete)
            out.append(bytes.substr(i, st.length));
        else
            out.append("\xEF\xBF\xBD");
        i += st.length;
    }
    return out;
}

Content content_of(std::string bytes) {
    Content c;
    c.kind = tovik_validation_core::detect_kind(bytes);
    std::optional<std::string> invoice;
    if (c.kind == Kind::Xml) {
        invoice = bytes;
    } else if (c.kind == Kind::Pdf) {
        auto doc = zandor_parser::document::PdfDocument::from_bytes(
            zandor_parser::Bytes(bytes.begin(), bytes.end()));
        if (doc) {
            auto found = tovik_pdf_attach::read::locate_invoice(*doc);
            if (found) {
                invoice = std::string(found->bytes.begin(), found->bytes.end());
                if (auto printed = tovik_pdf_attach::read::printed_with(*doc, *found))
                    c.printed = open::lossy_utf8(std::string_view(
                        reinterpret_cast<const char*>(printed->data()), printed->size()));
            } else if (found.error().kind == tovik_pdf_attach::AttachError::Kind::TooLarge) {
                c.unread = found.error().message();
            }
        }
    }
    if (invoice) {
        if (valid_utf8(*invoice)) {
            c.text = std::move(*invoice);
        } else {
            c.text = lossy_utf8(*invoice);
            c.not_utf8 = true;
        }
    }
    c.bytes = std::move(bytes);
    return c;
}

ReadResult read(const std::filesystem::path& path) {
    auto bytes = file::read(path);
    if (!bytes) return std::move(bytes).error();
    return content_of(std::move(*bytes));
}

}  // namespace tovik_document::open
