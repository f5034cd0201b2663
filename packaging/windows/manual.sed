# The manual pages as the zip's plain text: worded for Windows where the
# programs differ there, and in CR LF for Notepad and `type`.
s/(SIGINT)/(Ctrl-C or Ctrl-Break)/g
s/$/\r/
