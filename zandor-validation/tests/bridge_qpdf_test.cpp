// Trailers, IDs, indirect objects, offsets and stream lengths as the model
// objects see them, judged by qpdf on files qpdf wrote.

#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include <zandor_validation/bridge/state.hpp>
#include <zandor_validation/engine.hpp>

#include "../src/bridge/bridge.hpp"
#include "bridge_fixture_files.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;
using zandor_parser::object::CosValue;
using zandor_parser::object::ObjRef;

std::string hex_of_latin1(std::string_view utf8) {
    // The model's texts hold one character per byte (U+0000 to U+00FF).
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xC0) c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        out += fmt::format("{:02x}", c);
    }
    return out;
}

struct QpdfView {
    std::set<std::string> objects;                 // "n g"
    std::map<std::string, std::uint64_t> offsets;  // "n g" -> offset of an uncompressed object
    nlohmann::json json;
};

std::optional<QpdfView> qpdf_view(const std::filesystem::path& file) {
    auto xref = run("qpdf --show-xref " + file.string());
    auto json = run("qpdf --json=2 --json-key=qpdf " + file.string());
    if (!xref || !json) return std::nullopt;
    QpdfView v;
    const std::regex line(R"((\d+)/(\d+): (uncompressed; offset = (\d+)|compressed.*))");
    std::istringstream in(*xref);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (!std::regex_match(l, m, line)) continue;
        const std::string key = m[1].str() + " " + m[2].str();
        v.objects.insert(key);
        if (m[4].matched) v.offsets[key] = std::stoull(m[4].str());
    }
    v.json = nlohmann::json::parse(*json, nullptr, false);
    if (v.json.is_discarded()) return std::nullopt;
    return v;
}

TEST(BridgeQpdf, TrailersIdsObjectsAndStreamsAgree) {
    if (!have("qpdf")) GTEST_SKIP() << "qpdf not found";
    const TempDir dir;
    for (const char* options : {"--object-streams=generate", "--object-streams=disable",
                                "--object-streams=preserve --compress-streams=n"}) {
        SCOPED_TRACE(options);
        auto pdf = through_qpdf(dir, rich_document(), options);
        ASSERT_TRUE(pdf);
        const auto file = dir.write("judged.pdf", *pdf);
        auto view = qpdf_view(file);
        ASSERT_TRUE(view);
        const Doc doc = load(*pdf);
        ASSERT_TRUE(doc);
        auto root = bridge::cos::cos_document(doc);

        // Indirect objects: the same set, and each uncompressed offset.
        std::set<std::string> ours;
        for (const auto& indirect : root->linked("indirectObjects")) {
            std::string ref = indirect->context_fragment();
            ours.insert(ref.substr(0, ref.size() - 2));
        }
        EXPECT_EQ(ours, view->objects);
        for (const auto& [key, offset] : view->offsets) {
            const auto num = static_cast<std::uint32_t>(std::stoul(key));
            auto it = doc->xref.entries.find(num);
            ASSERT_NE(it, doc->xref.entries.end()) << key;
            const auto* in_use = std::get_if<zandor_parser::xref::InUse>(&it->second);
            ASSERT_TRUE(in_use) << key;
            EXPECT_EQ(in_use->offset, offset) << key;
        }

        // The trailer: its keys and /ID.
        const auto& objects = view->json["qpdf"][1];
        const auto& trailer = objects["trailer"]["value"];
        std::set<std::string> qpdf_keys, our_keys;
        for (const auto& [k, _] : trailer.items()) qpdf_keys.insert(k.substr(1));
        auto our_trailer = child(root, "trailer");
        std::istringstream keys(std::string(our_trailer->property("keysString")->as_str()));
        for (std::string k; std::getline(keys, k, '&');) our_keys.insert(k);
        EXPECT_EQ(our_keys, qpdf_keys);
        std::string qpdf_id;
        for (const auto& part : trailer["/ID"]) qpdf_id += part.get<std::string>().substr(2);
        EXPECT_EQ(hex_of_latin1(root->property("lastIDValue")->as_str()), qpdf_id);
        EXPECT_EQ(hex_of_latin1(root->property("firstPageID")->as_str()), qpdf_id);
        EXPECT_EQ(prop(root, "containsInfo"),
                  trailer.contains("/Info") ? "Bool(true)" : "Bool(false)");

        // Streams: /Length and the measured length of the raw data.
        int streams = 0;
        for (const auto& [key, value] : objects.items()) {
            if (!key.starts_with("obj:") || !value.contains("stream")) continue;
            const std::string ref = key.substr(4);
            std::uint32_t num = 0;
            std::uint16_t gen = 0;
            std::sscanf(ref.c_str(), "%u %hu", &num, &gen);
            auto stream = bridge::cos::wrap(doc, CosValue(ObjRef{num, gen}));
            ASSERT_EQ(stream->type_name(), "CosStream") << ref;
            const auto& length = value["stream"]["dict"]["/Length"];
            if (length.is_number_integer()) {
                EXPECT_EQ(prop(stream, "Length"), fmt::format("Int({})", length.get<long>()))
                    << ref;
            }
            auto raw = run(fmt::format("qpdf --show-object={},{} --raw-stream-data {}", num, gen,
                                       file.string()));
            ASSERT_TRUE(raw) << ref;
            EXPECT_EQ(prop(stream, "realLength"), fmt::format("Int({})", raw->size())) << ref;
            ++streams;
        }
        EXPECT_GE(streams, 5);
    }
}

TEST(BridgeQpdf, XmpValuesAgreeWithExiftool) {
    if (!have("exiftool")) GTEST_SKIP() << "exiftool not found";
    const TempDir dir;
    const auto file = dir.write("doc.pdf", rich_document());
    auto out = run("exiftool -X -XMP:All " + file.string());
    ASSERT_TRUE(out);
    auto package = child(child(pd_document(load(rich_document())), "metadata"), "XMPPackage");
    auto id = child(package, "PDFAIdentification");
    EXPECT_NE(out->find(fmt::format("<XMP-pdfaid:Part>{}</XMP-pdfaid:Part>",
                                    id->property("part")->as_int())),
              std::string::npos)
        << *out;
    EXPECT_NE(out->find(fmt::format("<XMP-pdfaid:Conformance>{}</XMP-pdfaid:Conformance>",
                                    id->property("conformance")->as_str())),
              std::string::npos);
    EXPECT_NE(out->find(fmt::format("<XMP-dc:Title>{}</XMP-dc:Title>",
                                    package->property("dc_title")->as_str())),
              std::string::npos);
}

// Identity ids are addresses of cached records: a whole run over the graph
// must leave every record where it was.
TEST(BridgeQpdf, ObjectCacheKeepsEveryRecordThroughARun) {
    const Doc doc = load(rich_document());
    std::map<std::uint32_t, const void*> before;
    for (const ObjRef& r : doc->indirect_refs())
        before[r.num] = doc->get_object(r.num, r.generation).get();
    const zandor_profile::Profile profile;
    const std::string_view texts[] = {"type Object { }"};
    auto registry = zandor_model::TypeRegistry::from_sources(texts);
    ASSERT_TRUE(registry);
    const Engine engine(profile, *registry);
    auto result = engine.run_with(bridge::cos::cos_document(doc), 1);
    EXPECT_GT(result.object_types.size(), 30u);
    for (const ObjRef& r : doc->indirect_refs())
        EXPECT_EQ(doc->get_object(r.num, r.generation).get(), before[r.num]) << r.num;
    // One page dictionary gives one id however often it is reached.
    auto pages_a = child(bridge::cos::cos_document(doc), "document")->linked("pages");
    auto pages_b = child(bridge::cos::cos_document(doc), "document")->linked("pages");
    ASSERT_EQ(pages_a.size(), 2u);
    EXPECT_EQ(pages_a[0]->id(), pages_b[0]->id());
}

}  // namespace

namespace {

// A linearized file whose two trailers carry different IDs: PDF/A-1 takes
// the last trailer's, the later parts the first-page trailer's.
TEST(BridgeQpdf, IdChoiceInALinearizedFile) {
    if (!have("qpdf")) GTEST_SKIP() << "qpdf not found";
    const TempDir dir;
    // Linearizing needs a page tree without cycles.
    const std::string plain = build_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"},
        "/ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]");
    auto pdf = through_qpdf(dir, plain, "--linearize --object-streams=disable");
    ASSERT_TRUE(pdf);
    // Give the main (last) trailer an ID of its own, of the same length.
    const std::size_t main_trailer = pdf->rfind("trailer");
    const std::size_t id = pdf->find("/ID [<", main_trailer);
    ASSERT_NE(id, std::string::npos);
    const std::string first_id = pdf->substr(pdf->find("/ID [<") + 6, 32);
    pdf->replace(id + 6, 32, std::string(32, 'a'));
    const std::string last_id = std::string(32, 'a');

    auto root = bridge::cos::cos_document(load(*pdf));
    EXPECT_EQ(prop(root, "isLinearized"), "Bool(true)");
    const std::uint8_t saved = bridge::FLAVOUR_PART;
    const std::pair<std::uint8_t, std::string> parts[] = {
        {1, last_id}, {2, first_id}, {3, first_id}, {4, first_id}};
    for (const auto& [part, expected] : parts) {
        bridge::FLAVOUR_PART = part;
        EXPECT_EQ(hex_of_latin1(root->property("lastID")->as_str()).substr(0, 32), expected)
            << int(part);
        EXPECT_EQ(hex_of_latin1(root->property("lastIDValue")->as_str()).substr(0, 32), last_id);
        EXPECT_EQ(hex_of_latin1(root->property("firstPageID")->as_str()).substr(0, 32), first_id);
    }
    bridge::FLAVOUR_PART = saved;
}

}  // namespace
