/* The floor pexolin-batch is measured against, per file: a plain C program
 * that takes a list of paths (one a line), opens each file twice and reads
 * every byte with getc, and prints one line per file, as the batch does.
 * Whatever a batch does beyond that costs more than this.
 *
 *   batch_floor LIST */
#include <stdio.h>
#include <string.h>

static long readOnce(const char* path) {
  FILE* in = fopen(path, "rb");
  if (in == NULL) return -1;
  long bytes = 0;
  while (getc(in) != EOF) ++bytes;
  fclose(in);
  return bytes;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: batch_floor LIST\n", stderr);
    return 64;
  }
  FILE* list = fopen(argv[1], "r");
  if (list == NULL) {
    perror(argv[1]);
    return 66;
  }
  char path[4096];
  while (fgets(path, sizeof path, list) != NULL) {
    path[strcspn(path, "\n")] = '\0';
    if (path[0] == '\0') continue;
    const long first = readOnce(path);
    const long second = readOnce(path);
    /* The byte counts keep both readings from being optimised away. */
    printf("%s\t%ld\n", path, first + second);
  }
  fclose(list);
  return fflush(stdout) == 0 ? 0 : 1;
}
