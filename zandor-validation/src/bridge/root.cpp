#include "root.hpp"

namespace zandor_validation::bridge {

namespace {

// The document object of type "CosDocument" while its properties and links are
// still to be written: it holds the document and offers nothing yet.
class CosDocumentRoot final : public ModelObject {
  public:
    explicit CosDocumentRoot(std::shared_ptr<const zandor_parser::document::PdfDocument> document)
        : document_(std::move(document)) {}
    std::string_view type_name() const override { return "CosDocument"; }
    std::optional<zandor_expr::Value> property(std::string_view) const override {
        return std::nullopt;
    }
    std::vector<ModelHandle> linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return 1; }

  private:
    std::shared_ptr<const zandor_parser::document::PdfDocument> document_;
};

}  // namespace

ModelHandle document_root(std::shared_ptr<const zandor_parser::document::PdfDocument> document) {
    return std::make_shared<CosDocumentRoot>(std::move(document));
}

}  // namespace zandor_validation::bridge
