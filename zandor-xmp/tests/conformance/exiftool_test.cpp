// Compares the XMP reader with `exiftool -X` on one packet written in UTF-8
// (with and without a byte-order mark), UTF-16 and UTF-32 (both byte orders),
// holding a language alternative, a bag and a seq. Skipped when exiftool is
// missing.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <tovik_xmltree/tree.hpp>
#include <zandor_xmp/meta.hpp>
#include <zandor_xmp/namespaces.hpp>

using namespace zandor_xmp;
namespace fs = std::filesystem;

namespace {

std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    const int rc = pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

const std::string PACKET =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
    "  xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" "
    "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"\n"
    "  pdfaid:part=\"3\">\n"
    "<pdfaid:conformance>B</pdfaid:conformance>\n"
    "<pdf:Producer>Pr\xC3\xB6"
    "d\xC3\xBC"
    "cer \xE2\x82\xAC</pdf:Producer>\n"
    "<dc:title><rdf:Alt><rdf:li xml:lang=\"en\">Invoice 1</rdf:li>"
    "<rdf:li xml:lang=\"x-default\">Rechnung 1</rdf:li><rdf:li xml:lang=\"fr\">Facture "
    "\xC3\xA9</rdf:li>"
    "</rdf:Alt></dc:title>\n"
    "<dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b &amp; "
    "c</rdf:li><rdf:li>\xE4\xB8\xAD</rdf:li></rdf:Bag>"
    "</dc:subject>\n"
    // Characters outside the BMP stay out: exiftool writes UTF-16 surrogate
    // pairs as two three-byte sequences, where the reader gives one character
    // (covered by the unit tests of the decoder).
    "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bob "
    "\xE2\x98\xBA</rdf:li></rdf:Seq></dc:creator>\n"
    "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>\n";

std::u32string code_points(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::string encode(std::string_view utf8, const std::string& form) {
    std::string out;
    if (form == "UTF-8") return std::string(utf8);
    if (form == "UTF-8 BOM") return "\xEF\xBB\xBF" + std::string(utf8);
    const bool little = form.ends_with("LE");
    auto put = [&](std::uint32_t unit, int bytes) {
        for (int k = 0; k < bytes; ++k) {
            const int shift = little ? 8 * k : 8 * (bytes - 1 - k);
            out.push_back(static_cast<char>((unit >> shift) & 0xFF));
        }
    };
    for (char32_t c : code_points(utf8)) {
        if (form.starts_with("UTF-32")) {
            put(c, 4);
        } else if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10), 2);
            put(0xDC00 + ((c - 0x10000) & 0x3FF), 2);
        } else {
            put(c, 2);
        }
    }
    return out;
}

struct ExifView {
    std::map<std::string, std::string> simple;             // local name -> text
    std::map<std::string, std::vector<std::string>> list;  // local name -> rdf:li texts
};

// Reads exiftool's RDF/XML output: the elements of the given exiftool group namespace.
ExifView read_exiftool(const std::string& xml, std::string_view group_ns) {
    ExifView view;
    auto doc = tovik_xmltree::Document::parse(xml);
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
    if (!doc) return view;
    for (auto desc : doc->root_element().children()) {
        if (!desc.is_element()) continue;
        for (auto e : desc.children()) {
            if (!e.is_element() || e.namespace_uri() != group_ns) continue;
            tovik_xmltree::Node container;
            for (auto c : e.children())
                if (c.is_element()) container = c;
            if (container) {
                auto& items = view.list[std::string(e.local_name())];
                for (auto li : container.children())
                    if (li.is_element()) items.push_back(li.text_content());
            } else {
                view.simple[std::string(e.local_name())] = e.text_content();
            }
        }
    }
    return view;
}

const XmpNode* find_array(const XmpMeta& m, std::string_view ns_uri, std::string_view name) {
    const XmpNode* n = m.find(ns_uri, name);
    return n && n->array() ? n : nullptr;
}

std::vector<std::string> texts(const XmpNode& n) {
    std::vector<std::string> out;
    for (const auto& item : n.array()->items)
        out.push_back(item.text() ? *item.text() : "<not textual>");
    return out;
}

}  // namespace

TEST(ExiftoolXmp, AgreesOnEncodingsAndArrays) {
    int status = -1;
    run("exiftool -ver", &status);
    if (status != 0) GTEST_SKIP() << "exiftool not found: skipping the exiftool comparison";
    const fs::path dir = fs::temp_directory_path() / fmt::format("zandor-exiftool-{}", getpid());
    fs::create_directories(dir);

    const std::pair<const char*, const char*> forms[] = {
        {"UTF-8", "UTF-8"},       {"UTF-8 BOM", "UTF-8"}, {"UTF-16BE", "UTF-16BE"},
        {"UTF-16LE", "UTF-16LE"}, {"UTF-32BE", "UTF-32"}, {"UTF-32LE", "UTF-32LE"},
    };
    for (const auto& [form, encoding] : forms) {
        SCOPED_TRACE(form);
        const std::string bytes = encode(PACKET, form);
        const fs::path file = dir / "packet.xmp";
        {
            std::ofstream out(file, std::ios::binary);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        auto meta = XmpMeta::parse(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        ASSERT_TRUE(meta) << meta.error().message();
        EXPECT_EQ(meta->encoding, encoding);

        const std::string xml = run("exiftool -X -n '" + file.string() + "'");
        const auto pdfaid = read_exiftool(xml, "http://ns.exiftool.org/XMP/XMP-pdfaid/1.0/");
        const auto pdf = read_exiftool(xml, "http://ns.exiftool.org/XMP/XMP-pdf/1.0/");
        const auto dc = read_exiftool(xml, "http://ns.exiftool.org/XMP/XMP-dc/1.0/");
        ASSERT_TRUE(pdfaid.simple.contains("Part")) << xml;

        EXPECT_EQ(std::to_string(meta->pdfa_part().value_or(-1)), pdfaid.simple.at("Part"));
        EXPECT_EQ(meta->pdfa_conformance(), pdfaid.simple.at("Conformance"));
        EXPECT_EQ(meta->producer(), pdf.simple.at("Producer"));

        // Language alternative: exiftool shows the x-default item as Title and
        // every other item as Title-<lang>.
        EXPECT_EQ(meta->title(), dc.simple.at("Title"));
        const XmpNode* title = find_array(*meta, ns::DC, "title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->array()->kind, ArrayKind::Alt);
        for (const auto& item : title->array()->items) {
            if (*item.lang == "x-default") continue;
            ASSERT_TRUE(dc.simple.contains("Title-" + *item.lang)) << *item.lang;
            EXPECT_EQ(*item.text(), dc.simple.at("Title-" + *item.lang));
        }
        const XmpNode* subject = find_array(*meta, ns::DC, "subject");
        ASSERT_NE(subject, nullptr);
        EXPECT_EQ(subject->array()->kind, ArrayKind::Bag);
        EXPECT_EQ(texts(*subject), dc.list.at("Subject"));
        ASSERT_TRUE(meta->creator());
        EXPECT_EQ(*meta->creator(), dc.list.at("Creator"));
    }
    fs::remove_all(dir);
}
