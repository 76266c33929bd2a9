#include "distributed/gather/share_extraction.h"

#include <mpi.h>

#include <cstdint>
#include <exception>
#include <vector>

#include "distributed/job/stop_together.h"
#include "distributed/gather/rank_order_text.h"
#include "distributed/gather/raised_error.h"
#include "distributed/share/share_reading.h"
#include "distributed/gather/unreadable_pictures.h"
#include "messages/tell.h"

// Every exchange between the processes is in this function, in the order
// they happen; a process that skipped one would leave the others waiting.
void ExtractShare(const std::string& list_path, const ListShare& share, const ProcessGroup& group,
                  const FeatureVectorHandler& on_vector, FeatureSet set) {
  ShareReading mine;
  mine.set = set;
  // A process that cannot hold its lines stops every process, before any
  // picture is read, or (below) before anything is printed.
  StopOnAnyRefusal(mine.reading.failure(), group);

  // The list's first picture fixes the working size: process 0, whose share
  // begins with it, reads it and tells the others.
  FirstPicture first;
  if (group.rank == 0) first = ReadListsFirstPicture(share.entry(0).first, &mine);
  if (group.size > 1) MPI_Bcast(&first, 3, MPI_INT, 0, group.comm);
  if (group.rank != 0) UseWorkingSize(first, &mine);

  ReadShare(share, on_vector, &mine);

  // The first extraction error of the whole list; its process raises it.
  std::uint64_t first_error = mine.error_index;
  if (group.size > 1) {
    MPI_Allreduce(&mine.error_index, &first_error, 1, MPI_UINT64_T, MPI_MIN, group.comm);
  }
  RaisedError raised;
  if (first_error != kNoError && mine.error_index == first_error) raised = RaiseHeldError(&mine);
  StopOnAnyRefusal(mine.reading.failure(), group);

  // Standard output as classify prints it: every read's lines, then the
  // extraction's, which stop at the first error of the whole list.
  PrintInRankOrder([&mine](const Replay& take) { mine.reading.Replay(take); }, true, group);
  PrintInRankOrder([&mine](const Replay& take) { mine.held.Replay(take); },
                   first_error == kNoError || share.begin <= first_error, group);

  // On standard error, as classify tells it: what could not be read, and on
  // a stop a first picture of a size the features cannot use.
  const std::vector<Unreadable> unreadable = GatherUnreadable(mine.unreadable, group);
  if (group.rank == 0) {
    NoteTheRest(unreadable, share.total, &mine.summary);
    Tell(mine.summary.UnreadableLine(list_path));
  }
  if (first_error == kNoError) return;

  const int owner = ShareOwner(static_cast<std::size_t>(first_error), share.total, group);
  raised = ErrorOnFirst(raised, owner, group);
  if (group.rank == 0) Tell(mine.summary.FirstSizeLine());
  StopTogether(group, raised.is_text ? std::make_exception_ptr(raised.text)
                                     : std::make_exception_ptr(std::exception()));
}
