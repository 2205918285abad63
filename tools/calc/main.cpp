// tavo-calc: the fare calculation from the command line.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "calc_app.h"

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// Lets the heap grow on from the next 2 MiB boundary in memory the kernel
// may back with transparent huge pages: a run touches a megabyte or so of
// fresh heap, and one huge page costs far less to fault in than hundreds
// of small ones. A block that is never used takes the heap's free top up
// to the boundary (only its header is written, on a page already in use);
// the heap is then grown past the next boundary and that stretch marked.
// Nothing changes where the allocator's state is not as expected (another
// allocator, a block not taken from the top), or the kernel does not take
// the advice. The cost: the first use of the heap faults in a whole huge
// page (a fraction of a millisecond), also for a run that loads nothing.
void GrowHeapOnHugePages() {
  const struct mallinfo2 info = mallinfo2();
  auto* const brk = static_cast<char*>(sbrk(0));
  if (brk == reinterpret_cast<char*>(-1)) return;
  // The top chunk ends at the break; its header lies at its start.
  const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(brk) - info.keepcost;
  std::uintptr_t boundary = (top + kHugePage - 1) & ~(kHugePage - 1);
  // The block's chunk reaches from the top to 16 bytes before the
  // boundary, where the next chunk's header goes: its memory then begins
  // on the boundary.
  if (boundary - top < 64) boundary += kHugePage;
  const std::size_t chunk = boundary - top - 16;
  // Grown past the boundary by at least a huge page at once.
  mallopt(M_TOP_PAD, static_cast<int>(2 * kHugePage));
  void* block = malloc(chunk - 8);
  mallopt(M_TOP_PAD, 128 << 10);
  if (block == nullptr || reinterpret_cast<std::uintptr_t>(block) != top + 16) {
    free(block);
    return;
  }
  // Kept for the whole run (and known to be kept, not lost).
  static void* const spacer = block;
  (void)spacer;
  auto* const end = static_cast<char*>(sbrk(0));
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(kHugePage - 1);
  if (last > boundary) madvise(reinterpret_cast<void*>(boundary), last - boundary, MADV_HUGEPAGE);
}

}  // namespace

int main(int argc, char** argv) {
  // The data set's files and tables (a few hundred kilobytes each) are
  // taken from the heap rather than each from a mapping of its own: memory
  // freed after loading is used again, so that a run touches fewer fresh
  // pages (each costs a page fault, which is most of a short run's time).
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  // The heap is not given back to the system while the program runs: the
  // huge page below stays.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  GrowHeapOnHugePages();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return tavo::calc::RunCalc(args);
}
