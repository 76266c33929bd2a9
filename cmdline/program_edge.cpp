#include "cmdline/program_edge.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>

#include "messages/terminal_text.h"

namespace {

// std::cout and C stdio (LIBLINEAR's progress lines) share the one stdout;
// whatever they still hold goes out now, and an earlier failed write of
// either counts.
bool StandardOutputWritten() {
  const bool stream_written = static_cast<bool>(std::cout.flush());
  const bool stdio_written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  return stream_written && stdio_written;
}

// A std::exception with no text of its own: a failed allocation, or one that
// the feature extraction caught and threw on as a plain std::exception.
bool SaysNothing(const std::exception& error) {
  const std::string what = error.what();
  return what.empty() || what == "std::exception";
}

int Run(const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::string& message) {
    return ReportFailure("The run stopped: " + message);
  } catch (const std::bad_alloc&) {
    return ReportFailure("The run stopped: not enough memory.");
  } catch (const std::exception& error) {
    if (SaysNothing(error)) return ReportFailure("The run stopped: not enough memory.");
    return ReportFailure(error.what());
  } catch (...) {
    return ReportFailure("The run stopped on an unknown error.");
  }
}

}  // namespace

void KeepStandardDescriptorsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower ones are open, so the lowest free descriptor is fd itself.
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // Without /dev/null (a bare chroot) the root folder holds the place:
    // every read and write on it fails, and no file of ours can take it.
    if (opened < 0) opened = open("/", O_RDONLY | O_DIRECTORY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

int ParseOrReport(CommandLineProcessing::ArgvParser& parser, int argc, const char* const* argv) {
  return ParseOrReport(parser, parser, argc, argv);
}

int ParseOrReport(CommandLineProcessing::ArgvParser& parser,
                  const CommandLineProcessing::ArgvParser& help, int argc,
                  const char* const* argv) {
  const int result = parser.parse(argc, argv);
  if (result == CommandLineProcessing::ParseHelpRequested) {
    // The help is the program's own text, lines and all.
    std::cout << help.parseErrorDescription(result) << std::endl;
  } else if (result != CommandLineProcessing::ParseOk) {
    // The description can show an argument as it was given.
    std::cout << ForTerminal(parser.parseErrorDescription(result), stdout) << std::endl;
  }
  return result;
}

int ReportFailure(const std::string& message) {
  std::cerr << "Error! " << ForTerminal(message, stderr) << std::endl;
  return 1;
}

int GuardedMain(const std::function<int()>& body) {
  KeepStandardDescriptorsOpen();
  // A write beyond the file size limit is then an error (EFBIG) that the
  // writer reports, not a signal that ends the run without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  const int status = Run(body);
  if (status == 0 && !StandardOutputWritten()) {
    return ReportFailure("Could not write to standard output.");
  }
  return status;
}
