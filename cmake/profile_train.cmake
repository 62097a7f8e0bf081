# The training run of the profile-guided build (cmake -P, from cmake/profile_guided.cmake):
# runs TRAIN on each of PROGRAMS ('|'-separated) with the count of its final driver call
# divided by ten, in the empty directory WORK with no input, then copies the counts written
# under RAW for the objects of the build tree FROM to the place under USE where the compiler
# looks for the same objects of the build tree TO.
string(REPLACE "|" ";" programs "${PROGRAMS}")
file(REMOVE_RECURSE ${RAW} ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(program IN LISTS programs)
  file(READ ${program} text)
  # The program ends with its driver call, as (print (run-tak 100)).
  if(text MATCHES "\\(([a-z0-9-]+) ([0-9]+)\\)\\)[ \t\r\n]*$")
    math(EXPR size "${CMAKE_MATCH_2} / 10")
    if(size LESS 1)
      set(size 1)
    endif()
    string(REGEX REPLACE "\\(([a-z0-9-]+) ([0-9]+)\\)\\)([ \t\r\n]*)$" "(\\1 ${size}))\\3"
           text "${text}")
  endif()
  get_filename_component(name ${program} NAME)
  file(WRITE ${WORK}/${name} "${text}")
  execute_process(COMMAND ${TRAIN} -s2 ${name} WORKING_DIRECTORY ${WORK} INPUT_FILE /dev/null
                  OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the training run of ${name} failed: ${status}")
  endif()
  file(REMOVE ${WORK}/${name})
endforeach()
file(REMOVE_RECURSE ${USE} ${WORK})
# Each object's counts are in a file named by its absolute path with every '/' made '#'.
string(REPLACE "/" "#" from_name "${FROM}")
string(REPLACE "/" "#" to_name "${TO}")
file(GLOB counts RELATIVE ${RAW} "${RAW}/${from_name}#*.gcda")
if(NOT counts)
  message(FATAL_ERROR "the training run wrote no counts for ${FROM} in ${RAW}")
endif()
file(MAKE_DIRECTORY ${USE})
string(LENGTH "${from_name}" from_length)
foreach(name IN LISTS counts)
  string(SUBSTRING "${name}" ${from_length} -1 rest)
  file(COPY_FILE ${RAW}/${name} "${USE}/${to_name}${rest}")
endforeach()
