/*
 * Prints the text of all processes through process 0, which takes the ranks one after another.
 * Senders cut their text into pieces of at most kPiece bytes, and an empty piece tells process 0
 * to go on to the next rank.
 */
#include "distributed/gather/rank_order_text.h"

#include <iostream>
#include <string>
#include <vector>

#include "distributed/job/message_tags.h"
#include "distributed/job/text_message.h"

namespace {

// Pieces of text in one message: far below MPI's int counts.
constexpr std::size_t kPiece = std::size_t{1} << 20;

void PrintEveryShare(const HeldReplay& mine, bool included, const ProcessGroup& group) {
  if (included) {
    mine([](const char* text, std::size_t size) {
      std::cout.write(text, static_cast<std::streamsize>(size));
    });
  }
  for (int r = 1; r < group.size; ++r) {
    for (;;) {
      const std::string piece = ReceiveText(r, kTextTag, group);
      if (piece.empty()) break;
      std::cout.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
  }
  std::cout.flush();
}

void SendToFirst(const HeldReplay& mine, bool included, const ProcessGroup& group) {
  std::vector<char> pending;
  const auto send = [&pending, &group] {
    SendText(pending.data(), pending.size(), 0, kTextTag, group);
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
        // Sending at exactly kPiece empties the buffer, so room is above zero on the next pass and
        // the loop advances.
        if (pending.size() == kPiece) send();
      }
    });
  }
  // An empty buffer sent here would end this rank's text early, and the real end mark would be
  // left for the next call to take.
  if (!pending.empty()) send();
  send();  // the end
}

}  // namespace

void PrintInRankOrder(const HeldReplay& mine, bool included, const ProcessGroup& group) {
  if (group.rank == 0) {
    PrintEveryShare(mine, included, group);
  } else {
    SendToFirst(mine, included, group);
  }
}
