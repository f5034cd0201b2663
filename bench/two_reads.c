/* The physical floor of one file as pexolin-batch solves it: a plain C
 * program that takes a list of paths (one a line) and, per file, opens it,
 * read()s it to the end in 64 KiB blocks counting its line ends, does that
 * a second time from the start, closes it, and prints one line, as the
 * batch does. No run that reads a file twice can cost less.
 *
 *   two_reads [--reopen] LIST
 *
 * With --reopen the file is closed after the first reading and opened again
 * for the second, as pexolin's second reading must be: the floor of a run
 * that opens the file twice. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static unsigned char block[1 << 16];

/* Line ends from the descriptor's position to the end, or -1. */
static long countLineEnds(int fd) {
  long ends = 0;
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0) return -1;
    if (n == 0) return ends;
    for (ssize_t i = 0; i < n; ++i) ends += block[i] == '\n';
  }
}

int main(int argc, char** argv) {
  const int reopen = argc == 3 && strcmp(argv[1], "--reopen") == 0;
  if (argc != 2 + reopen) {
    fputs("usage: two_reads [--reopen] LIST\n", stderr);
    return 64;
  }
  const char* const listPath = argv[argc - 1];
  FILE* list = fopen(listPath, "r");
  if (list == NULL) {
    perror(listPath);
    return 66;
  }
  char path[4096];
  while (fgets(path, sizeof path, list) != NULL) {
    path[strcspn(path, "\n")] = '\0';
    if (path[0] == '\0') continue;
    long ends = -1;
    int fd = open(path, O_RDONLY);
    if (fd >= 0) {
      const long first = countLineEnds(fd);
      long second = -1;
      if (reopen) {
        close(fd);
        fd = open(path, O_RDONLY);
        if (fd >= 0) second = countLineEnds(fd);
      } else if (lseek(fd, 0, SEEK_SET) == 0) {
        second = countLineEnds(fd);
      }
      if (fd >= 0) close(fd);
      /* Both counts are printed, so neither reading can be left out. */
      if (first >= 0 && second >= 0) ends = first + second;
    }
    printf("%s\t%ld\n", path, ends);
  }
  fclose(list);
  return fflush(stdout) == 0 ? 0 : 1;
}
