#include <tovik_pdf_attach/error.hpp>

namespace tovik_pdf_attach {

std::string AttachError::message() const {
    switch (kind) {
        case Kind::Missing:
            return "the PDF holds no invoice";
        case Kind::Encrypted:
            return "the PDF is encrypted";
        case Kind::Signed:
            return "the PDF is signed; replacing its invoice would break the signature";
        case Kind::Broken:
            return "the PDF cannot be read: " + detail;
        case Kind::TooLarge:
            return "the attached invoice is larger than 64 MiB";
    }
    return {};
}

}  // namespace tovik_pdf_attach
