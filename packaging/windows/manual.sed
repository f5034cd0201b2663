# The manual pages as the zip's plain text: worded for Windows where the
# programs differ there, and in CR LF for Notepad and `type`. The whole page
# is taken at once, as groff may break a phrase over two lines.
:whole
N
$!b whole
s/(killed[[:space:]]\{1,\}by[[:space:]]\{1,\}SIGINT,[[:space:]]\{1,\}which[[:space:]]\{1,\}a[[:space:]]\{1,\}shell[[:space:]]\{1,\}shows[[:space:]]\{1,\}as[[:space:]]\{1,\}130)/(as Windows' own handler ends a program on a break)/g
s/(SIGINT)/(Ctrl-C or Ctrl-Break)/g
s/\n/\r\n/g
s/$/\r/
