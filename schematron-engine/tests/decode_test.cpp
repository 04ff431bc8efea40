#include <schematron_xml/decode.hpp>

#include <gtest/gtest.h>

namespace {

using schematron_xml::decode_declared;

TEST(DecodeDeclared, FilesOfOtherEncodingsBecomeUtf8) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>",
         "<?xml version='1.0' encoding='UTF-8'?><a>\xC3\xA9</a>"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80</a>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE2\x82\xAC</a>"},
        // Unchanged: UTF-8 declared or undeclared, no declaration, an unknown encoding.
        {"<?xml version='1.0' encoding='utf-8'?><a>\xC3\xA9</a>",
         "<?xml version='1.0' encoding='utf-8'?><a>\xC3\xA9</a>"},
        {"<?xml version='1.0'?><a>\xC3\xA9</a>", "<?xml version='1.0'?><a>\xC3\xA9</a>"},
        {"<a>\xC3\xA9</a>", "<a>\xC3\xA9</a>"},
        {"<?xml version='1.0' encoding='no-such-encoding'?><a/>",
         "<?xml version='1.0' encoding='no-such-encoding'?><a/>"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_declared(c.in), c.out) << c.in;
}

}  // namespace
