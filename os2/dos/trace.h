// The trace channel. OS2_DEBUG names the rooms whose platform calls are
// traced (pm, dos, gpi, wp, tasklist, driver, comma-separated, or all); each
// traced call writes one line to stderr when it returns:
//
//   os2 dos [4711] DosCopy("C:\SRC\A.TXT", "D:\A.TXT", 1) = 0
//
// room, host thread, call, arguments, result. Strings are quoted, class atoms
// written as #n, pointers and numbers from 65536 on in hex. Unset, a call
// costs one test of a flag.
//
// A platform call is traced by a first statement in its body that names its
// room, itself and its arguments:
//
//   APIRET DosDelete(PCSZ pszFile) {
//     OS2_TRACE(dos, DosDelete, pszFile);
//     ...
//   }
//
// With the room traced, the statement calls the function once more, untraced,
// for its result, writes the line and returns that result; the body runs only
// in the inner call.
#pragma once

#include <cstdlib>
#include <string>
#include <type_traits>

#include "os2/os2def.h"

namespace os2::trace {

enum Room : unsigned { pm = 1, dos = 2, gpi = 4, wp = 8, tasklist = 16, driver = 32 };

// The rooms that OS2_DEBUG names; unknown names are ignored.
unsigned roomsNamed(const char* list);

// Whether calls of `room` are traced: OS2_DEBUG, read at the first call.
inline bool on(Room room) {
  static const unsigned rooms = roomsNamed(std::getenv("OS2_DEBUG"));
  return (rooms & room) != 0;
}

void appendValue(std::string& out, const char* text);
void appendValue(std::string& out, const void* pointer);
void appendValue(std::string& out, long long number);
void appendValue(std::string& out, unsigned long long number);

template <class T>
void appendArgument(std::string& out, const T& argument) {
  using D = std::remove_cv_t<T>;
  const T& value = argument;
  if constexpr (std::is_array_v<D>) {
    appendValue(out, static_cast<const void*>(value));  // perhaps a buffer yet to be filled
  } else if constexpr (std::is_same_v<D, const char*>) {
    appendValue(out, value);
  } else if constexpr (std::is_pointer_v<D>) {
    // An output buffer (char*) may hold anything yet: only its address.
    appendValue(out, reinterpret_cast<const void*>(value));
  } else if constexpr (std::is_enum_v<D>) {
    appendValue(out, static_cast<long long>(value));
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    appendValue(out, static_cast<long long>(value));
  } else if constexpr (std::is_integral_v<D>) {
    appendValue(out, static_cast<unsigned long long>(value));
  } else {
    out += "{...}";
  }
}

// Writes the finished line to stderr in one piece.
void write(const std::string& line);

// One traced call: its name and arguments, then the body and its result.
class Call {
 public:
  Call(Room room, const char* name);

  template <class... Args>
  Call& operator()(const Args&... args) {
    [[maybe_unused]] const char* separator = "";
    ((line_ += separator, appendArgument(line_, args), separator = ", "), ...);
    line_ += ')';
    return *this;
  }

  template <class Body>
  auto run(Body&& body) -> decltype(body()) {
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      write(line_);
    } else {
      auto result = body();
      line_ += " = ";
      appendArgument(line_, result);
      write(line_);
      return result;
    }
  }

 private:
  std::string line_;
};

// Set by a traced call just before it calls itself for its result; the inner
// call takes it and runs its body untraced. Per thread: nothing runs in the
// thread between the set and the take.
inline thread_local bool innerCallPending = false;

inline bool takeInnerCall() {
  bool inner = innerCallPending;
  innerCallPending = false;
  return inner;
}

// A one-line note of the room (for calls that are not functions of ours, such
// as the window manager's calls into its driver).
template <class... Args>
void note(Room room, const char* name, const Args&... args) {
  if (!on(room)) return;
  Call(room, name)(args...).run([] {});
}

}  // namespace os2::trace

#define OS2_TRACE(room, name, ...)                                                \
  do {                                                                            \
    if (::os2::trace::on(::os2::trace::room) && !::os2::trace::takeInnerCall())   \
      return ::os2::trace::Call(::os2::trace::room, #name)(__VA_ARGS__).run([&] { \
        ::os2::trace::innerCallPending = true;                                    \
        return name(__VA_ARGS__);                                                 \
      });                                                                         \
  } while (false)
