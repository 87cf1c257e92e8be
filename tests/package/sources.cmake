# copy_sources(FROM TO): the source tree FROM copied to the folder TO, without its builds and what
# tools leave in a checkout, for the tests that build it afresh elsewhere.
function(copy_sources from to)
  file(GLOB entries RELATIVE ${from} ${from}/*)
  list(FILTER entries EXCLUDE REGEX "^(build.*|out|\\.git|obj-.*)$")
  list(TRANSFORM entries PREPEND ${from}/)
  file(MAKE_DIRECTORY ${to})
  file(COPY ${entries} DESTINATION ${to} REGEX "/tools/web/node_modules$" EXCLUDE)
endfunction()
