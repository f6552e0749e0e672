// The installed command: lists, shows, verifies and forgets the records of
// the installations made in the prefix.
#pragma once

// Runs the command line of `installed` (man page installed.1) and gives its exit status.
int installedMain(int argc, char** argv);
