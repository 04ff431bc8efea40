#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../src/bridge/bridge.hpp"
#include "bridge_fixture.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;
using Bytes = std::vector<std::uint8_t>;

Bytes der(std::uint8_t tag, const Bytes& content) {
    Bytes out{tag};
    if (content.size() < 0x80) {
        out.push_back(static_cast<std::uint8_t>(content.size()));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<std::uint8_t>(content.size() >> 8));
        out.push_back(static_cast<std::uint8_t>(content.size()));
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes OID = der(0x06, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02});
const Bytes VERSION = der(0x02, {1});
const Bytes DIGESTS = der(0x31, {});
const Bytes CONTENT = der(0x30, der(0x06, {1}));
const Bytes CERT = der(0x30, der(0x30, {}));
const Bytes SIGNER = der(0x30, VERSION);

Bytes signed_data(std::initializer_list<Bytes> rest) {
    Bytes body = cat({VERSION, DIGESTS, CONTENT});
    for (const Bytes& r : rest) body.insert(body.end(), r.begin(), r.end());
    return der(0x30, body);
}
Bytes content_info(const Bytes& sd) { return der(0x30, cat({OID, der(0xA0, sd)})); }

TEST(BridgeSig, Pkcs7Facts) {
    const Bytes two_certs = der(0xA0, cat({CERT, CERT}));
    const Bytes signers = der(0x31, SIGNER);
    Bytes padded = content_info(signed_data({two_certs, signers}));
    padded.resize(padded.size() + 100, 0);
    const struct {
        Bytes bytes;
        std::int64_t count;
        bool certificate;
    } cases[] = {
        {content_info(signed_data({two_certs, signers})), 1, true},
        {padded, 1, true},
        {content_info(signed_data({signers})), 1, false},
        {signed_data({two_certs, signers}), 1, true},
        {signed_data({two_certs, der(0xA1, {}), der(0x31, cat({SIGNER, SIGNER}))}), 2, true},
        {signed_data({two_certs, der(0x31, {})}), 0, true},
        {signed_data({der(0xA0, cat({CERT, der(0x02, {1})})), signers}), 1, false},
        {signed_data({der(0xA0, {}), signers}), 1, false},
        {signed_data({two_certs}), 0, false},               // no signer infos
        {signed_data({der(0xA2, {}), signers}), 0, false},  // unknown tag
        {signed_data({}), 0, false},
        {{0x30, 0x80, 0x02, 0x01, 0x01, 0x00, 0x00}, 0, false},  // indefinite length
        {{}, 0, false},
        {{0x30, 0x00}, 0, false},
        {{0x30, 0x85, 1, 1, 1, 1, 1}, 0, false},  // five length bytes
        {{0x3F, 0x01, 0x00}, 0, false},           // high tag number
        {{0x30, 0x05, 0x02}, 0, false},           // content beyond the end
    };
    int row = 0;
    for (const auto& c : cases) {
        const auto facts = bridge::sig::read_pkcs7(c.bytes);
        EXPECT_EQ(facts.signer_info_count, c.count) << row;
        EXPECT_EQ(facts.signing_certificate_present, c.certificate) << row;
        ++row;
    }
}

// Runs a shell command; false when it fails.
bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

Bytes read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(BridgeSig, Pkcs7MadeByOpensslCms) {
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("sig-{}", ::getpid());
    std::filesystem::create_directories(dir);
    const std::string d = dir.string();
    if (!shell(fmt::format("cd {} && openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=t "
                           "-keyout k.pem -out c.pem -days 1 2>/dev/null && echo data > in && "
                           "openssl cms -sign -binary -in in -signer c.pem -inkey k.pem -outform "
                           "DER -out with.der && openssl cms -sign -binary -nocerts -in in "
                           "-signer c.pem -inkey k.pem -outform DER -out without.der",
                           d)))
        GTEST_SKIP() << "openssl cms not available";
    auto with = bridge::sig::read_pkcs7(read_file(dir / "with.der"));
    EXPECT_EQ(with.signer_info_count, 1);
    EXPECT_TRUE(with.signing_certificate_present);
    auto without = bridge::sig::read_pkcs7(read_file(dir / "without.der"));
    EXPECT_EQ(without.signer_info_count, 1);
    EXPECT_FALSE(without.signing_certificate_present);
    std::filesystem::remove_all(dir);
}

// ---- byte range ------------------------------------------------------------------

// A signed file: the field's /V names object 4, whose /ByteRange is filled
// in to cover all but /Contents, with d = the bytes after /Contents up to
// `tail_end` (a position in the file, or its end).
struct SignedFile {
    std::string pdf;
    std::size_t start = 0, end = 0;
};

SignedFile signed_file(const std::string& contents_object = "", bool direct_v = false,
                       std::size_t hex_digits = 64) {
    const std::string placeholder = "[0 0000000000 0000000000 0000000000]";
    const std::string contents =
        contents_object.empty() ? "<" + std::string(hex_digits, '0') + ">" : "5 0 R";
    std::vector<std::string> objects{
        "<< /Type /Catalog /AcroForm << /Fields [3 0 R] >> >>",
        "<< >>",
        direct_v ? "<< /FT /Sig /V << /ByteRange [0 1 2 3] /Contents <00> >> >>"
                 : "<< /FT /Sig /V 4 0 R >>",
        "<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange " + placeholder + " /Contents " +
            contents + " /M (D:2024) >>",
    };
    if (!contents_object.empty()) objects.push_back(contents_object);
    SignedFile f;
    f.pdf = build_pdf(objects);
    const std::size_t value =
        contents_object.empty() ? f.pdf.find("/Contents <") + 10 : f.pdf.find("5 0 obj\n") + 8;
    f.start = value;
    f.end = f.pdf.find("\nendobj", value);
    if (contents_object.empty()) f.end = f.pdf.find('>', value) + 1;
    return f;
}

std::string with_range(std::string pdf, std::size_t b, std::size_t c, std::int64_t d) {
    const std::string placeholder = "[0 0000000000 0000000000 0000000000]";
    const std::string range = fmt::format("[0 {:010} {:010} {:010}]", b, c, d);
    pdf.replace(pdf.find(placeholder), placeholder.size(), range);
    return pdf;
}

std::string covers(const std::string& pdf) {
    auto form = child(pd_document(load(pdf)), "AcroForm");
    return prop(child(child(form, "formFields"), "V"), "doesByteRangeCoverEntireDocument");
}

// An incremental update after the file: an empty section pointing back.
std::string appended(const std::string& pdf, const std::string& eol_after_update) {
    const std::size_t prev = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
    const std::size_t at = pdf.size();
    return pdf + fmt::format(
                     "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 6 /Root 1 0 R "
                     "/Prev {} >>\nstartxref\n{}\n%%EOF{}",
                     prev, at, eol_after_update);
}

TEST(BridgeSig, ByteRangeOfTheLastRevision) {
    const SignedFile f = signed_file();
    const std::int64_t rest = static_cast<std::int64_t>(f.pdf.size() - f.end);
    EXPECT_EQ(covers(with_range(f.pdf, f.start, f.end, rest)), "Bool(true)");
    EXPECT_EQ(covers(with_range(f.pdf, f.start, f.end, rest - 1)), "Bool(false)");
    EXPECT_EQ(covers(with_range(f.pdf, f.start + 1, f.end, rest)), "Bool(false)");
    EXPECT_EQ(covers(with_range(f.pdf, f.start, f.end - 1, rest)), "Bool(false)");
    // A first element other than 0, a real, three elements.
    std::string one = with_range(f.pdf, f.start, f.end, rest);
    one.replace(one.find("/ByteRange [0 "), 14, "/ByteRange [1 ");
    EXPECT_EQ(covers(one), "Bool(false)");
    std::string real = with_range(f.pdf, f.start, f.end, rest);
    real.replace(real.find("/ByteRange [0 "), 14, "/ByteRange [.0 ");
    EXPECT_EQ(covers(real), "Bool(false)");
    // A direct /V has no reference of its own.
    EXPECT_EQ(covers(signed_file("", true).pdf), "Bool(false)");
}

TEST(BridgeSig, ByteRangeBeforeAnIncrementalUpdate) {
    const SignedFile f = signed_file();
    // The signed revision ends with %%EOF and one LF.
    const std::int64_t to_eof = static_cast<std::int64_t>(f.pdf.size() - 1 - f.end);
    const std::pair<std::int64_t, std::string> cases[] = {
        {to_eof, "Bool(true)"},       // just after %%EOF
        {to_eof + 1, "Bool(true)"},   // after its line end
        {to_eof + 2, "Bool(false)"},  // one byte more
        {to_eof - 1, "Bool(false)"},
    };
    for (const auto& [d, expected] : cases)
        EXPECT_EQ(covers(appended(with_range(f.pdf, f.start, f.end, d), "\n")), expected) << d;
}

TEST(BridgeSig, ContentsThroughAReference) {
    const SignedFile f = signed_file("(a\\)b(c)d)");
    const std::int64_t rest = static_cast<std::int64_t>(f.pdf.size() - f.end);
    EXPECT_EQ(covers(with_range(f.pdf, f.start, f.end, rest)), "Bool(true)");
}

// The bytes of a value scanned on the way to /Contents.
std::string covers_with_value_before_contents(const std::string& value) {
    const std::string placeholder = "[0 0000000000 0000000000 0000000000]";
    std::string pdf = build_pdf({
        "<< /Type /Catalog /AcroForm << /Fields [3 0 R] >> >>",
        "<< >>",
        "<< /FT /Sig /V 4 0 R >>",
        "<< /ByteRange " + placeholder + " /X " + value + " /Contents <00> >>",
    });
    const std::size_t start = pdf.find("/Contents <") + 10, end = start + 4;
    return covers(with_range(pdf, start, end, static_cast<std::int64_t>(pdf.size() - end)));
}

TEST(BridgeSig, ScannerSkipsValuesAndEndsOnMalformedOnes) {
    const std::pair<std::string, std::string> cases[] = {
        {"[1 0 R (x) <41> /N << /K [true] >> 7 0 R]", "Bool(true)"},
        {"% comment\n12", "Bool(true)"},
        {std::string(200, '[') + std::string(200, ']'), "Bool(true)"},
        {"<< /Type /Sig /Contents (inner) >>", "Bool(true)"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(covers_with_value_before_contents(value), expected) << value.substr(0, 20);
}

TEST(BridgeSig, ScannerSkipValue) {
    // Where the value ends; -1 for false.
    const std::pair<std::string, long> cases[] = {
        {"12 0 R x", 6},
        {"12 0 Rx", 2},  // R must be followed by a delimiter
        {"12 13 x", 2},
        {"(a(b)c) x", 7},
        {"(a\\) x", -1},
        {"<414> x", 5},
        {"<< /A [1 2] /B (x) >> y", 21},
        {"<< /A 1 > >>", -1},
        {"<< 1 2 >>", -1},
        {"[ ) ]", -1},  // an element that consumes nothing
        {"[ > ]", -1},
        {"[1 2", -1},
        {"   ", -1},
        {"/Name#20x y", 9},
        {std::string(256, '[') + std::string(256, ']'), 512},
        {std::string(300, '[') + std::string(300, ']'), -1},
    };
    for (const auto& [text, end] : cases) {
        const auto got = bridge::sig::skip_value(
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0);
        EXPECT_EQ(got ? static_cast<long>(*got) : -1, end) << text.substr(0, 20);
    }
}

TEST(BridgeSig, EofInsideAStreamIsNoEndMarker) {
    // The signed revision holds a stream whose data contains a line %%EOF.
    const std::string placeholder = "[0 0000000000 0000000000 0000000000]";
    std::string pdf = build_pdf({
        "<< /Type /Catalog /AcroForm << /Fields [3 0 R] >> >>",
        stream_object("", "x\n%%EOF\ny"),
        "<< /FT /Sig /V 4 0 R >>",
        "<< /ByteRange " + placeholder + " /Contents <00> >>",
    });
    const std::size_t start = pdf.find("/Contents <") + 10, end = start + 4;
    const std::int64_t rest = static_cast<std::int64_t>(pdf.size() - end);
    EXPECT_EQ(covers(with_range(pdf, start, end, rest)), "Bool(true)");
}

// A file signed by openssl cms over its byte range, then updated.
TEST(BridgeSig, FileSignedByOpensslBeforeAndAfterAnUpdate) {
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("sigpdf-{}", ::getpid());
    std::filesystem::create_directories(dir);
    const std::string d = dir.string();
    if (!shell(fmt::format("cd {} && openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=t "
                           "-keyout k.pem -out c.pem -days 1 2>/dev/null",
                           d)))
        GTEST_SKIP() << "openssl not available";
    const SignedFile f = signed_file("", false, 8192);
    const std::int64_t rest = static_cast<std::int64_t>(f.pdf.size() - f.end);
    std::string pdf = with_range(f.pdf, f.start, f.end, rest);
    std::ofstream(dir / "signed-part", std::ios::binary)
        << pdf.substr(0, f.start) << pdf.substr(f.end);
    ASSERT_TRUE(
        shell(fmt::format("cd {} && openssl cms -sign -binary -in signed-part -signer "
                          "c.pem -inkey k.pem -outform DER -out sig.der",
                          d)));
    const Bytes der_bytes = read_file(dir / "sig.der");
    std::string hex;
    for (std::uint8_t b : der_bytes) hex += fmt::format("{:02X}", b);
    ASSERT_LE(hex.size(), 8192u);
    pdf.replace(f.start + 1, hex.size(), hex);

    for (const std::string& file : {pdf, appended(pdf, "\n")}) {
        auto sig = child(child(child(pd_document(load(file)), "AcroForm"), "formFields"), "V");
        EXPECT_EQ(prop(sig, "doesByteRangeCoverEntireDocument"), "Bool(true)");
        auto pkcs = child(sig, "Contents");
        EXPECT_EQ(prop(pkcs, "SignerInfoCount"), "Int(1)");
        EXPECT_EQ(prop(pkcs, "signingCertificatePresent"), "Bool(true)");
    }
    std::filesystem::remove_all(dir);
}

TEST(BridgeSig, SignatureReferencesAndPermissions) {
    auto doc = pd_document(load(build_pdf({
        "<< /Type /Catalog /AcroForm << /Fields [2 0 R] >> /Perms << /DocMDP 3 0 R >> >>",
        "<< /FT /Sig /V 3 0 R >>",
        "<< /Type /Sig /Reference [<< /TransformMethod /DocMDP /DigestValue (x) >> 5] /Contents "
        "(abc) >>",
    })));
    auto sig = child(child(child(doc, "AcroForm"), "formFields"), "V");
    EXPECT_EQ(prop(sig, "entries"), "Str(\"Type&Reference&Contents\")");
    EXPECT_EQ(types(sig, "Reference"), "PDSigRef");
    auto ref = child(sig, "Reference");
    EXPECT_EQ(prop(ref, "permsContainDocMDP"), "Bool(true)");
    EXPECT_EQ(prop(ref, "entries"), "Str(\"TransformMethod&DigestValue\")");
    auto pkcs = child(sig, "Contents");
    EXPECT_EQ(prop(pkcs, "SignerInfoCount"), "Int(0)");
    EXPECT_EQ(prop(pkcs, "signingCertificatePresent"), "Bool(false)");
    EXPECT_EQ(prop(child(doc, "Perms"), "entries"), "Str(\"DocMDP\")");

    auto bare = pd_document(load(build_pdf({
        "<< /Type /Catalog /AcroForm << /Fields [2 0 R] >> >>",
        "<< /FT /Sig /V << /Reference [<< >>] /Contents 5 >> >>",
    })));
    auto bare_sig = child(child(child(bare, "AcroForm"), "formFields"), "V");
    EXPECT_EQ(count(bare_sig, "Contents"), 0u);
    EXPECT_EQ(prop(child(bare_sig, "Reference"), "permsContainDocMDP"), "Bool(false)");
    EXPECT_EQ(count(bare, "Perms"), 0u);
}

}  // namespace
