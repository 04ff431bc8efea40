#pragma once

// Helpers of the value-model tests: typed values from lexical text and a
// one-line display of results.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <schematron_xpath/value.hpp>

namespace value_test {

namespace sv = schematron_xpath::value;

// A value of the named built-in type ("integer", "untypedAtomic") made from its
// lexical text by a cast from xs:string.
inline sv::Atomic typed(std::string_view type, std::string_view lex) {
    if (type == "untypedAtomic") return sv::Atomic::untyped(lex);
    if (type == "string") return sv::Atomic::string(lex);
    auto t = sv::AtomicType::from_name(type);
    auto r = sv::cast_atomic(sv::Atomic::string(lex), t);
    if (!r) {
        ADD_FAILURE() << "cannot make xs:" << type << " from '" << lex
                      << "': " << r.error().display();
        return sv::Atomic::string(lex);
    }
    return *r;
}

// "xs:integer 12" for a value, the error's display form for an error.
inline std::string show(const sv::Atomic& v) {
    return std::string(v.type_name()) + " " + v.to_xpath_string();
}
inline std::string show(const sv::Result<sv::Atomic>& r) {
    return r ? show(*r) : r.error().display();
}
inline std::string show(const sv::Result<bool>& r) {
    return r ? (*r ? "true" : "false") : r.error().display();
}
inline std::string show(const sv::Result<sv::Num>& r) {
    return r ? show(r->to_atomic()) : r.error().display();
}

}  // namespace value_test
