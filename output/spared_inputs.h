#pragma once
// An output never takes the place of a file the same run reads: each output
// path is checked against the run's inputs before any work.

#include <functional>
#include <string>
#include <vector>

// A file a run reads, and what it is to the run ("data set list").
struct RunInput {
  std::string role;
  std::string path;
};

// Gives false when output_path names the same file as one of inputs or of
// the pictures that pictures() lists (same device and inode, symbolic links
// followed), with the quoted path and the reason naming the input in *error,
// written to follow words such as "Cannot write the model file ". Only a
// regular file that exists can be lost, so for any other output path nothing
// is compared and pictures is never asked.
bool OutputSparesInputs(const std::string& output_path, const std::vector<RunInput>& inputs,
                        const std::function<std::vector<std::string>()>& pictures,
                        std::string* error);

// Gives false when second_path would name the same file as first_path, both
// outputs of one run (one would take the other's place): the same existing
// file, or a name not yet taken, named alike in the same folder. The reason,
// naming first_path and its role, is in *error as above.
bool OutputsDiffer(const std::string& first_path, const std::string& first_role,
                   const std::string& second_path, std::string* error);
