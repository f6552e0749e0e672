// The last word of a program that an exception would end: one line on stderr
// naming what happened ("out of memory" for std::bad_alloc) and exit status
// 1, instead of the runtime's abort. guardedMain catches what the program's
// own thread throws; the terminate handler it installs says the same for an
// exception that escapes any other thread.
#pragma once

namespace hostio {

// Reports the exception being handled (call it inside a catch block) and
// gives the exit status.
int reportUncaught(const char* program);

// Installs the terminate handler for `program`, then runs body() and gives
// its result, or reportUncaught's for an exception it throws.
void installLastResort(const char* program);
template <typename Body>
int guardedMain(const char* program, Body&& body) {
  installLastResort(program);
  try {
    return body();
  } catch (...) {
    return reportUncaught(program);
  }
}

}  // namespace hostio
