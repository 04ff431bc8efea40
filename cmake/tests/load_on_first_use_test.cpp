// Libraries linked through tovik_load_on_first_use: absent from the process
// until one of their functions is called, then called with every argument
// intact (integer, vector and a returned object), from several threads at once.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <openssl/evp.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <poppler-version.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

bool loaded(const char* soname) {
    void* handle = ::dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    ::dlclose(handle);
    return true;
}

std::string md5_hex(const std::string& text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_md5(), nullptr) != 1)
        return "failed";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

// One page of 100 x 50 points; no cross-reference table, which the reader
// rebuilds.
constexpr char PAGE[] =
    "%PDF-1.4\n"
    "1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n"
    "2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1>> endobj\n"
    "3 0 obj <</Type /Page /Parent 2 0 R /MediaBox [0 0 100 50]>> endobj\n"
    "trailer <</Root 1 0 R /Size 4>>\n"
    "%%EOF\n";

}  // namespace

TEST(LoadOnFirstUse, LibcryptoLoadsOnTheFirstCallFromEveryThreadAtOnce) {
    ASSERT_FALSE(loaded("libcrypto.so.3"));
    // RFC 1321's test suite: MD5 ("abc") and MD5 ("").
    std::vector<std::string> got(8);
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < got.size(); ++i)
            threads.emplace_back([&got, i] { got[i] = md5_hex(i % 2 ? "abc" : ""); });
    }
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i],
                  i % 2 ? "900150983cd24fb0d6963f7d28e17f72" : "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_TRUE(loaded("libcrypto.so.3"));
}

TEST(LoadOnFirstUse, PopplerLoadsOnTheFirstCallWithEveryArgumentIntact) {
    ASSERT_FALSE(loaded("libpoppler-cpp.so.0"));
    // A returned object (its address travels in a register of its own).
    EXPECT_EQ(poppler::version_string(), TOVIK_POPPLER_VERSION);
    EXPECT_TRUE(loaded("libpoppler-cpp.so.0"));
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(PAGE, static_cast<int>(sizeof PAGE - 1)));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->pages(), 1);
    std::unique_ptr<poppler::page> page(doc->create_page(0));
    ASSERT_NE(page, nullptr);
    poppler::page_renderer renderer;
    // The first call of the renderer: its two resolutions arrive in vector
    // registers, the rest in integer registers and on the stack.
    const poppler::image image =
        renderer.render_page(page.get(), 144.0, 36.0, -1, -1, -1, -1, poppler::rotate_0);
    ASSERT_TRUE(image.is_valid());
    EXPECT_EQ(image.width(), 200);
    EXPECT_EQ(image.height(), 25);
}
