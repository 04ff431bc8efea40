#pragma once

// Schema documents parsed ahead of the schema reader on helper threads.
//
// The reader walks a schema set depth first and parses each document when an import, include
// or redefinition first names it. Parsing is most of the reading, and the documents of a set do
// not depend on each other until they are walked: so each parsed document is scanned for the
// documents it names, and those that are in-memory files are parsed on helper threads while the
// reader walks what it has. The reader takes a document read ahead in place of parsing it
// itself; the tree and the parser's records are those its own parse would have made (the same
// dictionary, a parser of the same options and a loader that serves the same bytes under the
// same name). Whatever was not read ahead, or asked the loader for anything else, the reader
// parses itself, so the outcome never depends on the helpers.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <tovik_xml/dict.hpp>
#include <tovik_xml/error.hpp>
#include <tovik_xml/tree.hpp>

namespace tovik_xsd::schema_processor::ctxt {
class SchemaParserCtxt;
}

namespace tovik_xsd::schema_processor::parse_doc {

// In-memory files by name; the first of a name is the one served.
using MemoryFiles = std::vector<std::pair<std::string, std::shared_ptr<const std::string>>>;

class ReadAhead {
  public:
    // `dict` must be frozen (it is shared by the helpers); `helpers` threads parse with
    // `options`.
    ReadAhead(tovik_xml::dict::DictRef dict, const MemoryFiles& files, unsigned helpers,
              std::uint32_t options);
    // Stops the helpers after the document in hand and drops what was not taken.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Queues the in-memory documents that the schema document `doc` imports, includes or
    // redefines at its top level (as the reader resolves their locations).
    void discover(const tovik_xml::tree::Document& doc);

    struct Parsed {
        std::unique_ptr<tovik_xml::tree::Document> doc;
        tovik_xml::error::ErrorCollector errors;  // the parser's records
    };
    // The document read ahead for this location (parsed here when no helper has begun it),
    // waiting while a helper parses it; none when the reader must parse it itself.
    std::optional<Parsed> take(std::string_view location);

    // Documents parsed ahead so far (taken or not).
    std::size_t parsed_count() const;

  private:
    enum class State : std::uint8_t { Queued, Parsing, Done, Unusable, Taken };
    struct Slot {
        State state = State::Queued;
        std::shared_ptr<const std::string> bytes;
        Parsed parsed;
    };

    void run();
    // Parses the slot's document outside the lock; the lock is held on entry and exit.
    void parse(std::unique_lock<std::mutex>& lock, const std::string& location);
    const std::shared_ptr<const std::string>* file(std::string_view name) const;

    tovik_xml::dict::DictRef dict_;
    const MemoryFiles& files_;
    std::uint32_t options_;
    mutable std::mutex mutex_;
    std::condition_variable work_;  // a queued document, or the end
    std::condition_variable done_;  // a document parsed
    std::map<std::string, Slot, std::less<>> slots_;
    std::deque<std::string> queue_;
    std::size_t parsed_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// A read-ahead for the context's schema set when it asks for more than one thread and has
// in-memory files (its dictionary is frozen then); none otherwise.
std::unique_ptr<ReadAhead> start_read_ahead(ctxt::SchemaParserCtxt& ctxt);

}  // namespace tovik_xsd::schema_processor::parse_doc
