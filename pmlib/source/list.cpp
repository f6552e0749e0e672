#include "pmlib/source/list.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// One heap block per entry: this record, then the entry's bytes. The record's
// size is a multiple of the heap's alignment, so the bytes behind it are
// aligned for any type a caller stores.
struct alignas(std::max_align_t) Node {
  ULONG size;
  PVOID data;
  Node* prev;
  Node* next;
};

Node* nodeOf(PVOID entry) { return reinterpret_cast<Node*>(static_cast<char*>(entry) - sizeof(Node)); }

}  // namespace

struct LstHeader {
  ULONG style;
  ULONG count;
  Node* first;
  Node* last;
};

namespace {

Node* findNode(HLST hlst, PVOID entry) {
  for (Node* node = hlst->first; node; node = node->next)
    if (node->data == entry) return node;
  return nullptr;
}

Node* nodeAt(HLST hlst, ULONG position) {
  if (position == 0) return nullptr;
  Node* node = hlst->first;
  for (ULONG i = 1; node && i < position; ++i) node = node->next;
  return node;
}

}  // namespace

ULONG LstOpen(PHLST phlst) {
  auto* header = static_cast<HLST>(std::calloc(1, sizeof(LstHeader)));
  if (!header) return 8;
  *phlst = header;
  return 0;
}

ULONG LstClose(HLST hlst) {
  if (!hlst) return 6;
  for (Node* node = hlst->first; node;) {
    Node* next = node->next;
    std::free(node);
    node = next;
  }
  std::free(hlst);
  return 0;
}

VOID LstSetStyle(HLST hlst, ULONG style) {
  if (hlst) hlst->style = style;
}

PVOID LstQueryEntry(HLST hlst, ULONG position) {
  if (!hlst) return nullptr;
  Node* node = nodeAt(hlst, position);
  return node ? node->data : nullptr;
}

ULONG LstQueryEntrySize(HLST hlst, PVOID entry) {
  if (!hlst) return 0;
  Node* node = findNode(hlst, entry);
  return node ? node->size : 0;
}

// A count larger than the entry is cut to the entry's size: nothing is ever
// written outside the stored copy.
PVOID LstSetEntry(HLST hlst, ULONG position, const VOID* data, ULONG size) {
  if (!hlst) return nullptr;
  Node* node = nodeAt(hlst, position);
  if (!node) return nullptr;
  ULONG count = size < node->size ? size : node->size;
  if (count) std::memmove(node->data, data, count);
  return node->data;
}

PVOID LstAddEntry(HLST hlst, const VOID* data, ULONG size) {
  if (!hlst) return nullptr;
  auto* node = static_cast<Node*>(std::malloc(sizeof(Node) + size));
  if (!node) return nullptr;
  node->size = size;
  node->data = reinterpret_cast<char*>(node) + sizeof(Node);
  if (size) std::memcpy(node->data, data, size);
  if (hlst->style & LST_FRONT) {
    node->prev = nullptr;
    node->next = hlst->first;
    if (hlst->first) hlst->first->prev = node;
    hlst->first = node;
    if (!hlst->last) hlst->last = node;
  } else {
    node->next = nullptr;
    node->prev = hlst->last;
    if (hlst->last) hlst->last->next = node;
    hlst->last = node;
    if (!hlst->first) hlst->first = node;
  }
  ++hlst->count;
  return node->data;
}

ULONG LstRemoveEntry(HLST hlst, PVOID entry) {
  if (!hlst) return 1;
  Node* node = findNode(hlst, entry);
  if (!node) return 0;
  if (node->next) node->next->prev = node->prev;
  if (node->prev) node->prev->next = node->next;
  if (hlst->first == node) hlst->first = node->next;
  if (hlst->last == node) hlst->last = node->prev;
  --hlst->count;
  std::free(node);
  return 1;
}

// The next node is read before the call, so the callback may remove the entry
// it was given.
PVOID LstEnumerate(HLST hlst, PFNLSTENUM callback, PVOID user) {
  if (!hlst) return nullptr;
  for (Node* node = hlst->first; node;) {
    Node* next = node->next;
    if (callback(node->data, user) != 1) return node->data;
    node = next;
  }
  return nullptr;
}

ULONG LstQueryCount(HLST hlst) { return hlst ? hlst->count : 0; }

ULONG LstQueryIndex(HLST hlst, PVOID entry) {
  if (!hlst) return 1;
  ULONG index = 1;
  for (Node* node = hlst->first; node; node = node->next, ++index)
    if (node->data == entry) return index;
  return 0;
}

// Stepping goes straight from an entry address to its node, in constant time;
// the address is taken to be an entry of this list.
PVOID LstQueryNextEntry(HLST hlst, PVOID entry) {
  if (!hlst) return nullptr;
  Node* node = entry ? nodeOf(entry)->next : hlst->first;
  return node ? node->data : nullptr;
}

PVOID LstQueryPrevEntry(HLST hlst, PVOID entry) {
  if (!hlst) return nullptr;
  Node* node = entry ? nodeOf(entry)->prev : hlst->first;
  return node ? node->data : nullptr;
}
