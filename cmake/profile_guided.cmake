# Profile-guided optimisation of the release build. A training build of the same sources in
# profile/train, instrumented (NORVO_PROFILE_GENERATE), runs the programs of bench/run's table
# at a tenth of their sizes (cmake/profile_train.cmake), and norvo_core is compiled with the
# counts it wrote: the compiler then lays out, inlines and orders the evaluator's branches by
# how often they run, which the interpreter's many small runners are sensitive to. The training
# build is a build tree of its own so that its objects have the same names relative to it as
# ours, which the compiler's identities for functions depend on.
#
# Invariant: norvo_core compiles only after the training has run on the current sources
# (norvo_profile comes first); an object not recompiled keeps the counts it was compiled with,
# which are stale but only guide the optimiser.
set(NORVO_PROFILE_DIR ${CMAKE_BINARY_DIR}/profile)
set(NORVO_PROFILE_RAW ${NORVO_PROFILE_DIR}/raw)
set(NORVO_PROFILE_USE ${NORVO_PROFILE_DIR}/use)
set(NORVO_TRAIN_BUILD ${NORVO_PROFILE_DIR}/train)

set(NORVO_TRAINING_PROGRAMS
    tak fib deriv queens destructive loop-prog loop-do call-named call-anon catch-throw
    closure-args cons-churn sort strings lookup mapcar float send send-call send-super
    send-super-call rewrite database traverse puzzle div-iter div-rec fft ctak takl)
list(TRANSFORM NORVO_TRAINING_PROGRAMS PREPEND ${CMAKE_SOURCE_DIR}/bench/)
list(TRANSFORM NORVO_TRAINING_PROGRAMS APPEND .lsp)
string(REPLACE ";" "|" NORVO_TRAINING_LIST "${NORVO_TRAINING_PROGRAMS}")
# The training build runs inside ours, where make's job server does not reach it.
cmake_host_system_information(RESULT NORVO_TRAIN_JOBS QUERY NUMBER_OF_LOGICAL_CORES)
file(GLOB_RECURSE NORVO_INTERP_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/interp/*.cpp
     ${CMAKE_SOURCE_DIR}/interp/*.h)

add_custom_command(
  OUTPUT ${NORVO_PROFILE_DIR}/trained.stamp
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${NORVO_TRAIN_BUILD}
          -DCMAKE_BUILD_TYPE=Release -DNORVO_PGO=OFF -DNORVO_PROFILE_GENERATE=${NORVO_PROFILE_RAW}
          -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
          "-DCMAKE_CXX_FLAGS_RELEASE=${CMAKE_CXX_FLAGS_RELEASE}"
  COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
          ${CMAKE_COMMAND} --build ${NORVO_TRAIN_BUILD} --target norvo --parallel ${NORVO_TRAIN_JOBS}
  COMMAND ${CMAKE_COMMAND} -DTRAIN=${NORVO_TRAIN_BUILD}/norvo -DRAW=${NORVO_PROFILE_RAW}
          -DUSE=${NORVO_PROFILE_USE} -DWORK=${NORVO_PROFILE_DIR}/work -DFROM=${NORVO_TRAIN_BUILD}
          -DTO=${CMAKE_BINARY_DIR} -DPROGRAMS=${NORVO_TRAINING_LIST}
          -P ${CMAKE_SOURCE_DIR}/cmake/profile_train.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${NORVO_PROFILE_DIR}/trained.stamp
  DEPENDS ${NORVO_INTERP_FILES} ${NORVO_TRAINING_PROGRAMS} ${CMAKE_SOURCE_DIR}/CMakeLists.txt
          ${CMAKE_SOURCE_DIR}/cmake/profile_train.cmake
  COMMENT "Training norvo's profile on bench/'s programs"
  VERBATIM)
add_custom_target(norvo_profile DEPENDS ${NORVO_PROFILE_DIR}/trained.stamp)
add_dependencies(norvo_core norvo_profile)
# A source changed after the training ran gives a warning, not a failed build: its counts are
# ignored until the next build trains again.
target_compile_options(norvo_core PRIVATE -fprofile-use=${NORVO_PROFILE_USE}
                       -fprofile-partial-training -Wno-missing-profile
                       -Wno-error=coverage-mismatch)
