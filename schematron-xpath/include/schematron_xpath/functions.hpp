#pragma once

// What the function library offers beyond the evaluator: the value
// conversion of declared parameter and result types, and the clock seam of
// the current-date functions.

#include <cstdint>

#include <schematron_xml/document.hpp>
#include <schematron_xpath/value.hpp>
#include <schematron_xpath/xpath.hpp>

namespace schematron_xpath::functions {

// Seconds since 1970-01-01T00:00:00Z. The system clock unless a test set one.
using Clock = std::int64_t (*)();
// Replaces the clock for the whole process; nullptr restores the system clock.
void set_clock(Clock clock);

// Untyped values cast to the type; other values and, for xs:untypedAtomic and
// xs:anyAtomicType, nodes kept unchanged.
value::Result<Sequence> convert_to_type(const schematron_xml::Document& doc, Sequence items,
                                        value::AtomicType type);

}  // namespace schematron_xpath::functions
