/*
 * Maps one ring of memory repeatedly along a longer span of addresses, so that rows i and i +
 * ring_rows share the same bytes. The constructor sets data_ only after every mapping has
 * succeeded; until then Release and the destructor do nothing.
 */
#include "pictures/decoders/row_ring.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

RowRing::RowRing(std::size_t rows, std::size_t row_bytes, std::size_t ring_rows) {
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0 || rows == 0 || row_bytes == 0 || ring_rows == 0) return;
  const std::size_t page = static_cast<std::size_t>(page_size);
  // Whole pages per row, so that Release can advise on single rows: 5000 bytes take 8192 with
  // 4096-byte pages.
  const std::size_t stride = (row_bytes + page - 1) / page * page;
  const std::size_t copies = (rows + ring_rows - 1) / ring_rows;
  // Tested by division, since the products themselves could wrap.
  if (stride > SIZE_MAX / ring_rows || stride * ring_rows > SIZE_MAX / copies) return;
  const std::size_t ring_bytes = stride * ring_rows;
  const std::size_t span = ring_bytes * copies;
  const int fd = memfd_create("rows", MFD_CLOEXEC);
  if (fd < 0) return;
  // The span reserved first, then each stretch of it mapped onto the ring.
  void* reserved =
      ftruncate(fd, static_cast<off_t>(ring_bytes)) == 0
          ? mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)
          : MAP_FAILED;
  bool mapped = reserved != MAP_FAILED;
  for (std::size_t i = 0; mapped && i < copies; ++i) {
    void* at = static_cast<std::uint8_t*>(reserved) + i * ring_bytes;
    mapped = mmap(at, ring_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) == at;
  }
  close(fd);  // the mappings keep the ring
  if (!mapped) {
    if (reserved != MAP_FAILED) munmap(reserved, span);
    return;
  }
  data_ = static_cast<std::uint8_t*>(reserved);
  stride_ = stride;
  span_ = span;
  ring_rows_ = ring_rows;
}

RowRing::~RowRing() {
  if (data_ != nullptr) munmap(data_, span_);
}

void RowRing::Release(std::size_t first, std::size_t end) const {
  // On a shared mapping this drops the pages from these addresses only; the ring's file keeps
  // their contents.
  if (data_ != nullptr && first < end)
    madvise(data_ + first * stride_, (end - first) * stride_, MADV_DONTNEED);
}
