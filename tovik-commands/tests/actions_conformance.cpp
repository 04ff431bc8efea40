// The argument schemas judged by ajv (draft 2020-12): every root schema passes
// the meta-schema, and ajv and the decoder accept and refuse the same
// argument objects.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/registry/tool.hpp>

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;
namespace tool = tovik_commands::meta::tool;

constexpr const char* SCRIPT = R"JS(
const fs = require('fs');
const Ajv2020 = require('ajv/dist/2020');
const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const ajv = new Ajv2020({strict: true, allErrors: false});
for (const k of ['term', 'index_of', 'group', 'picks']) ajv.addKeyword({keyword: k, schemaType: 'string'});
ajv.addFormat('uint', true);
const out = {meta: {}, verdicts: []};
const validators = {};
for (const [name, schema] of Object.entries(input.schemas)) {
  const ok = ajv.validateSchema(schema);
  out.meta[name] = ok ? null : ajv.errorsText(ajv.errors);
  validators[name] = ajv.compile(schema);
}
for (const c of input.cases) out.verdicts.push(validators[c.tool](c.arguments));
fs.writeFileSync(process.argv[3], JSON.stringify(out));
)JS";

// A valid argument object for a raw schema.
Json valid_for(const Json& schema) {
    Json out = Json::object();
    if (!schema.contains("properties")) return out;
    for (const auto& [name, property] : schema["properties"].items()) {
        const Json& type = property["type"];
        const std::string base =
            type.is_array() ? type[0].get<std::string>() : type.get<std::string>();
        if (base == "string")
            out[name] = "a";
        else if (base == "integer")
            out[name] = 2;
        else if (base == "array")
            out[name] = Json::array({"1"});
        else if (base == "object")
            out[name] = valid_for(property);
    }
    return out;
}

// Argument objects around the valid one: each field left out, given null,
// given a value of another kind, plus an unknown member.
std::vector<Json> cases_for(const Json& schema) {
    std::vector<Json> out;
    const Json valid = valid_for(schema);
    out.push_back(valid);
    out.push_back(Json::object());
    Json unknown = valid;
    unknown["unknown_member"] = "x";
    out.push_back(unknown);
    for (const auto& [name, value] : valid.items()) {
        Json without = valid;
        without.erase(name);
        out.push_back(without);
        for (const Json& other : {Json(nullptr), Json(7), Json(-1), Json("7"), Json(true),
                                  Json::array({"1"}), Json::array({1}), Json::object()}) {
            Json changed = valid;
            changed[name] = other;
            out.push_back(changed);
        }
        if (value.is_object()) {
            Json nested = valid;
            nested[name]["street"] = "x";
            out.push_back(nested);
            for (const auto& [inner, _] : value.items()) {
                Json missing = valid;
                missing[name].erase(inner);
                out.push_back(missing);
            }
        }
    }
    return out;
}

TEST(SchemaConformance, AjvAgreesWithTheDecoder) {
    const fs::path modules = TOVIK_NODE_MODULES_DIR;
    if (!fs::exists(modules / "ajv" / "dist" / "2020.js") ||
        std::system("node --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ajv or node is missing; install with npm install --prefix .cache/npm "
                        "ajv@8 ajv-formats";
    const fs::path dir =
        fs::temp_directory_path() / ("tovik-actions-ajv-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Json input{{"schemas", Json::object()}, {"cases", Json::array()}};
    std::vector<bool> decoded;
    for (const auto& t : tool::TOOLS) {
        Json schema = t.raw_schema();
        input["schemas"][std::string(t.name)] = schema;
        for (auto& arguments : cases_for(schema)) {
            decoded.push_back(tovik_commands::meta::Meta::from_tool(t.name, arguments).has_value());
            input["cases"].push_back(Json{{"tool", t.name}, {"arguments", arguments}});
        }
    }
    std::ofstream(dir / "script.js") << SCRIPT;
    std::ofstream(dir / "in.json") << input.dump();
    const std::string command = "NODE_PATH='" + modules.string() + "' node '" +
                                (dir / "script.js").string() + "' '" + (dir / "in.json").string() +
                                "' '" + (dir / "out.json").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir / "out.json");
    Json out = Json::parse(in);
    fs::remove_all(dir);

    std::size_t agreed = 0;
    for (const auto& [name, error] : out["meta"].items())
        EXPECT_TRUE(error.is_null()) << name << ": " << error;
    ASSERT_EQ(out["verdicts"].size(), decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const bool ajv = out["verdicts"][i].get<bool>();
        EXPECT_EQ(ajv, decoded[i]) << input["cases"][i].dump();
        if (ajv == decoded[i]) ++agreed;
    }
    std::printf("ajv and the decoder agree on %zu of %zu argument objects over %zu schemas\n",
                agreed, decoded.size(), tool::TOOLS.size());
}

}  // namespace
