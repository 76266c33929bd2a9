#include "distributed/job/stop_together.h"

#include <mpi.h>

void StopTogether(const ProcessGroup& group, std::exception_ptr error) {
  throw TogetherStop{group.rank == 0 ? error : nullptr};
}

bool TrueEverywhere(bool holds, const ProcessGroup& group) {
  if (group.size == 1) return holds;
  int mine = holds ? 1 : 0;
  int all = 0;
  MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
  return all == 1;
}

bool FirstProcessSays(bool value, const ProcessGroup& group) {
  if (group.size == 1) return value;
  int flag = value ? 1 : 0;
  MPI_Bcast(&flag, 1, MPI_INT, 0, MPI_COMM_WORLD);
  return flag == 1;
}
