/*
 * Carries a text as one MPI message whose length the receiver need not know beforehand.
 */
#include "distributed/job/text_message.h"

#include <mpi.h>

void SendText(const char* text, std::size_t size, int to, int tag, const ProcessGroup& group) {
  MPI_Send(text, static_cast<int>(size), MPI_CHAR, to, tag, group.comm);
}

std::string ReceiveText(int from, int tag, const ProcessGroup& group) {
  MPI_Status status;
  // Waits for the message without taking it, so that room can be made for its size first.
  MPI_Probe(from, tag, group.comm, &status);
  int size = 0;
  MPI_Get_count(&status, MPI_CHAR, &size);
  std::string text(static_cast<std::size_t>(size), '\0');
  MPI_Recv(text.data(), size, MPI_CHAR, from, tag, group.comm, MPI_STATUS_IGNORE);
  return text;
}
