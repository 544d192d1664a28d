// Program entry (placeholder until the window and main loop exist).
int main() { return 0; }
