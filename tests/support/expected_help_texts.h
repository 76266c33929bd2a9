/*
 * Fixed texts to compare with a program's help output character by character, so spaces, blank
 * lines and dashes all count. Each text runs from introduction through heading to options, with a
 * blank line after every option, the last included. A source can include this header or
 * program_definitions.h, not both, since both define kClassifyHelp and kEvaluateHelp; the copies
 * must stay identical if one test program links sources using either.
 */
#pragma once
// The help texts of the four programs, as usageDescription(80) returns them
// (the programs print one more line end). classify and evaluate open with
// the course line they always had; features and report with what they do.
inline const char kClassifyHelp[] =
    "Pellumar course, task 2. Talverin, 2013.\n"
    "\n"
    "Available options\n"
    "-----------------\n"
    "-h, --help\n"
    "    Print this help message\n"
    "\n"
    "-d <value>, --data_set <value> [required]\n"
    "    File with dataset\n"
    "\n"
    "-m <value>, --model <value> [required]\n"
    "    Path to file to save or load model\n"
    "\n"
    "-l <value>, --predicted_labels <value>\n"
    "    Path to file to save prediction results\n"
    "\n"
    "-t, --train\n"
    "    Train classifier\n"
    "\n"
    "-p, --predict\n"
    "    Predict dataset\n"
    "\n";

// Here -p takes a value and is required, while in kClassifyHelp the same letter is a plain switch.
inline const char kEvaluateHelp[] =
    "Pellumar course, program for testing task 2. Talverin, 2013.\n"
    "\n"
    "Available options\n"
    "-----------------\n"
    "-h, --help\n"
    "    Print this help message\n"
    "\n"
    "-g <value>, --gt_labels <value> [required]\n"
    "    File with ground truth labels\n"
    "\n"
    "-p <value>, --predicted_labels <value> [required]\n"
    "    File with predicted labels\n"
    "\n";

// The -o entry has no [required] mark because output goes to standard output without it; in
// kReportHelp the same option carries the mark.
inline const char kFeaturesHelp[] =
    "Writes the feature vectors of a data set's pictures in LIBLINEAR's format.\n"
    "\n"
    "Available options\n"
    "-----------------\n"
    "-h, --help\n"
    "    Print this help message\n"
    "\n"
    "-d <value>, --data_set <value> [required]\n"
    "    File with dataset\n"
    "\n"
    "-o <value>, --output <value>\n"
    "    Path to file to save feature vectors (standard output if absent)\n"
    "\n";

// Of the options that take a value, -n alone may be left out.
inline const char kReportHelp[] =
    "Writes an HTML page that compares predicted labels with the ground truth.\n"
    "\n"
    "Available options\n"
    "-----------------\n"
    "-h, --help\n"
    "    Print this help message\n"
    "\n"
    "-g <value>, --gt_labels <value> [required]\n"
    "    File with ground truth labels\n"
    "\n"
    "-p <value>, --predicted_labels <value> [required]\n"
    "    File with predicted labels\n"
    "\n"
    "-o <value>, --output <value> [required]\n"
    "    Path to file to save the report page\n"
    "\n"
    "-n <value>, --names <value>\n"
    "    File with class names, one label and name per line\n"
    "\n";
