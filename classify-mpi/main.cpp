// classify-mpi: classify's train and predict modes spread over the processes
// of an MPI job, each reading and describing its share of the list.
//   mpirun -np 4 classify-mpi -t -d train.txt -m model.txt

#include <mpi.h>
#include <stdlib.h>

#include <string>

#include "cmdline/classify/classify_command_line.h"
#include "cmdline/program_edge.h"
#include "distributed/job/plain_output.h"
#include "distributed/job/process_group.h"
#include "distributed/job/stop_together.h"
#include "distributed/share/outputs_spare_share.h"
#include "classify-mpi/workflow.h"

namespace {

// classify cross-validates on one machine's cores; across processes only
// the cost and the class weights apply.
std::string CrossValidationRefusal(const CommandLineProcessing::ArgvParser& parser,
                                   const ClassifyCommand& command) {
  for (const char* name : {"folds", "search_cost", "threads"}) {
    if (parser.foundOption(name)) {
      return std::string("Option --") + name +
             " is classify's: classify-mpi does not cross-validate (it takes --cost and "
             "--balance_classes).";
    }
  }
  return command.refusal;
}

int Run(int argc, char** argv, const ProcessGroup& group) {
  using namespace CommandLineProcessing;
  ArgvParser help;
  DefineClassifyMpiHelp(help);
  ArgvParser parser;
  DefineClassifyOptions(parser);
  DefineTrainingOptions(parser);
  // Every process parses the same arguments; process 0 answers.
  const int parsed =
      group.rank == 0 ? ParseOrReport(parser, help, argc, argv) : parser.parse(argc, argv);
  if (parsed != ParseOk) return parsed;

  const ClassifyCommand command = ReadClassifyCommand(parser);
  // The same arguments give the same refusal on every process.
  const std::string choices_refusal = CrossValidationRefusal(parser, command);
  if (!choices_refusal.empty()) return group.rank == 0 ? ReportFailure(choices_refusal) : 1;
  ClassifyFiles files;
  files.data_set_path = command.data_set_path;
  files.model_path = command.model_path;
  files.writes_model = command.train;
  files.writes_predictions = command.write_predictions;
  files.predictions_path = command.predictions_path;
  // Process 0 alone writes the outputs, so it alone decides, before any
  // picture is read, whether they can be written; all stop on a refusal.
  // Each process then compares them with the pictures of its own share.
  const std::string refusal = group.rank == 0 ? RefusalOfOutputs(files) : "";
  if (!refusal.empty()) ReportFailure(refusal);
  if (!FirstProcessSays(refusal.empty(), group)) return 1;
  if (command.train || command.predict) {
    RequireOutputsSpareShares(files, command.train ? "train" : "predict", group);
  }

  if (command.train) {
    TrainAcrossProcesses(command.data_set_path, command.model_path, group, command.training.cost,
                         command.training.balance_classes, command.training.feature_set);
  }
  if (command.predict) {
    if (!command.write_predictions) {
      return group.rank == 0 ? ReportFailure("Option --predicted_labels not found!") : 1;
    }
    PredictAcrossProcesses(command.data_set_path, command.model_path, command.predictions_path,
                           group);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A process that waits for the others gives up its core (unless the user
  // set otherwise): on a machine shared with other work, one that spins takes
  // the core from the very process it waits for.
  setenv("OMPI_MCA_mpi_yield_when_idle", "1", 0);
  // Before MPI opens its own files: one of them would otherwise take the
  // place of a closed standard output, and the lines meant for it would go
  // there.
  KeepStandardDescriptorsOpen();
  // Only this thread calls MPI; another one may copy standard output.
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  const ProcessGroup group = WholeJob();
  // Whether this process ended where all the others end too; if not, they
  // would wait for it for ever, and the whole job is ended instead.
  bool ended_together = false;
  int status;
  {
    const PlainOutput plain_output;  // until all printed has reached the output
    status = GuardedMain([&] {
      try {
        const int result = Run(argc, argv, group);
        ended_together = true;
        return result;
      } catch (const TogetherStop& stop) {
        ended_together = true;
        if (stop.error) std::rethrow_exception(stop.error);
        return 1;
      }
    });
  }
  if (!ended_together) MPI_Abort(group.comm, status != 0 ? status : 1);
  MPI_Finalize();
  return status;
}
