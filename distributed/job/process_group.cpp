#include "distributed/job/process_group.h"

#include <mpi.h>

ProcessGroup WholeJob() {
  ProcessGroup group;
  MPI_Comm_rank(MPI_COMM_WORLD, &group.rank);
  MPI_Comm_size(MPI_COMM_WORLD, &group.size);
  return group;
}
