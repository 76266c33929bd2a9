/*
 * Turns an extraction exception into a plain value, since an exception_ptr means nothing in
 * another process, and brings that value to process 0. The owner sends the flag and then the text
 * under one tag, and process 0 must receive them in that order.
 */
#include "distributed/gather/raised_error.h"

#include <mpi.h>

#include <cstdint>

#include "distributed/job/message_tags.h"
#include "distributed/job/text_message.h"
#include "extraction/extract_features.h"

RaisedError RaiseCaught(std::exception_ptr error) {
  RaisedError raised;
  try {
    RaiseExtractionError(error);
  } catch (const std::string& text) {
    raised.is_text = true;
    raised.text = text;
  } catch (const std::exception&) {
  }
  return raised;
}

RaisedError ErrorOnFirst(const RaisedError& raised, int owner, const ProcessGroup& group) {
  // No message is needed here: each caller gets its own argument back.
  if (owner == 0) return raised;
  if (group.rank == owner) {
    std::uint64_t is_text = raised.is_text ? 1u : 0u;
    MPI_Send(&is_text, 1, MPI_UINT64_T, 0, kErrorTag, group.comm);
    SendText(raised.text.data(), raised.text.size(), 0, kErrorTag, group);
    return raised;
  }
  RaisedError received;
  if (group.rank != 0) return received;
  std::uint64_t is_text = 0;
  MPI_Recv(&is_text, 1, MPI_UINT64_T, owner, kErrorTag, group.comm, MPI_STATUS_IGNORE);
  received.is_text = is_text == 1;
  received.text = ReceiveText(owner, kErrorTag, group);
  return received;
}
