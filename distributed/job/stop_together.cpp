/*
 * Lets the processes agree on a flag, a value or a failure, so that they take the same branch at
 * the same step. Agreement comes from a broadcast or a minimum over all ranks; a group of one
 * skips MPI. Failures end in StopTogether, which always throws.
 */
#include "distributed/job/stop_together.h"

#include <mpi.h>

#include <stdexcept>
#include <string>

#include "distributed/job/message_tags.h"
#include "distributed/job/text_message.h"

namespace {

// The message a refusal would print.
std::string MessageOf(std::exception_ptr refusal) {
  try {
    std::rethrow_exception(refusal);
  } catch (const std::string& text) {
    return text;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "The run stopped on an unknown error.";
  }
}

}  // namespace

void StopTogether(const ProcessGroup& group, std::exception_ptr error) {
  throw TogetherStop{group.rank == 0 ? error : nullptr};
}

bool TrueEverywhere(bool holds, const ProcessGroup& group) {
  if (group.size == 1) return holds;
  int mine = holds ? 1 : 0;
  int all = 0;
  // The minimum of the flags is 1 only when each process passed 1.
  MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MIN, group.comm);
  return all == 1;
}

bool FirstProcessSays(bool value, const ProcessGroup& group) {
  return ProcessSays(0, value, group);
}

bool ProcessSays(int rank, bool value, const ProcessGroup& group) {
  if (group.size == 1) return value;
  int flag = value ? 1 : 0;
  MPI_Bcast(&flag, 1, MPI_INT, rank, group.comm);
  return flag == 1;
}

int FirstRankDiffering(std::uint64_t value, const ProcessGroup& group) {
  if (group.size == 1) return -1;
  std::uint64_t first = value;
  MPI_Bcast(&first, 1, MPI_UINT64_T, 0, group.comm);
  // group.size stands for "no difference", being above every rank. With 4 processes of which 2 and
  // 3 differ, the values 4, 4, 2, 3 give 2.
  int mine = first == value ? group.size : group.rank;
  int lowest = group.size;
  MPI_Allreduce(&mine, &lowest, 1, MPI_INT, MPI_MIN, group.comm);
  return lowest == group.size ? -1 : lowest;
}

void StopOnAnyRefusal(std::exception_ptr refusal, const ProcessGroup& group) {
  int mine = refusal ? group.rank : group.size;
  int lowest = mine;
  if (group.size > 1) MPI_Allreduce(&mine, &lowest, 1, MPI_INT, MPI_MIN, group.comm);
  if (lowest == group.size) return;
  // Process 0 holds its own refusal, so the exception can be kept as it is and no text is sent.
  if (lowest == 0) StopTogether(group, refusal);
  if (group.rank == lowest) {
    const std::string message = MessageOf(refusal);
    SendText(message.data(), message.size(), 0, kRefusalTag, group);
  }
  // From here on only process 0 is left, the one that must receive the message sent above.
  if (group.rank != 0) StopTogether(group, nullptr);
  const std::string message = ReceiveText(lowest, kRefusalTag, group);
  StopTogether(group, std::make_exception_ptr(std::runtime_error(message)));
}
