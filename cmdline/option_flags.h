#ifndef CMDLINE_OPTION_FLAGS_H
#define CMDLINE_OPTION_FLAGS_H

namespace CommandLineProcessing {

// Attributes of an option, combined as a bit set (0 means neither).
enum OptionFlags { RequiresValue = 1, RequiredOption = 2 };

}  // namespace CommandLineProcessing

#endif
