// The document entity: writes, the active place, the read's hand-back, saves
// and what is validated.

#include <tovik_document/document.hpp>
#include <tovik_document/file.hpp>
#include <tovik_document/open.hpp>

#include <tovik_pdf_attach/oversized.hpp>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tovik_document;
namespace fs = std::filesystem;

struct Fixture : ::testing::Test {
    tovik_ui::App app{std::make_shared<tovik_ui::FakeClock>()};
    std::vector<std::size_t> events;
    int notified = 0;
    std::vector<tovik_ui::Subscription> subs;
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tovik-doc-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void watch(const Handle& d) {
        subs.push_back(app.subscribe<DocumentEvent>(
            d,
            std::function<void(const DocumentEvent&, tovik_ui::App&)>(
                [this](const DocumentEvent& e, tovik_ui::App&) { events.push_back(e.index()); })));
        subs.push_back(app.observe(d.id(), [this](tovik_ui::App&) { ++notified; }));
    }
    fs::path put(const std::string& name, const std::string& bytes) {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    Handle opened(const fs::path& p) {
        Handle d = Document::open(p, app);
        app.wait_background();
        app.run_until_idle();
        return d;
    }
    void settle() {
        app.wait_background();
        app.run_until_idle();
    }
};

constexpr std::size_t OPENED = 0, WRITTEN = 1, SAVED = 2, SAVE_FAILED = 3, ACTIVE = 4, REVEAL = 5;

TEST_F(Fixture, WritesEmitOnlyOnChangeAndFollowTheSavedText) {
    Handle d = opened(put("a.xml", "<a/>"));
    watch(d);
    EXPECT_FALSE(d->dirty());

    Document::set_xml(d, app, "<a/>", 7);  // the same text: nothing at all
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(notified, 0);

    Document::set_xml(d, app, "<b/>", 7);
    EXPECT_TRUE(d->dirty());
    Document::set_xml(d, app, "<a/>", 7);  // back to the saved text
    EXPECT_FALSE(d->dirty());
    EXPECT_EQ(events, (std::vector<std::size_t>{WRITTEN, WRITTEN}));
    EXPECT_EQ(notified, 2);
}

TEST_F(Fixture, ActivePlaceAndReveal) {
    Handle d = Document::from_text("<a/>", "New invoice", app);
    watch(d);
    const Anchor with_span{std::pair<std::size_t, std::size_t>{1, 2}, "BT-1", "/BT-1"};
    const Anchor without{std::nullopt, "BT-1", "/BT-1"};
    EXPECT_NE(with_span, without);

    Document::set_active(d, app, with_span);
    Document::set_active(d, app, with_span);  // already active: nothing
    Document::reveal(d, app, with_span);      // Reveal still comes, without ActiveChanged
    Document::set_active(d, app, without);
    Document::set_active(d, app, std::nullopt);
    Document::set_active(d, app, std::nullopt);
    EXPECT_EQ(events, (std::vector<std::size_t>{ACTIVE, REVEAL, ACTIVE, ACTIVE}));
}

TEST_F(Fixture, DocumentFromTextIsDirtyNamedAndTakesTheFileNameOnceSaved) {
    Handle d = Document::from_text("<Invoice/>", "New invoice", app);
    EXPECT_TRUE(d->dirty());
    EXPECT_EQ(d->name(), "New invoice");
    Document::save(d, app);  // no path: nothing
    EXPECT_FALSE(d->saving);

    watch(d);
    Document::save_as(d, app, dir / "n.xml");
    EXPECT_TRUE(d->saving);
    Document::save(d, app);  // a second save while one runs: ignored
    settle();
    EXPECT_EQ(events, (std::vector<std::size_t>{SAVED}));
    EXPECT_FALSE(d->dirty());
    EXPECT_EQ(d->name(), "n.xml");
    EXPECT_EQ(*file::read(dir / "n.xml"), "<Invoice/>");
}

TEST_F(Fixture, TypingDuringASaveKeepsTheDocumentDirty) {
    Handle d = opened(put("a.xml", "<a/>"));
    Document::set_xml(d, app, "<b/>", 1);
    Document::save(d, app);
    Document::set_xml(d, app, "<c/>", 1);
    settle();
    EXPECT_TRUE(d->dirty());
    EXPECT_EQ(*d->draft.saved, "<b/>");
    EXPECT_EQ(*file::read(dir / "a.xml"), "<b/>");
}

// The text is shared, not copied: the text read is the one kept as saved, and
// a write leaves the text a view still holds as it was.
TEST_F(Fixture, TextsAreSharedAndKeptAsTheyWere) {
    Handle d = opened(put("a.xml", "<a/>"));
    EXPECT_EQ(d->shared_text(), d->draft.saved);
    const tovik_document::SharedText held = d->shared_text();
    Document::set_xml(d, app, "<b/>", 1);
    EXPECT_EQ(*held, "<a/>");
    EXPECT_EQ(d->text(), "<b/>");
    EXPECT_TRUE(d->dirty());
    Document::set_xml(d, app, "<a/>", 1);
    EXPECT_FALSE(d->dirty());
}

// An XML file in UTF-8 is its own text: the bytes read and the text are one
// string; a file whose text had to be repaired keeps both.
TEST_F(Fixture, AnXmlFileInUtf8IsItsOwnText) {
    Handle d = opened(put("a.xml", "<a/>"));
    EXPECT_EQ(d->shared_text(), d->source.bytes);
    Handle bad = opened(put("bad.xml", "<a>\xFF</a>"));
    EXPECT_NE(bad->shared_text(), bad->source.bytes);
    EXPECT_EQ(*bad->source.bytes, "<a>\xFF</a>");
}

// What the checks take: an XML document's invoice alone (its current text, or
// the bytes as read when the text was emptied or is not UTF-8), a PDF as its
// snapshot.
TEST_F(Fixture, TheChecksTakeAnXmlDocumentsInvoiceAlone) {
    struct Case {
        std::string name, bytes, written, xml;
    };
    const std::vector<Case> cases{
        {"a.xml", "<a/>", "", "<a/>"},
        {"b.xml", "<a/>", "<b/>", "<b/>"},
        {"c.xml", "<a>\xFF</a>", "", "<a>\xFF</a>"},
    };
    for (const auto& c : cases) {
        Handle d = opened(put(c.name, c.bytes));
        if (!c.written.empty()) Document::set_xml(d, app, c.written, 1);
        const auto input = d->check_input_later()();
        const auto* shared = std::get_if<tovik_validation_core::XmlText>(&input);
        ASSERT_NE(shared, nullptr) << c.name;
        EXPECT_EQ(*shared->text, c.xml) << c.name;
        // The text the document holds, not a copy of it.
        if (c.name != "c.xml") {
            EXPECT_EQ(shared->text, d->shared_text()) << c.name;
        }
        EXPECT_EQ(d->snapshot().xml, c.xml) << c.name;
    }
}

TEST_F(Fixture, FailedReadStillOpensEmptyAndCannotBeSaved) {
    Handle d = Document::open(dir / "missing.xml", app);
    watch(d);
    settle();
    EXPECT_EQ(events, (std::vector<std::size_t>{OPENED}));
    EXPECT_TRUE(d->loaded);
    EXPECT_TRUE(d->text().empty());
    ASSERT_TRUE(d->read_error);
    EXPECT_EQ(*d->read_error, (dir / "missing.xml").string() + ": No such file or directory");
    EXPECT_EQ(d->refusal(), "the file holds no invoice");
}

TEST_F(Fixture, AnAttachedInvoiceTooLargeToReadIsNamed) {
    Handle d = opened(put("large.pdf", tovik_pdf_attach::testing::oversized_hybrid(
                                           tovik_pdf_attach::testing::PAST_INVOICE_SIZE)));
    EXPECT_TRUE(d->text().empty());
    EXPECT_EQ(d->refusal(), "the attached invoice is larger than 64 MiB");
    const auto snapshot = d->snapshot();
    EXPECT_EQ(snapshot.kind, Kind::Pdf);
    EXPECT_FALSE(snapshot.xml);
    EXPECT_EQ(snapshot.no_xml,
              (tovik_validation_core::Cause{tovik_validation_core::CauseKind::NotReadable,
                                            "the attached invoice is larger than 64 MiB"}));
}

TEST_F(Fixture, NotUtf8IsShownButNeverSaved) {
    fs::path p = put("bad.xml", "<a>\xFF</a>");
    Handle d = opened(p);
    EXPECT_TRUE(d->source.not_utf8);
    EXPECT_EQ(d->text(), "<a>\xEF\xBF\xBD</a>");
    Document::set_xml(d, app, "<a>fine</a>", 1);
    Document::save(d, app);
    settle();
    EXPECT_FALSE(d->saving);
    EXPECT_EQ(*file::read(p), "<a>\xFF</a>");
    EXPECT_EQ(d->refusal(), "the file is not UTF-8");
}

TEST_F(Fixture, FailedSaveKeepsPathAndDirtyAndNamesTheTarget) {
    Handle d = opened(put("a.xml", "<a/>"));
    watch(d);
    Document::set_xml(d, app, "<b/>", 1);
    fs::create_directories(dir / "occupied" / "inner");  // a rename cannot replace it
    Document::save_as(d, app, dir / "occupied");
    settle();
    EXPECT_EQ(events.back(), SAVE_FAILED);
    ASSERT_TRUE(d->save_error);
    EXPECT_EQ(d->save_error->rfind((dir / "occupied").string() + ": ", 0), 0u);
    EXPECT_EQ(d->source.path, dir / "a.xml");
    EXPECT_TRUE(d->dirty());
    EXPECT_FALSE(fs::exists(dir / "occupied.tovik-tmp"));

    Document::save(d, app);  // a new save clears the failure
    EXPECT_FALSE(d->save_error);
    settle();
}

TEST_F(Fixture, SnapshotOfAnEmptiedXmlValidatesTheBytesAsRead) {
    Handle d = opened(put("a.xml", "<a/>"));
    Document::set_xml(d, app, "", 1);
    auto snap = d->snapshot();
    EXPECT_EQ(snap.kind, Kind::Xml);
    EXPECT_EQ(snap.bytes, "<a/>");
    EXPECT_EQ(snap.xml, "<a/>");
    Document::set_xml(d, app, "<b/>", 1);
    EXPECT_EQ(d->snapshot().xml, "<b/>");
}

TEST_F(Fixture, PdfIsSavedAsAPdfWithItsInvoiceReplaced) {
    if (std::system("command -v qpdf >/dev/null && command -v pdfdetach >/dev/null") != 0)
        GTEST_SKIP() << "qpdf or pdfdetach not found";
    put("factur-x.xml", "<rsm:CrossIndustryInvoice>old</rsm:CrossIndustryInvoice>");
    const std::string pdf = (dir / "h.pdf").string();
    ASSERT_EQ(std::system(("qpdf --empty --add-attachment " + (dir / "factur-x.xml").string() +
                           " --filename=factur-x.xml -- " + pdf)
                              .c_str()),
              0);
    Handle d = opened(pdf);
    ASSERT_EQ(d->source.kind, Kind::Pdf);
    const std::string changed = "<rsm:CrossIndustryInvoice>new</rsm:CrossIndustryInvoice>";
    Document::set_xml(d, app, changed, 1);
    Document::save_as(d, app, dir / "copy.xml");  // the extension does not matter
    settle();
    ASSERT_FALSE(d->save_error) << *d->save_error;
    EXPECT_EQ(file::read(dir / "copy.xml")->rfind("%PDF-", 0), 0u);
    EXPECT_EQ(std::system(("qpdf --check " + (dir / "copy.xml").string() + " >/dev/null").c_str()),
              0);
    const fs::path out = dir / "detached.xml";
    ASSERT_EQ(std::system(("pdfdetach -save 1 -o " + out.string() + " " +
                           (dir / "copy.xml").string() + " 2>/dev/null")
                              .c_str()),
              0);
    EXPECT_EQ(*file::read(out), changed);
}

// Edits on their way land before what settles the document acts: one that
// can be written at once is written then and there, one that can only be
// waited for lets `then` run once it is released, and a holder that was
// dropped holds nothing up.
TEST_F(Fixture, SettlingLetsThePendingEditsLandFirst) {
    struct Holder {};
    struct Case {
        std::string name;
        bool writes_now;  // the holder writes its edit when asked
        bool dropped;     // the holder is gone before the settling
        bool settled_at_once;
        std::string text_then;
    };
    const std::vector<Case> cases{
        {"now", true, false, true, "<typed/>"},
        {"waited", false, false, false, "<worked-out/>"},
        {"dropped", false, true, true, "<a/>"},
    };
    for (const auto& c : cases) {
        Handle d = opened(put(c.name + ".xml", "<a/>"));
        auto holder = app.insert(Holder{});
        const auto weak = holder.downgrade();
        std::function<void(tovik_ui::App&)> now;
        if (c.writes_now)
            now = [&d, id = holder.id()](tovik_ui::App& app) {
                Document::set_xml(d, app, "<typed/>", 9);
                Document::release(d, app, id);
            };
        Document::hold(d, app, weak, now);
        Document::hold(d, app, weak, now);  // held already: still one
        ASSERT_EQ(d->pending.size(), 1u) << c.name;
        if (c.dropped) holder.reset();

        std::vector<std::string> seen;
        Document::settle(d, app, [&](tovik_ui::App&) { seen.push_back(d->text()); });
        EXPECT_EQ(seen.size(), c.settled_at_once ? 1u : 0u) << c.name;
        if (!c.settled_at_once) {
            settle();
            EXPECT_TRUE(seen.empty()) << c.name << ": nothing landed yet";
            Document::set_xml(d, app, "<worked-out/>", 9);
            Document::release(d, app, weak.id());
            settle();
        }
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_EQ(seen[0], c.text_then) << c.name;
        EXPECT_FALSE(d->unsettled()) << c.name;
    }
}

// Save while the views show an earlier state of the command log: the file
// gets the log's latest text, and the document counts as unsaved whenever
// that latest text is in no file, whichever state is shown.
TEST_F(Fixture, AnEarlierStateShownSavesAndComparesTheLatest) {
    const fs::path p = put("a.xml", "<a/>");
    Handle d = opened(p);
    const SharedText latest = std::make_shared<const std::string>("<c/>");
    Document::set_xml(d, app, "<c/>", 1);
    // The log shows the state after its first command.
    Document::set_latest(d, app, latest);
    Document::set_xml(d, app, "<b/>", 1);
    EXPECT_TRUE(d->dirty());
    Document::set_xml(d, app, "<a/>", 1);  // the shown state is the saved one
    EXPECT_TRUE(d->dirty()) << "the latest command is in no file";

    Document::save(d, app);
    settle();
    EXPECT_EQ(*file::read(p), "<c/>");
    EXPECT_FALSE(d->dirty());
    EXPECT_EQ(d->text(), "<a/>");  // still shown as it was

    Document::set_latest(d, app, nullptr);  // back to the end of the log
    Document::set_xml(d, app, "<c/>", 1);
    EXPECT_FALSE(d->dirty());
}

// The document knows its file as it read and wrote it: another program's
// write shows, a save of its own does not, and a reload takes the other
// program's text as the clean text.
TEST_F(Fixture, AFileChangedByAnotherProgramIsNoticed) {
    const fs::path p = put("a.xml", "<a/>");
    Handle d = opened(p);
    watch(d);
    EXPECT_FALSE(d->changed_on_disk());
    Document::set_xml(d, app, "<mine/>", 1);
    Document::save(d, app);
    settle();
    EXPECT_FALSE(d->changed_on_disk()) << "its own save";

    ASSERT_TRUE(file::write(p, "<theirs/>"));  // replaced as an editor replaces it
    EXPECT_TRUE(d->changed_on_disk());
    Document::set_xml(d, app, "<mine-again/>", 1);
    Document::reload(d, app);
    settle();
    EXPECT_EQ(d->text(), "<theirs/>");
    EXPECT_FALSE(d->dirty());
    EXPECT_FALSE(d->changed_on_disk());
    EXPECT_EQ(events.back(), OPENED);

    fs::remove(p);
    EXPECT_FALSE(d->changed_on_disk()) << "a file that is gone loses nothing";
    Handle fresh = Document::from_text("<n/>", "New invoice", app);
    EXPECT_FALSE(fresh->changed_on_disk());
}

// A one-page PDF carrying `xml` as "factur-x.xml", unfiltered.
std::string hybrid(const std::string& xml) { return tovik_pdf_attach::testing::hybrid("", xml); }

// This program writes the file of an open document (a print saved over the
// hybrid it was opened from, another tab saved as it): the document takes
// the written file as its own, so that no question about another program
// comes, and the next save builds on the file as written. A clean document
// shows the written invoice; one with unsaved changes keeps them.
TEST_F(Fixture, AFileThisProgramWroteBecomesTheDocumentsFile) {
    struct Case {
        const char* name;
        const char* typed;       // written into the document before; none: clean
        const char* written;     // the invoice in the file the program writes
        const char* text_after;  // the document's text then
        bool dirty_after;
        std::size_t event;
    };
    const Case cases[] = {
        {"the print of the unsaved text", "<b/>", "<b/>", "<b/>", false, SAVED},
        {"a print of an earlier text", "<c/>", "<b/>", "<c/>", true, SAVED},
        {"another tab saved as this file", nullptr, "<d/>", "<d/>", false, OPENED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = put("h.pdf", hybrid("<a/>"));
        Handle d = opened(p);
        ASSERT_EQ(d->source.kind, Kind::Pdf);
        if (c.typed) {
            Document::set_xml(d, app, "<b/>", 1);
            Document::save(d, app);  // the invoice inside replaced: the pages are behind
            settle();
            ASSERT_TRUE(d->pages_behind);
            Document::set_xml(d, app, c.typed, 1);
        }
        // The print saved over the file, as the print view saves it.
        const std::string print = hybrid(c.written);
        const auto stamp = file::write(p, print);
        ASSERT_TRUE(stamp);
        events.clear();
        watch(d);
        Document::wrote(app, p, print, stamp->stamp);
        EXPECT_FALSE(d->changed_on_disk());
        EXPECT_EQ(*d->source.bytes, print);
        EXPECT_EQ(d->text(), c.text_after);
        EXPECT_EQ(d->dirty(), c.dirty_after);
        EXPECT_FALSE(d->pages_behind);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), c.event);
        // The next save replaces the invoice inside the print, not inside the
        // file as first read.
        Document::set_xml(d, app, "<e/>", 1);
        Document::save(d, app);
        settle();
        const std::string saved = *file::read(p);
        EXPECT_EQ(saved.substr(0, print.size()), print);
        EXPECT_EQ(open::content_of(saved).text, "<e/>");
        EXPECT_TRUE(d->pages_behind);
        subs.clear();
    }
}

// A hybrid whose attached invoice was replaced is read again: its pages show
// the invoice as first attached, and the document says so until the
// attached invoice is that one again.
TEST_F(Fixture, AHybridReadAgainKnowsItsPagesShowAnEarlierInvoice) {
    const fs::path p = put("h.pdf", hybrid("<a/>"));
    struct Step {
        const char* saved;
        bool behind;
    };
    for (const Step& step : {Step{"<b/>", true}, Step{"<c/>", true}, Step{"<a/>", false}}) {
        SCOPED_TRACE(step.saved);
        Handle d = opened(p);
        Document::set_xml(d, app, step.saved, 1);
        Document::save(d, app);
        settle();
        ASSERT_EQ(d->pages_behind, step.behind);
        Handle again = opened(p);
        EXPECT_EQ(again->text(), step.saved);
        EXPECT_EQ(again->pages_behind, step.behind);
        ASSERT_TRUE(again->printed);
        EXPECT_EQ(*again->printed, "<a/>");
    }
}

// Another program that replaces the file the moment a save has put it in
// place: the save's own file is the one the document knows, so the other
// program's file shows as changed. A watcher thread stands in for the other
// program; it answers the save's rename with a rename of its own.
TEST_F(Fixture, AChangeRightAfterTheOwnSaveShowsAsAChangeOnDisk) {
    const fs::path p = put("a.xml", "<a/>");
    Handle d = opened(p);
    const int watch_fd = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch_fd, 0);
    ASSERT_GE(::inotify_add_watch(watch_fd, dir.c_str(), IN_MOVED_TO), 0);
    std::atomic<bool> armed = false, stop = false;
    const fs::path theirs = dir / "theirs";
    std::thread other([&] {
        alignas(inotify_event) char buffer[4096];
        while (!stop) {
            pollfd poll_fd{watch_fd, POLLIN, 0};
            if (::poll(&poll_fd, 1, 50) <= 0) continue;
            const ssize_t n = ::read(watch_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
                if (ev->len > 0 && std::string_view(ev->name) == "a.xml" && armed.exchange(false))
                    ::rename(theirs.c_str(), p.c_str());
                at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        }
    });
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::ofstream(theirs, std::ios::binary) << "<theirs-" << round << "/>";
        Document::set_xml(d, app, "<mine-" + std::to_string(round) + "/>", 1);
        armed = true;
        Document::save(d, app);
        settle();
        const std::string expected = "<theirs-" + std::to_string(round) + "/>";
        for (int wait = 0; wait < 500 && *file::read(p) != expected; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(*file::read(p), expected) << "the other program did not answer the save";
        EXPECT_TRUE(d->changed_on_disk());
        Document::reload(d, app);
        settle();
    }
    stop = true;
    other.join();
    ::close(watch_fd);
}

}  // namespace
