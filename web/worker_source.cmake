# Writes OUT: a script that defines the function NAME, whose body is the
# files INPUTS one after the other. The page starts its workers from such a
# function's source, as a blob, so that they run from file:// too.
#   cmake -DNAME=f -DOUT=out.js "-DINPUTS=a.js;b.js" -P worker_source.cmake
file(WRITE ${OUT} "// Built from ${NAME}'s parts by web/worker_source.cmake.\nfunction ${NAME}() {\n")
foreach(input IN LISTS INPUTS)
  file(READ ${input} text)
  file(APPEND ${OUT} "${text}\n")
endforeach()
file(APPEND ${OUT} "}\n")
