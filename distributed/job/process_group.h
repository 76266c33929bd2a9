#pragma once
// The processes of one run, as MPI numbers them.

struct ProcessGroup {
  int rank = 0;  // this process; 0 writes the files and prints
  int size = 1;  // number of processes
};

// The group of all processes of the job (MPI_COMM_WORLD). MPI must be
// initialised.
ProcessGroup WholeJob();
