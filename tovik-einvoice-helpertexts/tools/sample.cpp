// Prints a fixed-seed sample of rule and field texts in both languages, for
// reading them as a person filling in an invoice would.
//
// usage: tovik_helptexts_sample [count] [seed]

#include <tovik_einvoice_helpertexts/lookup.hpp>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace {

using namespace tovik_einvoice_helpertexts;

void print(std::string_view key, std::string_view value) {
    std::printf("  %-10.*s %.*s\n", static_cast<int>(key.size()), key.data(),
                static_cast<int>(value.size()), value.data());
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 30;
    const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20;
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));

    const auto& index = data::INDEX;
    long shown = 0;
    for (long tries = 0; shown < count && tries < 100000; ++tries) {
        const auto& entry = index[random() % index.size()];
        if (entry.text == data::NO_TEXT) continue;
        const auto rule = data::RULES[entry.rule];
        std::printf("%s  [%s]\n", std::string(rule).c_str(),
                    std::string(entry.rule_set.id()).c_str());
        for (const auto lang : {Lang::German, Lang::English}) {
            const auto text = std::get<RuleText>(look_up(entry.rule_set, rule, lang));
            print(lang == Lang::German ? "DE title" : "EN title", text.title);
            print("about", text.about);
            print("message", text.message);
            if (text.purpose) print("purpose", *text.purpose);
        }
        std::string terms;
        for (const auto t : data::TEXTS[entry.text].terms) terms += std::string(t) + " ";
        print("terms", terms);
        std::printf("\n");
        ++shown;
    }
    return 0;
}
