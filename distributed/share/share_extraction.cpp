#include "distributed/share/share_extraction.h"

#include <mpi.h>

#include <cstdint>
#include <exception>
#include <iostream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bmp/bmp.h"
#include "distributed/job/stop_together.h"
#include "distributed/share/text_spool.h"
#include "extraction/extract_features.h"
#include "extraction/image_features.h"
#include "extraction/reading_summary.h"
#include "extraction/stream/held_lines.h"
#include "messages/cout_into.h"
#include "messages/tell.h"

namespace {

constexpr std::uint64_t kNoError = UINT64_MAX;
constexpr int kTextTag = 1;
constexpr int kErrorTag = 2;
constexpr int kSummaryTag = 3;
// Names of unreadable pictures each process tells: more than any summary shows.
constexpr std::size_t kUnreadableNamesSent = 16;
// Pieces of text in one message: far below MPI's int counts.
constexpr std::size_t kPiece = std::size_t{1} << 20;

// The working size, as process 0 found it on the list's first picture.
struct FirstPicture {
  int rows = 0;
  int cols = 0;
  int usable = 0;  // the extraction could be set up on it
};

// Hands the text held back to take, in pieces, in order.
using Replay =
    std::function<void(const std::function<void(const char* text, std::size_t size)>& take)>;

// Process 0 prints its own text, then each other process's, in rank order;
// the others send theirs (nothing when not included) in pieces, and an empty
// piece after the last.
void PrintInRankOrder(const Replay& mine, bool included, const ProcessGroup& group) {
  if (group.rank == 0) {
    if (included) {
      mine([](const char* text, std::size_t size) {
        std::cout.write(text, static_cast<std::streamsize>(size));
      });
    }
    std::vector<char> piece;
    for (int r = 1; r < group.size; ++r) {
      for (;;) {
        MPI_Status status;
        MPI_Probe(r, kTextTag, MPI_COMM_WORLD, &status);
        int size = 0;
        MPI_Get_count(&status, MPI_CHAR, &size);
        piece.resize(static_cast<std::size_t>(size));
        MPI_Recv(piece.data(), size, MPI_CHAR, r, kTextTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        if (size == 0) break;
        std::cout.write(piece.data(), size);
      }
    }
    std::cout.flush();
    return;
  }
  std::vector<char> pending;
  const auto send = [&pending] {
    MPI_Send(pending.data(), static_cast<int>(pending.size()), MPI_CHAR, 0, kTextTag,
             MPI_COMM_WORLD);
    pending.clear();
  };
  if (included) {
    mine([&](const char* text, std::size_t bytes) {
      while (bytes > 0) {
        const std::size_t room = kPiece - pending.size();
        const std::size_t now = bytes < room ? bytes : room;
        pending.insert(pending.end(), text, text + now);
        text += now;
        bytes -= now;
        if (pending.size() == kPiece) send();
      }
    });
  }
  if (!pending.empty()) send();
  send();  // the end
}

// What print writes on std::cout, caught.
template <typename Print>
auto CatchInto(std::string* caught, Print print) {
  std::stringbuf buffer;
  struct Keep {
    std::stringbuf* buffer;
    std::string* caught;
    ~Keep() { *caught = buffer->str(); }
  } keep{&buffer, caught};
  const CoutInto capture(&buffer);
  return print();
}

// What RaiseExtractionError throws for error, caught: a text payload, or a
// plain std::exception (then text is empty and is_text false).
struct RaisedError {
  bool is_text = false;
  std::string text;
};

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

// Moves the raised error from its process to process 0.
RaisedError ErrorOnFirst(const RaisedError& raised, int owner, const ProcessGroup& group) {
  if (owner == 0) return raised;
  if (group.rank == owner) {
    std::uint64_t head[2] = {raised.is_text ? 1u : 0u, raised.text.size()};
    MPI_Send(head, 2, MPI_UINT64_T, 0, kErrorTag, MPI_COMM_WORLD);
    MPI_Send(raised.text.data(), static_cast<int>(raised.text.size()), MPI_CHAR, 0, kErrorTag,
             MPI_COMM_WORLD);
    return raised;
  }
  RaisedError received;
  if (group.rank != 0) return received;
  std::uint64_t head[2] = {0, 0};
  MPI_Recv(head, 2, MPI_UINT64_T, owner, kErrorTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  received.is_text = head[0] == 1;
  received.text.resize(static_cast<std::size_t>(head[1]));
  MPI_Recv(received.text.data(), static_cast<int>(head[1]), MPI_CHAR, owner, kErrorTag,
           MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  return received;
}

// The pictures of a share that could not be read, told to process 0 so that
// it can sum up the whole list's reading as classify does.
struct Unreadable {
  std::uint64_t count = 0;
  std::vector<std::string> first;  // the first names, enough for any summary

  void Add(const std::string& path) {
    if (first.size() < kUnreadableNamesSent) first.push_back(path);
    ++count;
  }
};

// Notes every picture of the list after the first in *summary, in list
// order as far as the summary can tell: each process's unreadable pictures
// (their first names), then the readable rest.
void NoteTheRest(const Unreadable& mine, std::size_t total, const ProcessGroup& group,
                 ReadingSummary* summary) {
  const BMP blank;
  std::uint64_t unreadable = 0;
  const auto note = [&](const Unreadable& share) {
    for (const std::string& path : share.first) summary->Note(path, blank, false);
    for (std::uint64_t n = share.first.size(); n < share.count; ++n) {
      summary->Note(std::string(), blank, false);
    }
    unreadable += share.count;
  };
  if (group.rank != 0) {
    std::uint64_t head[2] = {mine.count, mine.first.size()};
    MPI_Send(head, 2, MPI_UINT64_T, 0, kSummaryTag, MPI_COMM_WORLD);
    for (const std::string& path : mine.first) {
      MPI_Send(path.data(), static_cast<int>(path.size()), MPI_CHAR, 0, kSummaryTag,
               MPI_COMM_WORLD);
    }
    return;
  }
  note(mine);
  for (int r = 1; r < group.size; ++r) {
    Unreadable share;
    std::uint64_t head[2] = {0, 0};
    MPI_Recv(head, 2, MPI_UINT64_T, r, kSummaryTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    share.count = head[0];
    for (std::uint64_t n = 0; n < head[1]; ++n) {
      MPI_Status status;
      MPI_Probe(r, kSummaryTag, MPI_COMM_WORLD, &status);
      int size = 0;
      MPI_Get_count(&status, MPI_CHAR, &size);
      std::string path(static_cast<std::size_t>(size), '\0');
      MPI_Recv(path.data(), size, MPI_CHAR, r, kSummaryTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      share.first.push_back(std::move(path));
    }
    note(share);
  }
  for (std::uint64_t n = 1 + unreadable; n < total; ++n) summary->Note(std::string(), blank, true);
}

// The process whose share holds list entry index.
int Owner(std::size_t index, const ListShare& share, const ProcessGroup& group) {
  int owner = 0;
  while (owner + 1 < group.size && ShareStart(share.total, owner + 1, group.size) <= index) {
    ++owner;
  }
  return owner;
}

}  // namespace

void ExtractShare(const std::string& list_path, const ListShare& share, const ProcessGroup& group,
                  const FeatureVectorHandler& on_vector) {
  TextSpool reading;  // the reads' lines
  std::optional<ImageFeatures> extraction;
  HeldLines held(BlankPictureLines(&extraction));  // the extraction's lines, after every read's
  std::string caught;
  ReadingSummary summary;  // process 0's, of the whole list in the end
  Unreadable unreadable;   // this share's, the list's first picture aside
  // A process that cannot hold its lines stops every process, before any
  // picture is read, or before anything is printed.
  const auto stop_on_spools = [&] { StopOnAnyRefusal(reading.failure(), group); };
  stop_on_spools();
  std::exception_ptr error;
  std::uint64_t error_index = kNoError;
  BMP image;

  // The list's first picture fixes the working size: process 0, whose share
  // begins with it, reads it and tells the others.
  FirstPicture first;
  if (group.rank == 0) {
    const std::string& path = share.entry(0).first;
    const bool readable = reading.Catch([&] { return ReadFirstPicture(path, &image); });
    summary.Note(path, image, readable);
    CatchInto(&caught, [&] {
      try {
        extraction.emplace(image, ExtractionPath::kFastest);
      } catch (...) {
        error = std::current_exception();
        error_index = 0;
      }
    });
    held.AddText(caught);
    first = {extraction ? extraction->rows() : 0, extraction ? extraction->cols() : 0,
             extraction ? 1 : 0};
  }
  if (group.size > 1) MPI_Bcast(&first, 3, MPI_INT, 0, MPI_COMM_WORLD);
  if (group.rank != 0 && first.usable == 1) {
    // Only the sides count when they are within the frame.
    BMP sized;
    sized.SetSize(first.cols, first.rows);
    extraction.emplace(sized, ExtractionPath::kFastest);
  }

  for (std::size_t index = share.begin; index < share.end; ++index) {
    const auto& [path, label] = share.entry(index);
    if (index > 0) {
      // Without a working size the rest is only read, as the first was.
      const bool readable = reading.Catch([&, &path = path] {
        return extraction ? extraction->ReadPicture(path, &image) : ReadFirstPicture(path, &image);
      });
      if (!readable) unreadable.Add(path);
    }
    if (error || !extraction) continue;
    const std::vector<float>* features = CatchInto(&caught, [&]() -> const std::vector<float>* {
      try {
        return &extraction->Compute(image);
      } catch (...) {
        error = std::current_exception();
        error_index = index;
        return nullptr;
      }
    });
    held.Add(caught, image.TellWidth(), image.TellHeight());
    if (features != nullptr) on_vector(*features, label);
  }

  std::uint64_t first_error = error_index;
  if (group.size > 1) {
    MPI_Allreduce(&error_index, &first_error, 1, MPI_UINT64_T, MPI_MIN, MPI_COMM_WORLD);
  }
  RaisedError raised;
  if (first_error != kNoError && error_index == first_error) {
    raised = CatchInto(&caught, [&] { return RaiseCaught(error); });
    held.AddText(caught);
  }
  stop_on_spools();
  PrintInRankOrder([&reading](const auto& take) { reading.Replay(take); }, true, group);
  // The extraction's lines stop at the first error of the whole list.
  PrintInRankOrder([&held](const auto& take) { held.Replay(take); },
                   first_error == kNoError || share.begin <= first_error, group);
  // On standard error, as classify tells it: what could not be read, and on
  // a stop a first picture of a size the features cannot use.
  NoteTheRest(unreadable, share.total, group, &summary);
  if (group.rank == 0) Tell(summary.UnreadableLine(list_path));
  if (first_error == kNoError) return;

  raised = ErrorOnFirst(raised, Owner(static_cast<std::size_t>(first_error), share, group), group);
  if (group.rank == 0) Tell(summary.FirstSizeLine());
  StopTogether(group, raised.is_text ? std::make_exception_ptr(raised.text)
                                     : std::make_exception_ptr(std::exception()));
}
