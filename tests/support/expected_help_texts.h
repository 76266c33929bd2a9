#pragma once
// The help texts of the two programs, as usageDescription(80) returns them
// (the programs print one more line end).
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
