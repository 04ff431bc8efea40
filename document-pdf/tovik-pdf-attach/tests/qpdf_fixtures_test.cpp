// The reader and the writer on files made by qpdf (classic table, cross-reference
// stream with object streams, bytes before the header, encrypted, signed), judged
// by qpdf --check, pdfdetach and md5sum.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <tovik_pdf_attach/read.hpp>
#include <tovik_pdf_attach/write.hpp>
#include <zandor_parser/document.hpp>

#include "pdf_builder.hpp"

namespace tovik_pdf_attach {
namespace {

namespace fs = std::filesystem;
using testing::bytes;
using testing::make_pdf;
using testing::text;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const fs::path& path, std::string_view data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
}

struct Outcome {
    int status;
    std::string output;
};

// Runs a command line; its exit status and standard output.
Outcome run(const std::string& command) {
    Outcome r{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        r.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool have(const char* tool) {
    return run(std::string("command -v ") + tool + " >/dev/null").status == 0;
}

class QpdfFixtures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!have("qpdf") || !have("pdfdetach") || !have("md5sum")) return;
        dir_ = new fs::path(fs::temp_directory_path() /
                            ("tovik-pdf-attach-" + std::to_string(getpid())));
        fs::create_directories(*dir_);
        const fs::path samples = fs::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931";
        fs::copy_file(samples / "ubl/examples/ubl-tc434-example1.xml", *dir_ / "old.xml",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(samples / "cii/examples/CII_business_example_01.xml", *dir_ / "new.xml",
                      fs::copy_options::overwrite_existing);
        const std::string page =
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> >>";
        write_file(*dir_ / "base.pdf",
                   make_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page}));
        // A signature field whose value is a signature dictionary with its byte ranges.
        write_file(*dir_ / "signed-base.pdf",
                   make_pdf({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] "
                             "/SigFlags 3 >> >>",
                             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] "
                             ">>",
                             "<< /FT /Sig /T (Signature1) /Type /Annot /Subtype /Widget /Rect [0 0 "
                             "0 0] /P 3 0 R /V 5 0 R >>",
                             "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter "
                             "/adbe.pkcs7.detached /ByteRange [0 10 20 30] /Contents <0000> >>"}));
        const std::string attach =
            " --add-attachment " + (*dir_ / "old.xml").string() +
            " --key=factur-x.xml --filename=factur-x.xml --mimetype=text/xml -- ";
        const std::string d = dir_->string() + "/";
        ok_ = run("qpdf " + d + "base.pdf" + attach + d + "classic.pdf").status == 0 &&
              run("qpdf " + d + "classic.pdf --object-streams=generate " + d + "streams.pdf")
                      .status == 0 &&
              run("qpdf --encrypt user owner 256 -- " + d + "classic.pdf " + d + "encrypted.pdf")
                      .status == 0 &&
              run("qpdf " + d + "signed-base.pdf" + attach + d + "signed.pdf").status == 0;
        write_file(*dir_ / "offset.pdf", "0123456789" + read_file(*dir_ / "classic.pdf"));
    }
    static void TearDownTestSuite() {
        if (dir_) fs::remove_all(*dir_);
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (dir_ == nullptr) GTEST_SKIP() << "qpdf, pdfdetach or md5sum is not installed";
        ASSERT_TRUE(ok_) << "qpdf could not make the fixtures";
    }
    static fs::path path(const std::string& name) { return *dir_ / name; }

    static inline fs::path* dir_ = nullptr;
    static inline bool ok_ = false;
};

TEST_F(QpdfFixtures, TheInvoiceIsFoundAndReplaced) {
    const std::string old_xml = read_file(path("old.xml"));
    const std::string new_xml = read_file(path("new.xml"));
    const std::string md5 = run("md5sum " + path("new.xml").string()).output.substr(0, 32);
    for (const std::string name : {"classic", "streams", "offset"}) {
        SCOPED_TRACE(name);
        const std::string pdf = read_file(path(name + ".pdf"));
        auto found = read::find(bytes(pdf));
        ASSERT_TRUE(found);
        EXPECT_EQ(text(found->bytes), old_xml);
        EXPECT_EQ(found->name, "factur-x.xml");

        auto output = write::replace(bytes(pdf), bytes(new_xml));
        ASSERT_TRUE(output) << output.error().message();
        const fs::path out = path(name + "-replaced.pdf");
        write_file(out, text(*output));
        EXPECT_EQ(text(*read::extract(*output)), new_xml);

        const Outcome check = run("qpdf --check " + out.string() + " 2>&1");
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos)
            << check.output;
        const fs::path detached = path(name + "-detached.xml");
        EXPECT_EQ(run("pdfdetach -save 1 -o " + detached.string() + " " + out.string()).status, 0);
        EXPECT_EQ(read_file(detached), new_xml);

        // The new stream's checksum is the digest md5sum gives.
        auto doc = zandor_parser::document::PdfDocument::from_bytes(*output);
        ASSERT_TRUE(doc);
        auto object = doc->get_object(found->reference.num, found->reference.generation);
        ASSERT_TRUE(object && object->value.as_stream());
        const auto* params = object->value.as_stream()->dict.get("Params")->as_dict();
        ASSERT_TRUE(params);
        std::string checksum;
        for (const std::uint8_t b : params->get("CheckSum")->as_string()->value)
            checksum += fmt::format("{:02x}", b);
        EXPECT_EQ(checksum, md5);
        // The update takes the form of the newest section.
        const auto* type = doc->trailers.front().dict.get("Type");
        EXPECT_EQ(type != nullptr && type->as_name()->is("XRef"), name == "streams");
    }
}

TEST_F(QpdfFixtures, EncryptedAndSignedFilesAreNotChanged) {
    const std::string new_xml = read_file(path("new.xml"));
    // The encrypted file's streams are ciphertext to this reader.
    const std::string encrypted = read_file(path("encrypted.pdf"));
    EXPECT_FALSE(read::find(bytes(encrypted)));
    auto refused = write::replace(bytes(encrypted), bytes(new_xml));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "the PDF is encrypted");

    const std::string signed_pdf = read_file(path("signed.pdf"));
    auto found = read::find(bytes(signed_pdf));
    ASSERT_TRUE(found);
    EXPECT_EQ(text(found->bytes), read_file(path("old.xml")));
    refused = write::replace(bytes(signed_pdf), bytes(new_xml));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "the PDF is signed; replacing its invoice would break the signature");
}

}  // namespace
}  // namespace tovik_pdf_attach
