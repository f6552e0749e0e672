#include "pmlib/source/list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "os2/memory.h"

namespace {

// Entries are aligned for pointers and for numbers of up to 8 bytes, which
// is what callers store; every record below is a multiple of it.
constexpr size_t kAlign = 8;
// The first block is part of the list's own allocation, so that a list of a
// small entry or two costs one allocation; later blocks double up to the
// largest size, or take the size of an entry larger than that.
constexpr size_t kFirstBlock = 64;
constexpr size_t kLargestBlock = 64 * 1024;

size_t roundUp(size_t size) { return (size + kAlign - 1) / kAlign * kAlign; }

// The record in front of each entry's bytes.
struct Node {
  Node* prev;
  Node* next;
  ULONG size;
  ULONG offset;  // from the start of its block; 0: a piece of the list's pool
};

// A block of nodes, newest first in its list's chain. The room of a removed
// entry comes back when every entry of its block has gone, or at LstClose.
struct Block {
  Block* next;
  uint32_t capacity;  // bytes behind this record
  uint32_t used;
  uint32_t live;      // entries carved from it that are still in the list
  uint32_t inHeader;  // the first block, freed with the list
};

static_assert(sizeof(Node) % kAlign == 0 && sizeof(Block) % kAlign == 0);

PVOID dataOf(Node* node) { return reinterpret_cast<char*>(node) + sizeof(Node); }
Node* nodeOf(PVOID entry) { return reinterpret_cast<Node*>(static_cast<char*>(entry) - sizeof(Node)); }

// The room a node and its entry take; 0 when it cannot be had at all.
size_t nodeRoom(ULONG size) {
  size_t need = sizeof(Node) + roundUp(size);
  return need <= UINT32_MAX - sizeof(Block) ? need : 0;
}

}  // namespace

// The chain is linked forward to a null, and backward in a ring: the first
// node's `prev` is the last node, so that the header need not hold it.
// `memory` says where a list's nodes come from: its own blocks, the newest
// first, from which entries are carved; or, with the low bit set, the pool
// that holds its header and its nodes. One word for either, and none for
// the last node, keep the many small lists of a pool small.
struct LstHeader {
  ULONG style;
  ULONG count;
  Node* first;
  uintptr_t memory;
};

// A pool hands out pieces of a few large chunks: a list header or a node
// with its entry, each a bump of a pointer. A piece given back waits, by its
// size, for the next piece of that size; a large one goes to the heap.
struct LstPoolHeader {
  static constexpr size_t kLargestPiece = 512;
  static constexpr size_t kFirstChunk = 4 * 1024;
  static constexpr size_t kLargestChunk = 1024 * 1024;
  // A chunk's memory is committed this much at a time ahead of the pieces
  // taken, instead of a page at a time as each is first touched.
  static constexpr size_t kCommitStep = 64 * 1024;
  static constexpr uintptr_t kPage = 4096;

  struct Chunk {
    Chunk* next;
  };
  // A large piece is kept on a chain of its own, so that closing the pool
  // finds it.
  struct Large {
    Large* prev;
    Large* next;
  };

  Chunk* chunks;
  char* at;
  char* end;
  char* committed;  // the chunk's memory is committed up to here, a page boundary
  size_t nextChunk;
  Large* large;
  void* spare[kLargestPiece / kAlign + 1];  // by size / kAlign, linked through their first word
};

static_assert(sizeof(LstPoolHeader::Chunk) % kAlign == 0 && sizeof(LstPoolHeader::Large) % kAlign == 0);

namespace {

constexpr uintptr_t kPooled = 1;

LstPoolHeader* poolOf(HLST hlst) {
  return hlst->memory & kPooled ? reinterpret_cast<LstPoolHeader*>(hlst->memory & ~kPooled) : nullptr;
}
Block* blocksOf(HLST hlst) { return reinterpret_cast<Block*>(hlst->memory); }
void setBlocks(HLST hlst, Block* blocks) { hlst->memory = reinterpret_cast<uintptr_t>(blocks); }

char* pageAfter(char* at) {
  constexpr uintptr_t page = LstPoolHeader::kPage;
  return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(at) + page - 1) & ~(page - 1));
}

[[gnu::cold]] void commitAhead(LstPoolHeader* pool) {
  char* to = std::min(pageAfter(pool->at) + LstPoolHeader::kCommitStep, pool->end);
  os2::commitMemory(pool->committed, size_t(to - pool->committed));
  pool->committed = pageAfter(to);
}

// A piece of a new chunk, or of the heap for a large one; null when no
// memory is left.
void* takePieceElsewhere(LstPoolHeader* pool, size_t size) {
  if (size > LstPoolHeader::kLargestPiece) {
    auto* large = static_cast<LstPoolHeader::Large*>(std::malloc(sizeof(LstPoolHeader::Large) + size));
    if (!large) return nullptr;
    *large = {nullptr, pool->large};
    if (pool->large) pool->large->prev = large;
    pool->large = large;
    return large + 1;
  }
  size_t capacity = pool->nextChunk;
  auto* chunk = static_cast<LstPoolHeader::Chunk*>(std::malloc(sizeof(LstPoolHeader::Chunk) + capacity));
  if (!chunk) return nullptr;
  // The rest of the old chunk, smaller than a piece, is left unused.
  chunk->next = pool->chunks;
  pool->chunks = chunk;
  pool->at = reinterpret_cast<char*>(chunk + 1);
  pool->end = pool->at + capacity;
  pool->nextChunk = std::min(2 * capacity, LstPoolHeader::kLargestChunk);
  // The chunk's first page holds its header, and is touched already.
  pool->committed = pageAfter(pool->at);
  void* piece = pool->at;
  pool->at += size;
  if (pool->at > pool->committed) commitAhead(pool);
  return piece;
}

// `size` is a multiple of kAlign. Null when no memory is left. Most pieces
// are the next bytes of the current chunk, or given back before.
inline void* takePiece(LstPoolHeader* pool, size_t size) {
  if (size <= LstPoolHeader::kLargestPiece) {
    void*& spare = pool->spare[size / kAlign];
    if (spare) {
      void* piece = spare;
      std::memcpy(&spare, piece, sizeof spare);
      return piece;
    }
    if (size_t(pool->end - pool->at) >= size) {
      void* piece = pool->at;
      pool->at += size;
      if (pool->at > pool->committed) commitAhead(pool);
      return piece;
    }
  }
  return takePieceElsewhere(pool, size);
}

void givePiece(LstPoolHeader* pool, void* piece, size_t size) {
  if (size > LstPoolHeader::kLargestPiece) {
    auto* large = static_cast<LstPoolHeader::Large*>(piece) - 1;
    if (large->prev) large->prev->next = large->next;
    if (large->next) large->next->prev = large->prev;
    if (pool->large == large) pool->large = large->next;
    std::free(large);
    return;
  }
  void*& spare = pool->spare[size / kAlign];
  std::memcpy(piece, &spare, sizeof spare);
  spare = piece;
}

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

Block* blockOf(Node* node) { return reinterpret_cast<Block*>(reinterpret_cast<char*>(node) - node->offset); }

Node* carveNode(HLST hlst, ULONG size) {
  size_t need = nodeRoom(size);
  if (need == 0) return nullptr;
  if (LstPoolHeader* pool = poolOf(hlst)) {
    auto* node = static_cast<Node*>(takePiece(pool, need));
    if (!node) return nullptr;
    node->size = size;
    node->offset = 0;
    return node;
  }
  Block* block = blocksOf(hlst);
  if (!block || block->capacity - block->used < need) {
    size_t capacity = block ? std::min(2 * size_t(block->capacity), kLargestBlock) : 0;
    if (capacity < need) capacity = need;
    block = static_cast<Block*>(std::malloc(sizeof(Block) + capacity));
    if (!block) return nullptr;
    *block = {blocksOf(hlst), uint32_t(capacity), 0, 0, 0};
    setBlocks(hlst, block);
  }
  auto* node = reinterpret_cast<Node*>(reinterpret_cast<char*>(block) + sizeof(Block) + block->used);
  node->size = size;
  node->offset = ULONG(sizeof(Block) + block->used);
  block->used += uint32_t(need);
  block->live++;
  return node;
}

// An emptied block is freed, or, when it is the one being carved, used again.
// Blocks empty seldom and are few against their entries, so finding the one
// before it in the chain costs little.
void releaseNode(HLST hlst, Node* node) {
  if (LstPoolHeader* pool = poolOf(hlst)) {
    givePiece(pool, node, nodeRoom(node->size));
    return;
  }
  Block* block = blockOf(node);
  if (--block->live != 0) return;
  if (block == blocksOf(hlst)) {
    block->used = 0;
    return;
  }
  if (block->inHeader) return;
  Block* before = blocksOf(hlst);
  while (before->next != block) before = before->next;
  before->next = block->next;
  std::free(block);
}

Block* firstBlockOf(HLST hlst) {
  return reinterpret_cast<Block*>(reinterpret_cast<char*>(hlst) + sizeof(LstHeader));
}

}  // namespace

ULONG LstOpen(PHLST phlst) {
  auto* header = static_cast<HLST>(std::malloc(sizeof(LstHeader) + sizeof(Block) + kFirstBlock));
  if (!header) return 8;
  *header = {};
  Block* first = firstBlockOf(header);
  *first = {nullptr, kFirstBlock, 0, 0, 1};
  setBlocks(header, first);
  *phlst = header;
  return 0;
}

ULONG LstOpenInPool(PHLST phlst, HLSTPOOL hpool) {
  if (!hpool) return 6;
  auto* header = static_cast<HLST>(takePiece(hpool, sizeof(LstHeader)));
  if (!header) return 8;
  *header = {};
  header->memory = reinterpret_cast<uintptr_t>(hpool) | kPooled;
  *phlst = header;
  return 0;
}

ULONG LstClose(HLST hlst) {
  if (!hlst) return 6;
  if (LstPoolHeader* pool = poolOf(hlst)) {
    for (Node* node = hlst->first; node;) {
      Node* next = node->next;
      givePiece(pool, node, nodeRoom(node->size));
      node = next;
    }
    givePiece(pool, hlst, sizeof(LstHeader));
    return 0;
  }
  for (Block* block = blocksOf(hlst); block;) {
    Block* next = block->next;
    if (!block->inHeader) std::free(block);
    block = next;
  }
  std::free(hlst);
  return 0;
}

ULONG LstOpenPool(HLSTPOOL* phpool) {
  auto* pool = static_cast<HLSTPOOL>(std::malloc(sizeof(LstPoolHeader)));
  if (!pool) return 8;
  *pool = {};
  pool->nextChunk = LstPoolHeader::kFirstChunk;
  *phpool = pool;
  return 0;
}

ULONG LstClosePool(HLSTPOOL hpool) {
  if (!hpool) return 6;
  for (LstPoolHeader::Chunk* chunk = hpool->chunks; chunk;) {
    LstPoolHeader::Chunk* next = chunk->next;
    std::free(chunk);
    chunk = next;
  }
  for (LstPoolHeader::Large* large = hpool->large; large;) {
    LstPoolHeader::Large* next = large->next;
    std::free(large);
    large = next;
  }
  std::free(hpool);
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

PVOID LstAddRoom(HLST hlst, ULONG size) {
  if (!hlst) return nullptr;
  Node* node = carveNode(hlst, size);
  if (!node) return nullptr;
  if (!hlst->first) {
    node->prev = node;
    node->next = nullptr;
    hlst->first = node;
  } else if (hlst->style & LST_FRONT) {
    node->prev = hlst->first->prev;
    node->next = hlst->first;
    hlst->first->prev = node;
    hlst->first = node;
  } else {
    Node* last = hlst->first->prev;
    node->prev = last;
    node->next = nullptr;
    last->next = node;
    hlst->first->prev = node;
  }
  ++hlst->count;
  return dataOf(node);
}

PVOID LstAddEntry(HLST hlst, const VOID* data, ULONG size) {
  PVOID entry = LstAddRoom(hlst, size);
  if (entry && size) std::memcpy(entry, data, size);
  return entry;
}

ULONG LstRemoveEntry(HLST hlst, PVOID entry) {
  if (!hlst) return 1;
  Node* node = findNode(hlst, entry);
  if (!node) return 0;
  if (node == hlst->first) {
    hlst->first = node->next;
    if (node->next) node->next->prev = node->prev;
  } else {
    node->prev->next = node->next;
    (node->next ? node->next : hlst->first)->prev = node->prev;
  }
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
  Node* node = !entry ? hlst->first : nodeOf(entry) == hlst->first ? nullptr : nodeOf(entry)->prev;
  return node ? dataOf(node) : nullptr;
}
