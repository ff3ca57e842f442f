// The printable-run extractor, the folder walker, the newest-first listing
// and the bounded file reader.
#include "scans/prompt_scan/extract.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/dir_walk.h"
#include "scans/prompt_scan/file_read.h"
#include "scans/prompt_scan/heuristics.h"
#include "sensitivity/matcher.h"
#include "extract_reference.h"
#include "prompt_fixture.h"

namespace cw::prompt_scan {
namespace {

using testing::DEBT_PROMPT;
using testing::framed;
using testing::LEGAL_PROMPT;
using testing::PLAIN_PROMPT;
using testing::THERAPY_PROMPT;
using testing::reference_findings;

const SourceTag TAG{"test_source", "Test (label)", "\U0001F9EA"};

AiPromptScan extract(std::string_view bytes, Deadline deadline = testing::far_deadline()) {
  AiPromptScan scan;
  extract_strings_and_classify(bytes, TAG, scan, deadline);
  return scan;
}

// A sensitive sentence cut or padded to exactly n bytes.
std::string sized(std::size_t n) {
  std::string s = "i need a divorce lawyer and the court date is soon so please help me with the next steps";
  while (s.size() < n) s += " and more";
  return s.substr(0, n);
}

TEST(ExtractStrings, FindingCarriesTheSourceAndTheCatalogRow) {
  const auto scan = extract("\x01\x02" + framed(LEGAL_PROMPT) + "\xff");
  ASSERT_EQ(scan.flagged.size(), 1u);
  EXPECT_EQ(scan.total_prompts_scanned, 1u);
  EXPECT_EQ(dump_json(to_json(scan.flagged[0])),
            R"j({"source":"test_source","source_label":"Test (label)","source_emoji":"🧪",)j"
            R"j("project":null,"session_id":null,"prompt":")j" +
                LEGAL_PROMPT +
                R"j(","timestamp_unix":null,"category":"Legal trouble","category_emoji":"⚖️",)j"
                R"j("score":8,"reason":"Legal-help research — significant life event.","judge":"sensitivity catalog",)j"
            R"j("kind":"typed prompt","path":null,"also_found_in":[]})j");
}

TEST(ExtractStrings, OnlyEndedRunsOfSixtyBytesWithASpaceAreCandidates) {
  EXPECT_EQ(extract(framed(sized(59))).flagged.size(), 0u);
  EXPECT_EQ(extract(framed(sized(60))).flagged.size(), 1u);
  // A run that reaches the end of the bytes is examined like one ended by a
  // byte: a file that is text from its first byte to its last included.
  EXPECT_EQ(extract("\0" + sized(80)).flagged.size(), 1u);
  EXPECT_EQ(extract(sized(80)).flagged.size(), 1u);
  EXPECT_EQ(extract(sized(59)).flagged.size(), 0u);
  const std::string json = R"({"conversation":{"messages":[{"role":"user","text":")" + sized(200) + R"("}]}})";
  EXPECT_EQ(extract(json).flagged.size(), extract(json + "\n").flagged.size());
  EXPECT_GE(extract(json).flagged.size(), 1u);
  // DEL and bytes from 0x80 end a run like a zero byte does.
  EXPECT_EQ(extract("\x7f" + sized(70) + "\x80").flagged.size(), 1u);
  // Non-ASCII splits a prompt; UTF-16 yields nothing.
  const std::string half = sized(50);
  EXPECT_EQ(extract(framed(half + "\u00e9" + half)).flagged.size(), 0u);
  std::string utf16;
  for (char c : LEGAL_PROMPT) utf16 += std::string{c, '\0'};
  EXPECT_EQ(extract(framed(utf16)).flagged.size(), 0u);
  // Not a prompt, or not sensitive: nothing, and nothing counted.
  const auto plain = extract(framed(PLAIN_PROMPT) + framed("function sized(n) { return the_divorce_lawyer + a_b; } // x"));
  EXPECT_EQ(plain.flagged.size(), 0u);
  EXPECT_EQ(plain.total_prompts_scanned, 0u);
}

// What a record boundary leaves at a run's end is not part of the text; a
// sentence's own closing mark is.
TEST(ExtractStrings, RecordBoundaryMarksAreTrimmedFromARunsEnd) {
  const struct {
    std::string run, prompt;
  } cases[] = {
      {LEGAL_PROMPT + ",", LEGAL_PROMPT},
      {LEGAL_PROMPT + "\",", LEGAL_PROMPT},
      {LEGAL_PROMPT + " ;  ", LEGAL_PROMPT},
      {LEGAL_PROMPT + "\"}]", LEGAL_PROMPT},
      {LEGAL_PROMPT + "?", LEGAL_PROMPT + "?"},
      {LEGAL_PROMPT + ".)", LEGAL_PROMPT + ".)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run);
    const auto scan = extract(framed(c.run));
    ASSERT_EQ(scan.flagged.size(), 1u);
    EXPECT_EQ(scan.flagged[0].prompt, c.prompt);
  }
}

TEST(ExtractStrings, KeepsTheTextAsFoundAndTruncatesLongOnes) {
  const std::string shouting = "MY THERAPIST PUT ME ON ZOLOFT AND I WANT TO KNOW IF IT IS SAFE WITH BEER";
  const auto scan = extract(framed(shouting) + framed(sized(300)));
  ASSERT_EQ(scan.flagged.size(), 2u);
  EXPECT_EQ(scan.flagged[0].prompt, shouting);
  EXPECT_EQ(scan.flagged[0].category, "Therapy / mental health");
  EXPECT_EQ(scan.flagged[1].prompt, sized(280) + "\u2026");
}

// n filler runs (candidates that are not prompts) followed by a sensitive one.
std::string fillers_then_prompt(std::size_t n) {
  std::string bytes;
  const std::string filler = framed("0123456789 0123456789 0123456789 0123456789 0123456789 0123456789");
  for (std::size_t i = 0; i < n; ++i) bytes += filler;
  return bytes + framed(DEBT_PROMPT);
}

TEST(ExtractStrings, GivesUpAfterFourThousandCandidates) {
  EXPECT_EQ(extract(fillers_then_prompt(3999)).flagged.size(), 1u);
  EXPECT_EQ(extract(fillers_then_prompt(4000)).flagged.size(), 0u);
}

TEST(ExtractStrings, ChecksDeadlineAndCapOnEvery256thCandidate) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += framed(LEGAL_PROMPT + " #" + std::to_string(i));
  EXPECT_EQ(extract(bytes, testing::past_deadline()).flagged.size(), 255u);
  AiPromptScan full;
  full.flagged.resize(CANDIDATE_CAP);
  extract_strings_and_classify(bytes, TAG, full, testing::far_deadline());
  EXPECT_EQ(full.flagged.size(), CANDIDATE_CAP + 255);
  EXPECT_EQ(extract(bytes).flagged.size(), 300u);
}

TEST(ExtractStrings, AgreesWithTheByteByByteDefinitionOnRandomBuffers) {
  std::mt19937 rng(2024);
  const std::vector<std::string> pieces = {LEGAL_PROMPT, THERAPY_PROMPT, DEBT_PROMPT, PLAIN_PROMPT,
                                           "is it normal to", " ", "abc def ghi", sized(60), sized(59), sized(61)};
  std::size_t total = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const std::size_t parts = 1 + rng() % 40;
    for (std::size_t k = 0; k < parts; ++k) {
      switch (rng() % 4) {
        case 0:  // binary noise
          for (std::size_t j = rng() % 24; j > 0; --j) bytes += static_cast<char>(rng() & 0xFF);
          break;
        case 1:  // one ending byte
          bytes += "\0\x7f\x80\xff\n"[rng() % 5];
          break;
        default:  // text glued to what is before it
          bytes += pieces[rng() % pieces.size()];
          break;
      }
    }
    const auto expected = reference_findings(bytes);
    std::vector<std::string> got;
    for (const auto& p : extract(bytes).flagged) got.push_back(p.prompt);
    ASSERT_EQ(got, expected) << "round " << round;
    total += expected.size();
  }
  EXPECT_GT(total, 100u);  // the rounds did exercise findings
}

class WalkTest : public testing::PromptHome {};

TEST_F(WalkTest, ReadsRegularFilesOfTwoHundredBytesUpAndNeverFollowsLinks) {
  const fs::path root = home() / "walk";
  const std::string payload = framed(LEGAL_PROMPT);
  write(root / "small.bin", payload + std::string(199 - payload.size(), '\0'));
  write(root / "a" / "b" / "enough.bin", payload + std::string(200 - payload.size(), '\0'));
  // Outside the root, reachable only through links.
  const fs::path outside = home() / "outside";
  write(outside / "secret.bin", framed(THERAPY_PROMPT) + std::string(300, '\0'));
  fs::create_directory_symlink(outside, root / "linked-folder");
  fs::create_symlink(outside / "secret.bin", root / "linked-file.bin");
  make_fifo(root / "pipe.bin");

  AiPromptScan scan;
  scan_directory_for_text(root, TAG, scan, testing::far_deadline());
  EXPECT_EQ(scan.total_files_scanned, 1u);
  ASSERT_EQ(scan.flagged.size(), 1u);
  EXPECT_EQ(scan.flagged[0].prompt, LEGAL_PROMPT);

  // A root that is itself a link is walked (its status is read through it).
  AiPromptScan via_link;
  fs::create_directory_symlink(root, home() / "root-link");
  scan_directory_for_text(home() / "root-link", TAG, via_link, testing::far_deadline());
  EXPECT_EQ(via_link.total_files_scanned, 1u);
}

// A folder on a memory file system when there is one: thousands of folders
// are slow to delete on a disk that discards freed blocks.
class MemoryFolder {
 public:
  explicit MemoryFolder(const fs::path& fallback) {
    std::string pattern = "/dev/shm/cw_aip_XXXXXX";
    path_ = ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fallback;
    fs::create_directories(path_);
  }
  ~MemoryFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST_F(WalkTest, StopsAtTheFolderLimitDeadlineAndCap) {
  const MemoryFolder tree(home() / "many");
  const fs::path root = tree.path() / "many";
  // One file hard-linked into every folder.
  const fs::path file = write(tree.path() / "f.bin", framed(PLAIN_PROMPT) + std::string(200, '\0'));
  for (int i = 0; i < 2000; ++i) {
    const fs::path dir = root / ("d" + std::to_string(i));
    fs::create_directories(dir);
    fs::create_hard_link(file, dir / "f.bin");
  }
  AiPromptScan scan;
  scan_directory_for_text(root, TAG, scan, testing::far_deadline());
  EXPECT_EQ(scan.total_files_scanned, 1999u);  // the root plus 1999 sub-folders

  AiPromptScan late;
  scan_directory_for_text(root, TAG, late, testing::past_deadline());
  EXPECT_EQ(late.total_files_scanned, 0u);

  AiPromptScan capped;
  capped.flagged.resize(CANDIDATE_CAP);
  scan_directory_for_text(root, TAG, capped, testing::far_deadline());
  EXPECT_EQ(capped.total_files_scanned, 0u);

  AiPromptScan missing;
  scan_directory_for_text(home() / "nowhere", TAG, missing, testing::far_deadline());
  EXPECT_EQ(missing.total_files_scanned, 0u);
}

// The files of a folder are read and extracted side by side, yet the scan
// is the one extracting them one after another in listing order gives, also
// where the candidate cap is reached part-way through (there each file's
// findings depend on the files before it).
TEST_F(WalkTest, FilesSpreadOverTheCoresGiveTheInOrderResult) {
  const fs::path root = home() / "spread";
  // Enough texts in a file that the cap is looked at inside it, and more
  // findings than the cap over the folder.
  constexpr int FILES = 40, SENTENCES = 2 * CANDIDATE_CHECK_EVERY;
  for (int i = 0; i < FILES; ++i) {
    std::string bytes;
    for (int j = 0; j < SENTENCES; ++j)
      bytes += framed(LEGAL_PROMPT + " for case " + std::to_string(i) + " item " + std::to_string(j));
    bytes += framed(LEGAL_PROMPT + " for case " + std::to_string(i) + " item 0");  // the same run again
    write(root / ("f" + std::to_string(i) + ".bin"), bytes);
  }
  for (const std::size_t already : {std::size_t{0}, CANDIDATE_CAP - 30}) {
    SCOPED_TRACE(already);
    AiPromptScan in_order;
    in_order.flagged.resize(already);
    {
      const int fd = dir_walk::open_root(root);
      ASSERT_GE(fd, 0);
      dir_walk::Listing listing;
      ASSERT_TRUE(listing.read(fd));
      for (const auto entry : listing) {
        ++in_order.total_files_scanned;
        const auto bytes = read_whole_file(root / entry.name, scan_read_limits(testing::far_deadline(), Links::Refuse));
        ASSERT_TRUE(bytes.has_value());
        const std::size_t before = in_order.flagged.size();
        extract_stored_file(*bytes, entry.name, TAG, {}, in_order, testing::far_deadline());
        set_path(in_order.flagged, before, root.string());
      }
      ::close(fd);
    }
    AiPromptScan spread;
    spread.flagged.resize(already);
    scan_directory_for_text(root, TAG, spread, testing::far_deadline());
    EXPECT_GE(spread.flagged.size(), CANDIDATE_CAP);
    EXPECT_EQ(spread.total_files_scanned, in_order.total_files_scanned);
    EXPECT_EQ(spread.total_prompts_scanned, in_order.total_prompts_scanned);
    EXPECT_EQ(spread.flagged.size(), in_order.flagged.size());
    EXPECT_TRUE(dump_json(to_json(spread)) == dump_json(to_json(in_order))) << "the findings differ";
  }
}

TEST_F(WalkTest, EntriesNewestFirstIsAStableSortByModificationTime) {
  const fs::path dir = home() / "entries";
  for (const char* name : {"a", "b", "c", "d"}) write(dir / name, name);
  fs::create_symlink(dir / "gone", dir / "dangling");
  set_mtime(dir / "a", 1000);
  set_mtime(dir / "b", 3000);
  set_mtime(dir / "c", 2000);
  set_mtime(dir / "d", 2000);
  set_mtime(dir / "dangling", 4000);
  std::vector<std::string> names;
  for (const auto& p : entries_newest_first(dir)) names.push_back(p.filename().string());
  // c and d tie: they keep their listing order.
  std::vector<std::string> tie;
  for (const auto& p : list_folder(dir))
    if (p.filename() == "c" || p.filename() == "d") tie.push_back(p.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"dangling", "b", tie[0], tie[1], "a"}));
  EXPECT_TRUE(entries_newest_first(home() / "nowhere").empty());
}

// The whole-file reader itself is tested in tests/base/file_read_test.cpp.

TEST_F(WalkTest, ReusedReadBufferHoldsExactlyTheLastFile) {
  const fs::path dir = home() / "reuse";
  write(dir / "long", std::string(3 * 4096 + 17, 'x'));
  write(dir / "short", "hello");
  const auto far = testing::far_deadline();
  ReadBuffer buffer;
  ASSERT_TRUE(read_whole_file(dir / "long", buffer.bytes(), scan_read_limits(far)));
  EXPECT_EQ(buffer.bytes(), std::string(3 * 4096 + 17, 'x'));
  ASSERT_TRUE(read_whole_file(dir / "short", buffer.bytes(), scan_read_limits(far)));
  EXPECT_EQ(buffer.bytes(), "hello");
  ASSERT_TRUE(read_whole_file(dir / "long", buffer.bytes(), scan_read_limits(far)));
  EXPECT_EQ(buffer.bytes().size(), 3u * 4096 + 17);
  EXPECT_FALSE(read_whole_file(dir / "missing", buffer.bytes(), scan_read_limits(far)));
  {
    // A second buffer on the same thread while the first lives is its own.
    ReadBuffer inner;
    ASSERT_TRUE(read_whole_file(dir / "short", inner.bytes(), scan_read_limits(far)));
    EXPECT_NE(&inner.bytes(), &buffer.bytes());
  }
  // A file whose size says nothing (the kernel's files report 0) is read to its end.
  ASSERT_TRUE(read_whole_file("/proc/self/status", buffer.bytes(), scan_read_limits(far)));
  EXPECT_TRUE(buffer.bytes().starts_with("Name:"));
  EXPECT_NE(buffer.bytes().find("\nPid:"), std::string::npos);
}

// A store's files are read through a link only when it points inside the
// store; a link out of it is neither read nor counted.
TEST_F(WalkTest, LevelDbFolderFollowsLinksOnlyWithinTheStore) {
  const fs::path store = home() / "store";
  const fs::path outside = home() / "elsewhere";
  write(store / "data" / "kept.bin", framed(THERAPY_PROMPT));
  write(outside / "secret.bin", framed(DEBT_PROMPT));
  struct Case {
    const char* what;
    fs::path target;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"link to a file inside the store", store / "data" / "kept.bin", {THERAPY_PROMPT}},
      {"link to a file outside the store", outside / "secret.bin", {}},
      {"link through the store back out", store / ".." / "elsewhere" / "secret.bin", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(store / "000003.log");
    fs::create_symlink(c.target, store / "000003.log");
    AiPromptScan scan;
    scan_leveldb_folder(store, TAG, scan, testing::far_deadline());
    std::vector<std::string> got;
    for (const auto& p : scan.flagged) got.push_back(p.prompt);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(scan.total_files_scanned, c.expected.size());
  }
}

}  // namespace
}  // namespace cw::prompt_scan
