// Placeholder until the evaluation tool lands.
namespace {}
