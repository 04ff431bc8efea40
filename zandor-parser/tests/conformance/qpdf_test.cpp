// Compares the reader with qpdf on files that qpdf writes from a small PDF of
// our own: classic table, cross-reference stream with object streams and
// PNG predictor, linearized, incremental update, bytes before the header, and
// hand-encoded LZW, ASCII85 and RunLength streams. Skipped when qpdf is missing.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <zandor_parser/document.hpp>
#include <zandor_parser/parse.hpp>

using namespace zandor_parser;
using namespace zandor_parser::object;
using namespace zandor_parser::document;
namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status = -1;
    std::string out;
};

RunResult run(const std::string& command) {
    RunResult r;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return r;
    char buffer[65536];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, got);
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool have_qpdf() { return run("qpdf --version").status == 0; }

std::string quote(const fs::path& p) { return "'" + p.string() + "'"; }

Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& p, std::string_view data) {
    std::ofstream out(p, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// --- hand encoders for the filters qpdf reads but does not write ----------

std::string ascii85_encode(std::string_view in) {
    std::string out;
    std::size_t i = 0;
    for (; i + 4 <= in.size(); i += 4) {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<std::uint8_t>(in[i + k]);
        if (v == 0) {
            out += 'z';
            continue;
        }
        char group[5];
        for (int k = 4; k >= 0; --k) {
            group[k] = static_cast<char>('!' + v % 85);
            v /= 85;
        }
        out.append(group, 5);
    }
    if (i < in.size()) {
        const std::size_t rest = in.size() - i;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = (v << 8) | (k < rest ? static_cast<std::uint8_t>(in[i + k]) : 0);
        char group[5];
        for (int k = 4; k >= 0; --k) {
            group[k] = static_cast<char>('!' + v % 85);
            v /= 85;
        }
        out.append(group, rest + 1);
    }
    return out + "~>";
}

std::string run_length_encode(std::string_view in) {
    std::string out;
    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t run = 1;
        while (i + run < in.size() && in[i + run] == in[i] && run < 128) ++run;
        if (run >= 3) {
            out += static_cast<char>(257 - run);
            out += in[i];
            i += run;
        } else {
            std::size_t len = 0;
            while (i + len < in.size() && len < 128 &&
                   !(i + len + 2 < in.size() && in[i + len] == in[i + len + 1] &&
                     in[i + len] == in[i + len + 2]))
                ++len;
            out += static_cast<char>(len - 1);
            out.append(in.substr(i, len));
            i += len;
        }
    }
    return out + static_cast<char>(128);
}

std::string lzw_encode(std::string_view in) {
    std::map<std::string, unsigned> table;
    auto reset = [&] {
        table.clear();
        for (unsigned b = 0; b < 256; ++b) table[std::string(1, static_cast<char>(b))] = b;
    };
    reset();
    unsigned next = 258, width = 9;
    std::string out;
    std::uint64_t acc = 0;
    unsigned bits = 0;
    auto emit = [&](unsigned code) {
        acc = (acc << width) | code;
        bits += width;
        while (bits >= 8) {
            out += static_cast<char>((acc >> (bits - 8)) & 0xFF);
            bits -= 8;
        }
    };
    emit(256);
    std::string w;
    for (char c : in) {
        std::string wc = w + c;
        if (table.contains(wc)) {
            w = wc;
            continue;
        }
        emit(table[w]);
        table[wc] = next++;
        // EarlyChange 1: the width grows one code early.
        if (next + 1 > (1u << width) && width < 12) ++width;
        if (next >= 4094) {
            emit(256);
            reset();
            next = 258;
            width = 9;
        }
        w = std::string(1, c);
    }
    if (!w.empty()) emit(table[w]);
    emit(257);
    if (bits) out += static_cast<char>((acc << (8 - bits)) & 0xFF);
    return out;
}

// --- the source PDF ------------------------------------------------------

std::string long_text() {
    std::string t;
    for (int i = 0; i < 60; ++i)
        t += fmt::format("BT /F1 12 Tf 72 {} Td (Line {} of the text) Tj ET\n", 700 - i * 10, i);
    t += std::string(40, 'A') + "\n";
    return t;
}

std::string source_pdf() {
    const std::string content = "BT /F1 12 Tf 72 712 Td (Hello) Tj ET\n";
    const std::string text = long_text();
    std::vector<std::string> objs = {
        "<< /Type /Catalog /Pages 2 0 R /Extra [6 0 R 7 0 R 8 0 R 9 0 R] >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << >> >>",
        fmt::format("<< /Length {} >>\nstream\n{}\nendstream", content.size(), content),
        "<< /Producer (hand written) /Title <48656C6C6F> /Real -.5 >>",
    };
    auto add_stream = [&](std::string_view filter, const std::string& data) {
        objs.push_back(fmt::format("<< /Length {} /Filter {} >>\nstream\n{}\nendstream",
                                   data.size(), filter, data));
    };
    add_stream("/LZWDecode", lzw_encode(text));
    add_stream("/ASCII85Decode", ascii85_encode(text));
    add_stream("/RunLengthDecode", run_length_encode(text));
    add_stream("[/ASCII85Decode /LZWDecode]", ascii85_encode(lzw_encode(text)));

    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objs.size(); ++i) {
        offsets.push_back(out.size());
        out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objs[i]);
    }
    const std::size_t xref = out.size();
    out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objs.size() + 1);
    for (auto o : offsets) out += fmt::format("{:010} 00000 n \n", o);
    out += fmt::format("trailer\n<< /Size {} /Root 1 0 R /Info 5 0 R >>\nstartxref\n{}\n%%EOF\n",
                       objs.size() + 1, xref);
    return out;
}

// An incremental update of a classic file: object 5 gets a new version.
std::string with_update(const std::string& base) {
    auto doc = PdfDocument::from_bytes(Bytes(base.begin(), base.end()));
    EXPECT_TRUE(doc);
    const std::size_t prev = doc->trailers[0].offset - doc->header_offset;
    const auto size = doc->trailers[0].dict.get("Size")->as_int()->value;
    const auto root = doc->trailers[0].dict.get("Root")->as_ref()->num;
    std::string out = base;
    const std::size_t obj = out.size();
    out += fmt::format("{} 0 obj\n<< /Producer (updated) >>\nendobj\n", size);
    const std::size_t xref = out.size();
    out += fmt::format(
        "xref\n{} 1\n{:010} 00000 n \ntrailer\n<< /Size {} /Root {} 0 R /Info {} 0 R /Prev {} >>\n"
        "startxref\n{}\n%%EOF\n",
        size, obj, size + 1, root, size, prev, xref);
    return out;
}

// --- structural comparison of COS values ---------------------------------

bool same_value(const CosValue& a, const CosValue& b, std::string& why, bool skip_length = false);

bool same_dict(const CosDict& a, const CosDict& b, std::string& why, bool skip_length) {
    std::map<std::string, const CosValue*> ma, mb;
    for (const auto& e : a.entries) ma.emplace(e.key.as_string(), &e.value);
    for (const auto& e : b.entries) mb.emplace(e.key.as_string(), &e.value);
    if (skip_length) {
        ma.erase("Length");
        mb.erase("Length");
    }
    if (ma.size() != mb.size()) {
        why = fmt::format("keys {} vs {}", a.keys_string(), b.keys_string());
        return false;
    }
    for (const auto& [k, v] : ma) {
        auto it = mb.find(k);
        if (it == mb.end()) {
            why = "missing key " + k;
            return false;
        }
        if (!same_value(*v, *it->second, why)) {
            why = "/" + k + ": " + why;
            return false;
        }
    }
    return true;
}

bool same_value(const CosValue& a, const CosValue& b, std::string& why, bool skip_length) {
    if (a.kind() != b.kind()) {
        why = diagnostic(a) + " vs " + diagnostic(b);
        return false;
    }
    switch (a.kind()) {
        case CosValue::Kind::Null:
            return true;
        case CosValue::Kind::Bool:
            return *a.as_bool() == *b.as_bool();
        case CosValue::Kind::Int:
            if (a.as_int()->value != b.as_int()->value)
                why = diagnostic(a) + " vs " + diagnostic(b);
            return a.as_int()->value == b.as_int()->value;
        case CosValue::Kind::Real:
            if (std::abs(a.as_real()->value - b.as_real()->value) > 1e-9) {
                why = diagnostic(a) + " vs " + diagnostic(b);
                return false;
            }
            return true;
        case CosValue::Kind::String:
            if (a.as_string()->value != b.as_string()->value) why = "string bytes differ";
            return a.as_string()->value == b.as_string()->value;
        case CosValue::Kind::Name:
            if (a.as_name()->bytes != b.as_name()->bytes)
                why = diagnostic(a) + " vs " + diagnostic(b);
            return a.as_name()->bytes == b.as_name()->bytes;
        case CosValue::Kind::Array: {
            const auto& x = *a.as_array();
            const auto& y = *b.as_array();
            if (x.size() != y.size()) {
                why = "array sizes differ";
                return false;
            }
            for (std::size_t i = 0; i < x.size(); ++i)
                if (!same_value(x[i], y[i], why)) return false;
            return true;
        }
        case CosValue::Kind::Dict:
            return same_dict(*a.as_dict(), *b.as_dict(), why, skip_length);
        case CosValue::Kind::Stream:
            return same_dict(a.as_stream()->dict, b.as_stream()->dict, why, true);
        case CosValue::Kind::Ref:
            return *a.as_ref() == *b.as_ref();
    }
    return false;
}

std::optional<CosValue> parse_text(const std::string& text) {
    Bytes b(text.begin(), text.end());
    parse::NoResolver none;
    parse::Parser p(b, none);
    auto v = p.parse_value();
    if (!v) return std::nullopt;
    return *v;
}

class QpdfFixtures : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!have_qpdf()) GTEST_SKIP() << "qpdf not found: skipping the qpdf comparison";
        dir_ = fs::temp_directory_path() / fmt::format("zandor-qpdf-{}", getpid());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // ZANDOR_KEEP_FIXTURES keeps the files (seeds for the fuzz target).
        if (!dir_.empty() && !std::getenv("ZANDOR_KEEP_FIXTURES")) fs::remove_all(dir_);
    }

    fs::path make(const std::string& name, const std::string& data) {
        fs::path p = dir_ / name;
        write_file(p, data);
        return p;
    }
    fs::path convert(const fs::path& in, const std::string& name, const std::string& options) {
        fs::path out = dir_ / name;
        auto r =
            run(fmt::format("qpdf --decode-level=none {} {} {}", options, quote(in), quote(out)));
        EXPECT_TRUE(r.status == 0 || r.status == 3) << "qpdf failed for " << name;
        return out;
    }

    // Compares one file with qpdf's view of it.
    void compare(const fs::path& file, const std::string& name) {
        SCOPED_TRACE(name);
        auto doc = PdfDocument::from_bytes(read_file(file));
        ASSERT_TRUE(doc) << doc.error().message();

        // Cross-reference entries.
        auto xref = run("qpdf --show-xref " + quote(file));
        ASSERT_TRUE(xref.status == 0 || xref.status == 3);
        static const std::regex line(
            R"((\d+)/(\d+): (uncompressed; offset = (\d+)|compressed; stream = (\d+), index = (\d+)))");
        std::size_t listed = 0;
        std::istringstream lines(xref.out);
        std::string l;
        std::vector<ObjRef> refs;
        while (std::getline(lines, l)) {
            std::smatch m;
            if (!std::regex_match(l, m, line)) continue;
            ++listed;
            const auto num = static_cast<std::uint32_t>(std::stoul(m[1]));
            const auto gen = static_cast<std::uint16_t>(std::stoul(m[2]));
            refs.push_back({num, gen});
            auto it = doc->xref.entries.find(num);
            ASSERT_NE(it, doc->xref.entries.end()) << l;
            if (m[4].matched) {
                auto u = std::get_if<xref::InUse>(&it->second);
                ASSERT_NE(u, nullptr) << l;
                EXPECT_EQ(u->offset, std::stoull(m[4])) << l;
                EXPECT_EQ(u->generation, gen) << l;
            } else {
                auto c = std::get_if<xref::Compressed>(&it->second);
                ASSERT_NE(c, nullptr) << l;
                EXPECT_EQ(c->stream_num, std::stoul(m[5])) << l;
                EXPECT_EQ(c->index, std::stoul(m[6])) << l;
            }
        }
        EXPECT_GT(listed, 4u);
        // qpdf leaves the cross-reference stream itself out of its list.
        std::size_t ours = doc->indirect_object_count();
        for (const auto& r : doc->xref_stream_objects)
            if (std::find(refs.begin(), refs.end(), r) == refs.end()) --ours;
        EXPECT_EQ(ours, listed);

        // The trailer of the section that startxref names.
        auto trailer = run("qpdf --show-object=trailer " + quote(file));
        auto theirs = parse_text(trailer.out);
        ASSERT_TRUE(theirs && theirs->as_dict()) << trailer.out;
        std::string why;
        EXPECT_TRUE(same_dict(doc->trailers[0].dict, *theirs->as_dict(), why, false)) << why;

        // Every object, and the decoded data of every stream.
        std::size_t streams = 0;
        for (const auto& ref : refs) {
            auto obj = doc->get_object(ref.num, ref.generation);
            ASSERT_TRUE(obj) << ref.display();
            auto shown = run(
                fmt::format("qpdf --show-object={},{} {}", ref.num, ref.generation, quote(file)));
            std::string text = shown.out;
            const std::string stream_prefix = "Object is stream.  Dictionary:\n";
            const bool is_stream = text.rfind(stream_prefix, 0) == 0;
            if (is_stream) text = text.substr(stream_prefix.size());
            auto value = parse_text(text);
            ASSERT_TRUE(value) << text;
            EXPECT_EQ(is_stream, obj->value.as_stream() != nullptr) << ref.display();
            if (is_stream) {
                EXPECT_TRUE(same_dict(obj->value.as_stream()->dict, *value->as_dict(), why, true))
                    << ref.display() << ": " << why;
                auto data = run(fmt::format("qpdf --show-object={},{} --filtered-stream-data {}",
                                            ref.num, ref.generation, quote(file)));
                if (data.status != 0) continue;
                auto decoded = doc->decode_stream(*obj->value.as_stream());
                ASSERT_TRUE(decoded) << ref.display() << ": " << decoded.error().message();
                EXPECT_EQ(std::string(decoded->begin(), decoded->end()), data.out) << ref.display();
                ++streams;
            } else {
                EXPECT_TRUE(same_value(obj->value, *value, why)) << ref.display() << ": " << why;
            }
        }
        EXPECT_GE(streams, 5u);
    }

    fs::path dir_;
};

}  // namespace

TEST_F(QpdfFixtures, HandWrittenAndRewrittenFiles) {
    const std::string source = source_pdf();
    fs::path src = make("source.pdf", source);
    ASSERT_EQ(run("qpdf --check " + quote(src)).status, 0)
        << "qpdf does not accept the source file";

    compare(src, "hand-written");
    fs::path classic = convert(src, "classic.pdf", "--object-streams=disable");
    compare(classic, "classic");
    fs::path objstm = convert(src, "objstm.pdf", "--object-streams=generate");
    compare(objstm, "object streams");
    {
        auto doc = PdfDocument::from_bytes(read_file(objstm));
        ASSERT_TRUE(doc);
        EXPECT_TRUE(doc->xref.has_stream);
        const CosDict& t = doc->trailers[0].dict;
        ASSERT_TRUE(t.get("DecodeParms"));
        EXPECT_EQ(t.get("DecodeParms")->as_dict()->get("Predictor")->as_int()->value, 12);
    }
    fs::path linearized = convert(src, "linearized.pdf", "--linearize");
    compare(linearized, "linearized");
    {
        auto doc = PdfDocument::from_bytes(read_file(linearized));
        ASSERT_TRUE(doc);
        EXPECT_TRUE(doc->linearized);
        EXPECT_EQ(doc->trailers.size(), 2u);
    }
    fs::path lin_objstm =
        convert(src, "linearized-objstm.pdf", "--linearize --object-streams=generate");
    compare(lin_objstm, "linearized with object streams");

    const Bytes classic_bytes = read_file(classic);
    const std::string classic_text(classic_bytes.begin(), classic_bytes.end());
    fs::path updated = make("updated.pdf", with_update(classic_text));
    compare(updated, "incremental update");
    {
        auto doc = PdfDocument::from_bytes(read_file(updated));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->trailers.size(), 2u);
    }
    fs::path shifted = make("shifted.pdf", std::string(100, 'j') + classic_text);
    compare(shifted, "100 bytes before the header");
    {
        auto doc = PdfDocument::from_bytes(read_file(shifted));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->header_offset, 100u);
    }
}
