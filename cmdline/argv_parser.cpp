// Placeholder until the option parser lands.
namespace {}
