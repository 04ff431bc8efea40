#pragma once

// The differential table against Saxon-HE: cases (tests/data/saxon/cases.txt),
// their evaluation through the value model, the recorded or live Saxon results,
// and the written list of intended departures (departures.txt).

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "value_test_util.hpp"

namespace saxon_cases {

namespace sv = schematron_xpath::value;

struct Case {
    std::vector<std::string> fields;  // kind, op, a_type, a_lex[, b_type, b_lex]
    std::string line;                 // the fields joined by tabs
};

inline std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

inline std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

inline std::vector<Case> read_cases(const std::string& path) {
    std::vector<Case> cases;
    for (const auto& line : read_lines(path)) cases.push_back({split_tabs(line), line});
    return cases;
}

inline std::string result_text(const sv::Result<sv::Atomic>& r) {
    if (!r) return "ERR " + r.error().code;
    return std::string(r->type_name()) + " " + r->to_xpath_string();
}

inline std::string result_text(const sv::Result<bool>& r) {
    if (!r) return "ERR " + r.error().code;
    return *r ? "xs:boolean true" : "xs:boolean false";
}

inline sv::CompOp comp_op(const std::string& op) {
    static const char* const VALUE[] = {"eq", "ne", "lt", "le", "gt", "ge"};
    static const char* const GENERAL[] = {"=", "!=", "<", "<=", ">", ">="};
    for (int i = 0; i < 6; ++i)
        if (op == VALUE[i] || op == GENERAL[i]) return static_cast<sv::CompOp>(i);
    ADD_FAILURE() << "unknown comparison " << op;
    return sv::CompOp::Eq;
}

inline char arith_op(const std::string& op) {
    if (op == "div") return 'd';
    if (op == "idiv") return 'i';
    if (op == "mod") return 'm';
    return op[0];
}

// Operand values are made as Saxon makes them: a constructor from the text.
inline sv::Result<sv::Atomic> operand(const std::string& type, const std::string& lex) {
    if (type == "untypedAtomic") return sv::Atomic::untyped(lex);
    return sv::cast_atomic(sv::Atomic::string(lex), sv::AtomicType::from_name(type));
}

// The value model's result of one case, written as Saxon's results are.
inline std::string evaluate(const Case& c) {
    const auto& f = c.fields;
    auto a = operand(f[2], f[3]);
    if (!a) return result_text(a);
    if (f[0] == "cast") return result_text(sv::cast_atomic(*a, sv::AtomicType::from_name(f[1])));
    if (f[0] == "ebv") {
        sv::XItem item = sv::XItem::atomic(*a);
        return result_text(sv::effective_boolean_value(std::span(&item, 1)));
    }
    auto b = operand(f[4], f[5]);
    if (!b) return result_text(b);
    if (f[0] == "vcomp") return result_text(sv::value_compare(comp_op(f[1]), *a, *b));
    if (f[0] == "gcomp") return result_text(sv::general_pair_compare(comp_op(f[1]), *a, *b));
    // Arithmetic as the evaluator drives it: temporal first, else numeric.
    char op = arith_op(f[1]);
    auto t = sv::temporal_arith(op, *a, *b);
    if (!t) return "ERR " + t.error().code;
    if (*t) return result_text(sv::Result<sv::Atomic>(**t));
    auto x = sv::to_num(*a);
    if (!x) return "ERR " + x.error().code;
    auto y = sv::to_num(*b);
    if (!y) return "ERR " + y.error().code;
    auto n = sv::arith(op, *x, *y);
    if (!n) return "ERR " + n.error().code;
    return result_text(sv::Result<sv::Atomic>(n->to_atomic()));
}

// One written departure: field patterns ("*" matches anything) and the reason.
struct Departure {
    std::vector<std::string> pattern;
    std::string reason;
    int used = 0;
};

inline std::vector<Departure> read_departures(const std::string& path) {
    std::vector<Departure> out;
    for (const auto& line : read_lines(path)) {
        if (line[0] == '#') continue;
        auto fields = split_tabs(line);
        std::string reason = fields.back();
        fields.pop_back();
        out.push_back({fields, reason});
    }
    return out;
}

inline Departure* find_departure(std::vector<Departure>& deps, const Case& c) {
    for (auto& d : deps) {
        bool match = d.pattern.size() <= c.fields.size();
        for (std::size_t i = 0; match && i < d.pattern.size(); ++i)
            match = d.pattern[i] == "*" || d.pattern[i] == c.fields[i];
        if (match) return &d;
    }
    return nullptr;
}

// Compares the value model with Saxon's results; every difference must be a
// written departure, and every departure must still be needed.
inline void compare_with(const std::vector<Case>& cases, const std::vector<std::string>& saxon,
                         std::vector<Departure> deps) {
    ASSERT_EQ(cases.size(), saxon.size()) << "one Saxon result per case";
    int same = 0;
    int departed = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string ours = evaluate(cases[i]);
        if (ours == saxon[i]) {
            ++same;
            continue;
        }
        if (Departure* d = find_departure(deps, cases[i])) {
            ++d->used;
            ++departed;
            continue;
        }
        ADD_FAILURE() << "case " << i + 1 << " [" << cases[i].line << "]: value model gives '"
                      << ours << "', Saxon gives '" << saxon[i] << "'";
    }
    for (const auto& d : deps) {
        std::string pattern;
        for (const auto& p : d.pattern) pattern += p + " ";
        EXPECT_GT(d.used, 0) << "departure no longer needed: " << pattern << "(" << d.reason << ")";
    }
    std::printf("Saxon differential: %zu cases, %d equal, %d written departures\n", cases.size(),
                same, departed);
}

inline std::string data_path(const char* name) {
    return std::string(TOVIK_TEST_DATA_DIR) + "/saxon/" + name;
}

}  // namespace saxon_cases
