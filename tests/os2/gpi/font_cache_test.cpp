/*
 * Checks the file that carries font answers from one run to the next: where a face was found,
 * which fonts were opened and which characters they used. The tests write a cache or let a lookup
 * write it, then call useFontCache again to stand for the next run and see whether locateFont
 * takes its answer from there. readFontCache shows what a run would accept from the file. The
 * cache in use and the environment belong to the whole process, so whatever a test changes there
 * has to be put back.
 */
#include "os2/gpi/font_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "os2/gpi/font.h"
#include "os2/gpi/font_locator.h"
#include "os2/gpi/fontconfig_library.h"

namespace {

namespace fs = std::filesystem;
using os2::gpi::FaceAnswers;
using os2::gpi::FontLocation;
using os2::gpi::locateFont;
using os2::gpi::readFontCache;
using os2::gpi::useFontCache;
using os2::gpi::writeFontCache;

// A directory of its own with a copy of a real font file, and the cache
// path inside it; the process keeps its answers nowhere again afterwards.
class FontCache : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart, and the removal clears what
    // an earlier process with the same id left. The cache's own directory is not made here, so the
    // first write has to make it.
    dir_ = fs::path(testing::TempDir()) / ("font-cache-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string error;
    // A failure here skips the test's body, but TearDown still runs.
    ASSERT_TRUE(locateFont("System Proportional", &real_, &error)) << error;
    copy_ = (dir_ / "copy.ttf").string();
    // Tests change the font file, so they work on a copy and leave the machine's font alone.
    fs::copy_file(real_.file, copy_);
    cache_ = (dir_ / "cache" / "fonts").string();
  }
  void TearDown() override {
    useFontCache("");
    fs::remove_all(dir_);
  }

  // A cache that says Helv is the copy, under a family no machine has.
  void writeMadeUpAnswer(const std::vector<std::string>& watched = {}) {
    writeFontCache(cache_, {FaceAnswers{{"Helv", FontLocation{"Made Up Sans", copy_, 0}}}, {}, watched});
  }

  std::string familyOfHelv() {
    FontLocation found;
    std::string error;
    // ASSERT needs a function that returns void, so a failed lookup is only recorded here and the
    // caller still gets a family to compare.
    EXPECT_TRUE(locateFont("Helv", &found, &error)) << error;
    return found.family;
  }

  fs::path dir_;
  FontLocation real_;
  std::string copy_;
  std::string cache_;
};

TEST_F(FontCache, AnswersComeFromTheCacheUntilTheirFontFileChanges) {
  writeMadeUpAnswer();
  useFontCache(cache_);
  EXPECT_EQ(familyOfHelv(), "Made Up Sans") << "answered by the cache, not by fontconfig";

  // Appending alters the file's size as well as its time. The unnamed stream closes at the end of
  // the statement, so the change is on disk before the cache is used again.
  std::ofstream(copy_, std::ios::app) << "changed";
  useFontCache(cache_);
  const std::string family = familyOfHelv();
  // Which of the two is found depends on the fonts the machine has.
  EXPECT_TRUE(family == "Liberation Sans" || family == "Nimbus Sans") << family;
  FaceAnswers rewritten = readFontCache(cache_).faces;
  // Counted first, because the [] below would add an empty answer for a missing face.
  ASSERT_EQ(rewritten.count("Helv"), 1u) << "the new answer is kept for the next run";
  EXPECT_EQ(rewritten["Helv"].family, family);
  EXPECT_TRUE(fs::exists(rewritten["Helv"].file));
}

TEST_F(FontCache, FirstLookupWritesTheCacheWithWhatItDependsOn) {
  useFontCache(cache_);
  const std::string family = familyOfHelv();
  std::ifstream in(cache_);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The raw text is searched so that the lines naming the dependencies are checked themselves, not
  // just the answers read back. The variable is matched by name alone, as its value differs
  // between machines.
  EXPECT_NE(text.find("face Helv\t" + family + "\t"), std::string::npos) << text;
  EXPECT_NE(text.find("env FONTCONFIG_FILE"), std::string::npos) << text;
  EXPECT_NE(text.find(".conf\n"), std::string::npos) << "fontconfig's configuration files are watched:\n"
                                                     << text;
  const std::string library = os2::gpi::fontconfigLibraryFile();
  ASSERT_FALSE(library.empty());
  // The tab and newline make this match the whole path, not a longer one that contains it.
  EXPECT_NE(text.find("\t" + library + "\n"), std::string::npos) << "so is the library, for a new version:\n"
                                                                 << text;
  EXPECT_EQ(readFontCache(cache_).faces.count("Helv"), 1u);
}

TEST_F(FontCache, TheFontsARunOpenedAreGivenToTheNextToOpenAhead) {
  useFontCache(cache_);
  std::string error;
  // Open fonts are shared within the process, so this test has a size of its own; one already open
  // might not be recorded in this cache.
  ASSERT_TRUE(os2::gpi::Font::open(17, "Helv", &error)) << error;
  EXPECT_EQ(readFontCache(cache_).opened.count({17, "Helv"}), 1u);
  // Opening looked the face up too, and the one write of the cache holds that answer.
  EXPECT_EQ(readFontCache(cache_).faces.count("Helv"), 1u);
  EXPECT_EQ(useFontCache(cache_).count({17, "Helv"}), 1u);
}

// The characters a run measured or drew are given to the next with their
// font, to be rendered ahead; a run that used nothing new leaves the file be.
TEST_F(FontCache, TheCharactersARunUsedAreKeptWithTheirFont) {
  useFontCache(cache_);
  std::string error;
  auto font = os2::gpi::Font::open(19, "Helv", &error);
  ASSERT_TRUE(font) << error;
  // Measuring alone has to count as use; nothing is drawn here.
  font->textWidth("W~");
  os2::gpi::Font::keepCharactersUsed();
  // If the font is missing, at() throws and the test fails, instead of going on with an empty set.
  const auto used = useFontCache(cache_).at({19, "Helv"});
  EXPECT_TRUE(used.test('W') && used.test('~'));
  EXPECT_FALSE(used.test(0xB0));

  struct stat before = {};
  ASSERT_EQ(stat(cache_.c_str(), &before), 0);
  os2::gpi::Font::keepCharactersUsed();
  struct stat after = {};
  ASSERT_EQ(stat(cache_.c_str(), &after), 0);
  // A new inode number shows that another file took the old one's place, even when both writes
  // fall in the same clock tick. This relies on a write replacing the file, not changing it in
  // place.
  EXPECT_EQ(after.st_ino, before.st_ino) << "written again with nothing new";
}

TEST_F(FontCache, ChangedEnvironmentOrNewConfigurationIgnoresTheCache) {
  const std::string later = (dir_ / "fonts.conf").string();
  // The watched file does not exist yet. The check below shows that its absence alone does not
  // spoil the cache, so the refusal at the end comes from its appearing.
  writeMadeUpAnswer({later});
  ASSERT_EQ(readFontCache(cache_).faces.count("Helv"), 1u);

  const char* old = std::getenv("FC_LANG");
  // Copied because setenv may invalidate the pointer from getenv; afterwards the pointer only
  // tells whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("FC_LANG", "xx-test", 1);
  EXPECT_TRUE(readFontCache(cache_).faces.empty()) << "fontconfig chooses by language";
  if (old)
    setenv("FC_LANG", saved.c_str(), 1);
  else
    unsetenv("FC_LANG");
  // Accepted again once the variable is back, so the refusal came from the environment and left
  // the file intact.
  ASSERT_EQ(readFontCache(cache_).faces.count("Helv"), 1u);

  std::ofstream(later) << "<fontconfig/>\n";
  EXPECT_TRUE(readFontCache(cache_).faces.empty()) << "a configuration file that was not there before";
}

TEST_F(FontCache, DamagedCacheIsIgnoredAndReplaced) {
  writeMadeUpAnswer();
  std::ifstream in(cache_);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t face = good.find("face ");
  ASSERT_NE(face, std::string::npos);
  // Most of these keep the good lines around one bad one, to show that a single bad line discards
  // the whole file: a face without its fields, a face without its file, a stamp that does not fit
  // the copy, an unknown line, a font of size 0.
  for (const std::string& damaged :
       {std::string("not a cache\n"), good.substr(0, good.find('\n') + 1) + "face\n",
        good.substr(0, face) + "face Helv\tMade Up Sans\n",
        good.substr(0, face) + "watch 1:2:3.4\t" + copy_ + "\n" + good.substr(face),
        good.substr(0, face) + "something else\n" + good.substr(face), good + "open 0\tHelv\n"}) {
    std::ofstream(cache_, std::ios::trunc) << damaged;
    EXPECT_TRUE(readFontCache(cache_).faces.empty()) << damaged;
    useFontCache(cache_);
    EXPECT_NE(familyOfHelv(), "Made Up Sans") << damaged;
    EXPECT_EQ(readFontCache(cache_).faces.count("Helv"), 1u) << "written anew";
  }
}

// The cache is the user's, in every prefix; where the environment names no
// absolute place for it, the prefix keeps its own. Written there, its
// missing directories are made.
TEST_F(FontCache, KeptWhereTheUsersCachesAre) {
  struct Case {
    const char* cacheHome;  // null: unset
    const char* home;
    std::string expected;
  } cases[] = {
      {"/xdg", "/home/u", "/xdg/vandrel_os2/fonts"},
      {"relative", "/home/u", "/home/u/.cache/vandrel_os2/fonts"},
      {nullptr, "/home/u", "/home/u/.cache/vandrel_os2/fonts"},
      {"", "", "/p/cache/fonts"},
      {nullptr, nullptr, "/p/cache/fonts"},
  };
  // The optional keeps an unset variable apart from one set to nothing, and holds a copy that
  // later setenv calls cannot change.
  auto saved = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  };
  const auto cacheHome = saved("XDG_CACHE_HOME"), home = saved("HOME");
  for (const Case& c : cases) {
    // Here restore sets up the case, with null becoming unset.
    restore("XDG_CACHE_HOME", c.cacheHome ? std::optional<std::string>(c.cacheHome) : std::nullopt);
    restore("HOME", c.home ? std::optional<std::string>(c.home) : std::nullopt);
    EXPECT_EQ(os2::gpi::fontCachePath("/p"), c.expected) << (c.cacheHome ? c.cacheHome : "unset");
  }
  restore("HOME", home);
  // The path is worked out while the variable points into the test's directory. The variable is
  // put back before the write, so writing and reading see the same environment.
  setenv("XDG_CACHE_HOME", (dir_ / "made" / "here").c_str(), 1);
  cache_ = os2::gpi::fontCachePath("/p");
  restore("XDG_CACHE_HOME", cacheHome);
  writeMadeUpAnswer();
  EXPECT_EQ(readFontCache(cache_).faces.count("Helv"), 1u) << cache_;
  // Only the owner may enter the directory made. The mask drops special bits, such as a
  // set-group-ID bit inherited from the parent.
  EXPECT_EQ(fs::status(dir_ / "made" / "here" / "vandrel_os2").permissions() & fs::perms::all,
            fs::perms::owner_all);
}

}  // namespace
