// Held lines come out exactly once, in order, whatever the temporary file
// they spill to does.

#include "messages/held_text.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

// Under a file size limit the spill file takes nothing, part of the first
// spill, part of a later line, or everything; what was given is printed once.
TEST(HeldText, PrintsEveryLineOnceWhateverTheSpillFileTakes) {
  constexpr std::size_t kInMemory = 4096;
  for (const rlim_t limit : {rlim_t{0}, rlim_t{1000}, rlim_t{6000}, rlim_t{50001}, RLIM_INFINITY}) {
    SCOPED_TRACE(limit);
    const int status = InChild([&] {
      // As the program edge does: a refused write, not a signal.
      signal(SIGXFSZ, SIG_IGN);
      const struct rlimit size = {limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) return 2;
      HeldText held(kInMemory);
      std::string given;
      for (int line = 0; line < 1000; ++line) {
        const std::string text = "picture " + std::to_string(line) + " warns about its size\n";
        held.Append(text);
        given += text;
      }
      std::ostringstream printed;
      held.PrintTo(printed);
      if (printed.str() != given) return 1;
      // Held text starts afresh after printing.
      std::ostringstream again;
      held.Append("once more\n");
      held.PrintTo(again);
      return again.str() == "once more\n" && held.empty() ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
  }
}

// A TMPDIR that is no folder fails the spill file, named; nothing goes to
// another folder instead.
TEST(HeldText, SpillsIntoTheTemporaryFolderTheUserChose) {
  const TempDir dir;
  const std::string file = dir.Write("file", "");
  const int status = InChild([&] {
    setenv("TMPDIR", file.c_str(), 1);
    HeldText held(0);
    held.Append("line\n");
    try {
      if (held.failure()) std::rethrow_exception(held.failure());
    } catch (const std::exception& failure) {
      return std::string(failure.what()).find("\"" + file + "\"") != std::string::npos ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(status, 0);
}

TEST(HeldText, CaughtTextComesBackInOrderAsOftenAsReplayed) {
  HeldText spool(0);
  std::string printed;
  for (int i = 0; i < 20000; ++i) printed += "line " + std::to_string(i) + "\n";
  const int result = spool.Catch([&] {
    std::cout << printed.substr(0, 1000) << std::flush;
    std::cout << printed.substr(1000);
    return 42;
  });
  EXPECT_EQ(result, 42);
  spool.Catch([] { std::cout << "last"; });
  EXPECT_EQ(spool.size(), printed.size() + 4);
  std::string replayed;
  spool.Replay([&](const char* text, std::size_t size) { replayed.append(text, size); });
  EXPECT_EQ(replayed, printed + "last");
  spool.Catch([] { std::cout << "!"; });
  replayed.clear();
  spool.Replay([&](const char* text, std::size_t size) { replayed.append(text, size); });
  EXPECT_EQ(replayed, printed + "last!");
}

}  // namespace
