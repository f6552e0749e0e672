// The claim that makes "look for a running copy, then add my own entry" one
// step across the processes of a prefix. A program that finds no entry of
// its own kind in the task list and then adds one would, started ten times
// at once, find nothing ten times. So a process's first look at the list
// takes a lock over it (run/tasklist/.claim) that it keeps until its first
// entry exists (WinAddSwitchEntry), it gives up Presentation Manager
// (WinTerminate) or it ends; meanwhile other processes' looks wait. A process
// that owns an entry already takes nothing.
#pragma once

namespace os2::tasklist {

// Takes the claim unless this process holds it or owns an entry. A claim
// not had within the lock wait (a stuck holder) is left: one line on stderr,
// and the look goes on without it.
void claimSwitchList();
// Gives the claim up; `entryAdded` marks that this process owns an entry.
void releaseSwitchListClaim(bool entryAdded);

}  // namespace os2::tasklist
