#pragma once

// Running Xerces-C SAX2Count (the outside oracle) over a list of instance documents in one run.

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tovik_xsd::testing {

inline std::string find_sax2count() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
        std::filesystem::path p = std::filesystem::path(dir) / "SAX2Count";
        if (std::filesystem::exists(p)) return p.string();
    }
    return {};
}

// A fresh directory under the temporary directory, removed with the object.
struct ScratchDir {
    std::filesystem::path path;
    explicit ScratchDir(std::string_view tag)
        : path(std::filesystem::temp_directory_path() /
               (std::string(tag) + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
};

inline void write_file(const std::filesystem::path& p, std::string_view text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// What one SAX2Count run wrote to its standard output and its standard error.
struct Sax2CountOutput {
    std::string out;
    std::string err;
};

// Runs SAX2Count -v=always -f with `args` (already quoted) from `workdir`, its output kept in
// files under `dir`.
inline Sax2CountOutput run_sax2count(const std::string& sax2count,
                                     const std::filesystem::path& workdir, const std::string& args,
                                     const std::filesystem::path& dir) {
    const std::string cmd = "cd '" + workdir.string() + "' && '" + sax2count + "' -v=always -f " +
                            args + " > '" + (dir / "out.txt").string() + "' 2> '" +
                            (dir / "err.txt").string() + "'";
    const int rc = std::system(cmd.c_str());
    (void)rc;
    const auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    return {read(dir / "out.txt"), read(dir / "err.txt")};
}

// Runs SAX2Count -v=always on each file and gives, for each, whether Xerces reported an error
// (a schema error counts for the instance that loads the schema). One process per file: within
// one run Xerces keeps the first grammar of a namespace for every later document. None when a
// run gave no output.
inline std::optional<std::vector<bool>> xerces_errors(
    const std::string& sax2count, const std::filesystem::path& dir,
    const std::vector<std::filesystem::path>& files) {
    std::vector<bool> errors;
    for (const auto& f : files) {
        const Sax2CountOutput run =
            run_sax2count(sax2count, f.parent_path(), "'" + f.string() + "'", dir);
        if (run.out.empty() && run.err.empty()) return std::nullopt;
        errors.push_back(run.err.find("Error") != std::string::npos ||
                         run.err.find("Fatal") != std::string::npos);
    }
    return errors;
}

// The same verdicts as xerces_errors for files of which those with the same `schema_of` value
// load the same schema text: each such group is checked in one SAX2Count run over a list file
// (the first grammar Xerces keeps is the one every file of the group loads anyway). A message
// with "Error" or "Fatal" counts for the file being parsed, one in a file outside the group (the
// schema's) for every file of the group, as runs per file would give them. None when a run gave
// no output.
inline std::optional<std::vector<bool>> xerces_errors_by_schema(
    const std::string& sax2count, const std::filesystem::path& dir,
    const std::vector<std::filesystem::path>& files, const std::vector<std::string>& schema_of) {
    std::map<std::string, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < files.size(); ++i) groups[schema_of.at(i)].push_back(i);
    std::vector<bool> errors(files.size(), false);
    for (const auto& [schema, members] : groups) {
        {
            std::ofstream list(dir / "list.txt");
            for (std::size_t i : members) list << files[i].string() << "\n";
        }
        const Sax2CountOutput run = run_sax2count(sax2count, files[members.front()].parent_path(),
                                                  "-l '" + (dir / "list.txt").string() + "'", dir);
        std::istringstream err(run.err);
        std::string line;
        bool any = !run.out.empty();
        // In a list run Xerces writes "==Parsing== F" before the messages of file F, so each
        // file's messages are read as a run of its own would give them.
        std::size_t current = members.size();
        while (std::getline(err, line)) {
            any = true;
            if (std::string_view head = "==Parsing== "; line.starts_with(head)) {
                current = members.size();
                for (std::size_t k = 0; k < members.size(); ++k)
                    if (files[members[k]].string() == line.substr(head.size())) current = k;
                continue;
            }
            if (line.find("Error") == std::string::npos && line.find("Fatal") == std::string::npos)
                continue;
            if (current == members.size()) return std::nullopt;  // a message before any file
            errors[members[current]] = true;
            // An error in a file other than the group's documents is one in the schema, which
            // every document of the group loads.
            for (std::string_view head : {"Fatal Error at file ", "Error at file "}) {
                if (!line.starts_with(head)) continue;
                const std::string named =
                    line.substr(head.size(), line.find(", line ") - head.size());
                bool member = named.empty();
                for (std::size_t i : members) member = member || files[i].string() == named;
                if (!member)
                    for (std::size_t i : members) errors[i] = true;
                break;
            }
        }
        if (!any) return std::nullopt;
    }
    return errors;
}

}  // namespace tovik_xsd::testing
