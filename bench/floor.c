/* The floor pexolin is measured against: a plain C program that only reads
 * "8-pexo~1.in" twice, byte by byte through stdio, and writes one line to
 * "pexolin.out". Whatever pexolin does beyond that costs more than this. */
#include <stdio.h>

static long readOnce(void) {
  FILE* in = fopen("8-pexo~1.in", "rb");
  if (in == NULL) return -1;
  long bytes = 0;
  while (fgetc(in) != EOF) ++bytes;
  fclose(in);
  return bytes;
}

int main(void) {
  const long first = readOnce();
  const long second = readOnce();
  FILE* out = fopen("pexolin.out", "wb");
  if (out == NULL) return 1;
  /* The byte count keeps both readings from being optimised away. */
  fprintf(out, "%ld\r\n", first + second);
  return fclose(out) == 0 ? 0 : 1;
}
