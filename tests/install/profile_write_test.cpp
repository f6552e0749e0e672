// Writing, replacing and deleting profile entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install/profile.h"
#include "install/profile_fixture.h"

namespace {

using namespace profiletest;

struct Write {
  const char* section;
  const char* key;
  const char* value;
  SHORT result;
};

struct WriteCase {
  const char* what;
  std::vector<Write> writes;
  std::string model;
};

TEST_F(ProfileTest, WritesAddReplaceAndDelete) {
  const std::string before = "[A]\nKey=value\nother=1\n[B]\nb=2\n";
  const WriteCase cases[] = {
      {"new section goes to the end",
       {{"C", "k", "v", 0}},
       "\n[A]\nKey=value\nother=1\n\n[B]\nb=2\n\n[C]\nk=v\n"},
      {"new key goes to the end", {{"a", "new", "", 0}}, "\n[A]\nKey=value\nother=1\nnew=\n\n[B]\nb=2\n"},
      {"shorter value stays in place", {{"a", "KEY", "v2", 0}}, "\n[A]\nKey=v2\nother=1\n\n[B]\nb=2\n"},
      {"same length stays in place", {{"A", "key", "VALUE", 0}}, "\n[A]\nKey=VALUE\nother=1\n\n[B]\nb=2\n"},
      {"longer value moves under caller's name",
       {{"A", "KEY", "longer value", 0}},
       "\n[A]\nother=1\nKEY=longer value\n\n[B]\nb=2\n"},
      {"null value deletes key", {{"A", "key", nullptr, 0}}, "\n[A]\nother=1\n\n[B]\nb=2\n"},
      {"null key deletes section", {{"a", nullptr, "ignored", 0}}, "\n[B]\nb=2\n"},
      {"deleting what is not there",
       {{"C", nullptr, nullptr, -1}, {"C", "k", nullptr, -1}, {"A", "absent", nullptr, -1}},
       "\n[A]\nKey=value\nother=1\n\n[B]\nb=2\n"},
      {"no section name", {{nullptr, "k", "v", -1}}, "\n[A]\nKey=value\nother=1\n\n[B]\nb=2\n"},
  };
  for (const WriteCase& c : cases) {
    reread(before);
    for (const Write& w : c.writes)
      EXPECT_EQ(WritePrivateProfileString(w.section, w.key, w.value), w.result) << c.what;
    EXPECT_EQ(saved(), c.model) << c.what;
  }
}

TEST_F(ProfileTest, WritesAreSeenByLaterQueries) {
  reread("[A]\nx=1\n");
  ASSERT_EQ(WritePrivateProfileString("A", "x", "a longer value"), 0);
  EXPECT_EQ(value("a", "X"), "a longer value");
  ASSERT_EQ(WritePrivateProfileString("A", "x", nullptr), 0);
  EXPECT_EQ(value("A", "x"), "<none>");
  ASSERT_EQ(WritePrivateProfileString("A", nullptr, nullptr), 0);
  EXPECT_EQ(nameList(nullptr), "\0"s);
  const std::string name70(70, 'k');
  ASSERT_EQ(WritePrivateProfileString("A", name70.c_str(), "v"), 0);
  EXPECT_EQ(value("A", name70.c_str()), "v");
  EXPECT_EQ(saved(), "\n[A]\n" + std::string(63, 'k') + "=v\n");
}

// A section is searched one way while it holds few keys and another once it
// holds many: through every change of size in both directions, with
// duplicate names in several cases of letters, each lookup finds what a
// walk of the section in order would find first, checked against a model.
TEST_F(ProfileTest, LookupsFindTheFirstKeyAsASectionGrowsAndShrinks) {
  reread("[S]\ndup=file\nDUP=second\n");
  std::vector<std::pair<std::string, std::string>> model = {{"dup", "file"}, {"DUP", "second"}};
  auto same = [](const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::toupper((unsigned char)a[i]) != std::toupper((unsigned char)b[i])) return false;
    return true;
  };
  auto first = [&](const std::string& name) {
    for (size_t i = 0; i < model.size(); ++i)
      if (same(model[i].first, name)) return i;
    return model.size();
  };
  const char* names[] = {"dup", "Dup", "a", "B", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n"};
  std::srand(11);
  for (int step = 0; step < 600; ++step) {
    // Mostly adding while small, mostly deleting once large, so the size crosses back and forth.
    bool grow = (step / 60) % 2 == 0;
    std::string name = names[std::rand() % 16];
    size_t at = first(name);
    int kind = std::rand() % 10;
    if (grow ? kind < 6 : kind < 2) {
      std::string value = "v" + std::to_string(step);
      ASSERT_EQ(WritePrivateProfileString("S", name.c_str(), value.c_str()), 0);
      if (at == model.size()) {
        model.emplace_back(name, value);
      } else if (value.size() <= model[at].second.size()) {
        model[at].second = value;
      } else {
        model.erase(model.begin() + long(at));
        model.emplace_back(name, value);
      }
    } else if (at != model.size()) {
      ASSERT_EQ(WritePrivateProfileString("S", name.c_str(), nullptr), 0);
      model.erase(model.begin() + long(at));
    } else {
      model.emplace_back(name, "added" + std::to_string(step));
      ASSERT_EQ(WritePrivateProfileString("S", name.c_str(), model.back().second.c_str()), 0);
    }
    for (const char* wanted : names) {
      size_t expected = first(wanted);
      EXPECT_EQ(value("s", wanted), expected == model.size() ? "<none>" : model[expected].second)
          << "step " << step << " name " << wanted << " keys " << model.size();
    }
  }
  std::string text = "\n[S]\n";
  for (const auto& [name, value] : model) text += name + "=" + value + "\n";
  EXPECT_EQ(saved(), text);
}

}  // namespace

namespace {

// Sections come and go, and a new section may take the memory of one just
// deleted: each section's keys are found through it alone, however many it
// holds and whatever held its place before, checked against a model.
TEST_F(ProfileTest, KeysOfADeletedSectionAreNotFoundThroughANewOne) {
  reread("");
  // The sections and their key names, in order.
  std::vector<std::pair<std::string, std::vector<std::string>>> model;
  std::srand(23);
  // Names of one length, so that a new entry fits the room of an old one.
  const char* sections[] = {"S1", "S2", "S3", "S4"};
  for (int step = 0; step < 400; ++step) {
    std::string section = sections[std::rand() % 4];
    auto it = std::find_if(model.begin(), model.end(), [&](const auto& s) { return s.first == section; });
    if (it != model.end() && std::rand() % 3 == 0) {
      ASSERT_EQ(WritePrivateProfileString(section.c_str(), nullptr, nullptr), 0);
      model.erase(it);
    } else {
      // Up to 20 keys at once, so that a section crosses from walked to indexed and back.
      int keys = 1 + std::rand() % 20;
      if (it == model.end()) it = model.insert(model.end(), {section, {}});
      for (int k = 0; k < keys; ++k) {
        std::string key = "k" + std::to_string(std::rand() % 24);
        if (std::find(it->second.begin(), it->second.end(), key) != it->second.end()) continue;
        ASSERT_EQ(WritePrivateProfileString(section.c_str(), key.c_str(), (section + key).c_str()), 0);
        it->second.push_back(key);
      }
    }
    for (const char* wanted : sections) {
      auto found = std::find_if(model.begin(), model.end(), [&](const auto& s) { return s.first == wanted; });
      for (int k = 0; k < 24; ++k) {
        std::string key = "K" + std::to_string(k);
        std::string lower = "k" + std::to_string(k);
        bool there = found != model.end() &&
                     std::find(found->second.begin(), found->second.end(), lower) != found->second.end();
        ASSERT_EQ(value(wanted, key.c_str()), there ? std::string(wanted) + lower : "<none>")
            << "step " << step << " section " << wanted << " key " << key;
      }
    }
  }
}

}  // namespace
