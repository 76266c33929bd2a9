#pragma once
// The processes of one run: their communicator, and this process's place
// among them. Every exchange between them goes through comm.

#include <mpi.h>

struct ProcessGroup {
  MPI_Comm comm = MPI_COMM_WORLD;
  int rank = 0;  // this process; 0 writes the files and prints
  int size = 1;  // number of processes
};

// The group of all processes of the job. MPI must be initialised.
ProcessGroup WholeJob();
