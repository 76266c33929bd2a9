#pragma once
// Independent tasks spread over threads. Which thread runs which task is left
// to chance, so a task must write only what belongs to it (its own result,
// the buffers of the thread it runs on): then the results are the same for
// any number of threads.

#include <cstddef>
#include <functional>

// Runs task(index, thread) for every index below count on up to threads
// threads (thread numbers from 0), and returns when all are done. The first
// exception a task throws is thrown again here, after every thread stopped;
// tasks not yet started then do not run.
void RunTasks(std::size_t count, int threads,
              const std::function<void(std::size_t index, int thread)>& task);

// The processors this process may run on (its affinity), at least 1.
int AvailableProcessors();
