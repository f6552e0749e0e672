// Creating, updating and destroying desktop objects in the object store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "os2/crt.h"
#include "os2/dos.h"
#include "os2/pm/last_error.h"
#include "os2/win.h"
#include "os2/wp.h"
#include "os2/wp/object_store.h"
#include "support/lock_holder.h"
#include "support/temp_prefix.h"

namespace {

// Drives the desktop object calls against a store kept in the test's own prefix, and judges each
// outcome by the returned handle, the last error, and what the store then holds. The store is
// looked at in two ways: as raw text of desktop/objects.ini, for layout and for proof that nothing
// changed, and through an ObjectStore, for values and counts. Most tests begin with the same
// folder and two programs, so the handles of one installation serve as the yardstick for later
// calls. The crash cases overwrite the file by hand before reading it, and tests that need a
// second process fork one.
class DesktopObjects : public TempPrefix {
 protected:
  void SetUp() override {
    TempPrefix::SetUp();
    // Takes out an error left by an earlier test in this process, so that later checks speak of
    // this test's calls.
    os2::pm::takeLastError();
  }

  // The three objects of an installation into `dir`.
  void install(const std::string& dir, HOBJECT handles[3]) {
    // The folder has to come first: both programs name it as their location by its id, and a
    // location that names no object is refused.
    handles[0] =
        WinCreateObject("WPFolder", "Vandrel", "OBJECTID=<WP_VNDFOLDER>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
    const std::string app = "EXENAME=" + dir + "\\VANDREL.EXE;PROGTYPE=PM;STARTUPDIR=" + dir;
    // Neither program carries an OBJECTID, so a repeated installation finds them by class, title
    // and folder. The folder shares the title Vandrel with this program and differs from it by
    // class.
    handles[1] = WinCreateObject("WPProgram", "Vandrel", app.c_str(), "<WP_VNDFOLDER>", CO_UPDATEIFEXISTS);
    const std::string readme = "EXENAME=C:\\OS2\\E.EXE;PROGTYPE=PM;STARTUPDIR=" + dir + ";PARAMETERS=README";
    handles[2] = WinCreateObject("WPProgram", "Readme", readme.c_str(), "<WP_VNDFOLDER>", CO_UPDATEIFEXISTS);
  }

  // Reads the file itself, so it shows what has reached objects.ini and not what an open
  // ObjectStore holds in memory.
  std::string storeText() const { return readHostFile(prefix() + "/desktop/objects.ini"); }

  static const os2::wp::DesktopObject* find(os2::wp::ObjectStore& store, HOBJECT h) {
    return store.findByHandle(h);
  }
};

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(DesktopObjects, InstallationCreatesThenUpdatesInPlace) {
  HOBJECT first[3], second[3];
  install("C:\\VNDRL", first);
  for (HOBJECT h : first) ASSERT_NE(h, NULLHANDLE) << std::hex << os2::pm::takeLastError();
  EXPECT_EQ(WinQueryObject("<WP_VNDFOLDER>"), first[0]);
  // Object ids are matched without regard to case.
  EXPECT_EQ(WinQueryObject("<wp_vndfolder>"), first[0]);

  const std::string text = storeText();
  // Searching for several lines in one piece also checks that they are adjacent and in this order.
  // The OBJECTID of the setup string appears as a field of its own, while the other keys get a
  // "Setup." prefix and keep the order they were given in.
  EXPECT_NE(text.find("Class=WPFolder\nTitle=Vandrel\nObjectID=<WP_VNDFOLDER>\nLocation=<WP_DESKTOP>\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Setup.EXENAME=C:\\OS2\\E.EXE\nSetup.PROGTYPE=PM\nSetup.STARTUPDIR=C:\\VNDRL\n"
                      "Setup.PARAMETERS=README\n"),
            std::string::npos)
      << text;

  // A second run into another directory updates the same three objects.
  install("D:\\APPS", second);
  // Equal handles show that the objects were updated, and the counts below that no duplicates were
  // added beside them.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(second[i], first[i]);
  const std::string updated = storeText();
  EXPECT_EQ(occurrences(updated, "Class=WPProgram"), 2u);
  EXPECT_EQ(occurrences(updated, "Class=WPFolder"), 1u);
  os2::wp::ObjectStore store;
  ASSERT_TRUE(store.ok());
  EXPECT_EQ(*os2::wp::findSetupKey(find(store, first[1])->setup, "EXENAME"), "D:\\APPS\\VANDREL.EXE");
  EXPECT_EQ(*os2::wp::findSetupKey(find(store, first[2])->setup, "STARTUPDIR"), "D:\\APPS");
  // Ends this test's own use of the store before install opens it again through WinCreateObject.
  store.close();

  // The same installation once more changes nothing: the store is not written again.
  struct stat before, after;
  ASSERT_EQ(stat((prefix() + "/desktop/objects.ini").c_str(), &before), 0);
  HOBJECT third[3];
  install("D:\\APPS", third);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(third[i], first[i]);
  ASSERT_EQ(stat((prefix() + "/desktop/objects.ini").c_str(), &after), 0);
  // A file written anew and renamed into place would have another inode number even with identical
  // text, which the text comparison alone could not show.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(storeText(), updated);
}

TEST_F(DesktopObjects, RefusedCreationsSetTheErrorAndCreateNothing) {
  HOBJECT handles[3];
  install("C:\\VNDRL", handles);
  const std::string before = storeText();
  // One refused call and the code it must leave. The two cases reusing the folder's id differ in
  // their reason: CO_FAILIFEXISTS refuses even an object of the same class, and CO_UPDATEIFEXISTS
  // does not turn a folder into a program.
  struct Refusal {
    const char* className;
    const char* setup;
    const char* location;
    ULONG flags;
    USHORT error;
  } cases[] = {
      {"WPProgram", "EXENAME=X.EXE", "<WP_NOWHERE>", CO_UPDATEIFEXISTS, WPERR_INVALID_FOLDER},
      {"WPProgram", "EXENAME=X.EXE", "", CO_UPDATEIFEXISTS, WPERR_INVALID_FOLDER},
      {"WPProgram", "EXENAME=X.EXE", nullptr, CO_FAILIFEXISTS, WPERR_INVALID_FOLDER},
      {"WPProgram", "EXENAME=X.EXE", "<WP_APP>", CO_UPDATEIFEXISTS,
       WPERR_INVALID_FOLDER},  // a program, no folder
      {"WPNoSuchClass", "", "<WP_DESKTOP>", CO_UPDATEIFEXISTS, WPERR_INVALID_CLASS},
      {nullptr, "", "<WP_DESKTOP>", CO_UPDATEIFEXISTS, WPERR_INVALID_CLASS},
      {"WPFolder", "OBJECTID=<WP_VNDFOLDER>", "<WP_DESKTOP>", CO_FAILIFEXISTS, WPERR_ALREADY_EXISTS},
      {"WPProgram", "OBJECTID=<WP_VNDFOLDER>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS, WPERR_ALREADY_EXISTS},
      {"WPFolder", "", "<WP_DESKTOP>", 7, PMERR_INVALID_FLAG},
  };
  // <WP_APP> must exist before the loop, or its case would fail for a missing location instead of
  // for a location that is no folder. The text to compare with is therefore taken after this call.
  ASSERT_NE(WinCreateObject("WPProgram", "App", "OBJECTID=<WP_APP>", "<WP_DESKTOP>", CO_FAILIFEXISTS),
            NULLHANDLE);
  const std::string withApp = storeText();
  for (const Refusal& r : cases) {
    EXPECT_EQ(WinCreateObject(r.className, "T", r.setup, r.location, r.flags), NULLHANDLE) << r.setup;
    EXPECT_EQ(os2::pm::takeLastError(), MAKEERRORID(SEVERITY_ERROR, r.error)) << r.setup;
  }
  EXPECT_EQ(storeText(), withApp);
  // A successful creation does alter the text, so the equality above really shows that the refused
  // calls wrote nothing.
  EXPECT_NE(before, withApp);
}

TEST_F(DesktopObjects, AStoreLockedByAStuckProcessFailsTheCallInBoundedTime) {
  HOBJECT handles[3];
  install("C:\\VNDRL", handles);
  const std::string before = storeText();
  LockHolder stuck(prefix() + "/desktop/.lock");
  ASSERT_TRUE(stuck.held());
  // Capturing starts before the call, since the message is written while it runs.
  StderrCapture errors;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WinCreateObject("WPFolder", "Other", "OBJECTID=<WP_OTHER>", "<WP_DESKTOP>", CO_FAILIFEXISTS),
            NULLHANDLE);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(os2::pm::takeLastError(), MAKEERRORID(SEVERITY_ERROR, WPERR_INI_FILE_WRITE));
  // The lower bound shows that the call waits for the lock instead of giving up at once, the upper
  // one that it does not wait for as long as the holder lives.
  EXPECT_GE(waited, std::chrono::seconds(4));
  EXPECT_LT(waited, std::chrono::seconds(15));
  std::string said = errors.text();
  // One newline means one line of message, however often the lock was tried.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("desktop/.lock"), std::string::npos) << said;
  EXPECT_EQ(storeText(), before);
}

TEST_F(DesktopObjects, ObjectsWithoutIdMatchByClassTitleAndFolder) {
  const HOBJECT a = WinCreateObject("WPProgram", "Tool", "EXENAME=A.EXE", "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
  // Only EXENAME differs from the call before, and it plays no part in the match, so the same
  // object comes back.
  const HOBJECT b = WinCreateObject("WPProgram", "Tool", "EXENAME=B.EXE", "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
  const HOBJECT other =
      WinCreateObject("WPProgram", "Other", "EXENAME=C.EXE", "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
  ASSERT_NE(a, NULLHANDLE);
  EXPECT_EQ(b, a);
  EXPECT_NE(other, a);
  // Replacing gives a new object in the old one's stead.
  const HOBJECT c = WinCreateObject("WPProgram", "Tool", "EXENAME=D.EXE", "<WP_DESKTOP>", CO_REPLACEIFEXISTS);
  EXPECT_NE(c, a);
  // The replaced object's handle is dead: it does not lead to its successor.
  EXPECT_EQ(WinDestroyObject(a), FALSE);
  // The newline in the pattern keeps longer titles that begin with Tool out of the count.
  EXPECT_EQ(occurrences(storeText(), "Title=Tool\n"), 1u);
}

TEST_F(DesktopObjects, ValuesSurviveTheStoreByteForByte) {
  // Each value holds something a line-based file could spoil: a line break that would end the line
  // early, and percent signs that could be taken for escapes, so that "%20" must not come back as
  // a blank.
  const std::string odd = "EXENAME=C:\\Program Files\\a%20b.exe;PARAMETERS=%* \"x\"\nnext;STARTUPDIR=%1";
  const HOBJECT h = WinCreateObject("WPProgram", "Line\none", odd.c_str(), "<WP_DESKTOP>", CO_FAILIFEXISTS);
  ASSERT_NE(h, NULLHANDLE);
  os2::wp::ObjectStore store;
  // Read through ObjectStore and not as text, because what counts is the value after reading,
  // whatever form it has in the file.
  const auto* object = find(store, h);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->title, "Line\none");
  EXPECT_EQ(*os2::wp::findSetupKey(object->setup, "EXENAME"), "C:\\Program Files\\a%20b.exe");
  EXPECT_EQ(*os2::wp::findSetupKey(object->setup, "PARAMETERS"), "%* \"x\"\nnext");
  EXPECT_EQ(*os2::wp::findSetupKey(object->setup, "STARTUPDIR"), "%1");
}

TEST_F(DesktopObjects, DestroyingAFolderTakesItsContents) {
  HOBJECT handles[3];
  install("C:\\VNDRL", handles);
  // The desktop itself cannot be destroyed.
  EXPECT_EQ(WinDestroyObject(WinQueryObject("<WP_DESKTOP>")), FALSE);
  ASSERT_EQ(WinDestroyObject(handles[0]), TRUE);
  EXPECT_EQ(WinQueryObject("<WP_VNDFOLDER>"), NULLHANDLE);
  EXPECT_EQ(WinDestroyObject(handles[1]), FALSE) << "went with its folder";
  EXPECT_EQ(occurrences(storeText(), "Class=WPProgram"), 0u);
  EXPECT_EQ(WinDestroyObject(0x12345678), FALSE);
  EXPECT_EQ(os2::pm::takeLastError(), MAKEERRORID(SEVERITY_ERROR, WPERR_OBJECT_NOT_FOUND));
}

TEST_F(DesktopObjects, TwoProcessesCreatingAtOnceLoseNothing) {
  constexpr int kEach = 25;
  const pid_t child = fork();
  const char* who = child == 0 ? "child" : "parent";
  // Both processes run this loop. The titles differ by process and number, so CO_FAILIFEXISTS
  // meets no existing object, and a failure in the child ends it with status 1.
  for (int i = 0; i < kEach; ++i) {
    const std::string title = std::string(who) + " " + std::to_string(i);
    if (WinCreateObject("WPProgram", title.c_str(), "EXENAME=X.EXE", "<WP_DESKTOP>", CO_FAILIFEXISTS) ==
            NULLHANDLE &&
        child == 0)
      _exit(1);
  }
  // Leaves at once, so the child runs neither the checks below nor the teardown of the prefix it
  // shares with the parent.
  if (child == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  os2::wp::ObjectStore store;
  // The desktop and 25 programs from each process make 51. A creation that failed in the parent or
  // was overwritten by the other process would lower the count.
  EXPECT_EQ(store.objects().size(), 1u + 2 * kEach);  // with the desktop
}

// What a reader takes from a store that a crash may have left incomplete (a
// store put in place unsynced, within an installation): the store when its
// last line checks it, or when it is of the earlier form without a check;
// otherwise the flushed copy, or an empty desktop without one.
struct TornStore {
  // Becomes the last part of the test's name, so it may hold only characters googletest accepts
  // there.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and work from
  // `whole` alone.
  std::string (*stored)(const std::string& whole);  // what is at objects.ini
  bool withCopy;                                    // objects.ini.flushed holds the older store
  int expectedPrograms;                             // of the newer store 2, of the older 1
};

class TornStores : public DesktopObjects, public ::testing::WithParamInterface<TornStore> {};

TEST_P(TornStores, AreReadAsTheLastWholeStore) {
  const std::string store = prefix() + "/desktop/objects.ini";
  ASSERT_NE(WinCreateObject("WPFolder", "Vandrel", "OBJECTID=<WP_VNDFOLDER>", "<WP_DESKTOP>", 0), NULLHANDLE);
  ASSERT_NE(WinCreateObject("WPProgram", "Old", "EXENAME=C:\\OLD.EXE", "<WP_VNDFOLDER>", 0), NULLHANDLE);
  // Taken between the two programs: this text holds Old alone, while `whole` below holds Old and
  // New. The number of programs read back thus tells which of the two stores was used.
  const std::string older = storeText();
  ASSERT_NE(WinCreateObject("WPProgram", "New", "EXENAME=C:\\NEW.EXE", "<WP_VNDFOLDER>", 0), NULLHANDLE);
  const std::string whole = storeText();
  if (GetParam().withCopy) writeHostFile(store + ".flushed", older);
  writeHostFile(store, GetParam().stored(whole));

  os2::wp::ObjectStore read(os2::wp::ObjectStore::Access::kRead);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(std::count_if(read.objects().begin(), read.objects().end(),
                          [](const auto& o) { return o.className == "WPProgram"; }),
            GetParam().expectedPrograms);
  // The desktop must be there in every case, even where neither file gives a usable store.
  EXPECT_NE(read.findById("<WP_DESKTOP>"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, TornStores,
    ::testing::Values(
        TornStore{"Whole", [](const std::string& w) { return w; }, true, 2},
        TornStore{"CutShort", [](const std::string& w) { return w.substr(0, w.size() - 30); }, true, 1},
        TornStore{"CutShortWithoutCopy", [](const std::string& w) { return w.substr(0, w.size() - 30); },
                  false, 0},
        TornStore{"Empty", [](const std::string&) { return std::string(); }, true, 1},
        TornStore{"Zeroed", [](const std::string& w) { return std::string(w.size(), '\0'); }, true, 1},
        TornStore{"OneByteChanged",
                  [](const std::string& w) {
                    std::string changed = w;
                    // A single letter changes, turning NEW into MEW. Length and layout stay valid,
                    // so only the check can reveal it.
                    changed[changed.find("NEW")] = 'M';
                    return changed;
                  },
                  true, 1},
        TornStore{"EarlierFormWithoutCheck",
                  [](const std::string& w) {
                    // Cuts off the first line and everything from the last "; check" on. For
                    // "h\nab\n; check" the newline is at 1 and the check at 5, so 5 - 1 - 1 = 3
                    // characters are taken from position 2: "ab\n".
                    const std::string body =
                        w.substr(w.find('\n') + 1, w.rfind("; check") - w.find('\n') - 1);
                    return "; Workplace Shell objects: one section per object.\n" + body;
                  },
                  true, 2}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

// Within an installation the store goes unsynced, and DosResetBuffer syncs
// it and keeps it as the flushed copy; a store already there without a copy
// (an earlier form's) is first synced and kept as the copy, so that a crash
// before the flush never leaves less than it.
TEST_F(DesktopObjects, AnInstallationsStoreIsKeptAsTheFlushedCopyByTheFlush) {
  for (const bool storeBefore : {false, true}) {
    SCOPED_TRACE(storeBefore ? "a store of the earlier form there" : "no store yet");
    const std::string store = prefix() + "/desktop/objects.ini", copy = store + ".flushed";
    // Becoming an installation affects the whole process, so it happens in a child and the tests
    // that follow are untouched.
    const pid_t child = fork();
    if (child == 0) {
      std::filesystem::create_directories(prefix() + "/desktop");
      if (storeBefore)
        writeHostFile(store, "; Workplace Shell objects: one section per object.\n[Store]\nNextHandle=2\n");
      // The file must exist before the next line, which hands the result of fopen straight to
      // fclose.
      writeHostFile(hostC("setup.ini"), "[BASE]\n");
      std::fclose(os2::fopen("C:\\setup.ini", "r"));  // an installation from now on
      bool ok =
          WinCreateObject("WPFolder", "Vandrel", "OBJECTID=<WP_VNDFOLDER>", "<WP_DESKTOP>", 0) != NULLHANDLE;
      // Read after the first creation, so this text already includes the folder. The copy is
      // compared with it now and again after the second creation.
      const std::string first = readHostFile(store);
      ok = ok && (storeBefore ? readHostFile(copy) == first : access(copy.c_str(), F_OK) != 0);
      ok = ok &&
           WinCreateObject("WPProgram", "Vandrel", "EXENAME=C:\\V.EXE", "<WP_VNDFOLDER>", 0) != NULLHANDLE;
      // The store has moved on by one program, but until the flush the copy stays as it was, or
      // stays absent.
      ok = ok && (storeBefore ? readHostFile(copy) == first : access(copy.c_str(), F_OK) != 0);
      ok = ok && DosResetBuffer(FLUSH_ALL_FILES) == NO_ERROR && readHostFile(copy) == readHostFile(store);
      // The exit status carries the verdict, because a failed expectation in the child would not
      // reach the parent's results.
      _exit(ok ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The next round must find neither store nor copy from this one, or its starting state would
    // not be the one it names.
    std::filesystem::remove_all(prefix() + "/desktop");
  }
}

}  // namespace
