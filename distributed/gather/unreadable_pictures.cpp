/*
 * Collects each share's count of unreadable pictures and a limited number of their names on
 * process 0, then replays them into a summary as if the whole list had been read there.
 */
#include "distributed/gather/unreadable_pictures.h"

#include <mpi.h>

#include <utility>

#include "bmp/bmp.h"
#include "distributed/job/message_tags.h"
#include "distributed/job/text_message.h"

namespace {

// Names of unreadable pictures each process tells: more than any summary shows.
constexpr std::size_t kUnreadableNamesSent = 16;

}  // namespace

void Unreadable::Add(const std::string& path) {
  // The count goes on when the names stop: 20 failures give 16 names and a count of 20.
  if (first.size() < kUnreadableNamesSent) first.push_back(path);
  ++count;
}

std::vector<Unreadable> GatherUnreadable(const Unreadable& mine, const ProcessGroup& group) {
  if (group.rank != 0) {
    // The number of names travels with the count, so process 0 knows how many texts to receive
    // after it.
    std::uint64_t head[2] = {mine.count, mine.first.size()};
    MPI_Send(head, 2, MPI_UINT64_T, 0, kSummaryTag, group.comm);
    for (const std::string& path : mine.first) {
      SendText(path.data(), path.size(), 0, kSummaryTag, group);
    }
    return {};
  }
  std::vector<Unreadable> shares = {mine};
  for (int r = 1; r < group.size; ++r) {
    Unreadable share;
    std::uint64_t head[2] = {0, 0};
    MPI_Recv(head, 2, MPI_UINT64_T, r, kSummaryTag, group.comm, MPI_STATUS_IGNORE);
    share.count = head[0];
    for (std::uint64_t n = 0; n < head[1]; ++n) {
      share.first.push_back(ReceiveText(r, kSummaryTag, group));
    }
    shares.push_back(std::move(share));
  }
  return shares;
}

void NoteTheRest(const std::vector<Unreadable>& shares, std::size_t total,
                 ReadingSummary* summary) {
  const BMP blank;
  std::uint64_t unreadable = 0;
  for (const Unreadable& share : shares) {
    for (const std::string& path : share.first) summary->Note(path, blank, false);
    // Failures beyond the names sent are noted with an empty path, which keeps the total right.
    for (std::uint64_t n = share.first.size(); n < share.count; ++n) {
      summary->Note(std::string(), blank, false);
    }
    unreadable += share.count;
  }
  // Starting at 1 leaves out the list's first picture. With total 10 and 3 unreadable, n runs from
  // 4 to 9 and notes 6 readable ones.
  for (std::uint64_t n = 1 + unreadable; n < total; ++n) summary->Note(std::string(), blank, true);
}
