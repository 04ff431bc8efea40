// A real window with the code editor on an XML file, in the design system's
// colours, for the window test: it prints the colours of a few captures, and a
// line for every change of the text and the cursor after it.
// Usage: tovik_code_editor_window FILE

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_designsystem/start.hpp>
#include <tovik_ui/editor/code_editor.hpp>
#include <tovik_ui/editor/language.hpp>
#include <tovik_ui/theme.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace tovik_ui;

namespace {

struct EditorView final : View {
    Entity<editor::CodeEditor> editor;
    Element render(Window&, App& app) override {
        return div().size(percent(100)).flex_col().child(editor::code_editor(editor, app));
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }

    auto qt = tovik_designsystem::start::app(argc, argv);
    App& app = qt->app();
    tovik_designsystem::init(app);
    editor::LanguageConfig xml;
    xml.name = "xml";
    xml.grammar = editor::xml_grammar();
    xml.highlight_query = std::string(editor::xml_highlight_query());
    xml.local_nodes = {"element"};
    if (auto added = editor::languages().add(std::move(xml)); !added) {
        std::fprintf(stderr, "%s\n", added.error().message().c_str());
        return 1;
    }
    const auto theme = nlohmann::json::parse(app.try_global<Theme>()->highlight);
    for (const char* capture : {"tag", "string", "property"})
        std::printf("colour %s %s\n", capture,
                    theme["style"]["syntax"][capture]["color"].get<std::string>().c_str());
    std::fflush(stdout);

    auto view = std::make_shared<EditorView>();
    view->editor = app.insert(editor::CodeEditor("xml", bytes.str()));
    app.update(view->editor, [](editor::CodeEditor& ed, App&) {
        ed.set_gutter_menu("Zeilennummern", "BT-Nummern");
    });
    Window& window =
        qt->open_window({1440, 900}, "Tovik code editor", [view](Window&, App&) { return view; });
    auto changed = app.subscribe<editor::Changed>(view->editor, [&](const editor::Changed&, App&) {
        const auto& ed = view->editor.get();
        const auto at = ed.cursor();
        std::printf("changed %zu:%zu %zu frame %llu\n", at.line + 1, at.column + 1,
                    ed.buffer().size(), static_cast<unsigned long long>(window.frame_count()));
        std::fflush(stdout);
    });
    window.focus(view->editor->focus_handle());
    return qt->run();
}
