/*
 * Fills a group with the rank and size MPI reports.
 */
#include "distributed/job/process_group.h"

ProcessGroup WholeJob() {
  ProcessGroup group;
  group.comm = MPI_COMM_WORLD;
  MPI_Comm_rank(group.comm, &group.rank);
  MPI_Comm_size(group.comm, &group.size);
  return group;
}
