// The installed command's line and its subcommands list, show, verify and forget.
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostio/command_line.h"
#include "os2/dos/installation_record.h"
#include "os2/installed.h"
#include "os2/installed/lookup.h"
#include "os2/installed/removal.h"
#include "os2/installed/verification.h"

namespace {

// Implements the command line that inspects and removes recorded installations. installedMain
// parses the options, checks the command and its operand count, and passes control to one function
// per command, whose return value becomes the exit status. Show, verify and forget work on a
// record that installedMain has looked up, whereas remove is given the name and lets a Removal
// object do the lookup. Results go to standard output and failures through cannot to standard
// error.
constexpr char kProgram[] = "installed";
// Exit status: 0 done (verify: all intact), 1 verify found a change, 2 a wrong command line, 3 cannot.
constexpr int kNotIntact = 1;
constexpr int kCannot = 3;

using os2::dos::InstallationRecord;

// Takes no arguments because installedMain hands it to hostio::endWithCommonOption as a callback.
// The statuses in the text have to stay in step with kNotIntact and kCannot.
void printUsage() {
  std::printf(
      "Usage: installed list\n"
      "       installed show|verify|forget NAME\n"
      "       installed remove [--yes] [--dry-run] NAME\n"
      "The installations recorded in the prefix OS2_PREFIX (default ~/.os2). NAME is\n"
      "the installation directory as OS/2 names it (C:\\VNDRL) or the record's name.\n"
      "\n"
      "  list           one line per installation: name, directory, date, outcome, files\n"
      "  show NAME      everything the record holds\n"
      "  verify NAME    each file intact, changed or missing, each object there or missing\n"
      "  forget NAME    drop the record (the files stay)\n"
      "  remove NAME    delete the files still as installed, the directories the\n"
      "                 installation made once empty and the objects it created;\n"
      "                 files changed since and everything else stay\n"
      "  -y, --yes      remove without asking\n"
      "  -n, --dry-run  print what remove would do and do nothing\n"
      "\n"
      "  -h, --help     show this help and exit\n"
      "  -V, --version  show the version and exit\n"
      "\n"
      "Exit status: 0 done (verify: everything intact), 1 verify found a file changed or\n"
      "missing or an object missing, 2 a wrong command line, 3 a record that cannot be\n"
      "found, read, removed (or something of it) or forgotten.\n");
}

// Returns the status along with printing, so that a caller can report and leave in one statement.
int cannot(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", kProgram, why.c_str());
  return kCannot;
}

// A record that can't be read does not stop the listing: it is reported, the rest are still
// printed, and the status stays 3 to the end.
int list() {
  int status = 0;
  // The heading is row 0, so it takes part in the column widths and sets the number of columns.
  std::vector<std::vector<std::string>> rows = {{"NAME", "DIRECTORY", "DATE", "OUTCOME", "FILES"}};
  for (const auto& listed : os2::installed::listInstallations()) {
    if (!listed.error.empty()) {
      status = cannot(listed.error);
      continue;
    }
    rows.push_back(
        {listed.name, listed.directory, listed.date, listed.outcome, std::to_string(listed.files)});
  }
  // Only the heading is there. The status may still be 3 here, when records exist but none could
  // be read.
  if (rows.size() == 1) {
    std::printf("No installation is recorded in %s.\n", os2::dos::recordsDirectory().c_str());
    return status;
  }
  std::vector<size_t> widths(rows[0].size());
  // Each row has as many cells as the heading, so i stays within widths.
  for (const auto& row : rows)
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  for (const auto& row : rows) {
    std::string line;
    // Pads each cell to its column's width plus two spaces; in a column 8 wide, a cell of 5
    // characters gets 5 spaces. The last cell gets none, so lines don't end in blanks.
    for (size_t i = 0; i < row.size(); ++i)
      line += row[i] + (i + 1 < row.size() ? std::string(widths[i] - row[i].size() + 2, ' ') : "");
    std::printf("%s\n", line.c_str());
  }
  return status;
}

int show(const InstallationRecord& record) {
  std::printf("Name:      %s\nDirectory: %s\nMedium:    %s\nsetup.ini: SHA-256 %s\n", record.name.c_str(),
              record.directory.c_str(), record.medium.c_str(), record.scriptSha256.c_str());
  // An installation without a recorded end shows "-" instead of an empty field.
  std::printf("Started:   %s\nEnded:     %s\nOutcome:   %s\n", record.started.c_str(),
              record.ended.empty() ? "-" : record.ended.c_str(), record.outcome.c_str());
  std::printf("Files (%zu):\n", record.files.size());
  for (const auto& file : record.files)
    std::printf("  %s  %lld bytes  SHA-256 %s\n", file.path.c_str(), file.size, file.sha256.c_str());
  std::printf("Directories created (%zu):\n", record.directories.size());
  for (const auto& directory : record.directories) std::printf("  %s\n", directory.c_str());
  std::printf("Desktop objects (%zu):\n", record.objects.size());
  for (const auto& object : record.objects)
    std::printf("  %s %s %s \"%s\" in %s\n", object.created ? "created" : "updated", object.className.c_str(),
                object.objectId.c_str(), object.title.c_str(), object.location.c_str());
  return 0;
}

// A change that was found gives status 1, which lets a script tell it from a record that could not
// be read (3).
int verify(const InstallationRecord& record) {
  const os2::installed::VerificationReport report = os2::installed::verifyRecord(record);
  for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
  std::printf("%s\n", report.summary.c_str());
  return report.intact ? 0 : kNotIntact;
}

int forget(const InstallationRecord& record) {
  // Checked before anything is deleted: the journal and record of a running installation must not
  // vanish under its process.
  if (record.outcome == "running")
    return cannot(record.name + ": the installation is still running (process " +
                  std::to_string(record.process.pid) + ")");
  const std::string base = os2::dos::recordsDirectory() + '/' + record.name;
  // The journal goes first and may be absent, hence ENOENT is no error. On another failure the
  // function returns with the .ini still in place, so the record isn't left half removed.
  if (unlink((base + ".journal").c_str()) != 0 && errno != ENOENT)
    return cannot(base + ".journal: " + std::strerror(errno));
  // Unlike the journal, the .ini has to exist; a missing one is reported as a failure.
  if (unlink((base + ".ini").c_str()) != 0) return cannot(base + ".ini: " + std::strerror(errno));
  std::printf("The record %s of %s is forgotten; its files stay.\n", record.name.c_str(),
              record.directory.c_str());
  return 0;
}

bool confirmed(const InstallationRecord& record) {
  std::printf("Remove these from %s? [y/N] ", record.directory.c_str());
  // The prompt has no newline, so without the flush it could stay in the buffer while the program
  // waits for the answer.
  std::fflush(stdout);
  char answer[16] = "";
  // End of input or a read error counts as no, so nothing is removed when standard input is empty.
  if (!std::fgets(answer, sizeof answer, stdin)) return false;
  // Only the first character counts: "yes" agrees, while an empty line or a leading space
  // declines.
  return answer[0] == 'y' || answer[0] == 'Y';
}

// Removal is used in a fixed order: prepare finds the record and makes the plan, plan and record
// are read for display, and finish carries it out. Until finish is called the user can still back
// out.
int remove(const std::string& name, bool yes, bool dryRun) {
  os2::installed::Removal removal;
  std::string why;
  if (!removal.prepare(name, &why)) return cannot(why);
  for (const std::string& line : os2::installed::planLines(removal.plan())) std::printf("%s\n", line.c_str());
  // Tested before yes, so --dry-run wins when both options are given.
  if (dryRun) return 0;
  // With --yes the question is never asked. Declining is a normal end with status 0.
  if (!yes && !confirmed(removal.record())) {
    std::printf("Nothing is removed.\n");
    return 0;
  }
  const os2::installed::Removal::Outcome outcome = removal.finish();
  std::printf("%s: %zu removed, %zu kept\n", removal.record().name.c_str(), outcome.result.removed.size(),
              outcome.result.kept.size());
  for (const auto& kept : outcome.result.kept) std::printf("kept     %s\n", kept.c_str());
  // Comes after the counts and the kept files are printed, so the user sees what was done even if
  // the record itself could not be dealt with.
  if (!outcome.recordError.empty()) return cannot(outcome.recordError);
  // Kept files alone do not make the command fail; only the failed flag of the result does.
  return outcome.result.failed ? kCannot : 0;
}

}  // namespace

int installedMain(int argc, char** argv) {
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, 'V'},
                                    {"yes", no_argument, nullptr, 'y'},
                                    {"dry-run", no_argument, nullptr, 'n'},
                                    {nullptr, 0, nullptr, 0}};
  argv[0] = const_cast<char*>(kProgram);  // getopt_long's messages start with it
  bool yes = false, dryRun = false;
  // getopt_long returns -1 after the last option and leaves optind at the first operand, which is
  // the command.
  for (int option; (option = getopt_long(argc, argv, "hVyn", kOptions, nullptr)) != -1;) {
    if (option == 'y') {
      yes = true;
    } else if (option == 'n') {
      dryRun = true;
    } else {
      // Help, version and the '?' that getopt_long gives for an unknown option all end the program
      // here.
      return hostio::endWithCommonOption(option, kProgram, printUsage);
    }
  }
  if (optind == argc) return hostio::refuseCommandLine(kProgram, "a command is missing");
  const std::string command = argv[optind];
  // Counts what follows the command: for "installed show NAME", argc is 3 and optind 1, which
  // gives 1.
  const int operands = argc - optind - 1;
  if (command == "list") {
    if (operands != 0) return hostio::refuseCommandLine(kProgram, "list takes no NAME");
    return list();
  }
  if ((yes || dryRun) && command != "remove")
    return hostio::refuseCommandLine(kProgram, "--yes and --dry-run are for remove");
  // Branches off before the shared lookup, since Removal::prepare takes the name itself. With
  // another number of operands remove falls through to the "takes one NAME" message.
  if (command == "remove" && operands == 1) return remove(argv[optind + 1], yes, dryRun);
  // Comes before the operand count, so a misspelt command is reported as unknown even when its
  // NAME is missing too.
  if (command != "show" && command != "verify" && command != "forget" && command != "remove")
    return hostio::refuseCommandLine(kProgram, ("unknown command '" + command + "'").c_str());
  if (operands != 1) return hostio::refuseCommandLine(kProgram, (command + " takes one NAME").c_str());
  InstallationRecord record;
  std::string error;
  if (!os2::installed::findRecord(argv[optind + 1], &record, &error)) return cannot(error);
  if (command == "show") return show(record);
  if (command == "verify") return verify(record);
  // The checks above leave forget as the only command that can get here; a new command needs its
  // own branch before this line.
  return forget(record);
}
