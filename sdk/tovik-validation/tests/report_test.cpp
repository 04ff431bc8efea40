#include <tovik_validation_core/report.hpp>

#include <gtest/gtest.h>

namespace {

using namespace tovik_validation_core;

ValidatorReport step(ValidatorStatus status) {
    return ValidatorReport::finish(ValidatorKind::Xsd, std::move(status), {});
}

TEST(Report, ValidOnlyWhenNothingFailedErroredOrBlocked) {
    const Document xml = Document::detect("<a/>");
    const Cause not_pdf{CauseKind::NotAPdf, ""};
    const Cause unknown{CauseKind::UnknownFormat, "a"};
    struct Case {
        std::vector<ValidatorStatus> statuses;
        bool valid;
    };
    const Case cases[] = {
        {{ValidatorStatus::skipped(not_pdf), ValidatorStatus::passed(), ValidatorStatus::passed()},
         true},
        {{ValidatorStatus::failed(), ValidatorStatus::passed()}, false},
        {{ValidatorStatus::passed(), ValidatorStatus::errored(unknown)}, false},
        // Nothing checked is never valid.
        {{ValidatorStatus::blocked(unknown), ValidatorStatus::blocked(unknown)}, false},
        {{ValidatorStatus::skipped(not_pdf)}, true},
    };
    for (const Case& c : cases) {
        std::vector<ValidatorReport> steps;
        for (const auto& s : c.statuses) steps.push_back(step(s));
        EXPECT_EQ(Report::from_parts(xml, nullptr, std::move(steps)).valid, c.valid);
    }
}

TEST(Report, EmbeddedInvoiceOnlyForAPdfWithXml) {
    Document pdf = Document::detect("%PDF-1.7\n");
    EXPECT_FALSE(Report::from_parts(pdf, nullptr, {}).embedded_invoice);
    pdf.xml = "<Invoice/>";
    const Report r = Report::from_parts(pdf, nullptr, {});
    EXPECT_TRUE(r.embedded_invoice);
    EXPECT_EQ(r.kind, DocumentKind::Pdf);
    EXPECT_FALSE(Report::from_parts(Document::detect("<a/>"), nullptr, {}).embedded_invoice);
}

TEST(Report, StepsWithoutAStartTakeNoTime) {
    EXPECT_EQ(step(ValidatorStatus::passed()).duration_ms, 0u);
    const auto timed = ValidatorReport::finish(ValidatorKind::Schematron, ValidatorStatus::passed(),
                                               {}, clock::Stopwatch::start());
    EXPECT_LT(timed.duration_ms, 60000u);
    const auto labelled = step(ValidatorStatus::passed()).with_label("well-formedness");
    EXPECT_EQ(labelled.label, "well-formedness");
}

}  // namespace
