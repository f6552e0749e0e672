#include "pmlib/source/list.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);
// The first block is part of the list's own allocation, so that a list of a
// small entry or two costs one allocation; later blocks double up to the
// largest size, or take the size of an entry larger than that.
constexpr size_t kFirstBlock = 64;
constexpr size_t kLargestBlock = 64 * 1024;

struct Block;

// Entries are carved out of blocks that the list owns: this record, then the
// entry's bytes. The record's size is a multiple of the heap's alignment, and
// so is every carved piece, so the bytes behind a record are aligned for any
// type a caller stores.
struct alignas(std::max_align_t) Node {
  ULONG size;
  Block* block;
  Node* prev;
  Node* next;
};

// A block of nodes, newest first in its list's chain. The room of a removed
// entry comes back when every entry of its block has gone, or at LstClose.
struct alignas(std::max_align_t) Block {
  Block* next;
  size_t capacity;  // bytes behind this record
  size_t used;
  ULONG live;       // entries carved from it that are still in the list
  bool inHeader;    // the first block, freed with the list
};

PVOID dataOf(Node* node) { return reinterpret_cast<char*>(node) + sizeof(Node); }
Node* nodeOf(PVOID entry) { return reinterpret_cast<Node*>(static_cast<char*>(entry) - sizeof(Node)); }

size_t roundUp(size_t size) { return (size + kAlign - 1) / kAlign * kAlign; }

}  // namespace

struct alignas(std::max_align_t) LstHeader {
  ULONG style;
  ULONG count;
  Node* first;
  Node* last;
  Block* blocks;  // the newest first: entries are carved from it
};

namespace {

Node* findNode(HLST hlst, PVOID entry) {
  for (Node* node = hlst->first; node; node = node->next)
    if (dataOf(node) == entry) return node;
  return nullptr;
}

Node* nodeAt(HLST hlst, ULONG position) {
  if (position == 0) return nullptr;
  Node* node = hlst->first;
  for (ULONG i = 1; node && i < position; ++i) node = node->next;
  return node;
}

Node* carveNode(HLST hlst, ULONG size) {
  size_t need = sizeof(Node) + roundUp(size);
  Block* block = hlst->blocks;
  if (!block || block->capacity - block->used < need) {
    size_t capacity = block ? std::min(2 * block->capacity, kLargestBlock) : 0;
    if (capacity < need) capacity = need;
    block = static_cast<Block*>(std::malloc(sizeof(Block) + capacity));
    if (!block) return nullptr;
    *block = {hlst->blocks, capacity, 0, 0, false};
    hlst->blocks = block;
  }
  auto* node = reinterpret_cast<Node*>(reinterpret_cast<char*>(block) + sizeof(Block) + block->used);
  block->used += need;
  block->live++;
  node->size = size;
  node->block = block;
  return node;
}

// An emptied block is freed, or, when it is the one being carved, used again.
// Blocks empty seldom and are few against their entries, so finding the one
// before it in the chain costs little.
void releaseNode(HLST hlst, Node* node) {
  Block* block = node->block;
  if (--block->live != 0) return;
  if (block == hlst->blocks) {
    block->used = 0;
    return;
  }
  if (block->inHeader) return;
  Block* before = hlst->blocks;
  while (before->next != block) before = before->next;
  before->next = block->next;
  std::free(block);
}

Block* firstBlockOf(HLST hlst) { return reinterpret_cast<Block*>(reinterpret_cast<char*>(hlst) + sizeof(LstHeader)); }

}  // namespace

ULONG LstOpen(PHLST phlst) {
  auto* header = static_cast<HLST>(std::malloc(sizeof(LstHeader) + sizeof(Block) + kFirstBlock));
  if (!header) return 8;
  *header = {};
  Block* first = firstBlockOf(header);
  *first = {nullptr, kFirstBlock, 0, 0, true};
  header->blocks = first;
  *phlst = header;
  return 0;
}

ULONG LstClose(HLST hlst) {
  if (!hlst) return 6;
  for (Block* block = hlst->blocks; block;) {
    Block* next = block->next;
    if (!block->inHeader) std::free(block);
    block = next;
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
  return node ? dataOf(node) : nullptr;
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
  if (count) std::memmove(dataOf(node), data, count);
  return dataOf(node);
}

PVOID LstAddEntry(HLST hlst, const VOID* data, ULONG size) {
  if (!hlst) return nullptr;
  Node* node = carveNode(hlst, size);
  if (!node) return nullptr;
  if (size) std::memcpy(dataOf(node), data, size);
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
  return dataOf(node);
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
  releaseNode(hlst, node);
  return 1;
}

// The next node is read before the call, so the callback may remove the entry
// it was given.
PVOID LstEnumerate(HLST hlst, PFNLSTENUM callback, PVOID user) {
  if (!hlst) return nullptr;
  for (Node* node = hlst->first; node;) {
    Node* next = node->next;
    if (callback(dataOf(node), user) != 1) return dataOf(node);
    node = next;
  }
  return nullptr;
}

ULONG LstQueryCount(HLST hlst) { return hlst ? hlst->count : 0; }

ULONG LstQueryIndex(HLST hlst, PVOID entry) {
  if (!hlst) return 1;
  ULONG index = 1;
  for (Node* node = hlst->first; node; node = node->next, ++index)
    if (dataOf(node) == entry) return index;
  return 0;
}

// Stepping goes straight from an entry address to its node, in constant time;
// the address is taken to be an entry of this list.
PVOID LstQueryNextEntry(HLST hlst, PVOID entry) {
  if (!hlst) return nullptr;
  Node* node = entry ? nodeOf(entry)->next : hlst->first;
  return node ? dataOf(node) : nullptr;
}

PVOID LstQueryPrevEntry(HLST hlst, PVOID entry) {
  if (!hlst) return nullptr;
  Node* node = entry ? nodeOf(entry)->prev : hlst->first;
  return node ? dataOf(node) : nullptr;
}
