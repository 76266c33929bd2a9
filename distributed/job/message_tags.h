#pragma once
// The tags of the point-to-point messages between the processes, in one
// place so that no two exchanges can take each other's messages.

enum MessageTag : int {
  kTextTag = 1,     // held-back lines, printed by process 0 in rank order
  kErrorTag = 2,    // the list's first extraction error, to process 0
  kSummaryTag = 3,  // a share's unreadable pictures, to process 0
  kRefusalTag = 4,  // the refusal that stops every process, to process 0
};
