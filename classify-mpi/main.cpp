// classify-mpi: classify's train and predict modes spread over the processes
// of an MPI job, each reading and describing its share of the list.
//   mpirun -np 4 classify-mpi -t -d train.txt -m model.txt

#include <mpi.h>
#include <stdlib.h>

#include <string>

#include "cmdline/classify/classify_command_line.h"
#include "cmdline/classify/classify_outputs.h"
#include "cmdline/program_edge.h"
#include "distributed/plain_output.h"
#include "distributed/process_group.h"
#include "distributed/stop_together.h"
#include "distributed/workflows.h"

namespace {

int Run(int argc, char** argv, const ProcessGroup& group) {
  using namespace CommandLineProcessing;
  ArgvParser parser;
  DefineClassifyOptions(parser);
  // Every process parses the same arguments; process 0 answers.
  const int parsed = group.rank == 0 ? ParseOrReport(parser, argc, argv) : parser.parse(argc, argv);
  if (parsed != ParseOk) return parsed;

  const std::string data_set_path = parser.optionValue("data_set");
  const std::string model_path = parser.optionValue("model");
  const bool train = parser.foundOption("train");
  const bool predict = parser.foundOption("predict");
  const bool write_predictions = predict && parser.foundOption("predicted_labels");
  const std::string predictions_path =
      write_predictions ? parser.optionValue("predicted_labels") : std::string();

  // Process 0 alone writes the outputs, so it alone decides, before any
  // picture is read, whether they can be written; all stop on a refusal.
  const bool accepted =
      group.rank != 0 || ClassifyOutputsAccepted(data_set_path, model_path, train,
                                                 write_predictions, predictions_path);
  if (!FirstProcessSays(accepted, group)) return 1;

  if (train) TrainAcrossProcesses(data_set_path, model_path, group);
  if (predict) {
    if (!write_predictions) {
      return group.rank == 0 ? ReportFailure("Option --predicted_labels not found!") : 1;
    }
    PredictAcrossProcesses(data_set_path, model_path, predictions_path, group);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A process that waits for the others gives up its core (unless the user
  // set otherwise): on a machine shared with other work, one that spins takes
  // the core from the very process it waits for.
  setenv("OMPI_MCA_mpi_yield_when_idle", "1", 0);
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
  if (!ended_together) MPI_Abort(MPI_COMM_WORLD, status != 0 ? status : 1);
  MPI_Finalize();
  return status;
}
