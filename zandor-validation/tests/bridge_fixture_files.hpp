#pragma once

// Fixture files made at test time: a document with every document-level
// structure the model objects read, rewritten by qpdf.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "bridge_fixture.hpp"

namespace zandor_validation::testing {

// A 128-byte RGB display profile header, version 2.1, without profile ID.
inline std::string icc_rgb_profile() {
    std::string p(200, '\0');
    p[2] = 0;
    p[3] = static_cast<char>(200);
    p[8] = 2;
    p[9] = 0x10;
    p.replace(12, 4, "mntr");
    p.replace(16, 4, "RGB ");
    p.replace(36, 4, "acsp");
    return p;
}

inline std::string xmp_packet() {
    return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta "
           "xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><pdfaid:part>3</pdfaid:part>"
           "<pdfaid:conformance>B</pdfaid:conformance><dc:title><rdf:Alt><rdf:li "
           "xml:lang=\"x-default\">Rechnung</rdf:li></rdf:Alt></dc:title></rdf:Description>"
           "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// Every document-level structure once: a page tree with inheritance and a
// /Kids cycle, annotations, a widget, actions, an outline, an interactive
// form with a signature field, optional content, two output intents sharing
// one profile, an embedded file named by /AF, the role map and metadata.
inline std::string rich_document() {
    return build_pdf(
        {
            "<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R /AcroForm << /Fields [12 0 R 13 0 R] "
            ">> /OCProperties << /OCGs [15 0 R 16 0 R] /D << /Name (Default) /Order [15 0 R] /AS "
            "[<< /Event /View >>] >> /Configs [<< /Name (Default) >>] >> /OutputIntents [<< /S "
            "/GTS_PDFA1 /DestOutputProfile 17 0 R /OutputConditionIdentifier (sRGB) >> << /S "
            "/GTS_PDFA2 /DestOutputProfile 17 0 R >>] /OpenAction << /S /GoTo /D [4 0 R /Fit] >> "
            "/Names << /EmbeddedFiles << /Names [(a.xml) 18 0 R] >> >> /AF [18 0 R] /MarkInfo << "
            "/Marked true >> /StructTreeRoot << /RoleMap << /Heading /H1 >> >> /Metadata 21 0 R "
            ">>",
            "<< /Type /Pages /Kids [3 0 R 2 0 R] /MediaBox [0 0 612 792] /Resources << /Font << "
            ">> >> /Count 2 >>",
            "<< /Type /Pages /Kids [4 0 R 5 0 R] /Parent 2 0 R /CropBox [0 0 300 300] /Count 2 >>",
            "<< /Type /Page /Parent 3 0 R /Contents 6 0 R /Annots [7 0 R 8 0 R 12 0 R] >>",
            "<< /Type /Page /Parent 3 0 R /Resources << /XObject << /X 9 0 R >> >> /MediaBox [0 0 "
            "100 200] /Contents [6 0 R 6 0 R] >>",
            stream_object("", "q Q"),
            "<< /Type /Annot /Subtype /Link /Rect [10 10 110 60] /A << /S /URI /URI (http://x) >> "
            "/F 4 >>",
            "<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /Contents (note) /AP << /N 9 0 R >> "
            ">>",
            stream_object("/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Group << /S "
                          "/Transparency /CS /DeviceRGB >>",
                          ""),
            "<< /Type /Outlines /First 11 0 R /Last 11 0 R /Count 1 >>",
            "<< /Title (One) /Parent 10 0 R /A << /S /Named /N /NextPage >> >>",
            "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [0 0 50 10] /F 4 /P 4 0 R "
            "/AA << /K << /S /JavaScript /JS (1) >> >> >>",
            "<< /FT /Sig /T (sig) /V 14 0 R >>",
            "<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [0 1 2 3] /Contents <3000> >>",
            "<< /Type /OCG /Name (A) >>",
            "<< /Type /OCG /Name (B) >>",
            stream_object("/N 3", icc_rgb_profile()),
            "<< /Type /Filespec /F (a.xml) /UF (a.xml) /AFRelationship /Alternative /EF << /F 19 "
            "0 R >> >>",
            stream_object("/Type /EmbeddedFile /Subtype /text#2Fxml", "<a/>"),
            "<< /Title (Rechnung) /Producer (test) >>",
            stream_object("/Type /Metadata /Subtype /XML", xmp_packet()),
        },
        "/Info 20 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]");
}

// A temporary directory removed with the object.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        static int n = 0;
        path = std::filesystem::temp_directory_path() /
               fmt::format("zandor-bridge-{}-{}", ::getpid(), n++);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
        return path / name;
    }
};

inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The standard output of a command, or none when it fails.
inline std::optional<std::string> run(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    const int status = ::pclose(pipe);
    if (status != 0 && WEXITSTATUS(status) != 3) return std::nullopt;  // 3: warnings
    return out;
}

inline bool have(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The document rewritten by qpdf with the given options.
inline std::optional<std::string> through_qpdf(const TempDir& dir, const std::string& pdf,
                                               const std::string& options) {
    const auto in = dir.write("in.pdf", pdf);
    const auto out = dir.path / "out.pdf";
    if (!run(fmt::format("qpdf {} {} {}", options, in.string(), out.string()))) return std::nullopt;
    return read_text(out);
}

// A PDF/A-3b file typeset by Typst with an attached XML file ("alternative"),
// or none when node or the Typst package is not there.
inline std::optional<std::string> typst_pdfa3b(const TempDir& dir) {
    const std::string module =
        std::string(TOVIK_NODE_MODULES_DIR) + "/@myriaddreamin/typst-ts-node-compiler";
    if (!have("node") || !std::filesystem::exists(module)) return std::nullopt;
    const auto script =
        dir.write("typst.js",
                  "const typst = require(process.argv[2]); const fs = require('fs');\n"
                  "const dir = process.argv[3];\n"
                  "const c = typst.NodeCompiler.create({ workspace: dir, fontArgs: [{ fontPaths: "
                  "['/usr/share/fonts/truetype/dejavu'] }] });\n"
                  "c.addSource(dir + '/main.typ', '#set document(title: \"Rechnung\")\\nHallo\\n"
                  "#pdf.attach(\"a.xml\", relationship: \"alternative\", mime-type: \"text/xml\", "
                  "description: \"Rechnung\")');\n"
                  "c.mapShadow(dir + '/a.xml', Buffer.from('<a/>'));\n"
                  "const r = c.compile({ mainFilePath: dir + '/main.typ' });\n"
                  "if (r.takeError()) process.exit(2);\n"
                  "fs.writeFileSync(process.argv[4], c.pdf(r.result, { pdfStandard: 'a-3b' }));\n");
    const auto out = dir.path / "typst.pdf";
    if (!run(fmt::format("node {} {} {} {}", script.string(), module, dir.path.string(),
                         out.string())))
        return std::nullopt;
    return read_text(out);
}

}  // namespace zandor_validation::testing
