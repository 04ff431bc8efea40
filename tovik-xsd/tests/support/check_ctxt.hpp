#pragma once

// A validator-side checking context over a compiled schema that collects what is reported.

#include <string>
#include <vector>

#include "tovik_xsd/schema_processor/error.hpp"

namespace tovik_xsd::testing {

class CheckCtxt : public schema_processor::error::AbstractCtxt {
  public:
    explicit CheckCtxt(schemas_internals::Schema& s) : s_(s) {}
    void err4line(std::uint32_t level, std::uint32_t code, schemas_internals::NodeRef, std::int32_t,
                  std::string message, schema_processor::error::StrArgs args) override {
        reports.push_back({level, code, std::move(message), std::move(args)});
    }
    schemas_internals::Schema& schema() override { return s_; }
    std::uint32_t ctxt_kind() const override { return 1; }
    const tovik_xml::tree::Document* err_doc(schemas_internals::NodeRef) override {
        return nullptr;
    }

    struct Rec {
        std::uint32_t level, code;
        std::string message;
        schema_processor::error::StrArgs args;
    };
    std::vector<Rec> reports;

  private:
    schemas_internals::Schema& s_;
};

}  // namespace tovik_xsd::testing
