/* Preloaded into a program that links LIBLINEAR dynamically, tells how much
 * of its run is spent inside LIBLINEAR:
 *
 *   LD_PRELOAD=build/bench/liblinear_timer.so build/bin/classify ...
 *
 * It stands in for train(), predict(), predict_values() and
 * predict_probability(), forwards each call to the real one and adds up the
 * wall time, and for train() also the process's CPU time, which moves less
 * on a busy machine (per predict() call the extra clock would cost more than
 * a short prediction). predict() calls predict_values() through the library's own
 * symbol table, so that inner call reaches this file too: only the outermost
 * call of a thread is counted. At exit, for every function that was called,
 * one line on standard error:
 *
 *   liblinear train(): 7.612 s in 1 calls, CPU 7.480 s
 *   liblinear predict(): 0.140 s in 10000 calls
 *
 * and for every train() call, before it runs, the size of the problem it was
 * given as LIBLINEAR holds it in memory (16-byte nodes including each row's
 * terminator, an 8-byte label and an 8-byte row pointer per row):
 *
 *   liblinear train() problem: 2000 rows, 7616 columns, 812345 non-zero nodes,
 *     problem bytes: 13061520     (one line)
 *
 * The tallies live in this file's statics: a preloaded library sees the
 * process only through the calls it intercepts, so they cannot be anywhere
 * else. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <linear.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

struct tally {
  const char *name;
  atomic_uint_least64_t nanoseconds;
  atomic_uint_least64_t calls;
  atomic_uint_least64_t cpu_nanoseconds; /* train() only */
};

enum { TRAIN, PREDICT, PREDICT_VALUES, PREDICT_PROBABILITY, FUNCTIONS };

static struct tally tallies[FUNCTIONS] = {
    [TRAIN] = {.name = "train"},
    [PREDICT] = {.name = "predict"},
    [PREDICT_VALUES] = {.name = "predict_values"},
    [PREDICT_PROBABILITY] = {.name = "predict_probability"},
};

/* Calls of the wrapped functions under way in this thread. */
static _Thread_local int depth;

/* The real functions, looked up once, on the first call of any of them:
 * a program that never calls LIBLINEAR never needs it loaded. */
static struct {
  struct model *(*train)(const struct problem *, const struct parameter *);
  double (*predict)(const struct model *, const struct feature_node *);
  double (*predict_values)(const struct model *, const struct feature_node *, double *);
  double (*predict_probability)(const struct model *, const struct feature_node *, double *);
} real;
static pthread_once_t real_found = PTHREAD_ONCE_INIT;

static void *next_definition(const char *name) {
  void *function = dlsym(RTLD_NEXT, name);
  if (function == NULL) {
    fprintf(stderr, "liblinear_timer: no %s() in the libraries loaded after this one\n", name);
    abort();
  }
  return function;
}

static void find_real(void) {
  *(void **)&real.train = next_definition("train");
  *(void **)&real.predict = next_definition("predict");
  *(void **)&real.predict_values = next_definition("predict_values");
  *(void **)&real.predict_probability = next_definition("predict_probability");
}

static uint64_t clock_ns(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

static uint64_t now_ns(void) {
  return clock_ns(CLOCK_MONOTONIC);
}

/* Starts a call; returns its start time, or 0 for a call inside another. */
static uint64_t enter(void) {
  return depth++ == 0 ? now_ns() : 0;
}

static void leave(int which, uint64_t start) {
  --depth;
  if (start == 0) return;
  atomic_fetch_add(&tallies[which].nanoseconds, now_ns() - start);
  atomic_fetch_add(&tallies[which].calls, 1);
}

static void report_problem(const struct problem *prob) {
  uint64_t nodes = 0;
  for (int i = 0; i < prob->l; ++i) {
    const struct feature_node *node = prob->x[i];
    while (node->index != -1) ++node;
    nodes += (uint64_t)(node - prob->x[i]);
  }
  const uint64_t rows = prob->l > 0 ? (uint64_t)prob->l : 0;
  const uint64_t bytes = 16 * nodes + rows * (16 + 8 + 8);
  fprintf(stderr,
          "liblinear train() problem: %llu rows, %d columns, %llu non-zero nodes, "
          "problem bytes: %llu\n",
          (unsigned long long)rows, prob->n, (unsigned long long)nodes, (unsigned long long)bytes);
}

struct model *train(const struct problem *prob, const struct parameter *param) {
  pthread_once(&real_found, find_real);
  if (depth == 0) report_problem(prob);
  const uint64_t cpu_start = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
  const uint64_t start = enter();
  struct model *result = real.train(prob, param);
  if (start != 0) {
    atomic_fetch_add(&tallies[TRAIN].cpu_nanoseconds,
                     clock_ns(CLOCK_PROCESS_CPUTIME_ID) - cpu_start);
  }
  leave(TRAIN, start);
  return result;
}

double predict(const struct model *model_, const struct feature_node *x) {
  pthread_once(&real_found, find_real);
  const uint64_t start = enter();
  const double result = real.predict(model_, x);
  leave(PREDICT, start);
  return result;
}

double predict_values(const struct model *model_, const struct feature_node *x,
                      double *dec_values) {
  pthread_once(&real_found, find_real);
  const uint64_t start = enter();
  const double result = real.predict_values(model_, x, dec_values);
  leave(PREDICT_VALUES, start);
  return result;
}

double predict_probability(const struct model *model_, const struct feature_node *x,
                           double *prob_estimates) {
  pthread_once(&real_found, find_real);
  const uint64_t start = enter();
  const double result = real.predict_probability(model_, x, prob_estimates);
  leave(PREDICT_PROBABILITY, start);
  return result;
}

__attribute__((destructor)) static void report_times(void) {
  for (int i = 0; i < FUNCTIONS; ++i) {
    const uint64_t calls = atomic_load(&tallies[i].calls);
    if (calls == 0) continue;
    fprintf(stderr, "liblinear %s(): %.3f s in %llu calls", tallies[i].name,
            (double)atomic_load(&tallies[i].nanoseconds) / 1e9, (unsigned long long)calls);
    if (i == TRAIN) {
      fprintf(stderr, ", CPU %.3f s", (double)atomic_load(&tallies[i].cpu_nanoseconds) / 1e9);
    }
    fputc('\n', stderr);
  }
}
