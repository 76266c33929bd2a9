/*
 * Fills one TReportPage step by step and has ReplaceFile write it through WriteReportPage. The
 * order matters: the output path is checked before the lists are loaded, and the confusion must be
 * built before the pictures to show, and so the sources to look up, are known. A failing step
 * returns before the later ones run, so the page is replaced only when its contents are complete.
 */
#include "report/workflow.h"

#include <cstdio>
#include <iostream>
#include <vector>

#include "cmdline/program_edge.h"
#include "labels/data_set/picture_paths.h"
#include "labels/pairing/label_map.h"
#include "messages/quoted_path.h"
#include "output/replace_file.h"
#include "output/spared_inputs.h"
#include "report/inputs/class_names.h"
#include "report/page/confusion.h"
#include "report/page/report_page.h"

int WriteReport(const ReportFiles& files) {
  TReportPage page;
  page.ground_truth_path = files.ground_truth_path;
  page.predictions_path = files.predictions_path;
  const std::string& output_path = files.output_path;
  std::string error;
  std::vector<RunInput> inputs = {{"ground-truth list", page.ground_truth_path},
                                  {"predictions file", page.predictions_path}};
  if (files.names_path) inputs.push_back({"class names file", *files.names_path});
  if (files.sources_path) inputs.push_back({"sources file", *files.sources_path});
  // The picture paths are passed as a function, so the ground-truth list is read for them only if
  // the check calls it.
  if (!CanReplaceFile(output_path, &error) ||
      !OutputSparesInputs(
          output_path, inputs, [&page] { return PicturePaths(page.ground_truth_path); }, &error)) {
    return ReportFailure("Cannot write the report page " + error);
  }
  if (files.names_path && !LoadClassNames(*files.names_path, &page.names, &error)) {
    return ReportFailure("Cannot write the report: " + error);
  }

  TLabelMap ground_truth;
  TLabelMap predicted;
  LoadLabels(page.ground_truth_path, &ground_truth);
  LoadLabels(page.predictions_path, &predicted);
  const TLabelPairing pairing = BuildConfusion(ground_truth, predicted, &page.confusion);
  if (pairing.result != PairingResult::kPaired) {
    // Where evaluate writes them: these lists cannot be compared.
    std::cout << PairingFailureMessage(pairing) << std::endl;
    return 1;
  }
  // ShownMisclassified reads page.confusion, so this has to follow BuildConfusion. Sources are
  // asked for the pictures on the page, not for the whole list.
  if (files.sources_path &&
      !LoadPictureSources(*files.sources_path, ShownMisclassified(page.confusion), &page.sources,
                          &error)) {
    return ReportFailure("Cannot write the report: " + error);
  }
  if (files.sources_path) {
    // Compares how many pictures are shown with how many sources were found. A note is a warning
    // and does not stop the run.
    page.sources_note = UnnamedSourcesNote(
        *files.sources_path, ShownMisclassified(page.confusion).size(), page.sources.size());
    if (!page.sources_note.empty()) std::cerr << "Warning: " << page.sources_note << std::endl;
  }
  if (!ReplaceFile(
          output_path, [&page](std::FILE* out) { return WriteReportPage(page, out); }, &error)) {
    return ReportFailure("Cannot write the report page " + error);
  }
  // The same quotient and the same ShareText as in the page's summary, so the two figures agree.
  const double accuracy =
      static_cast<double>(page.confusion.correct) / static_cast<double>(page.confusion.images);
  std::cout << "Precision: " << ShareText(accuracy) << std::endl;
  std::cout << "Report page written to " << QuotedPath(output_path) << "." << std::endl;
  return 0;
}
