/*
 * Replaces every global operator new and delete, so every allocation passes through Allocate and
 * every release through Free. Allocate counts calls while `counting` is true and adds the block's
 * size to the live total, raising the peak when live passes it. Free subtracts that size again.
 * Each block carries a Head just before the pointer handed out, and Free reads it back to learn
 * the size and the pointer to give to free. Live, Peak and ResetPeak read these shared totals.
 */
#include "tests/heap_count.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace heap_count {

bool counting = false;
long allocations = 0;

namespace {

std::size_t live = 0, peak = 0;

// Each block starts with its size and malloc's own pointer, then the
// (aligned) bytes: Windows' C library has no aligned_alloc.
struct Head {
  std::size_t size;
  void* raw;
};

void* Allocate(std::size_t n, std::size_t align) {
  if (counting) ++allocations;
  // Plain new passes 0, so this also sets the default alignment; it must be at least alignof(Head)
  // so that the Head written just below p is itself aligned.
  align = std::max(align, alignof(Head));
  void* raw = std::malloc(n + align + sizeof(Head));
  if (!raw) throw std::bad_alloc();
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(Head);
  // Rounds up past the room for the Head: with a 16-byte Head and raw at 0x1000, align 16 gives
  // start 0x1010 and p 0x1010, while align 32 gives p 0x1020; the Head sits in the 16 bytes below
  // p either way, within the extra align + sizeof(Head) bytes.
  auto* p = reinterpret_cast<unsigned char*>((start + align - 1) / align * align);
  Head* head = reinterpret_cast<Head*>(p) - 1;
  head->size = n;
  head->raw = raw;
  live += n;
  peak = std::max(peak, live);
  return p;
}

void Free(void* p) noexcept {
  if (!p) return;
  Head* head = static_cast<Head*>(p) - 1;
  live -= head->size;
  std::free(head->raw);
}

}  // namespace

std::size_t Live() { return live; }
std::size_t Peak() { return peak; }
void ResetPeak() { peak = live; }

}  // namespace heap_count

using heap_count::Allocate;
using heap_count::Free;

void* operator new(std::size_t n) { return Allocate(n, 0); }
void* operator new[](std::size_t n) { return Allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, std::size_t(a)); }
// Every delete form ignores its size and alignment arguments, because the Head already records
// what Free needs.
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
