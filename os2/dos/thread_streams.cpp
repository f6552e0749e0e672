// Which thread owns each open C stream, so that killing a thread closes its streams.
#include <mutex>
#include <unordered_map>
#include <vector>

#include "os2/dos/cancel.h"

namespace os2::dos {

namespace {

struct OwnedStream {
  FILE* stream;
  TID owner;
};

struct StreamRegistry {
  std::mutex lock;
  std::unordered_map<void*, OwnedStream> streams;
};

StreamRegistry& registry() {
  static StreamRegistry& instance =
      *new StreamRegistry;  // never destroyed: threads may outlive static destructors
  return instance;
}

}  // namespace

// Every open stream is listed, those of threads the platform did not start
// (never killed) too: the C library does not close streams at exit, and the
// list keeps a stream left open until then from counting as leaked.
void adoptStream(void* cookie, FILE* stream) {
  TID owner = currentThreadId();
  StreamRegistry& r = registry();
  std::lock_guard guard(r.lock);
  r.streams[cookie] = {stream, owner};
}

void releaseStream(void* cookie) {
  StreamRegistry& r = registry();
  std::lock_guard guard(r.lock);
  r.streams.erase(cookie);
}

void closeStreamsOf(TID tid) {
  std::vector<FILE*> owned;
  {
    StreamRegistry& r = registry();
    std::lock_guard guard(r.lock);
    for (const auto& [cookie, entry] : r.streams) {
      if (entry.owner == tid) owned.push_back(entry.stream);
    }
  }
  // fclose reaches the stream's close function, which calls releaseStream.
  for (FILE* stream : owned) fclose(stream);
}

}  // namespace os2::dos
