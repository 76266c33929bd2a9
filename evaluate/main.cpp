// Placeholder until the evaluation tool lands.
int main() { return 1; }
